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
// The same from a zip's bytes; name says which zip in an error.
bool elParseZipRecords(const std::string& zip, const std::string& name,
                       std::vector<elZipRecord>& records, std::string& error);

// Writes the index files of the zip at zipPath into folder, as pack number's, as "kestavo-pack
// --index" does. Nothing in folder changes when it fails.
bool elIndexZip(const std::string& zipPath, const std::string& folder, int number,
                std::string& error);

// Writes a data pack: the zip as files are added, then its central directory and the two
// index files. Paths are stored lower case with '/' separators. The three files are written
// beside their targets and put in place only when all three are whole: a pack that fails (or is
// dropped unfinished) changes nothing in the output folder and leaves no file or folder behind.
class elPackWriter {
public:
    elPackWriter() = default;
    ~elPackWriter();
    elPackWriter(const elPackWriter&) = delete;
    elPackWriter& operator=(const elPackWriter&) = delete;

    // Starts pack number (0 to 10) in folder, which is created when missing.
    bool open(const std::string& folder, int number, std::string& error);
    // Refuses a path the engine could not open: empty parts, "." or "..", or longer than the
    // file manager's paths.
    bool add(const std::string& path, const std::string& bytes, elPackMethod method,
             std::string& error);
    // Adds every regular file under folder (in name order) whose relative path, with '/'
    // separators, passes include. Before anything is added, every file must open and every path
    // must be one the engine can open and clash with no other (names differing only in case
    // are the same pack path).
    bool addFolder(const std::string& folder, elPackMethod method, std::string& error,
                   const std::function<bool(const std::string&)>& include = {});
    // Ends the zip, writes the index files and puts all three in place.
    bool finish(std::string& error);

    const std::vector<elZipRecord>& records() const { return records_; }

private:
    bool startZip(std::string& error);
    bool put(const void* bytes, size_t count);
    // Removes what an unfinished pack wrote: the zip beside its target and the folders made.
    void abandon();

    FILE* zip_ = nullptr;
    bool open_ = false;
    std::string folder_;
    int number_ = 0;
    uint64_t offset_ = 0;
    std::vector<elZipRecord> records_;
    std::vector<std::string> madeFolders_;  // outermost first
};
