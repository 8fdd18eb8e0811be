#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/elFile.h"
#include "engine/files/wsZipReader.h"

// One file inside a data pack, read through a copy of one of its pack's zip readers: the
// game thread's reader for synchronous files, the loader thread's for the others.
class wsPackedFile : public elFile {
public:
    // archive and entry come from the pack that holds the path; a null entry (the path is in
    // no pack) makes a file that is not open. An entry whose data lies outside its archive, or
    // exhausted memory, does not open either. The path and the pack's number name the file when
    // its bytes fail their check.
    wsPackedFile(const wsZipReader* archive, const wsPackEntry* entry, bool forLoader,
                 const char* path = "", int32_t packNumber = 0);
    ~wsPackedFile() override { close(); }

    bool isOpen() override { return open_; }
    // The bytes read (> 0); 0 when not open or count is not positive; -1 at the end of the
    // data, on a read or inflate error, while the file manager blocks packed reads, or when the
    // read completing the file finds its CRC-32 wrong (which is named once on the error stream).
    int32_t read(void* buffer, int32_t count) override;
    void close() override;
    int32_t size() override { return size_; }

    bool isForLoader() const { return forLoader_; }
    // The window the channel fills per read for this entry (8 to 128 KiB by compressed size).
    int32_t readSize() const { return reader_ ? reader_->readSize() : 0; }

private:
    std::unique_ptr<wsZipReader> reader_;
    std::string path_;
    int32_t packNumber_;
    bool open_ = false;
    bool forLoader_;
    int32_t size_ = -1;
};
