// A model file with its animation and texture pack (three parts of the input), loaded at once
// and through the load queue, its device buffers made on the null device, and everything the
// scene reads of a model walked (walkModel).
#include "tests/fuzz/fuzzParts.h"
#include "tests/fuzz/sceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzRenderer();
    const std::vector<std::string_view> parts = splitFuzzParts(data, size, 3);
    {
        QueuedMemoryFileManager files;
        files.add("graphics/fuzz/model.bdae", std::string(parts[0]));
        if (!parts[1].empty()) files.add("graphics/fuzz/model.anim.bdae", std::string(parts[1]));
        files.add("graphics/fuzz/textures/batchtextures.brres", std::string(parts[2]));
        {
            elSSP<wsModel> model = wsModel::create(elModelResource("fuzz/model"), false);
            if (model) walkModel(*model);
        }
        purgeSceneCaches();
        {
            wsModelHandle queued(elModelResource("fuzz/model"), true);
            pumpUntilIdle(files, 40);
            if (queued) walkModel(*queued.get());
        }
        purgeSceneCaches();
    }
    renderPass();
    return 0;
}
