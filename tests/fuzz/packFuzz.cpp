// A data pack (its two index files and its zip) mounted by the file manager, then every file its
// directory tree lists opened and read to its end. The reader takes loose files only, so the
// three parts of the input are written to a temporary data folder for each run.
#include "tests/fuzz/fuzzParts.h"
#include "tests/fuzz/packMount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = splitFuzzParts(data, size, 3);
    const TempFolder& folder = fuzzDataFolder();
    writeFile(folder.file("vfs.dat"), parts[0]);
    writeFile(folder.file("vfs.bin"), parts[1]);
    writeFile(folder.file("vfs.zip"), parts[2]);
    mountAndReadPacks();
    return 0;
}
