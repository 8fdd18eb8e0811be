/*
 * Keeps files in a map keyed by normalized path. openFile counts every open, in total and per
 * path, and hands out a MemoryFile. That file points into the map entry, carries the claimed size
 * if there is one, and updates the manager's largest-read counter by reference. An open file
 * therefore needs its manager alive and its entry not removed. Asynchronous reads and load queues
 * are stubs: queueRead gives -1, pollRead gives invalid, and nothing is ever loading.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/elFile.h"
#include "engine/core/elFileManager.h"

// A file manager over files held in memory, for readers that take their files through the
// portable interfaces. Paths are matched as the real manager matches them: in any case, with
// '/' or '\'. Publishes itself as the file manager while it exists; counts the opens.
class MemoryFileManager : public elFileManager {
public:
    // Replaces any bytes stored under the same normalized path.
    void add(const std::string& path, const std::string& bytes) { files_[normal(path)] = bytes; }
    // A file whose size claims more bytes than it can deliver.
    void addShort(const std::string& path, const std::string& bytes, int32_t claimedSize) {
        add(path, bytes);
        // The claim changes only size(); reads still stop at the real bytes.
        claimedSizes_[normal(path)] = claimedSize;
    }
    void remove(const std::string& path) { files_.erase(normal(path)); }
    int opens() const { return opens_; }
    // The largest byte count any read has asked for.
    int32_t largestRead() const { return largestRead_; }
    // Counts every open attempt, including those for missing files.
    int opens(const std::string& path) const {
        auto found = opensByPath_.find(normal(path));
        return found == opensByPath_.end() ? 0 : found->second;
    }

    // A missing path still yields a MemoryFile, with null bytes, so isOpen is false; the open is
    // counted before the lookup.
    void openFile(elSSP<elFile>& holder, const char* path, bool) override {
        ++opens_;
        ++opensByPath_[normal(path)];
        auto found = files_.find(normal(path));
        auto claimed = claimedSizes_.find(normal(path));
        holder =
            new MemoryFile(found != files_.end() ? &found->second : nullptr,
                           claimed != claimedSizes_.end() ? claimed->second : -1, largestRead_);
    }
    bool isReadBlocked() override { return false; }
    // The manager reports a single pack, numbered 0.
    void listPacks(vectorfast<int32_t>& packs) override { packs.push_back(0); }
    bool fileExists(const char* path) override { return files_.count(normal(path)) != 0; }
    int32_t fileSize(const char* path) override {
        auto found = files_.find(normal(path));
        return found == files_.end() ? -1 : static_cast<int32_t>(found->second.size());
    }
    int32_t queueRead(elFile*, void*, int32_t, bool) override { return -1; }
    int32_t pollRead(int32_t) override { return elReadResult::invalid; }
    bool cancelRead(int32_t, bool) override { return true; }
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
    // Reads like a packed file: -1 at the end of its data.
    class MemoryFile : public elFile {
    public:
        MemoryFile(const std::string* bytes, int32_t claimedSize, int32_t& largestRead)
            : bytes_(bytes), claimedSize_(claimedSize), largestRead_(largestRead) {}
        bool isOpen() override { return bytes_ != nullptr; }
        int32_t read(void* buffer, int32_t count) override {
            // Recorded before the checks, so failed and negative requests count too. For a 10-byte
            // file at position 8, a read of 5 copies 2 bytes and returns 2; the next read returns
            // -1.
            largestRead_ = std::max(largestRead_, count);
            if (bytes_ == nullptr || at_ >= bytes_->size() || count < 0) return -1;
            const size_t n = std::min(static_cast<size_t>(count), bytes_->size() - at_);
            std::memcpy(buffer, bytes_->data() + at_, n);
            at_ += n;
            return static_cast<int32_t>(n);
        }
        // After close, read and size both give -1.
        void close() override { bytes_ = nullptr; }
        int32_t size() override {
            if (bytes_ == nullptr) return -1;
            // A claim of -1 means none, and the real length is used.
            return claimedSize_ >= 0 ? claimedSize_ : static_cast<int32_t>(bytes_->size());
        }

    private:
        const std::string* bytes_;
        int32_t claimedSize_;
        int32_t& largestRead_;
        size_t at_ = 0;
    };

    // For example, "Data\\Level.TXT" becomes "data/level.txt".
    static std::string normal(std::string path) {
        for (char& c : path) {
            c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return path;
    }

    std::map<std::string, std::string> files_;
    std::map<std::string, int32_t> claimedSizes_;
    std::map<std::string, int> opensByPath_;
    int opens_ = 0;
    int32_t largestRead_ = 0;
};
