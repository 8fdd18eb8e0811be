#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/wsFileManager.h"
#include "platform/files/pfFolders.h"
#include "platform/files/pfMemoryFiles.h"

// The pack targets' data folder is the first one the file manager looks for under the current
// directory, "Data/Target/HostWs", where "vfs.dat", "vfs.bin" and "vfs.zip" are memory files
// replaced for each run: nothing goes to the disk, and no mount looks there first in vain.
inline void putPackFile(const char* name, std::string bytes) {
    static const std::string folder = pfCurrentDirectory() + "/Data/Target/HostWs/";
    pfPutMemoryFile(folder + name, std::move(bytes));
}

// Mounts the packs of the data folder with a file manager, then opens every file the directory
// tree lists and reads it to its end, within bounds that keep one input from running for long.
inline void mountAndReadPacks() {
    constexpr int kMaxDepth = 16;
    constexpr int kMaxVisits = 2000;
    constexpr int64_t kMaxBytes = 16 << 20;

    struct Walk {
        wsFileManager& files;
        char* buffer;
        int visits = 0;
        int64_t bytes = 0;

        void readFile(const std::string& path) {
            elSSP<elFile> file;
            files.openFile(file, path.c_str(), true);
            if (!file || !file->isOpen()) return;
            const int32_t size = file->size();
            int32_t done = 0;
            while (done < size && bytes < kMaxBytes) {
                const int32_t got =
                    file->read(buffer, std::min<int32_t>(size - done, wsFileManager::kChunkBytes));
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
    // The chunk buffer lives for the run: a fresh one would cost every input its page faults.
    static std::vector<char> buffer(wsFileManager::kChunkBytes);
    if (files->mountPacks()) {
        Walk walk{*files, buffer.data()};
        walk.folder("", 0);
        // A path the index does not hold, and a loose file beside the pack.
        walk.readFile("missing\\file.txt");
        walk.readFile("raw:vfs.dat");
    }
}
