// A zip made by another tool, indexed as "kestavo-pack --index" indexes it (its central directory
// read, the two index files built), then mounted and read by the file manager like any pack.
// The zip is written to a temporary data folder for each run: both readers take files only.
#include "tests/fuzz/packMount.h"
#include "tools/elPackWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TempFolder& folder = fuzzDataFolder();
    writeFile(folder.file("vfs.zip"), std::string(reinterpret_cast<const char*>(data), size));
    std::vector<elZipRecord> records;
    std::string header;
    std::string body;
    std::string error;
    if (!elReadZipRecords(folder.file("vfs.zip"), records, error) ||
        !elBuildPackIndex(records, header, body, error)) {
        return 0;
    }
    writeFile(folder.file("vfs.dat"), header);
    writeFile(folder.file("vfs.bin"), body);
    mountAndReadPacks();
    return 0;
}
