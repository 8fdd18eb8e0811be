/*
 * Loads a texture set either at once or through the load queue. An immediate create tries the
 * fractal name, then reads the whole pack synchronously. A queued set is driven by startLoad,
 * which begins an asynchronous read, and updateLoad, which polls the read, adds the pack's
 * entries, then waits for the renderer to finish the last creation ticket. Each entry becomes a
 * record in the renderer's texture table plus a creation request that points into data. Lookups by
 * index or name add to a count kept parallel to textures.
 */
#include "engine/scene/wsTextureSet.h"

#include <strings.h>

#include <new>

#include "engine/core/elFileManager.h"
#include "engine/core/elLoadFailure.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsFractal.h"
#include "engine/scene/wsTexturePack.h"

elSSP<wsTextureSet> wsTextureSet::create(const elTextureResource& name, bool queued) {
    elSSP<wsTextureSet> set(new (std::nothrow) wsTextureSet());
    if (!set) return set;
    set->name = name;
    if (queued) {
        // startLoad begins a read only while this is nonzero.
        set->waitingForTurn = set->joinLoadQueue();
    } else {
        // createFractal is false for any non-fractal name, so only those names fall through to
        // reading a pack.
        set->finishLoad(set->createFractal(name) || set->load(name.getString()));
    }
    return set;
}

wsTextureSet::~wsTextureSet() {
    wsRenderer* renderer = wsRenderer::get();
    // Requests are taken back before any record is deleted below.
    if (renderer) renderer->textureQueue.cancelTextureRequests(firstCreation, lastCreation);
    leaveLoadQueue();
    read_.cancel();
    for (wsTextureRecord* record : textures) {
        if (renderer) {
            renderer->textureTable.removeTextureSlot(record);
            renderer->textureQueue.queueTextureRelease(record);
        }
        delete record;
    }
}

bool wsTextureSet::load(const char* path) {
    if (!readFileImage(path, data)) {
        elReportUnreadableFile(path);
        return false;
    }
    if (!addPackEntries(false)) {
        data.release();
        return false;
    }
    return true;
}

void wsTextureSet::startLoad() {
    // A set already under way (started as another resource's dependent) is not started twice.
    if (!waitingForTurn) return;
    // Cleared before the read starts, so a failed start is not retried.
    waitingForTurn = 0;
    if (!read_.start(name.getString())) {
        elReportUnreadableFile(name.getString());
        finishQueuedLoad(false);
        return;
    }
    // A queued set reports the whole file's size; addPackEntries overwrites dataSize only for an
    // immediate load.
    dataSize = read_.fileSize();
}

void wsTextureSet::updateLoad() {
    if (waitingForTurn) return;
    // lastCreation stays 0 until a creation is queued, so it marks the reading phase.
    if (lastCreation == 0) {
        if (!read_.isActive()) return;
        const int32_t result = read_.poll();
        if (result == elReadResult::done) {
            // Any other poll result means the read is still running; the next update polls again.
            data = std::move(read_.image());
            if (!addPackEntries(true)) {
                data.release();
                finishQueuedLoad(false);
            } else if (lastCreation == 0) {
                // No texture to wait for (an empty pack, or no renderer): loaded at once.
                finishQueuedLoad(true);
            }
        } else if (result == elReadResult::shortRead || result == elReadResult::cancelled) {
            if (result == elReadResult::shortRead) elReportUnreadableFile(name.getString());
            read_.cancel();
            finishQueuedLoad(false);
        }
        return;
    }
    wsRenderer* renderer = wsRenderer::get();
    // With no renderer there is nothing to wait for. Clearing the tickets leaves the destructor
    // nothing to cancel.
    if (!renderer || renderer->textureQueue.isTextureRequestDone(lastCreation)) {
        firstCreation = lastCreation = 0;
        finishQueuedLoad(true);
    }
}

