/*
 * Places each chunk in a save file and moves the chunks between memory and the current save
 * device. layOut runs once at construction: it groups chunks by file name and gives each one a
 * 32-byte-aligned area. load and save then go file by file, reading or writing each chunk's area
 * as a bit stream closed by a check value. LoadReport, read by the save game screen, records what
 * a load found wrong, and the dirty flags on the chunks decide what a save writes.
 */
#include "game/frontend/gaSaveGameManager.h"

#include <vector>

#include "engine/core/elFormat.h"
#include "engine/files/elSaveDevice.h"
#include "game/frontend/gaBitStream.h"
#include "game/frontend/gaText.h"

namespace {

constexpr int32_t kAreaAlignment = 32;

// A chunk with no file name of its own lives in the shared save file.
const char* fileNameOf(const gaSaveGameChunk& chunk) {
    const char* name = chunk.getFileName();
    return name && name[0] ? name : gaSaveGameManager::kSaveFileName;
}

bool namesOwnFile(const gaSaveGameChunk& chunk) {
    const char* name = chunk.getFileName();
    return name && name[0];
}

}  // namespace

gaSaveGameManager* gaSaveGameManager::instance() {
    if (!getInstance()) new gaSaveGameManager();
    return getInstance();
}

gaSaveGameManager::gaSaveGameManager() { layOut(); }

// Chunks whose names match without regard to case share one file, and their areas follow one
// another in entry order. With no extra bytes, a 340-byte chunk takes 352 bytes and a 136-byte one
// takes 160, and the next area begins at that rounded offset.
void gaSaveGameManager::layOut() {
    for (Entry& entry : entries_) {
        const char* name = fileNameOf(*entry.chunk);
        int32_t file = 0;
        while (file < fileCount_ && !gaSameNameIgnoringCase(files_[file].name, name)) ++file;
        if (file == fileCount_) {
            formatString(files_[file].name, kFileNameSize, "%s", name);
            files_[file].totalSize = 0;
            ++fileCount_;
        }
        entry.file = file;
        entry.offset = files_[file].totalSize;
        const int32_t area = entry.chunk->getMaxBytes() + entry.chunk->getExtraBytes();
        files_[file].totalSize += (area + kAreaAlignment - 1) / kAreaAlignment * kAreaAlignment;
    }
}

void gaSaveGameManager::resetAll() {
    for (Entry& entry : entries_) entry.chunk->reset();
}

bool gaSaveGameManager::load() {
    // The report is cleared first so that a fault from an earlier load is not shown again.
    report_ = LoadReport();
    elSaveDevice* device = elSaveDevice::getCurrent();
    if (!device) return false;
    bool complete = true;
    // A hard fault stops at once with false. A file that never opened only clears complete, so the
    // other files are still read but the load returns false.
    for (int32_t file = 0; file < fileCount_; ++file) {
        if (!loadFile(*device, file, complete)) return false;
    }
    return complete;
}

bool gaSaveGameManager::loadFile(elSaveDevice& device, int32_t file, bool& complete) {
    const File& target = files_[file];
    bool opened = false;
    for (Entry& entry : entries_) {
        if (entry.file != file) continue;
        gaSaveGameChunk& chunk = *entry.chunk;
        // The file is opened at the first chunk that lives in it. A chunk naming its own file that
        // cannot be opened is reset and skipped, and no fault is recorded for it.
        if (!opened) {
            opened = device.open(target.name, elSaveDevice::kReadOnly);
            if (!opened && namesOwnFile(chunk)) {
                chunk.reset();
                continue;
            }
        }
        // The size is the file's identity: an opened file of any other size fails the whole load.
        if (device.size() != target.totalSize) {
            report_.file = file;
            if (opened) {
                report_.fault = LoadFault::wrongSize;
                report_.size = device.size();
                device.close();
                return false;
            }
            report_.fault = LoadFault::unopened;
            complete = false;
            continue;
        }
        const int32_t maxBytes = chunk.getMaxBytes();
        std::vector<uint8_t> buffer(static_cast<size_t>(maxBytes), 0);
        int32_t count = 0;
        // All maxBytes are read even though a save may have written fewer; the bytes past what was
        // written are whatever the file already held there.
        if (!device.read(entry.offset, buffer.data(), maxBytes, count) || count != maxBytes) {
            report_.fault = LoadFault::unread;
            report_.file = file;
            device.close();
            return false;
        }
        gaBitStream stream(buffer.data(), static_cast<uint32_t>(maxBytes));
        chunk.read(stream);
        // The check is taken after the chunk's fields and before the stored value, the same point
        // at which saveFile takes it, so both cover the same bits.
        const uint32_t expected = stream.check();
        const uint32_t stored = stream.readUInt32();
        entry.bytesUsed = static_cast<int32_t>(stream.bytesUsed());
        if (stored == expected) {
            // Only a matching chunk is marked clean. One that fails is reset, left dirty by its
            // reset, and rewritten by the next save.
            chunk.dirty = false;
        } else {
            chunk.reset();
            // The pointer difference gives the entry's index, which follows the chunk order
            // settings, progression, stats.
            report_.checkFailed[&entry - entries_] = true;
        }
    }
    if (opened && !device.close()) {
        report_.fault = LoadFault::unread;
        report_.file = file;
        return false;
    }
    return true;
}

