// A zip made by another tool, indexed as "kestavo-pack --index" indexes it (its central directory
// read, the two index files built), then mounted and read by the file manager like any pack. The
// zip and its index are memory files in the data folder, replaced for each run.
#include "tests/fuzz/packMount.h"
#include "tools/elPackWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string zip(reinterpret_cast<const char*>(data), size);
    std::vector<elZipRecord> records;
    std::string header;
    std::string body;
    std::string error;
    if (!elParseZipRecords(zip, "vfs.zip", records, error) ||
        !elBuildPackIndex(records, header, body, error)) {
        return 0;
    }
    putPackFile("vfs.zip", std::move(zip));
    putPackFile("vfs.dat", std::move(header));
    putPackFile("vfs.bin", std::move(body));
    mountAndReadPacks();
    return 0;
}
