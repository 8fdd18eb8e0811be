/*
 * Keeps three model layers per sun in the world and drives them every step. build makes the flare
 * layer, the core glow and the back glow for each sun and reads their animation lengths. It also
 * offsets the flare layer's start time, hands the layers' timing to this code and ends with one
 * update. update sets each layer's visibility, opacity, placement, scale and animation frame from
 * the sun's state. release drops every layer. Entries find their sun by index, and update skips
 * indexes past the world's list.
 */
#include "game/world/gaSunVisuals.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elRandom.h"
#include "game/core/gaGame.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaWorldVisuals.h"

namespace {

enum Layer : int32_t { kFlareLayer = 2, kCoreGlow = 3, kBackGlow = 4 };

// Rows: flare layer, core glow, back glow; columns: yellow, blue, green, red.
constexpr const char* kLayerModels[3][4] = {
    {"be/suns/sun_states/sun1_4flarehor", "be/suns/sun_states/sunblue/sun3_4flarehor",
     "be/suns/sun_states/sungreen/sun4_4flarehor", "be/suns/sun_states/sunred/sun2_4flarehor"},
    {"be/suns/sun_states/sun1_yellglow", "be/suns/sun_states/sunblue/sun3_bwhiteglow",
     "be/suns/sun_states/sungreen/sun4_yellglow", "be/suns/sun_states/sunred/sun2_yellglow"},
    {"be/suns/sun_states/sun1_redback", "be/suns/sun_states/sunblue/sun3_blueback",
     "be/suns/sun_states/sungreen/sun4_greenback", "be/suns/sun_states/sunred/sun2_redback"},
};

// The core glow stands this many radii in front of the sun, the back glow one radius behind.
constexpr float kCoreGlowLift = 1.2f;
constexpr float kFlareFadeIn = 0.025f;

uint8_t opacityByte(float alpha) {
    // Clamping to the byte's range before the cast keeps an opacity above 255 or below 0 from
    // leaving the range of uint8_t.
    return static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 255.0f)));
}

// Advances time by step, back to 0 past length (a model without animation keeps 0).
float advance(float time, float step, float length) {
    // Overshoot is dropped, not wrapped: with a length of 2, a time of 1.98 plus a step of 0.033
    // gives 2.013, which returns 0.
    if (length <= 0.0f) return 0.0f;
    time += step;
    return time > length ? 0.0f : time;
}

}  // namespace

const char* gaSunVisuals::layerModel(int32_t layer, int32_t colour) {
    if (layer < kFlareLayer || layer > kBackGlow) return nullptr;
    // Layers 2–4 become rows 0–2; a colour outside 0–3 takes column 0.
    return kLayerModels[layer - kFlareLayer][colour >= 0 && colour < 4 ? colour : 0];
}

float gaSunVisuals::nextFlareAlpha(float alpha, float displayedEnergy) {
    // The negated test makes a NaN energy give 0 as well. Otherwise opacity closes 2.5 % of its
    // gap to 255 per call: from 0 it is 6.375 after one step and 255·(1 − 0.975ⁿ) after n steps.
    if (!(displayedEnergy >= 0.0f)) return 0.0f;
    return alpha + (255.0f - alpha) * kFlareFadeIn;
}

float gaSunVisuals::coreGlowAlpha(float displayedEnergy) {
    // A shown energy that is not a number lights nothing.
    if (!std::isfinite(displayedEnergy)) return 0.0f;
    // An energy of 200 gives 127 and 100 gives 63.5; the clamp acts only below 0 or above about
    // 401.6.
    return std::clamp(displayedEnergy / 200.0f * 127.0f, 0.0f, 255.0f);
}

