#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/files/elSaveDevice.h"

// The save device over the C library's buffered streams, in the per-user application-data
// folder. A file opened to write is worked on as a copy beside it, which replaces the file in
// one step when it is closed, so a crash or power loss never leaves a torn file.
class wsSaveDevice : public elSaveDevice {
public:
    // Makes the device when there is none yet and publishes it as the current one.
    static void create();
    static wsSaveDevice* get() { return s_device; }

    wsSaveDevice();
    ~wsSaveDevice() override;

    // Base path = application-data folder + "\Varnel\" + the game's title + "\" (or the custom
    // folder in place of the last two). Folders are made when a file is created.
    void buildSavePath();
    const std::string& getBasePath() const { return basePath_; }

    bool exists(const char* name) override;
    Kind kindOf(const char* name) override;
    bool create(const char* name, int32_t size) override;
    // A read opens the file itself and clears any copy beside it that a write cut short by a
    // kill or a power loss left; a read-write open works on such a copy.
    bool open(const char* name, int32_t mode) override;
    // False when the changes of a file opened to write could not be made durable; the file
    // then keeps its old content.
    bool close() override;
    int32_t size() override;
    bool remove(const char* name) override;
    bool rename(const char* from, const char* to) override;
    bool read(int32_t offset, void* buffer, int32_t length, int32_t& count) override;
    bool write(int32_t offset, const void* data, int32_t length) override;
    elSaveDevicePC* getPCExtension() override { return &ext_; }

    // The name beside a file under which its new content is written.
    static constexpr const char* kPendingSuffix = ".new";

private:
    class ext : public elSaveDevicePC {
    public:
        explicit ext(wsSaveDevice* device) : device_(device) {}
        void setSaveFolder(const char* name) override;
        std::string getSaveFolder() const override;

    private:
        wsSaveDevice* device_;
    };

    std::string fullPath(const char* name) const;
    // Copies the file at path to pending, the copy a read-write open works on.
    bool copyToPending(const std::string& path, const std::string& pending);

    static inline wsSaveDevice* s_device = nullptr;

    int32_t mode_ = kClosed;
    FILE* file_ = nullptr;
    ext ext_{this};
    std::string basePath_;
    std::string customFolder_;
    std::string target_;   // the file a read-write open replaces on close
    std::string pending_;  // its copy, which the stream works on
    bool changed_ = false;
    bool failed_ = false;
};
