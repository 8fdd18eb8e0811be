#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/files/wsFileManager.h"
#include "tests/support/tempFolder.h"
#include "tools/elPackWriter.h"

struct PackFile {
    std::string path;
    std::string bytes;
    elPackMethod method = elPackMethod::smallest;
};

// Bytes that deflate to a fraction of their size, varied by seed.
inline std::string textBytes(size_t count, unsigned seed) {
    static const char* words[] = {"plasma ", "sun ", "orbit ", "station ", "mine ", "nova ",
                                  "belt ", "ship "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < count) text += words[random() % 8];
    text.resize(count);
    return text;
}

// Bytes that do not deflate.
inline std::string noiseBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A temporary folder made the current directory for the test, so the game's data directory
// is found there.
class DataFolder {
public:
    DataFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(temp_.path());
    }
    ~DataFolder() { std::filesystem::current_path(previous_); }

    std::string path(const std::string& relative = "") const { return temp_.file(relative); }

    // Writes pack number into folder (relative to this one; "" for this one).
    void writePack(int number, const std::vector<PackFile>& files,
                   const std::string& folder = "") const {
        elPackWriter writer;
        std::string error;
        bool ok = writer.open(path(folder), number, error);
        for (const PackFile& file : files) {
            ok = ok && writer.add(file.path, file.bytes, file.method, error);
        }
        ok = ok && writer.finish(error);
        if (!ok) throw std::runtime_error("pack writer: " + error);
    }

private:
    TempFolder temp_;
    std::filesystem::path previous_;
};

// A data folder and a file manager, not yet mounted.
struct FileManagerFixture : testing::Test {
    DataFolder data;
    wsFileManager manager;

    // Reads a whole file through the manager in pieces; "<not open>" when it does not open,
    // "<error>" when a read fails before the end.
    std::string readAll(const char* path, bool synchronous = true, int32_t piece = 4000) {
        elSSP<elFile> file;
        manager.openFile(file, path, synchronous);
        if (!file || !file->isOpen()) return "<not open>";
        std::string bytes;
        std::string buffer(static_cast<size_t>(piece), '\0');
        while (static_cast<int32_t>(bytes.size()) < file->size()) {
            int32_t got = file->read(buffer.data(), piece);
            if (got <= 0) return "<error>";
            bytes.append(buffer.data(), static_cast<size_t>(got));
        }
        return bytes;
    }
};