void gaSunVisuals::build(const gaLevelWorld& world) {
    release();
    for (size_t i = 0; i < world.suns.size(); ++i) {
        const gaObjectSun& sun = *world.suns[i];
        SunModel entry;
        entry.sun = static_cast<int32_t>(i);
        const bool shown = sun.isActive();
        entry.flare = gaWorldVisuals::makeVisual(layerModel(kFlareLayer, sun.colour), shown);
        entry.coreGlow = gaWorldVisuals::makeVisual(layerModel(kCoreGlow, sun.colour), shown);
        entry.backGlow = gaWorldVisuals::makeVisual(layerModel(kBackGlow, sun.colour), shown);
        entry.flareLayerLength =
            gaWorldVisuals::animationLength(layerModel(kFlareLayer, sun.colour));
        entry.backGlowLength = gaWorldVisuals::animationLength(layerModel(kBackGlow, sun.colour));
        // Suns side by side do not turn in step.
        int32_t seed = 0x5EED + entry.sun * 7919;
        // The seed comes from the sun's index, so suns start at different points of the flare
        // animation. Only the flare layer is offset; the back glow starts at 0.
        entry.flareLayerTime = randomFloat(seed, 0.0f, entry.flareLayerLength);
        for (elVisual3d* visual : {entry.flare.get(), entry.coreGlow.get(), entry.backGlow.get()}) {
            // The layers run on the times the sun gives them.
            visual->flags &= static_cast<uint8_t>(~elVisual3d::kOwnTimes);
            // Every layer starts transparent, and the update at the end of build sets its real
            // opacity.
            visual->alpha = 0;
        }
        // The glows are drawn over the sun's body, the back glow first.
        entry.backGlow->drawOrder = 254;
        entry.flare->drawOrder = 255;
        entry.coreGlow->drawOrder = 255;
        suns_.push_back(std::move(entry));
    }
    update(world);
}

void gaSunVisuals::update(const gaLevelWorld& world) {
    // The scaled step makes the layers slow down along with the game's time scale.
    const float dt = gaGame::scaledStepTime;
    const elMatrix34 facing = gaWorldVisuals::facingCamera();
    for (SunModel& entry : suns_) {
        if (entry.sun >= static_cast<int32_t>(world.suns.size())) continue;
        const gaObjectSun& sun = *world.suns[size_t(entry.sun)];
        const uint8_t shown = sun.isActive() ? 1 : 0;
        entry.flare->visible = entry.coreGlow->visible = entry.backGlow->visible = shown;

        entry.flareAlpha = nextFlareAlpha(entry.flareAlpha, sun.displayedEnergy);
        entry.coreGlowAlpha = coreGlowAlpha(sun.displayedEnergy);
        entry.flare->alpha = opacityByte(entry.flareAlpha);
        entry.coreGlow->alpha = opacityByte(entry.coreGlowAlpha);
        // The world's background alpha runs 0–1 and is turned into 0–255.
        entry.backGlow->alpha = opacityByte(world.backgroundAlpha * 255.0f);

        const float r = sun.getRadius();
        const elVec3 toCamera = gaWorldVisuals::towardCamera(sun.position);
        entry.flare->transform = elMatrix34();
        entry.flare->transform.translation() = sun.position;
        entry.flare->scale = elVec3(r, r, r);
        entry.coreGlow->transform = facing;
        // The core glow faces the camera and stands 1.2 radii toward it, so a radius of 10 puts it
        // 12 units from the centre.
        entry.coreGlow->transform.translation() = sun.position + toCamera * (kCoreGlowLift * r);
        entry.coreGlow->scale = elVec3(r, r, r);
        // A non-finite or negative heat radius gives a back glow of zero size. Otherwise its scale
        // is twice the heat radius.
        const float heat = std::isfinite(sun.heatRadius) ? std::max(sun.heatRadius, 0.0f) : 0.0f;
        entry.backGlow->transform = facing;
        entry.backGlow->transform.translation() = sun.position - toCamera * r;
        entry.backGlow->scale = elVec3(2.0f * heat, 2.0f * heat, 2.0f * heat);

        entry.flareLayerTime = advance(entry.flareLayerTime, dt, entry.flareLayerLength);
        entry.backGlowTime = advance(entry.backGlowTime, dt, entry.backGlowLength);
        // Layer times are in seconds and are turned into frames at 30 a second.
        entry.flare->setAnimationFrame(entry.flareLayerTime * 30.0f);
        entry.backGlow->setAnimationFrame(entry.backGlowTime * 30.0f);
    }
}

void gaSunVisuals::release() {
    for (SunModel& entry : suns_) {
        gaWorldVisuals::dropVisual(entry.flare);
        gaWorldVisuals::dropVisual(entry.coreGlow);
        gaWorldVisuals::dropVisual(entry.backGlow);
    }
    suns_.clear();
}
