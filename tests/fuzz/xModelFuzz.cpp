// A model read from a text ".x" mesh ("graphics/<name>.x", which an immediate load takes in place
// of a model file) with its texture pack (two parts of the input): laid out as a model image,
// its materials bound to the pack's textures, its device buffers made on the null device, and
// everything the scene reads of a model walked (walkModel).
#include "tests/fuzz/fuzzParts.h"
#include "tests/fuzz/sceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzRenderer();
    const std::vector<std::string_view> parts = splitFuzzParts(data, size, 2);
    {
        MemoryFileManager files;
        files.add("graphics/fuzz/model.x", std::string(parts[0]));
        files.add("graphics/fuzz/textures/batchtextures.brres", std::string(parts[1]));
        {
            elSSP<wsModel> model = wsModel::create(elModelResource("fuzz/model"), false);
            if (model) walkModel(*model);
        }
        purgeSceneCaches();
    }
    renderPass();
    return 0;
}
