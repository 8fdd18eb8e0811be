/*
 * Gives a visual's shader block its vehicle meanings. It covers the decal letter of the variant
 * value and the texture holder kept on the block's extra member. It also handles the per-mesh
 * floats, which are kept as their bit patterns in uint32 lists.
 */
#include "engine/shaders/wsVehicleInputs.h"

#include <cstring>

char wsVehicleInputs::decalLetter() const {
    switch (b_.values0[2]) {
        case 2: return 'b';
        case 3: return 'c';
        case 4: return 'd';
        default: return 'a';
    }
}

wsVehicleTextures* wsVehicleInputs::textures() const {
    return dynamic_cast<wsVehicleTextures*>(b_.extra.get());
}

// Copying the current holder keeps any texture this load leaves alone; the block then points at
// the new holder while copies keep the old one.
wsVehicleTextures& wsVehicleInputs::texturesForLoad() {
    wsVehicleTextures* fresh = new wsVehicleTextures();
    if (const wsVehicleTextures* current = textures()) *fresh = *current;
    b_.extra = fresh;
    return *fresh;
}

float wsVehicleInputs::valueAt(const vectorfast<uint32_t>& list, int64_t index) {
    if (!inside(list, index)) return 0.0f;
    float value;
    // memcpy reads the stored bits as a float without aliasing the uint32.
    std::memcpy(&value, &list[static_cast<size_t>(index)], sizeof value);
    return value;
}

void wsVehicleInputs::setValue(vectorfast<uint32_t>& list, uint32_t index, float value) {
    // Writing past the end grows the list, e.g. index 5 on three entries gives six.
    if (index >= list.size()) list.resize(index + 1);
    std::memcpy(&list[index], &value, sizeof value);
}
