// A texture pack loaded through the load queue: its file read, its creations spread over render
// passes, then dropped (at a point the input chooses) or waited for.
#include "tests/fuzz/sceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzRenderer();
    QueuedMemoryFileManager files;
    files.add("graphics/fuzz/batchtextures.brres", bytesOf(data, size));
    {
        elSSP<wsTextureSet> set =
            wsTextureSet::create(elTextureResource("graphics/fuzz/batchtextures.brres"), true);
        // The last byte picks after how many frames the set is dropped, when it is not done.
        const int frames = size ? data[size - 1] % 8 : 8;
        for (int frame = 0; frame < frames && !files.idle(); ++frame) {
            files.pumpLoadQueue();
            renderPass();
        }
    }
    pumpUntilIdle(files, 4);
    renderPass();
    return 0;
}