bool gaSaveGameManager::save() {
    elSaveDevice* device = elSaveDevice::getCurrent();
    // Without a device, the save counts as done only when too little is dirty to show the
    // indicator. The settings or stats chunk alone, at weight 150, is enough to make it fail.
    if (!device) return !needsSavingIndicator();
    for (int32_t file = 0; file < fileCount_; ++file) {
        if (!saveFile(*device, file)) return false;
    }
    return true;
}

bool gaSaveGameManager::saveFile(elSaveDevice& device, int32_t file) {
    const File& target = files_[file];
    bool opened = false;
    std::vector<Entry*> written;
    for (Entry& entry : entries_) {
        gaSaveGameChunk& chunk = *entry.chunk;
        // Disabled and clean chunks are skipped, so a file with nothing dirty is never opened.
        if (entry.file != file || !chunk.enabled || !chunk.dirty) continue;
        if (!opened) {
            // A file left as it is fails the save before it is touched, and its chunks stay dirty.
            if (leftAsItIs_[file]) return false;
            if (!device.open(target.name, elSaveDevice::kReadWriteToo)) {
                // Only a chunk naming its own file may create that file; the shared file must
                // already exist.
                if (!namesOwnFile(chunk) || !device.create(target.name, target.totalSize) ||
                    !device.open(target.name, elSaveDevice::kReadWriteToo))
                    return false;
            }
            opened = true;
            // A file the load would refuse is not written into.
            if (device.size() != target.totalSize) {
                device.close();
                return false;
            }
        }
        const int32_t maxBytes = chunk.getMaxBytes();
        std::vector<uint8_t> buffer(static_cast<size_t>(maxBytes), 0);
        gaBitStream stream(buffer.data(), static_cast<uint32_t>(maxBytes));
        chunk.write(stream);
        stream.writeUInt32(stream.check());
        entry.bytesUsed = static_cast<int32_t>(stream.bytesUsed());
        // Only the bytes the stream used are written; the rest of the area keeps its old contents.
        if (!device.write(entry.offset, buffer.data(), entry.bytesUsed)) {
            device.close();
            return false;
        }
        written.push_back(&entry);
    }
    // The device puts the new content in place when the file closes; until then nothing the
    // chunks hold is on the disk.
    if (opened && !device.close()) return false;
    for (Entry* entry : written) entry->chunk->dirty = false;
    return true;
}

bool gaSaveGameManager::deleteFiles() {
    elSaveDevice* device = elSaveDevice::getCurrent();
    // Results of remove are not looked at, which is why this always reports true.
    for (int32_t file = 0; device && file < fileCount_; ++file) device->remove(files_[file].name);
    return true;
}

bool gaSaveGameManager::needsSavingIndicator() const {
    int32_t weight = 0;
    for (const Entry& entry : entries_) {
        if (entry.chunk->dirty) weight += entry.chunk->getSaveWeight();
    }
    // Each shown chunk weighs 150, so one of them dirty already reaches the threshold of 50.
    return weight >= 50;
}
