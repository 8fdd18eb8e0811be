#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisualShader.h"
#include "engine/shaders/wsHeldTexture.h"

// The textures a vehicle body shader loads for one visual: the livery, its effects texture and
// the decal. They hang on the visual's shader block (its extra member), so the 3D context's
// copies share them; a load makes a new holder instead of changing one a copy may be drawing.
class wsVehicleTextures : public elSSPBase {
public:
    wsHeldTexture livery;
    wsHeldTexture effects;
    wsHeldTexture decal;
};

// The vehicle inputs of a visual's shader block under their names. The block's unnamed members
// carry them; the game fills them through these accessors and the vehicle shaders read them.
// Floats in the per-mesh lists are stored as their bits. Defaults are the block's
// construction values: livery 0 and to be loaded, decal folder 0 variant "a", no light
// override, paint and metal colours off, reflection layer -1 (none).
class wsVehicleInputs {
public:
    explicit wsVehicleInputs(elVisualShader& block) : b_(block) {}

    // Paint texture of the paint shader's variant 0 to 3.
    std::string& paintTextureName(uint32_t variant) { return b_.names[variant & 3]; }

    int32_t& liveryNumber() { return b_.values0[0]; }
    // Set by the game when the livery changes; cleared once the livery textures were loaded.
    uint8_t& liveryDirty() { return b_.byte5; }
    int32_t& decalFolder() { return b_.values0[1]; }
    // 2 "b", 3 "c", 4 "d", any other "a".
    int32_t& decalVariant() { return b_.values0[2]; }
    uint8_t& decalDirty() { return b_.bytes6[0]; }
    // The letter of the decal variant.
    char decalLetter() const;
    // The textures loaded for the visual; null before the first load.
    wsVehicleTextures* textures() const;
    // A new holder with the current textures, put on the block for a load to fill.
    wsVehicleTextures& texturesForLoad();

    // Dirt and scratch amount of a mesh; 0 past the list.
    float dirt(int64_t mesh) const { return valueAt(b_.list0, mesh); }
    float scratch(int64_t mesh) const { return valueAt(b_.list1, mesh); }
    bool hasDirt(int64_t mesh) const { return inside(b_.list0, mesh); }
    bool hasScratch(int64_t mesh) const { return inside(b_.list1, mesh); }
    void setDirt(uint32_t mesh, float value) { setValue(b_.list0, mesh, value); }
    void setScratch(uint32_t mesh, float value) { setValue(b_.list1, mesh, value); }
    // Per skinning palette, the mesh index of each bone slot.
    vectorfast<vectorfast<uint32_t>>& paletteMeshes() { return b_.list2; }
    float* dirtColour() { return b_.factors4; }

    // Packed 0xRRGGBBAA, one per lamp light index 0 to 3.
    uint32_t& lampColour(uint32_t light) { return b_.colours[light & 3]; }
    // 0 to 255, front (0) and rear (1) wheel.
    uint8_t& wheelBlur(uint32_t wheel) { return b_.bytes2[wheel & 1]; }
    float* wheelTextureOffset() { return b_.factors1; }

    // Bits 1, 2 and 4 replace the view's light 0, 1 and 2.
    uint8_t& lightOverrideMask() { return b_.byte4; }
    // Three floats each; four floats for the colours.
    float* overrideDirection(uint32_t light) { return b_.factors7 + 4 * (light % 3); }
    float* overrideDiffuse(uint32_t light) { return b_.factors7 + 12 + 4 * (light % 3); }
    float* overrideSpecular(uint32_t light) { return b_.factors7 + 24 + 4 * (light % 3); }

    uint8_t& paint() { return b_.bytes7[0]; }
    uint8_t& paintReflection() { return b_.bytes7[1]; }
    float* paintColour(uint32_t index) { return b_.factors2b + 4 * (index % 3); }
    float* paintSpecularColour() { return b_.factors2b + 12; }
    float& tightness() { return b_.factors2b[16]; }
    float& tightness2() { return b_.factors2b[17]; }
    float& paintSpecularPower() { return b_.factors2b[18]; }
    float& paintSpecularScale() { return b_.factors2b[19]; }
    float& reflectionStrength() { return b_.factors2b[20]; }
    float& reflectionAmbient() { return b_.factors2b[21]; }
    float& reflectionFalloff() { return b_.factors2b[22]; }
    float* reflectionHdr() { return b_.factors2b + 23; }
    // The render layer whose capture is the reflection; -1 for none.
    int32_t& reflectionLayer() { return b_.values0[6]; }

    uint8_t& metalColour() { return b_.byte8; }
    float* metalColourA() { return b_.factors6; }
    float* metalColourB() { return b_.factors6 + 4; }
    float& metalBlend() { return b_.factors6[8]; }

private:
    static bool inside(const vectorfast<uint32_t>& list, int64_t index) {
        return index >= 0 && static_cast<uint64_t>(index) < list.size();
    }
    static float valueAt(const vectorfast<uint32_t>& list, int64_t index);
    static void setValue(vectorfast<uint32_t>& list, uint32_t index, float value);

    elVisualShader& b_;
};
