#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"
#include "game/frontend/gaSaveGameChunkProgression.h"
#include "game/frontend/gaSaveGameChunkSettings.h"
#include "game/frontend/gaSaveGameChunkStats.h"

class elSaveDevice;

// All persistent game data: three chunks (settings, campaign progression, statistics), each
// bit-packed with its own check value, laid out in the save file "save.bin" (2848 bytes, no
// header: the size is the file's identity). Loads, saves and deletes go through the current
// save device; game code changes the chunks and flags them dirty, and a save writes the dirty
// ones. Game thread only.
class gaSaveGameManager : public elSingleton<gaSaveGameManager> {
public:
    static constexpr int32_t kChunkCount = 3;
    static constexpr int32_t kMaxFiles = 3;
    static constexpr int32_t kFileNameSize = 32;
    static constexpr const char* kSaveFileName = "save.bin";

    struct File {
        char name[kFileNameSize];
        int32_t totalSize;
    };

    // What the last load found wrong, so that the save game screen can keep the damaged file
    // and tell the player before anything read from it is given up.
    enum class LoadFault : int32_t { none, unopened, wrongSize, unread };
    struct LoadReport {
        LoadFault fault = LoadFault::none;
        int32_t file = -1;  // the file the fault is in
        int32_t size = 0;   // that file's size, for a wrong one
        // The chunks (settings, progression, stats) whose check value did not match: reset.
        bool checkFailed[kChunkCount] = {};
    };

    // The manager, made on first use.
    static gaSaveGameManager* instance();

    // The chunks at their defaults, dirty, laid out in their files.
    gaSaveGameManager();
    gaSaveGameManager(const gaSaveGameManager&) = delete;
    gaSaveGameManager& operator=(const gaSaveGameManager&) = delete;

    // Every chunk to its defaults, dirty.
    void resetAll();
    // Reads every chunk. False, with the chunks as they were, when a file is missing, has the
    // wrong size or cannot be read. A chunk whose check value does not match is reset alone
    // and stays dirty; the load still succeeds.
    bool load();
    // Writes the enabled dirty chunks into their files, which must exist at their full size.
    // A chunk is clean again only once its file has been closed successfully; after any
    // failure every chunk that was dirty stays dirty, so the next save retries it.
    bool save();
    // Removes every file of the table; always true.
    bool deleteFiles();
    // Nothing is written into the file from now on: it holds a save that was given up on and
    // could not be kept aside. A save with a dirty chunk of that file fails.
    void leaveAsItIs(int32_t file) { leftAsItIs_[file] = true; }
    // True while any chunk is dirty.
    bool needsSavingIndicator() const;
    const LoadReport& getLoadReport() const { return report_; }
    // The index in the file table of the file a chunk lives in.
    int32_t getChunkFile(int32_t chunk) const { return entries_[chunk].file; }

    gaSaveGameChunkSettings& getSettings() { return settings_; }
    gaSaveGameChunkProgression& getProgression() { return progression_; }
    gaSaveGameChunkStats& getStats() { return stats_; }
    const gaSaveGameChunkSettings& getSettings() const { return settings_; }
    const gaSaveGameChunkProgression& getProgression() const { return progression_; }
    const gaSaveGameChunkStats& getStats() const { return stats_; }

    int32_t getFileCount() const { return fileCount_; }
    const File& getFile(int32_t index) const { return files_[index]; }
    // Where a chunk's area begins in its file (chunks in the order settings, progression,
    // stats), and the bytes its last load or save used.
    int32_t getChunkOffset(int32_t chunk) const { return entries_[chunk].offset; }
    int32_t getChunkBytesUsed(int32_t chunk) const { return entries_[chunk].bytesUsed; }

private:
    struct Entry {
        gaSaveGameChunk* chunk;
        int32_t offset;
        int32_t bytesUsed;
        int32_t file;
    };

    void layOut();
    bool loadFile(elSaveDevice& device, int32_t file, bool& complete);
    bool saveFile(elSaveDevice& device, int32_t file);

    gaSaveGameChunkSettings settings_;
    gaSaveGameChunkProgression progression_;
    gaSaveGameChunkStats stats_;
    Entry entries_[kChunkCount] = {
        {&settings_, 0, 0, -1}, {&progression_, 0, 0, -1}, {&stats_, 0, 0, -1}};
    File files_[kMaxFiles] = {};
    int32_t fileCount_ = 0;
    bool leftAsItIs_[kMaxFiles] = {};
    LoadReport report_;
};
