/*
 * A growable array held in three pointers: first_ marks the block, last_ one past the last built
 * element, and end_ one past the capacity. Growth builds the new block completely, sized by
 * grownCapacity and filled by transfer, before adopt destroys the old elements and frees the old
 * block. Insertions in the middle append at the end and rotate, while erasures move the tail down
 * and truncate. Blocks come from the nothrow global operator new, and a null result is turned into
 * bad_alloc.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

// Capacity after a growing insertion: the old capacity plus half of it, or the required size
// when that is larger or when adding half would pass the maximum size.
inline size_t vectorfastGrownCapacity(size_t capacity, size_t required, size_t maxSize) {
    // The test is capacity + capacity / 2 > maxSize, written without overflow. With capacity 10
    // and required 11 the result is 15; with capacity 1 and required 2 it is 2, since 1 + 0 falls
    // short.
    if (capacity > maxSize - capacity / 2) return required;
    const size_t grown = capacity + capacity / 2;
    return grown < required ? required : grown;
}

// The engine's growable array: the contract of a standard vector, with storage from the global
// allocation operator (the heap arena in the game), growth by half, and byte sizes held within
// 32 bits. Iterators are plain pointers.
template <class T>
class vectorfast {
    // Blocks come from operator new without an alignment argument, which only guarantees the
    // default new alignment.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned element type");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    vectorfast() noexcept = default;

    // The delegating constructors below rely on the destructor running when their body throws:
    // last_ always marks the elements built so far.
    explicit vectorfast(size_type count) : vectorfast() {
        createBlock(count);
        // If a constructor throws, the algorithm destroys the elements it made and last_ is never
        // assigned, so the destructor frees the block with no elements to destroy.
        last_ = std::uninitialized_value_construct_n(first_, count);
    }

    vectorfast(size_type count, const T& value) : vectorfast() {
        createBlock(count);
        last_ = std::uninitialized_fill_n(first_, count, value);
    }

    template <std::input_iterator It>
    vectorfast(It from, It to) : vectorfast() {
        // A forward range is counted first and built in one block of exactly that size; an input
        // range can be read only once, so it grows element by element.
        if constexpr (std::forward_iterator<It>) {
            createBlock(static_cast<size_type>(std::distance(from, to)));
            last_ = std::uninitialized_copy(from, to, first_);
        } else {
            for (; from != to; ++from) emplace_back(*from);
        }
    }

    vectorfast(std::initializer_list<T> values) : vectorfast(values.begin(), values.end()) {}

    vectorfast(const vectorfast& other) : vectorfast(other.first_, other.last_) {}

    // other is left holding three null pointers, an empty array that can be reused or destroyed.
    vectorfast(vectorfast&& other) noexcept
        : first_(std::exchange(other.first_, nullptr)),
          last_(std::exchange(other.last_, nullptr)),
          end_(std::exchange(other.end_, nullptr)) {}

    ~vectorfast() { adopt(nullptr, nullptr, 0); }

    vectorfast& operator=(const vectorfast& other) {
        if (this == &other) return *this;
        const size_type count = other.size();
        // When other does not fit, the copy is built in a new block of exactly count elements
        // first, so a throw leaves this array unchanged.
        if (count > capacity()) {
            T* block = allocateBlock(count);
            T* built = nullptr;
            try {
                built = std::uninitialized_copy(other.first_, other.last_, block);
            } catch (...) {
                releaseBlock(block);
                throw;
            }
            adopt(block, built, count);
        } else if (count <= size()) {
            // The first count elements are assigned, and truncate destroys the surplus ones.
            truncate(std::copy(other.first_, other.last_, first_));
        } else {
            // Elements up to size() are assigned and the rest are constructed in spare capacity:
            // with size 2 and other's size 5, two are assigned and three are constructed.
            const T* split = other.cbegin() + size();
            std::copy(other.cbegin(), split, first_);
            last_ = std::uninitialized_copy(split, other.cend(), last_);
        }
        return *this;
    }

    vectorfast& operator=(vectorfast&& other) noexcept {
        if (this != &other) {
            // This array's block is freed first, so the swap leaves other empty instead of holding
            // the old elements.
            adopt(nullptr, nullptr, 0);
            swap(other);
        }
        return *this;
    }

    // Element access.
    T& operator[](size_type index) noexcept { return first_[index]; }
    const T& operator[](size_type index) const noexcept { return first_[index]; }
    T& at(size_type index) {
        checkIndex(index);
        return first_[index];
    }
    const T& at(size_type index) const {
        checkIndex(index);
        return first_[index];
    }
    T& front() noexcept { return *first_; }
    const T& front() const noexcept { return *first_; }
    T& back() noexcept { return last_[-1]; }
    const T& back() const noexcept { return last_[-1]; }
    T* data() noexcept { return first_; }
    const T* data() const noexcept { return first_; }

    iterator begin() noexcept { return first_; }
    const_iterator begin() const noexcept { return first_; }
    const_iterator cbegin() const noexcept { return first_; }
    iterator end() noexcept { return last_; }
    const_iterator end() const noexcept { return last_; }
    const_iterator cend() const noexcept { return last_; }

    // Sizes. The largest count is the one whose byte size still fits in 32 bits.
    size_type size() const noexcept { return static_cast<size_type>(last_ - first_); }
    size_type capacity() const noexcept { return static_cast<size_type>(end_ - first_); }
    bool empty() const noexcept { return first_ == last_; }
    // For a 2-byte element that is 2,147,483,647 elements, and every block size count * sizeof(T)
    // then fits in 32 bits.
    static constexpr size_type max_size() noexcept { return UINT32_MAX / sizeof(T); }

    void reserve(size_type count) {
        checkLength(count);
        if (count > capacity()) reallocate(count);
    }

    void clear() noexcept { truncate(first_); }

    void swap(vectorfast& other) noexcept {
        std::swap(first_, other.first_);
        std::swap(last_, other.last_);
        std::swap(end_, other.end_);
    }
    friend void swap(vectorfast& a, vectorfast& b) noexcept { a.swap(b); }

    // Adding and removing at the end.
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        // Only a full block takes the growing path; otherwise the element is built in place at
        // last_.
        if (last_ == end_) return emplaceGrowing(std::forward<Args>(args)...);
        std::construct_at(last_, std::forward<Args>(args)...);
        return *last_++;
    }

    void pop_back() noexcept { std::destroy_at(--last_); }

    // Insertion in the middle appends at the end, then rotates the new elements into place.
    iterator insert(const_iterator position, const T& value) {
        // The offset is taken before emplace_back, which may reallocate and leave position
        // dangling. Appending x to [a, b, c] for position 1 gives [a, b, c, x], and the rotate
        // turns it into [a, x, b, c].
        const size_type offset = offsetOf(position);
        emplace_back(value);
        std::rotate(first_ + offset, last_ - 1, last_);
        return first_ + offset;
    }

    iterator insert(const_iterator position, T&& value) {
        const size_type offset = offsetOf(position);
        emplace_back(std::move(value));
        std::rotate(first_ + offset, last_ - 1, last_);
        return first_ + offset;
    }

    iterator insert(const_iterator position, size_type count, const T& value) {
        const size_type offset = offsetOf(position);
        if (count == 0) return first_ + offset;
        if (count > spare()) {
            // Reallocating moves the old elements away, so a value inside this array is copied
            // first. Without a reallocation, the fill writes only into spare slots and value stays
            // valid.
            T copy(value);  // value may be an element of this array
            reallocate(grownCapacity(count));
            last_ = std::uninitialized_fill_n(last_, count, copy);
        } else {
            last_ = std::uninitialized_fill_n(last_, count, value);
        }
        std::rotate(first_ + offset, last_ - count, last_);
        return first_ + offset;
    }

    template <std::input_iterator It>
    iterator insert(const_iterator position, It from, It to) {
        const size_type offset = offsetOf(position);
        const size_type oldSize = size();
        if constexpr (std::forward_iterator<It>) {
            const auto count = static_cast<size_type>(std::distance(from, to));
            // A forward range needs at most one reallocation, sized by grownCapacity from its
            // length.
            if (count > spare()) reallocate(grownCapacity(count));
            last_ = std::uninitialized_copy(from, to, last_);
        } else {
            try {
                for (; from != to; ++from) emplace_back(*from);
            } catch (...) {
                // emplace_back keeps the elements already there, so dropping the partly appended
                // ones restores the old contents before rethrowing.
                truncate(first_ + oldSize);
                throw;
            }
        }
        // The appended run from oldSize to the end is rotated to offset, as for a single element.
        std::rotate(first_ + offset, first_ + oldSize, last_);
        return first_ + offset;
    }

    iterator erase(const_iterator position) {
        T* target = first_ + offsetOf(position);
        // The tail moves down one place by move-assignment, and pop_back then destroys the
        // moved-from last element.
        std::move(target + 1, last_, target);
        pop_back();
        return target;
    }

    iterator erase(const_iterator from, const_iterator to) {
        T* target = first_ + offsetOf(from);
        // An empty range changes nothing and returns the position. Otherwise the tail is moved
        // onto from, and truncate destroys what is left past it.
        if (from != to) truncate(std::move(first_ + offsetOf(to), last_, target));
        return target;
    }

    void resize(size_type count) {
        if (count <= size()) {
            truncate(first_ + count);
            return;
        }
        const size_type extra = count - size();
        if (extra > spare()) reallocate(grownCapacity(extra));
        last_ = std::uninitialized_value_construct_n(last_, extra);
    }

    void resize(size_type count, const T& value) {
        if (count <= size()) {
            truncate(first_ + count);
            return;
        }
        const size_type extra = count - size();
        if (extra > spare()) {
            T copy(value);  // value may be an element of this array
            reallocate(grownCapacity(extra));
            last_ = std::uninitialized_fill_n(last_, extra, copy);
        } else {
            last_ = std::uninitialized_fill_n(last_, extra, value);
        }
    }

private:
    static void checkLength(size_type count) {
        if (count > max_size()) throw std::length_error("vectorfast<T> too long");
    }

    void checkIndex(size_type index) const {
        if (index >= size()) throw std::out_of_range("invalid vectorfast<T> subscript");
    }

    static T* allocateBlock(size_type count) {
        // A count of 0 allocates nothing, so an array without a block holds null pointers.
        if (count == 0) return nullptr;
        // The game's allocation operator returns null instead of throwing; a container throws.
        void* block = ::operator new(count * sizeof(T), std::nothrow);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    static void releaseBlock(T* block) noexcept { ::operator delete(block); }

    // Moves the elements to a new block, or copies them when a move could throw, so that a
    // throw leaves this array as it was.
    static T* transfer(T* from, T* to, T* destination) {
        if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>) {
            return std::uninitialized_move(from, to, destination);
        } else {
            return std::uninitialized_copy(from, to, destination);
        }
    }

    size_type spare() const noexcept { return static_cast<size_type>(end_ - last_); }

    size_type offsetOf(const_iterator position) const noexcept {
        return static_cast<size_type>(position - first_);
    }

    // The capacity that holds extra more elements.
    size_type grownCapacity(size_type extra) const {
        // Written as a subtraction so that size() + extra cannot wrap: with size 5, extra 3 and a
        // maximum of 6, 3 > 1 throws.
        if (extra > max_size() - size()) throw std::length_error("vectorfast<T> too long");
        return vectorfastGrownCapacity(capacity(), size() + extra, max_size());
    }

    void createBlock(size_type count) {
        // The length is checked first, so an oversized count throws before anything is allocated.
        checkLength(count);
        first_ = last_ = allocateBlock(count);
        end_ = first_ + count;
    }

    // Destroys the elements, releases the block and takes over another one.
    void adopt(T* block, T* blockLast, size_type blockCapacity) noexcept {
        // Called with nulls by the destructor and the move assignment, which leaves an empty
        // array.
        std::destroy(first_, last_);
        releaseBlock(first_);
        first_ = block;
        last_ = blockLast;
        end_ = block + blockCapacity;
    }

    void truncate(T* newLast) noexcept {
        std::destroy(newLast, last_);
        last_ = newLast;
    }

    void reallocate(size_type newCapacity) {
        T* block = allocateBlock(newCapacity);
        T* built = nullptr;
        try {
            built = transfer(first_, last_, block);
        } catch (...) {
            releaseBlock(block);
            throw;
        }
        // Only after every element is in the new block are the old ones destroyed and their block
        // freed.
        adopt(block, built, newCapacity);
    }

    // The new element is built before the old ones move, since the arguments may refer to them.
    template <class... Args>
    T& emplaceGrowing(Args&&... args) {
        const size_type newCapacity = grownCapacity(1);
        T* block = allocateBlock(newCapacity);
        // The slot sits at the old size, just past where transfer puts the existing elements.
        T* slot = block + size();
        try {
            std::construct_at(slot, std::forward<Args>(args)...);
        } catch (...) {
            releaseBlock(block);
            throw;
        }
        try {
            transfer(first_, last_, block);
        } catch (...) {
            // The new element was already built, so it is destroyed before the block is given
            // back.
            std::destroy_at(slot);
            releaseBlock(block);
            throw;
        }
        // adopt destroys the old elements, moved or copied, and releases the old block.
        adopt(block, slot + 1, newCapacity);
        return *slot;
    }

    // first_ <= last_ <= end_ holds throughout, and all three are null until a block is allocated.
    T* first_ = nullptr;
    T* last_ = nullptr;
    T* end_ = nullptr;
};
