#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

// A fixed-size array of trivially copyable elements on a 32-byte boundary, zeroed when made.
// Empty until allocate succeeds; an allocation failure leaves it empty.
template <class T>
class elAlignedArray {
public:
    static constexpr std::align_val_t kAlignment{32};

    elAlignedArray() = default;
    ~elAlignedArray() { reset(); }
    elAlignedArray(const elAlignedArray&) = delete;
    elAlignedArray& operator=(const elAlignedArray&) = delete;
    elAlignedArray(elAlignedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    elAlignedArray& operator=(elAlignedArray&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }

    // Replaces the contents with count zeroed elements; false when the memory is not there.
    bool allocate(size_t count) {
        reset();
        if (count == 0) return true;
        void* block = ::operator new(count * sizeof(T), kAlignment, std::nothrow);
        if (block == nullptr) return false;
        std::memset(block, 0, count * sizeof(T));
        data_ = static_cast<T*>(block);
        size_ = count;
        return true;
    }

    void reset() {
        if (data_ != nullptr) ::operator delete(data_, kAlignment);
        data_ = nullptr;
        size_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    T& operator[](size_t index) { return data_[index]; }
    const T& operator[](size_t index) const { return data_[index]; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};