bool wsTextureSet::addPackEntries(bool queued) {
    wsTexturePack pack;
    if (!pack.parse(data.data(), data.size())) {
        elReportLoadFailure(name.getString(), "not a texture pack, or its entries lie outside it");
        return false;
    }
    if (!queued) dataSize = static_cast<int32_t>(pack.dataSize());
    const std::string setName = name.getString();
    const size_t slash = setName.rfind('/');
    // For example, "graphics/trees/batchtextures.brres" gives "graphics/trees"; a name with no
    // slash is kept whole.
    directory = slash == std::string::npos ? setName : setName.substr(0, slash);
    // Both vectors grow together in addRecord, so an index into one is valid for the other.
    textures.reserve(pack.entryCount());
    lookupCounts.reserve(pack.entryCount());
    const uint8_t* images = data.data() + pack.dataOffset();
    for (uint32_t k = 0; k < pack.entryCount(); ++k) {
        const wsTexturePackEntry entry = pack.entry(k);
        wsTextureRecord* record = addRecord(pack.name(entry), static_cast<float>(entry.width),
                                            static_cast<float>(entry.height), entry.kind);
        if (record == nullptr) return false;
        // A queued load gives entry k a delay of k, so the third entry waits two frames; an
        // immediate load queues them all with no delay.
        queueCreation(record, images + entry.dataOffset, entry.dataLength, queued ? k : 0);
    }
    return true;
}

wsTextureRecord* wsTextureSet::addRecord(const char* textureName, float width, float height,
                                         uint32_t kind) {
    auto* record = new (std::nothrow) wsTextureRecord();
    if (record == nullptr) return nullptr;
    record->name.setName(textureName);
    record->width = width;
    record->height = height;
    // Only kind 1 or kind 2 sets a flag; any other kind sets neither.
    record->kindTwo = kind == 2;
    record->kindOne = kind == 1;
    if (wsRenderer* renderer = wsRenderer::get()) renderer->textureTable.addTextureSlot(record);
    textures.push_back(record);
    lookupCounts.push_back(0);
    return record;
}

void wsTextureSet::queueCreation(wsTextureRecord* record, const uint8_t* image, uint32_t size,
                                 uint32_t delay) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer) return;
    const uint32_t ticket = renderer->textureQueue.queueTextureCreate(record, image, size, delay);
    // Every load keeps its tickets, so that a set dropped before the render thread got to its
    // images takes its requests back and no texture is made for a record that is gone.
    if (firstCreation == 0) firstCreation = ticket;
    lastCreation = ticket;
}

bool wsTextureSet::createFractal(const elTextureResource& fractalName) {
    uint32_t width = 0, height = 0;
    if (!makeFractalImage(fractalName.getString(), data, width, height)) return false;
    wsTextureRecord* record = addRecord(fractalName.getString(), static_cast<float>(width),
                                        static_cast<float>(height), 0);
    if (record == nullptr) return false;
    // For a fractal, dataSize is the generated image's size.
    dataSize = static_cast<int32_t>(data.size());
    queueCreation(record, data.data(), static_cast<uint32_t>(data.size()), 0);
    return true;
}

wsTextureRecord* wsTextureSet::getTexture(int32_t index) {
    // A negative index, such as the -1 from findTextureIndex, gives null and counts no lookup.
    if (index < 0 || index >= textureCount()) return nullptr;
    ++lookupCounts[static_cast<size_t>(index)];
    return textures[static_cast<size_t>(index)];
}

wsTextureRecord* wsTextureSet::findTexture(const char* textureName) {
    return getTexture(findTextureIndex(textureName));
}

int32_t wsTextureSet::findTextureIndex(const char* textureName) const {
    if (textureName == nullptr) return -1;
    for (size_t i = 0; i < textures.size(); ++i) {
        // A linear, case-insensitive search; when names repeat, the first one wins.
        if (strcasecmp(textures[i]->name.getString(), textureName) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}
