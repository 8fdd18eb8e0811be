// Reads every file of a generated ~200 MB pack (stored and deflated entries of 1 KiB to 4 MiB)
// through the file manager, synchronously and through the loader thread, and the same zip with
// `unzip -p > /dev/null`. Target: the synchronous read takes no longer than unzip.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/wsFileManager.h"
#include "tools/elPackWriter.h"

namespace {

// Generation stops once the summed sizes reach 200 MiB, so the last file can carry the total past
// it by up to 4 MiB.
constexpr size_t kTotalBytes = 200u << 20;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Text mode strings words from a list of 12 with numbers and a newline about one token in eight,
// so deflate has something to shrink, then cuts to exactly count; binary mode fills from the
// generator and barely compresses.
std::string makeBytes(size_t count, bool text, std::mt19937& random) {
    std::string bytes;
    bytes.reserve(count);
    if (text) {
        static const char* words[] = {"plasma", "sun", "orbit", "station", "mine", "nova",
                                      "belt", "ship", "asteroid", "flare", "field", "level"};
        while (bytes.size() < count) {
            bytes += words[random() % 12];
            bytes += ' ';
            bytes += std::to_string(random() % 1000);
            bytes += (random() % 8 == 0) ? '\n' : ' ';
        }
        bytes.resize(count);
    } else {
        bytes.resize(count);
        // The bound i + 4 <= count keeps memcpy inside the string; for count 1026 bytes 0 to 1023
        // are filled and the last two stay zero from resize.
        for (size_t i = 0; i + 4 <= count; i += 4) {
            uint32_t value = static_cast<uint32_t>(random());
            memcpy(&bytes[i], &value, 4);
        }
    }
    return bytes;
}

// A fresh folder under the temporary folder ($TMPDIR), removed with the pack on every way out.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestavo-pack-bench-XXXXXX").string();
        // mkdtemp creates the folder and rewrites the Xs in place; on failure path_ stays empty,
        // which main treats as an error.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        // main makes this folder the current directory, so the destructor steps out of it before
        // removing it; errors land in ignored so nothing throws here.
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int main() {
    BenchFolder bench;
    if (bench.path().empty()) return fprintf(stderr, "no temporary folder\n"), 1;
    const std::filesystem::path& folder = bench.path();

    std::mt19937 random(2024);
    std::vector<std::pair<std::string, size_t>> files;
    elPackWriter writer;
    std::string error;
    if (!writer.open(folder.string(), 0, error)) return fprintf(stderr, "%s\n", error.c_str()), 1;
    size_t total = 0;
    // Sizes are uniform in the logarithm between 1 KiB and 4 MiB, so each doubling of size is
    // about equally common; the middle of the range is exp of the mean log, 65536 bytes.
    std::uniform_real_distribution<double> logSize(std::log(1024.0), std::log(4194304.0));
    for (int i = 0; total < kTotalBytes; ++i) {
        size_t size = static_cast<size_t>(std::exp(logSize(random)));
        // Even indexes are text stored deflated and odd ones random bytes stored as they are,
        // spread over the folders data/0 to data/15.
        bool text = i % 2 == 0;
        std::string path = "data/" + std::to_string(i % 16) + "/file" + std::to_string(i);
        if (!writer.add(path, makeBytes(size, text, random),
                        text ? elPackMethod::deflated : elPackMethod::stored, error))
            return fprintf(stderr, "%s\n", error.c_str()), 1;
        files.emplace_back(path, size);
        total += size;
    }
    if (!writer.finish(error)) return fprintf(stderr, "%s\n", error.c_str()), 1;
    uint64_t zipBytes = std::filesystem::file_size(folder / "vfs.zip");
    printf("pack: %zu files, %.1f MiB of data, %.1f MiB zip\n", files.size(),
           total / 1048576.0, zipBytes / 1048576.0);

    // The folder is made current before mountPacks, which is given no path.
    std::filesystem::current_path(folder);
    std::string unzip = "unzip -p '" + (folder / "vfs.zip").string() + "' > /dev/null";
    // Warm the page cache so every reader starts from the same place.
    if (std::system(unzip.c_str()) != 0) return fprintf(stderr, "unzip failed\n"), 1;

    wsFileManager manager;
    if (!manager.mountPacks()) return fprintf(stderr, "%s\n", manager.getErrorText().c_str()), 1;
    // 4 MiB is the largest size the generator makes, so this one buffer fits any file; each
    // synchronous read overwrites it.
    std::vector<char> buffer(4u << 20);

    auto start = std::chrono::steady_clock::now();
    for (const auto& [path, size] : files) {
        elSSP<elFile> file;
        // A missing file or a short read ends the run, so the time only counts complete reads.
        manager.openFile(file, path.c_str(), true);
        if (!file || file->read(buffer.data(), static_cast<int32_t>(size)) !=
                         static_cast<int32_t>(size))
            return fprintf(stderr, "read failed: %s\n", path.c_str()), 1;
    }
    double synchronous = secondsSince(start);

    // The destinations are made (and their pages touched) before the clock starts, as the
    // synchronous reads reuse one buffer.
    std::vector<std::vector<char>> targets(files.size());
    for (size_t i = 0; i < files.size(); ++i) targets[i].resize(files[i].second);
    start = std::chrono::steady_clock::now();
    std::vector<elSSP<elFile>> opened(files.size());
    std::vector<int32_t> ids(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        manager.openFile(opened[i], files[i].first.c_str(), false);
        // Every read is queued before any is polled, so the loader thread can work through them
        // while the main thread waits.
        ids[i] = manager.queueRead(opened[i].get(), targets[i].data(),
                                   static_cast<int32_t>(files[i].second), true);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        int32_t result;
        // Results at or below inFlight mean the read is not finished; yielding gives the loader
        // thread the processor.
        while ((result = manager.pollRead(ids[i])) <= elReadResult::inFlight) {
            std::this_thread::yield();
        }
        if (result != elReadResult::done) return fprintf(stderr, "loader read failed\n"), 1;
    }
    double loader = secondsSince(start);

    start = std::chrono::steady_clock::now();
    // Only this second unzip run is timed; the first one warmed the cache.
    if (std::system(unzip.c_str()) != 0) return fprintf(stderr, "unzip failed\n"), 1;
    double unzipped = secondsSince(start);

    manager.shutdownFiles();

    printf("synchronous read:  %.3f s (%.2f x unzip -p)\n", synchronous, synchronous / unzipped);
    printf("loader thread:     %.3f s (%.2f x unzip -p)\n", loader, loader / unzipped);
    printf("unzip -p:          %.3f s\n", unzipped);
    // The target compares the synchronous pass alone with unzip; the loader figure is printed for
    // comparison only.
    printf("target (synchronous <= unzip -p): %s\n", synchronous <= unzipped ? "met" : "missed");
    return 0;
}
