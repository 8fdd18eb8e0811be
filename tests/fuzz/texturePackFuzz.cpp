// A texture pack loaded at once, its textures looked up and made on the null device.
#include "engine/graphics/wsTextureRecord.h"
#include "tests/fuzz/sceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzRenderer();
    MemoryFileManager files;
    files.add("graphics/fuzz/batchtextures.brres", bytesOf(data, size));
    {
        elSSP<wsTextureSet> set =
            wsTextureSet::create(elTextureResource("graphics/fuzz/batchtextures.brres"), false);
        if (set && set->loaded) {
            for (int32_t i = 0; i < set->textureCount(); ++i) {
                wsTextureRecord* record = set->getTexture(i);
                set->findTextureIndex(record->name.getString());
            }
            renderPass();
        }
    }
    renderPass();
    return 0;
}
