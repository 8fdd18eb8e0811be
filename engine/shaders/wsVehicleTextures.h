#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/shaders/wsHeldTexture.h"

class elVisualShader;

// The textures a vehicle body shader loads for one visual: the livery, its effects texture and
// the decal. They hang on the visual's shader block (its extra member), so the 3D context's
// copies share them; a load makes a new holder instead of changing one a copy may be drawing.
class wsVehicleTextures : public elSSPBase {
public:
    // The textures loaded for the block; null before the first load.
    static wsVehicleTextures* of(const elVisualShader& block);
    // A new holder with the block's current textures, put on the block for a load to fill.
    static wsVehicleTextures& forLoad(elVisualShader& block);
    // The letter of a decal variant: 2 "b", 3 "c", 4 "d", any other "a".
    static char decalLetter(int32_t variant);

    wsHeldTexture livery;
    wsHeldTexture effects;
    wsHeldTexture decal;
};
