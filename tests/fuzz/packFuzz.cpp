// A data pack (its two index files and its zip) mounted by the file manager, then every file its
// directory tree lists opened and read to its end. The three parts of the input are memory files
// in the data folder, replaced for each run; each is copied once, into its file.
#include "tests/fuzz/fuzzParts.h"
#include "tests/fuzz/packMount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = splitFuzzParts(data, size, 3);
    putPackFile("vfs.dat", std::string(parts[0]));
    putPackFile("vfs.bin", std::string(parts[1]));
    putPackFile("vfs.zip", std::string(parts[2]));
    mountAndReadPacks();
    return 0;
}
