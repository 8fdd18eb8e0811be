/*
 * Serves test files from a path-to-bytes map. openFile counts each open and hands back a
 * MemoryFile over a copy of the bytes, reading at most 7 bytes per call. The queued-read calls
 * fail, and the load-queue calls do nothing.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/elFileManager.h"

// A file manager over files held in memory, for tests: synchronous opens and reads only.
// Publishes itself while it lives.
class MemoryFileManager : public elFileManager {
public:
    // Adding a path again replaces its bytes.
    void add(const std::string& path, std::vector<uint8_t> bytes) {
        files_[path] = std::move(bytes);
    }
    // Counts openFile calls, whether or not the path was found.
    int opens() const { return opens_; }

    void openFile(elSSP<elFile>& holder, const char* path, bool synchronous) override;
    bool isReadBlocked() override { return false; }
    void listPacks(vectorfast<int32_t>& /*packs*/) override {}
    bool fileExists(const char* path) override { return files_.count(path) != 0; }
    int32_t fileSize(const char* path) override;
    // queueRead returns -1 and pollRead returns invalid, so no queued read ever completes.
    int32_t queueRead(elFile*, void*, int32_t, bool) override { return -1; }
    int32_t pollRead(int32_t) override { return elReadResult::invalid; }
    bool cancelRead(int32_t, bool) override { return false; }
    bool isLoading() override { return false; }
    void listDirectory(const char*, vectorfast<const char*>&) override {}
    void setFlag(uint8_t) override {}
    void addToLoadQueue(elResourceFileInstanceBase*) override {}
    void removeFromLoadQueue(elResourceFileInstanceBase*) override {}
    void pumpLoadQueue() override {}
    void setCurrentResource(elResourceFileInstanceBase*) override {}
    void setPriorityResource(elResourceFileInstanceBase*) override {}
    elResourceFileInstanceBase* getCurrentResource() override { return nullptr; }

private:
    // Keyed by the exact path string, so lookups are case-sensitive.
    std::map<std::string, std::vector<uint8_t>> files_;
    int opens_ = 0;
};
