#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"

class gaLevelWorld;
class gaObjectSun;

// The layers that make a sun burn in the main view: the turning flare layer round its rim, the
// core glow in front of it that brightens with its energy, and the back glow behind it that
// spreads as far as its heat reaches and fades with the level's background. Suns are found
// again by their index in the world's list, so a world refilled by another level never leaves a
// layer on a freed sun. Game thread only.
class gaSunVisuals {
public:
    gaSunVisuals() = default;
    ~gaSunVisuals() { release(); }
    gaSunVisuals(const gaSunVisuals&) = delete;
    gaSunVisuals& operator=(const gaSunVisuals&) = delete;

    void build(const gaLevelWorld& world);
    void update(const gaLevelWorld& world);
    void release();

    // The model of a layer (2 flare layer, 3 core glow, 4 back glow) for a sun colour (0 yellow,
    // 1 blue, 2 green, 3 red); any other colour draws yellow.
    static const char* layerModel(int32_t layer, int32_t colour);
    // One step of the flare layer's opacity: it fades in toward full over the first seconds of
    // the level and is gone while the shown energy is below zero.
    static float nextFlareAlpha(float alpha, float displayedEnergy);
    // The core glow's opacity: half opaque at twice the target energy.
    static float coreGlowAlpha(float displayedEnergy);

    struct SunModel {
        int32_t sun = -1;
        elSSP<elVisual3d> flare;
        elSSP<elVisual3d> coreGlow;
        elSSP<elVisual3d> backGlow;
        float flareAlpha = 0.0f;
        float coreGlowAlpha = 0.0f;
        float flareLayerTime = 0.0f;
        float flareLayerLength = 0.0f;
        float backGlowTime = 0.0f;
        float backGlowLength = 0.0f;
    };
    const std::vector<SunModel>& sunModels() const { return suns_; }

private:
    std::vector<SunModel> suns_;
};
