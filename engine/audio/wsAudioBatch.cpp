/*
 * Loads a sound bank from a byte source and looks sounds up in it. load opens the file through the
 * file manager and hands loadFrom a reader over it. loadFrom drops any earlier contents, checks
 * the header and section sizes against the file size, allocates and reads the name, cue, entry and
 * sample sections in file order, then validates each entry and builds one resource whose cue and
 * data pointers point into the bank's own arrays. Any failure goes through freeData, so a bank
 * ends up either fully loaded or empty. find scans the resources by name.
 */
#include "engine/audio/wsAudioBatch.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/core/elFile.h"
#include "engine/core/elFileManager.h"
#include "engine/core/elLoadFailure.h"

namespace {

// Little-endian 16-bit read: byte 0 is the low byte, so the bytes FF FE give 0xFEFF whatever the
// host's byte order.
uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Little-endian 32-bit read; the bytes 07 00 00 00 give 7 on any host.
uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads exactly bytes into buffer.
bool readAll(wsAudioBatch::ReadFunction read, void* source, void* buffer, uint32_t bytes) {
    // A zero-length section succeeds without calling read. The cue table pointer is null when a
    // bank has no cues, and this early return means it is never passed to read.
    if (bytes == 0) return true;
    // A short read and a negative error return both count as failure.
    return read(source, buffer, bytes) == static_cast<int32_t>(bytes);
}

}  // namespace

wsAudioBatch::~wsAudioBatch() { freeData(); }

bool wsAudioBatch::load(const char* path) {
    elFileManager* files = elFileManager::getInstance();
    if (!files) return false;
    elSSP<elFile> file;
    files->openFile(file, path, true);
    if (!file || !file->isOpen()) {
        elReportUnreadableFile(path);
        return false;
    }
    // A lambda with no captures converts to the plain ReadFunction pointer; the source it receives
    // is the opened elFile.
    auto readFile = [](void* source, void* buffer, uint32_t bytes) {
        return static_cast<elFile*>(source)->read(buffer, static_cast<int32_t>(bytes));
    };
    if (loadFrom(readFile, file.get(), file->size())) return true;
    elReportLoadFailure(path, "not a sound bank, or cut short or damaged");
    return false;
}

// The resources are cleared before the arrays are deleted because each resource points into cues_
// and sampleData_. dataSize goes back to zero, so an emptied bank reports no data.
void wsAudioBatch::freeData() {
    resources_.clear();
    delete[] cues_;
    cues_ = nullptr;
    delete[] sampleData_;
    sampleData_ = nullptr;
    dataSize = 0;
}

