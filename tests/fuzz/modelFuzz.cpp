// A model file with its animation and texture pack (three parts of the input), loaded at once
// and through the load queue, its device buffers made on the null device, and everything the
// scene reads of a model walked: meshes, their primitive lists and primitives, materials and
// their textures, skin groups.
#include "tests/fuzz/fuzzParts.h"
#include "tests/fuzz/sceneFuzz.h"

namespace {

void walk(wsModel& model) {
    if (!model.loaded) return;
    model.createDeviceBuffers();
    const wsModelHeader& header = *model.header;
    for (uint32_t m = 0; m < header.meshCount; ++m) {
        const wsModelMesh& mesh = model.meshes[m];
        model.isMeshVisible(m);
        for (const int16_t* entry = model.primitiveList(mesh); *entry != -1; ++entry) {
            const wsModelPrimitive& primitive = model.primitives[*entry];
            for (uint32_t slot = 0; slot < wsModelMaterial::kTextureSlots; ++slot)
                model.materialTexture(primitive.material(), slot);
        }
        // The posing walk up the parents ends: a cycle was refused at load.
        uint32_t depth = 0;
        for (int32_t parent = mesh.parent; parent != -1; parent = model.meshes[parent].parent)
            ++depth;
        if (depth >= header.meshCount) __builtin_trap();
        const uint32_t bones = model.skinBoneCount(mesh.skinGroup);
        for (uint32_t bone = 0; bone < bones; ++bone) {
            model.skinBoneMesh(mesh.skinGroup, bone);
            model.skinInverseBinds(mesh.skinGroup)[bone].getScale();
        }
        elVec3 position, first, second;
        model.findMesh(std::string(mesh.name, strnlen(mesh.name, sizeof mesh.name)).c_str(),
                       position, first, second);
    }
    const wsModelMaterial& material = model.materials[0];
    model.setMaterialMipBias(std::string(material.name, strnlen(material.name, 64)).c_str(), 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzRenderer();
    const std::vector<std::string> parts = splitFuzzParts(data, size, 3);
    {
        QueuedMemoryFileManager files;
        files.add("graphics/fuzz/model.bdae", parts[0]);
        if (!parts[1].empty()) files.add("graphics/fuzz/model.anim.bdae", parts[1]);
        files.add("graphics/fuzz/textures/batchtextures.brres", parts[2]);
        {
            elSSP<wsModel> model = wsModel::create(elModelResource("fuzz/model"), false);
            if (model) walk(*model);
        }
        purgeSceneCaches();
        {
            wsModelHandle queued(elModelResource("fuzz/model"), true);
            pumpUntilIdle(files, 40);
            if (queued) walk(*queued.get());
        }
        purgeSceneCaches();
    }
    renderPass();
    return 0;
}
