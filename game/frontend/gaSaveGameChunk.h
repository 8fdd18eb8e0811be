#pragma once

#include <cstdint>

class gaBitStream;
class gaSaveGameChunkSettings;

// One independently checked part of the save file. Game code changes a chunk's fields directly
// and sets its dirty flag; the save manager writes only dirty chunks.
class gaSaveGameChunk {
public:
    virtual ~gaSaveGameChunk() = default;

    // Every field to its default; the chunk becomes dirty.
    virtual void reset() = 0;
    // The fields in file order. Values that would be unsafe to use are made safe on the way.
    virtual void read(gaBitStream& stream) = 0;
    virtual void write(gaBitStream& stream) const = 0;
    // Copies the fields into another settings record, which becomes dirty. Only the settings
    // chunk has anything to copy.
    virtual void copyTo(gaSaveGameChunkSettings&) const {}
    virtual int32_t getSaveWeight() const = 0;
    // The size of the chunk's buffer.
    virtual int32_t getMaxBytes() const = 0;
    // The file the chunk lives in; null for the save file "save.bin".
    virtual const char* getFileName() const { return nullptr; }
    virtual int32_t getExtraBytes() const { return 0; }
    virtual const char* getDebugName() const = 0;

    bool dirty = true;
    // Set at construction and never cleared; a chunk that is not enabled is never written.
    bool enabled = true;
};
