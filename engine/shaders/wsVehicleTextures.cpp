/*
 * Static helpers for the texture holder on a shader block's extra member: finding it, swapping in
 * a copy for a load to fill, and lettering a decal variant.
 */
#include "engine/shaders/wsVehicleTextures.h"

#include "engine/scene/elVisualShader.h"

wsVehicleTextures* wsVehicleTextures::of(const elVisualShader& block) {
    return dynamic_cast<wsVehicleTextures*>(block.extra.get());
}

wsVehicleTextures& wsVehicleTextures::forLoad(elVisualShader& block) {
    wsVehicleTextures* fresh = new wsVehicleTextures();
    // Copying keeps textures the load doesn't replace.
    if (const wsVehicleTextures* current = of(block)) *fresh = *current;
    block.extra = fresh;
    return *fresh;
}

char wsVehicleTextures::decalLetter(int32_t variant) {
    switch (variant) {
        case 2: return 'b';
        case 3: return 'c';
        case 4: return 'd';
        default: return 'a';
    }
}
