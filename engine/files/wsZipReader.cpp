/*
 * Opens a zip archive through a channel and finds its end-of-central-directory record by scanning
 * backwards from the end of the file. The record's sizes give bytesBefore, the count of bytes
 * lying before the archive proper, and every entry position is shifted by it. Entries come from
 * the pack's index, not the central directory: openEntry checks that the entry's data lies inside
 * the file and hands it to a wsZipEntryStream, which readEntry then drains. Readers are made and
 * freed only through openZipReader and closeZipReader.
 */
#include "engine/files/wsZipReader.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kSearchBlock = 1024;
// The fields after the end record's signature, up to the comment length.
constexpr uint32_t kEndFieldBytes = 18;

bool isEndSignature(const unsigned char* p) {
    return ((p[0] == 'P' && p[1] == 'K') || (p[0] == 'S' && p[1] == 'M')) &&
           p[2] == wsZipReader::kEndSignature2 && p[3] == wsZipReader::kEndSignature3;
}

// Searches backwards from the end, at most kEndSearchBytes back, in blocks that overlap by the
// signature's length. False when no signature is found.
bool findEndRecord(wsZipChannel& channel, uint64_t& found) {
    uint64_t size = channel.size();
    uint64_t maxBack = std::min<uint64_t>(wsZipReader::kEndSearchBytes, size);
    unsigned char block[kSearchBlock + 4];
    // back is the distance from the block's start to the end of the file. Starting at 4 makes the
    // first block 1028 bytes ending at the last byte. Each later block starts 1024 bytes earlier,
    // so its last 4 bytes repeat the previous block's first 4 and a signature across the seam is
    // still seen.
    uint64_t back = 4;
    while (back < maxBack) {
        back = std::min(back + kSearchBlock, maxBack);
        uint64_t start = size - back;
        uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kSearchBlock + 4, size - start));
        uint32_t got = 0;
        if (!channel.readDirect(start, length, block, got) || got != length) return false;
        // i starts at length - 4, the last place a whole 4-byte signature fits, and walks down, so
        // the match nearest the end of the file wins.
        for (uint32_t i = length - 3; i-- > 0;) {
            if (isEndSignature(block + i)) {
                found = start + i;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

wsZipReader::wsZipReader(const wsZipReader& archive)
    : channel_(archive.channel_),
      readSize_(archive.readSize_),
      entryCount_(archive.entryCount_),
      bytesBefore_(archive.bytesBefore_),
      endRecordPosition_(archive.endRecordPosition_),
      centralSize_(archive.centralSize_),
      centralOffset_(archive.centralOffset_) {}

bool wsZipReader::readEndRecord() {
    uint64_t position = 0;
    if (!findEndRecord(*channel_, position)) return false;
    // Bytes past the end of the file read as 0.
    unsigned char fields[kEndFieldBytes] = {};
    uint32_t got = 0;
    if (!channel_->readDirect(position + 4, kEndFieldBytes, fields, got)) return false;
    auto u16 = [&](int at) { return static_cast<uint16_t>(fields[at] | fields[at + 1] << 8); };
    auto u32 = [&](int at) {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    uint16_t disk = u16(0);
    uint16_t centralDisk = u16(2);
    uint16_t entriesHere = u16(4);
    entryCount_ = u16(6);
    centralSize_ = u32(8);
    centralOffset_ = u32(12);
    // The central directory's offset assumes the archive starts at byte 0. With the directory at
    // 1000, 200 bytes long, and the record at 1300, bytesBefore is 100.
    uint64_t centralEnd = static_cast<uint64_t>(centralOffset_) + centralSize_;
    // Only single-disk archives are accepted, and only when the per-disk and total entry counts
    // agree.
    if (disk != 0 || centralDisk != 0 || entriesHere != entryCount_ || position < centralEnd)
        return false;
    endRecordPosition_ = position;
    bytesBefore_ = position - centralEnd;
    return true;
}

wsZipReader* openZipReader(const char* path) {
    auto* reader = new (std::nothrow) wsZipReader;
    if (!reader) return nullptr;
    reader->channel_ = new (std::nothrow) wsZipChannel;
    // closeZipReader copes with a half-built reader, so any failure here frees whatever was made
    // so far.
    if (!reader->channel_ || !reader->channel_->open(path) || !reader->readEndRecord()) {
        closeZipReader(reader);
        return nullptr;
    }
    return reader;
}

void closeZipReader(wsZipReader* reader) {
    if (!reader) return;
    reader->closeEntry();
    if (reader->channel_) reader->channel_->close();
    delete reader;
}

bool wsZipReader::openEntry(const wsPackEntry& entry) {
    // Closing first means a failed open leaves no entry current.
    closeEntry();
    if (!channel_ || !channel_->isOpen()) return false;
    uint64_t dataPosition =
        static_cast<uint64_t>(entry.localHeaderOffset) + kLocalHeaderBytes + entry.localVariableLength;
    // dataPosition is relative to the archive, so bytesBefore is added before comparing with the
    // file size.
    if (dataPosition + bytesBefore_ + entry.compressedSize > channel_->size()) return false;
    entry_ = entry;
    uint32_t compressed = entry.compressedSize;
    // The window is the smallest of 8, 16, 32 or 64 KiB strictly above the compressed size, else
    // the channel's full window: 10000 bytes give 16384, and exactly 8192 also gives 16384.
    readSize_ = compressed < 8192    ? 8192
                : compressed < 16384 ? 16384
                : compressed < 32768 ? 32768
                : compressed < 65536 ? 65536
                                     : static_cast<int32_t>(wsZipChannel::kWindowBytes);
    stream_.reset(new (std::nothrow) wsZipEntryStream);
    if (!stream_ || !stream_->open(channel_.get(), entry, dataPosition, bytesBefore_)) {
        stream_.reset();
        return false;
    }
    return true;
}

int32_t wsZipReader::readEntry(void* destination, uint32_t count) {
    if (!stream_) return -1;
    // The channel is shared with every copy of this reader, so each read first puts back this
    // entry's window size.
    channel_->setWindowSize(readSize_);
    return stream_->read(destination, count);
}
