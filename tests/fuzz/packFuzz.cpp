// A data pack (its two index files and its zip) mounted by the file manager, then every file
// its directory tree lists opened and read to its end. The reader takes loose files only, so the
// three parts of the input are written to a temporary data folder for each run.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/wsFileManager.h"
#include "tests/fuzz/fuzzParts.h"
#include "tests/support/tempFolder.h"

namespace {

// Bounds of the walk, so that one input cannot keep a run going for long.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder folder;
    static const std::string home = [] {
        char path[4096];
        return std::string(getcwd(path, sizeof path) ? path : ".");
    }();
    const std::vector<std::string> parts = splitFuzzParts(data, size, 3);
    writeFile(folder.file("vfs.dat"), parts[0]);
    writeFile(folder.file("vfs.bin"), parts[1]);
    writeFile(folder.file("vfs.zip"), parts[2]);

    wsFileManager files;
    // The manager finds its data folder from the current directory while it mounts.
    if (chdir(folder.path().c_str()) != 0) return 0;
    const bool mounted = files.mountPacks();
    if (chdir(home.c_str()) != 0) __builtin_trap();
    if (mounted) {
        Walk walk{files};
        walk.folder("", 0);
        // A path the index does not hold, and the loose file beside the pack.
        walk.readFile("missing\\file.txt");
        walk.readFile("raw:vfs.dat");
    }
    files.shutdownFiles();
    return 0;
}
