#pragma once

#include <cstdint>

// Base of every shared engine object: an intrusive reference count, 0 after construction.
// The count is a plain integer: an object is only ever shared by one thread at a time, and
// whoever hands it to another thread does so under its own synchronisation.
class elSSPBase {
public:
    elSSPBase() = default;
    elSSPBase(const elSSPBase&) : refCount(0) {}
    elSSPBase& operator=(const elSSPBase&) { return *this; }
    virtual ~elSSPBase() = default;

    int32_t refCount = 0;
};

// Intrusive holder: adds a reference when it takes an object and drops one when it lets go;
// the drop that reaches 0 deletes the object at once, through its virtual destructor (and so
// through the class's own release operator, which may be a block pool's).
template <typename T>
class elSSP {
public:
    elSSP() = default;
    elSSP(T* object) { assignPointer(object); }
    elSSP(const elSSP& other) { assignPointer(other.ptr_); }
    elSSP(elSSP&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
    template <typename U>
    elSSP(const elSSP<U>& other) {
        assignPointer(other.get());
    }
    ~elSSP() { release(); }

    elSSP& operator=(const elSSP& other) { return assignPointer(other.ptr_); }
    elSSP& operator=(elSSP&& other) noexcept {
        if (this != &other) {
            T* taken = other.ptr_;
            other.ptr_ = nullptr;
            release();
            ptr_ = taken;
        }
        return *this;
    }
    elSSP& operator=(T* object) { return assignPointer(object); }
    elSSP& assign(const elSSP& other) { return assignPointer(other.ptr_); }

    // Takes the new reference before dropping the old one: the new object may be kept alive
    // only through the old (a child reached through its parent), and must not be freed first.
    elSSP& assignPointer(T* object) {
        if (object == ptr_) return *this;
        if (object) ++base(object)->refCount;
        T* old = ptr_;
        ptr_ = object;
        drop(old);
        return *this;
    }

    // Drops this holder's reference and leaves the holder empty.
    void release() {
        T* old = ptr_;
        ptr_ = nullptr;
        drop(old);
    }

    // Releases every holder of [first, last) in order.
    static void releaseRange(elSSP* first, elSSP* last) {
        for (; first != last; ++first) first->release();
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const elSSP& other) const { return ptr_ == other.ptr_; }
    bool operator==(const T* other) const { return ptr_ == other; }

private:
    static elSSPBase* base(T* object) { return static_cast<elSSPBase*>(object); }

    static void drop(T* object) {
        if (!object) return;
        elSSPBase* counted = base(object);
        if (--counted->refCount == 0) delete counted;
    }

    T* ptr_ = nullptr;
};
