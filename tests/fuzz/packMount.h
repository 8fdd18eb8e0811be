#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/wsFileManager.h"
#include "platform/files/pfFolders.h"
#include "platform/files/pfMemoryFiles.h"

// The pack targets' data folder is the current directory, where "vfs.dat", "vfs.bin" and
// "vfs.zip" are memory files replaced for each run: nothing goes to the disk.
inline void putPackFile(const char* name, std::string bytes) {
    static const std::string folder = pfCurrentDirectory();
    pfPutMemoryFile(folder + "/" + name, std::move(bytes));
}

// Mounts the packs of the data folder with a file manager, then opens every file the directory
// tree lists and reads it to its end, within bounds that keep one input from running for long.
inline void mountAndReadPacks() {
    constexpr int kMaxDepth = 16;
    constexpr int kMaxVisits = 2000;
    constexpr int64_t kMaxBytes = 16 << 20;

    struct Walk {
        wsFileManager& files;
        int visits = 0;
        int64_t bytes = 0;
        std::vector<char> buffer = std::vector<char>(wsFileManager::kChunkBytes);

        void readFile(const std::string& path) {
            elSSP<elFile> file;
            files.openFile(file, path.c_str(), true);
            if (!file || !file->isOpen()) return;
            const int32_t size = file->size();
            int32_t done = 0;
            while (done < size && bytes < kMaxBytes) {
                const int32_t got = file->read(
                    buffer.data(), std::min<int32_t>(size - done, wsFileManager::kChunkBytes));
                if (got <= 0) break;
                done += got;
                bytes += got;
            }
        }

        void folder(const std::string& path, int depth) {
            vectorfast<const char*> names;
            files.listDirectory(path.c_str(), names);
            for (const char* name : names) {
                if (++visits > kMaxVisits) return;
                const std::string child = path.empty() ? name : path + "\\" + name;
                if (files.fileExists(child.c_str())) {
                    files.fileSize(child.c_str());
                    readFile(child);
                } else if (depth < kMaxDepth) {
                    folder(child, depth + 1);
                }
            }
        }
    };

    // One manager for every run, as in the game: each mount replaces the packs of the last, and
    // its loader thread is started once.
    static wsFileManager* files = new wsFileManager;
    if (files->mountPacks()) {
        Walk walk{*files};
        walk.folder("", 0);
        // A path the index does not hold, and a loose file beside the pack.
        walk.readFile("missing\\file.txt");
        walk.readFile("raw:vfs.dat");
    }
}
