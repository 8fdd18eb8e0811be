/*
 * Keeps save files in a public map that tests fill and inspect directly. create makes a
 * zero-filled file of the given size and replaces any earlier one. open points at one entry until
 * close, and a second open fails meanwhile. Reads are clipped at the end of the file. Writes must
 * fit wholly, so no file ever grows.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "engine/files/elSaveDevice.h"

// A save device over files held in memory, with the real device's rules: one file open at a time,
// reads and writes inside the file's size.
class MemorySaveDevice : public elSaveDevice {
public:
    std::map<std::string, std::string> files;

    bool exists(const char* name) override { return files.count(name) != 0; }
    Kind kindOf(const char* name) override { return exists(name) ? Kind::file : Kind::none; }
    bool create(const char* name, int32_t size) override {
        if (size < 0) return false;
        // Replaces any existing file of that name.
        files[name] = std::string(static_cast<size_t>(size), '\0');
        return true;
    }
    bool open(const char* name, int32_t mode) override {
        auto found = files.find(name);
        // The mode must lie between kReadOnly and kReadWriteToo; it is not checked further.
        if (open_ || found == files.end() || mode < kReadOnly || mode > kReadWriteToo) return false;
        open_ = &found->second;
        return true;
    }
    bool close() override {
        const bool wasOpen = open_ != nullptr;
        open_ = nullptr;
        return wasOpen;
    }
    // Gives 0 when no file is open.
    int32_t size() override { return open_ ? static_cast<int32_t>(open_->size()) : 0; }
    bool remove(const char* name) override { return files.erase(name) != 0; }
    bool rename(const char* from, const char* to) override {
        auto found = files.find(from);
        if (found == files.end()) return false;
        std::string bytes = std::move(found->second);
        files.erase(found);
        files[to] = std::move(bytes);
        return true;
    }
    bool read(int32_t offset, void* buffer, int32_t length, int32_t& count) override {
        count = 0;
        // An offset equal to the size is allowed and reads 0 bytes. Example: with 10 bytes, offset
        // 7 and length 5 give a count of 3.
        if (!open_ || offset < 0 || length < 0 || static_cast<size_t>(offset) > open_->size()) {
            return false;
        }
        count = static_cast<int32_t>(
            std::min(static_cast<size_t>(length), open_->size() - static_cast<size_t>(offset)));
        std::memcpy(buffer, open_->data() + offset, static_cast<size_t>(count));
        return true;
    }
    bool write(int32_t offset, const void* data, int32_t length) override {
        // With 10 bytes, offset 8 and length 4 fail and write nothing.
        if (!open_ || offset < 0 || length < 0 ||
            static_cast<size_t>(offset) + static_cast<size_t>(length) > open_->size()) {
            return false;
        }
        std::memcpy(open_->data() + offset, data, static_cast<size_t>(length));
        return true;
    }
    elSaveDevicePC* getPCExtension() override { return nullptr; }

private:
    // Points into files, and is null while no file is open.
    std::string* open_ = nullptr;
};
