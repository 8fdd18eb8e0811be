#pragma once

#include <cstdint>

#include "engine/audio/wsAudioResource.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"
#include "engine/files/elResourceFileInstance.h"

// A loaded sound bank (".wavebatch"): the cue table and sample data of every sound in it, and
// one resource per entry in file order. A bank is read whole, at once, on the game thread; its
// name is the bank's path and its data size the sample data's.
//
// The file, all integers little-endian: a 28-byte header ("TABW", byte-order mark 0xFEFF,
// version 7, entry count, name-table bytes, cue count, an unread word, sample-data bytes), then
// the name table, the cue table (cue count x u32), the entries (36 bytes each: name offset,
// format code, rate, channels, first cue, cue count, data offset, data size, decoded samples)
// and the sample data. Every offset and count is checked against the file: a bank that does not
// add up does not load.
class wsAudioBatch : public elResourceFileInstance<elAudioName> {
public:
    static constexpr uint32_t kHeaderBytes = 28;
    static constexpr uint32_t kEntryBytes = 36;
    static constexpr uint16_t kVersion = 7;

    explicit wsAudioBatch(const elAudioName& path) { name = path; }
    ~wsAudioBatch() override;

    // Reads the bank file at the path through the file manager.
    bool load(const char* path) override;
    // Reads a bank from a source that hands out its bytes in order; fileSize is the whole
    // source's size. False (and nothing kept) when the bank is short, malformed or too big.
    using ReadFunction = int32_t (*)(void* source, void* buffer, uint32_t bytes);
    bool loadFrom(ReadFunction read, void* source, int64_t fileSize);

    // The first resource of that name in file order, or null.
    elSSP<wsAudioResource> find(const elAudioName& sound) const;

    const elAudioName& path() const { return name; }
    bool isLoaded() const { return loaded != 0; }
    const vectorfast<elSSP<wsAudioResource>>& resources() const { return resources_; }

private:
    void freeData();

    uint32_t* cues_ = nullptr;
    uint8_t* sampleData_ = nullptr;
    vectorfast<elSSP<wsAudioResource>> resources_;
};
