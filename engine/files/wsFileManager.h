#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/elFileManager.h"
#include "engine/core/vectorfast.h"
#include "engine/core/wsThread.h"
#include "engine/files/wsDataPack.h"
#include "engine/files/wsRawFile.h"
#include "engine/files/wsReadRequest.h"
#include "platform/kernel/pfEvent.h"
#include "platform/kernel/pfLock.h"

struct wsPackEntry;

// The file manager: finds the data directory, mounts the data packs ("vfs.zip" with its index
// "vfs.dat" and "vfs.bin", and the numbered patch packs "vfs01" to "vfs0a", the highest number
// searched first), opens packed and loose files, and runs the loader thread and the load queue.
class wsFileManager : public elFileManager, public wsThread {
public:
    static constexpr int32_t kHighestPack = 10;
    // Paths longer than this are cut to it.
    static constexpr size_t kPathLength = 128;
    static constexpr int32_t kChunkBytes = 65536;
    static constexpr const char* kNoPackText = "Failed to find data packfile!";
    static constexpr const char* kBadZipText = "Failed to read from zipfile!";

    // The file of pack number (0 to 10) with the extension: "vfs.zip", "vfs03.bin", ...
    static std::string packFileName(int32_t number, const char* extension);

    // Makes the file manager when there is none yet.
    static void create();
    static wsFileManager* get() { return static_cast<wsFileManager*>(getInstance()); }

    wsFileManager();
    ~wsFileManager() override;

    // Finds the data directory, mounts the packs and starts the loader thread. On failure the
    // error text tells why and nothing stays mounted.
    bool mountPacks();
    // Ends the loader thread (finishing its batch) and unmounts every pack.
    void shutdownFiles();
    const std::string& getErrorText() const { return errorText_; }
    // Absolute, in engine form, ending in '\'; empty before the mount.
    const std::string& getDataDirectory() const { return dataDirectory_; }

    void openFile(elSSP<elFile>& holder, const char* path, bool synchronous) override;
    bool isReadBlocked() override { return readBlocked_.load() != 0; }
    void listPacks(vectorfast<int32_t>& packs) override;
    bool fileExists(const char* path) override;
    int32_t fileSize(const char* path) override;
    int32_t queueRead(elFile* file, void* destination, int32_t count, bool chunked) override;
    int32_t pollRead(int32_t id) override;
    bool cancelRead(int32_t id, bool noWait = false) override;
    bool isLoading() override;
    void listDirectory(const char* path, vectorfast<const char*>& names) override;
    void setFlag(uint8_t flag) override { flag_ = flag; }

    void addToLoadQueue(elResourceFileInstanceBase* resource) override;
    void removeFromLoadQueue(elResourceFileInstanceBase* resource) override;
    void pumpLoadQueue() override;
    void setCurrentResource(elResourceFileInstanceBase* resource) override { current_ = resource; }
    void setPriorityResource(elResourceFileInstanceBase* resource) override {
        priority_ = resource;
    }
    elResourceFileInstanceBase* getCurrentResource() override { return current_; }

    // A loose file under the data directory (path without the "raw:" prefix, at most 127
    // characters) opened for overlapped reads; the file may not have opened.
    void openRawFileAsync(elSSP<wsRawFile>& holder, const char* path);

    // The loader thread.
    int run() override { return loaderRun(); }

private:
    struct PreparedPath {
        char text[kPathLength + 1];
        bool loose;
    };
    static PreparedPath preparePath(const char* path);
    static void normalisePath(char* path);
    // The full path of a loose file, or false when the path would leave the data directory.
    bool looseFilePath(const char* path, std::string& full) const;

    bool findDataDirectory();
    bool mountPack(int32_t number, bool& skipped);
    void unmountPacks();
    const wsPackEntry* findPackedEntry(const char* path, const wsDataPack** pack) const;

    int loaderRun();
    void readRequest(wsReadRequest& request, int32_t& result);
    void stopLoader();

    std::atomic<int32_t> readBlocked_{0};
    std::string dataDirectory_;
    std::string errorText_;
    vectorfast<wsDataPack> packs_;
    uint8_t flag_ = 0;

    vectorfast<wsReadRequest> pending_;
    vectorfast<wsReadRequest> batch_;
    vectorfast<wsReadCompletion> completions_;
    vectorfast<elResourceFileInstanceBase*> loadQueue_;
    vectorfast<elResourceFileInstanceBase*> deferredRemovals_;
    vectorfast<elResourceFileInstanceBase*> deferredAdditions_;
    pfRecursiveLock queueLock_;
    pfRecursiveLock completionLock_;
    pfEvent loaderEvent_{false, false};
    elResourceFileInstanceBase* current_ = nullptr;
    elResourceFileInstanceBase* priority_ = nullptr;
    int32_t nextRequestId_ = 1;
    bool iterating_ = false;
    std::atomic<uint8_t> loaderQuit_{0};
    bool loaderStarted_ = false;
};
