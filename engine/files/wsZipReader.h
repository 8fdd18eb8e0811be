#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/elSSP.h"
#include "engine/files/wsPackIndex.h"
#include "engine/files/wsZipChannel.h"
#include "engine/files/wsZipEntryStream.h"

// A zip archive opened for reading entries that the pack's index describes; the archive's own
// directory is never walked. A data pack opens two readers on its zip, one for the game thread
// and one for the loader thread; each packed file works on a copy of one of them, sharing its
// channel.
class wsZipReader {
public:
    // The signature bytes 2 and 3 of the end-of-central-directory record; bytes 0 and 1 are
    // 'P','K' or 'S','M'.
    static constexpr unsigned char kEndSignature2 = 5;
    static constexpr unsigned char kEndSignature3 = 6;
    static constexpr uint32_t kLocalHeaderBytes = 30;
    static constexpr uint32_t kEndSearchBytes = 65535;

    wsZipReader() = default;
    // A copy shares the archive's channel and has no entry open.
    explicit wsZipReader(const wsZipReader& archive);
    wsZipReader& operator=(const wsZipReader&) = delete;

    // Makes an entry current and opens its stream. False when the entry's data does not lie
    // inside the archive or memory runs out.
    bool openEntry(const wsPackEntry& entry);
    // The entry's bytes in order; see wsZipEntryStream::read.
    int32_t readEntry(void* destination, uint32_t count);
    void closeEntry() { stream_.reset(); }

    wsZipChannel* channel() const { return channel_.get(); }
    int32_t readSize() const { return readSize_; }
    uint64_t bytesBefore() const { return bytesBefore_; }
    uint64_t endRecordPosition() const { return endRecordPosition_; }

private:
    friend wsZipReader* openZipReader(const char* path);
    friend void closeZipReader(wsZipReader* reader);

    bool readEndRecord();

    elSSP<wsZipChannel> channel_;
    int32_t readSize_ = wsZipChannel::kWindowBytes;
    uint16_t entryCount_ = 0;
    uint64_t bytesBefore_ = 0;
    uint64_t endRecordPosition_ = 0;
    uint32_t centralSize_ = 0;
    uint32_t centralOffset_ = 0;
    wsPackEntry entry_;
    std::unique_ptr<wsZipEntryStream> stream_;
};

// A reader on the zip at path (a full engine path), or null when the file cannot be opened, is
// 4 GiB or larger, or holds no valid end record.
wsZipReader* openZipReader(const char* path);
// Closes the open entry, both handles, and frees the buffers and the reader.
void closeZipReader(wsZipReader* reader);
