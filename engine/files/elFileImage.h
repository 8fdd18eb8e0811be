#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The bytes of a whole file held in memory. A file's size comes from outside data, so the block
// is allocated without throwing: a size that cannot be held is a failed load, not an exception.
class elFileImage {
public:
    elFileImage() = default;
    // A moved image leaves the source empty.
    elFileImage(elFileImage&& other) noexcept
        : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
    elFileImage& operator=(elFileImage&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    // Room for size bytes (their content undefined); false, and empty, when there is no memory.
    bool allocate(size_t size);
    void release();

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// Reads the file at path whole, on the calling thread, through the file manager. False, with the
// image empty, when there is no file manager, the file does not open, its size cannot be held or
// fewer bytes arrive than the file's size.
bool readFileImage(const char* path, elFileImage& image);
