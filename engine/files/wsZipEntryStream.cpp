/*
 * Decodes one zip entry, either stored (method 0) or raw deflate, from the channel into caller
 * buffers. fillInput pulls up to kInputBytes compressed bytes into input_, and produce copies or
 * inflates them. read clamps each request to the bytes still due and keeps a running CRC-32, which
 * it compares once the last byte has been delivered.
 */
#include "engine/files/wsZipEntryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/files/wsZipChannel.h"

wsZipEntryStream::~wsZipEntryStream() {
    if (inflateReady_) inflateEnd(&inflater_);
}

bool wsZipEntryStream::open(wsZipChannel* channel, const wsPackEntry& entry,
                            uint64_t dataPosition, uint64_t bytesBefore) {
    // The input never holds more than the entry's compressed bytes.
    const uint32_t inputBytes = std::clamp<uint32_t>(entry.compressedSize, 1, kInputBytes);
    input_.reset(new (std::nothrow) unsigned char[inputBytes]);
    if (!input_) return false;
    channel_ = channel;
    dataPosition_ = dataPosition;
    bytesBefore_ = bytesBefore;
    compressedLeft_ = entry.compressedSize;
    uncompressedLeft_ = entry.uncompressedSize;
    method_ = entry.method;
    checksum_ = static_cast<uint32_t>(crc32(0, nullptr, 0));
    expectedChecksum_ = entry.checksum;
    if (method_ != 0) {
        inflater_ = z_stream{};
        // Raw deflate data: no header, a 32 KiB window.
        if (inflateInit2(&inflater_, -MAX_WBITS) != Z_OK) return false;
        inflateReady_ = true;
    }
    return true;
}

bool wsZipEntryStream::fillInput() {
    uint32_t take = std::min(compressedLeft_, kInputBytes);
    // The channel position is set on every fill, not left where the last read ended, since this
    // stream tracks the entry's place as dataPosition_ plus bytesBefore_.
    channel_->setPosition(dataPosition_ + bytesBefore_);
    if (channel_->readBuffered(take, input_.get()) < 0) return false;
    dataPosition_ += take;
    compressedLeft_ -= take;
    inputPosition_ = 0;
    inputAvailable_ = take;
    return true;
}

int32_t wsZipEntryStream::read(void* destination, uint32_t count) {
    // Clamping to uncompressedLeft_ makes a read past the stated size return 0 without touching
    // the decoder.
    count = std::min(count, uncompressedLeft_);
    if (count == 0) return 0;
    auto* target = static_cast<unsigned char*>(destination);
    const int32_t produced = produce(target, count);
    if (produced <= 0) return produced;
    checksum_ = static_cast<uint32_t>(crc32(checksum_, target, static_cast<uInt>(produced)));
    // The check runs only on the read that brings uncompressedLeft_ to 0. With 100 bytes left,
    // reads of 60 and then 40 return 60 and then kChecksumMismatch if the CRC is wrong; the 40
    // bytes are still in the buffer.
    if (uncompressedLeft_ == 0 && checksum_ != expectedChecksum_) return kChecksumMismatch;
    return produced;
}

int32_t wsZipEntryStream::produce(unsigned char* target, uint32_t count) {
    uint32_t produced = 0;
    while (produced < count) {
        // Input is refilled only when it is used up and compressed bytes remain; inflate may still
        // produce output it holds without new input.
        if (inputAvailable_ == 0 && compressedLeft_ > 0 && !fillInput()) return -1;
        if (method_ == 0) {
            // The stored bytes ended before the stated size: the index disagrees with itself.
            if (inputAvailable_ == 0) return -1;
            uint32_t take = std::min(count - produced, inputAvailable_);
            memcpy(target + produced, input_.get() + inputPosition_, take);
            inputPosition_ += take;
            inputAvailable_ -= take;
            produced += take;
            uncompressedLeft_ -= take;
            continue;
        }
        inflater_.next_in = input_.get() + inputPosition_;
        inflater_.avail_in = inputAvailable_;
        inflater_.next_out = target + produced;
        inflater_.avail_out = count - produced;
        int status = inflate(&inflater_, Z_SYNC_FLUSH);
        uint32_t consumed = inputAvailable_ - inflater_.avail_in;
        uint32_t made = (count - produced) - inflater_.avail_out;
        inputPosition_ += consumed;
        inputAvailable_ -= consumed;
        produced += made;
        uncompressedLeft_ -= made;
        // The stream can end before count is reached, which gives a short read.
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR with no input consumed and no output made means no progress is possible, so
        // -1 ends the loop.
        if (status == Z_BUF_ERROR && consumed == 0 && made == 0) return -1;
        if (status != Z_OK && status != Z_BUF_ERROR) return status < 0 ? status : -1;
    }
    return static_cast<int32_t>(produced);
}
