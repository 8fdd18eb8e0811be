#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// How a file is stored in a pack: as it is, raw-deflated, or whichever is smaller.
enum class elPackMethod { stored, deflated, smallest };

// One file of a zip as the pack index records it.
struct elZipRecord {
    std::string name;  // pack path, lower case, '/' separated
    uint32_t checksum = 0;
    uint32_t method = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t localVariableLength = 0;  // file name plus extra field of the local header
    uint32_t localHeaderOffset = 0;
    uint32_t centralOffset = 0;  // from the start of the central directory
};

// The file names of pack number n: "vfs.zip" for 0, "vfs%02x.zip" (lower-case hex) for 1 to 10.
std::string elPackFileName(int number, const char* extension);

// The two index files ("vfs.dat": 16-byte header, "vfs.bin": root node, nodes, 28-byte
// entries, name pool) of a zip whose files are records. Directory nodes get no entry index
// (0x3FFF). False, with the reason, when the names collide or exceed the format's limits.
bool elBuildPackIndex(const std::vector<elZipRecord>& records, std::string& header,
                      std::string& body, std::string& error);

// The records of an existing zip (made by any zip tool): its central directory, with each
// local header's variable length. Folder entries are left out; names are lower-cased. An
// entry neither stored nor deflated, or encrypted, fails the whole zip.
bool elReadZipRecords(const std::string& zipPath, std::vector<elZipRecord>& records,
                      std::string& error);

// Writes a data pack: the zip as files are added, then its central directory and the two
// index files. Paths are stored lower case with '/' separators.
class elPackWriter {
public:
    elPackWriter() = default;
    ~elPackWriter();
    elPackWriter(const elPackWriter&) = delete;
    elPackWriter& operator=(const elPackWriter&) = delete;

    // Starts pack number (0 to 10) in folder, which is created when missing.
    bool open(const std::string& folder, int number, std::string& error);
    bool add(const std::string& path, const std::string& bytes, elPackMethod method,
             std::string& error);
    // Adds every regular file under folder (in name order) whose relative path, with '/'
    // separators, passes include.
    bool addFolder(const std::string& folder, elPackMethod method, std::string& error,
                   const std::function<bool(const std::string&)>& include = {});
    // Ends the zip and writes the index files.
    bool finish(std::string& error);

    const std::vector<elZipRecord>& records() const { return records_; }

private:
    bool put(const void* bytes, size_t count);

    FILE* zip_ = nullptr;
    std::string folder_;
    int number_ = 0;
    uint64_t offset_ = 0;
    std::vector<elZipRecord> records_;
};
