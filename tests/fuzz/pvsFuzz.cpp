// A visibility set loaded at once, then tested from eyes inside and around its cells in two
// viewports, as a model group's context tests it each frame.
#include "tests/fuzz/sceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileManager files;
    files.add("graphics/fuzz/set.p", bytesOf(data, size));
    elSSP<wsPVS> set = wsPVS::create(elModelResource("fuzz/set"));
    if (!set || !set->loaded) return 0;
    const elVec3 eyes[] = {{0, 0, 0}, {5, 5, 5}, {-100, 0, 3}, {1e30f, 0, 0}, {0, 60, 0}};
    for (uint32_t view : {0u, 11u}) {
        for (const elVec3& eye : eyes) set->updateVisibility(view, eye);
    }
    return 0;
}