bool wsAudioBatch::loadFrom(ReadFunction read, void* source, int64_t fileSize) {
    // Earlier contents are dropped first, so a failed load leaves the bank empty rather than
    // holding a mix of old and new data.
    freeData();
    uint8_t header[kHeaderBytes];
    if (!readAll(read, source, header, kHeaderBytes)) return false;
    if (memcmp(header, "TABW", 4) != 0 || u16At(header + 4) != 0xFEFF ||
        u16At(header + 6) != kVersion) {
        return false;
    }
    const uint32_t entryCount = u32At(header + 8);
    const uint32_t nameBytes = u32At(header + 12);
    const uint32_t cueCount = u32At(header + 16);
    const uint32_t sampleBytes = u32At(header + 24);
    // The sections must fit the file, which also bounds every allocation below.
    const uint64_t needed = uint64_t{kHeaderBytes} + nameBytes + uint64_t{cueCount} * 4 +
                            uint64_t{entryCount} * kEntryBytes + sampleBytes;
    // Example: 3 entries, 40 name bytes, 5 cues and 1000 sample bytes need 28 + 40 + 20 + 108 +
    // 1000 = 1196 bytes, so a 1195-byte file is refused. The 0x7FFFFFFF cap keeps every section
    // length within the signed 32-bit count that readAll compares against.
    if (fileSize <= 0 || needed > static_cast<uint64_t>(fileSize) || needed > 0x7FFFFFFFu) {
        return false;
    }

    // These buffers get one spare byte each, so an empty section still yields a non-null
    // allocation. The cue table is the exception: it stays null when there are no cues, and the
    // check below allows for that.
    std::unique_ptr<char[]> names(new (std::nothrow) char[nameBytes + 1]);
    std::unique_ptr<uint8_t[]> entries(new (std::nothrow) uint8_t[size_t{entryCount} * kEntryBytes + 1]);
    if (cueCount != 0) cues_ = new (std::nothrow) uint32_t[cueCount];
    sampleData_ = new (std::nothrow) uint8_t[size_t{sampleBytes} + 1];
    if (!names || !entries || (cueCount != 0 && !cues_) || !sampleData_) {
        freeData();
        return false;
    }
    // There is no seeking, so the reads must follow the file's section order: names, cues,
    // entries, samples.
    bool complete = readAll(read, source, names.get(), nameBytes) &&
                    readAll(read, source, cues_, cueCount * 4) &&
                    readAll(read, source, entries.get(), entryCount * kEntryBytes) &&
                    readAll(read, source, sampleData_, sampleBytes);
    if (!complete) {
        freeData();
        return false;
    }
    // The cue table was read as raw bytes. Each word is rebuilt in place as little-endian, so the
    // values are correct on any host.
    for (uint32_t i = 0; i < cueCount; ++i) {
        cues_[i] = u32At(reinterpret_cast<const uint8_t*>(cues_ + i));
    }
    // Here dataSize is the bank's own field, and it covers the sample section alone.
    dataSize = static_cast<int32_t>(sampleBytes);

    resources_.reserve(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t* e = entries.get() + size_t{i} * kEntryBytes;
        const uint32_t nameOffset = u32At(e);
        const uint32_t format = u32At(e + 4);
        const uint32_t rate = u32At(e + 8);
        const uint32_t channels = u32At(e + 12);
        const uint32_t firstCue = u32At(e + 16);
        const uint32_t entryCues = u32At(e + 20);
        const uint32_t dataOffset = u32At(e + 24);
        const uint32_t dataSize = u32At(e + 28);
        // The name must start inside the table and reach a terminating zero before the table ends,
        // so the string built from it stays within the buffer.
        const bool nameOk = nameOffset < nameBytes &&
                            memchr(names.get() + nameOffset, 0, nameBytes - nameOffset) != nullptr;
        const bool pcm = format == wsAudioFormat::pcm16 || format == wsAudioFormat::pcm8;
        // Example: at 16 bits per sample and 2 channels a frame is 4 bytes, so a PCM entry of 1002
        // bytes fails the whole-frame test below.
        const uint64_t frameBytes = uint64_t{channels} * wsAudioFormat::bitsPerSample(format) / 8;
        // Format codes above imaAdpcm are refused. The cue and data ranges are summed in 64 bits,
        // so large offsets cannot wrap around and slip past the bounds.
        const bool valid = nameOk && format <= wsAudioFormat::imaAdpcm && channels != 0 &&
                           rate != 0 && uint64_t{firstCue} + entryCues <= cueCount &&
                           uint64_t{dataOffset} + dataSize <= sampleBytes &&
                           (!pcm || dataSize % frameBytes == 0);
        if (!valid) {
            freeData();
            return false;
        }
        // A nothrow allocation failure leaves the pointer null and aborts the whole load.
        elSSP<wsAudioResource> resource = new (std::nothrow) wsAudioResource;
        if (!resource) {
            freeData();
            return false;
        }
        resource->name = elAudioName(names.get() + nameOffset);
        resource->formatCode = format;
        resource->channels = channels;
        resource->sampleRate = rate;
        resource->decodedSamples = u32At(e + 32);
        resource->dataSize = dataSize;
        // An entry without cues gets a null cue pointer. The other pointers share the bank's
        // arrays, so a resource's cues and data are valid only while the bank keeps them.
        resource->cues = entryCues ? cues_ + firstCue : nullptr;
        resource->cueCount = entryCues;
        resource->data = sampleData_ + dataOffset;
        resources_.push_back(resource);
    }
    return true;
}

// This is a linear scan, so among duplicate names the earliest entry in file order wins.
elSSP<wsAudioResource> wsAudioBatch::find(const elAudioName& sound) const {
    for (const elSSP<wsAudioResource>& resource : resources_) {
        if (resource->name == sound) return resource;
    }
    return {};
}
