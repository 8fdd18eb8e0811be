#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// What only the PC's save device offers: a folder name of the caller's choice in place of the
// default "Varnel\<game title>".
class elSaveDevicePC {
public:
    virtual ~elSaveDevicePC() = default;
    virtual void setSaveFolder(const char* name) = 0;
    // The save folder as the operating system names it, with a trailing separator; empty when
    // there is none.
    virtual std::string getSaveFolder() const = 0;
};

// Small fixed-size files in the per-user save folder. Names are relative to that folder. One
// file is open at a time; reads and writes stay inside the file's current size.
class elSaveDevice {
public:
    // Open modes.
    static constexpr int32_t kClosed = 0;
    static constexpr int32_t kReadOnly = 1;
    static constexpr int32_t kReadWrite = 2;
    static constexpr int32_t kReadWriteToo = 3;

    // What stands under a name: nothing, a file, a folder, or something else (a pipe, a socket,
    // a device), which is never opened.
    enum class Kind : int32_t { none, file, folder, other };

    virtual bool exists(const char* name) = 0;
    virtual Kind kindOf(const char* name) = 0;
    // Makes the file (and any missing folders on its path) holding size zero bytes.
    virtual bool create(const char* name, int32_t size) = 0;
    // Opens an existing file: mode 1 to read, 2 or 3 to read and write.
    virtual bool open(const char* name, int32_t mode) = 0;
    virtual bool close() = 0;
    // The open file's size, 0 when none is open.
    virtual int32_t size() = 0;
    virtual bool remove(const char* name) = 0;
    // Gives a file another name, in place of any file of that name. False when there is no
    // file of the first name or it could not be moved.
    virtual bool rename(const char* from, const char* to) = 0;
    // Reads up to length bytes at offset; count tells how many arrived.
    virtual bool read(int32_t offset, void* buffer, int32_t length, int32_t& count) = 0;
    // Writes all length bytes at offset; never grows the file.
    virtual bool write(int32_t offset, const void* data, int32_t length) = 0;
    virtual elSaveDevicePC* getPCExtension() = 0;
    virtual ~elSaveDevice() = default;

    // The device the save game and the display settings use. The device publishes itself when
    // it is made; the display-settings code points this at its own device around its accesses.
    static elSaveDevice* getCurrent() { return s_current.load(); }
    static void setCurrent(elSaveDevice* device) { s_current.store(device); }

private:
    static inline std::atomic<elSaveDevice*> s_current{nullptr};
};
