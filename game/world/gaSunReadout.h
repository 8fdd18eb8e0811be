#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/elVec3.h"

class gaHUDText;
class gaLevelWorld;
class gaObjectSun;

// The energy readout beside every sun that still needs plasma: a white arc and bracket round
// the sun on the ship's side, and the sun's energy in percent just beyond them, blinking while
// the sun is close to dying or exploding. Balanced, ended, mini and inactive suns show none.
// Game thread only.
class gaSunReadout {
public:
    gaSunReadout();
    ~gaSunReadout();
    gaSunReadout(const gaSunReadout&) = delete;
    gaSunReadout& operator=(const gaSunReadout&) = delete;

    void build(const gaLevelWorld& world);
    void update(const gaLevelWorld& world);
    void release();

    // Whether the sun shows a readout at all.
    static bool wanted(const gaObjectSun& sun);
    // One step of the readout's blink: in the danger band (below 25 or above 175) the opacity
    // swings between 0 and 1 at one unit a second; outside it the swing runs on until the
    // opacity is back at 1.
    static void stepBlink(float energy, float step, float& alpha, int32_t& direction);
    // The direction the readout faces: toward the ship, or on single-screen levels toward the
    // launch object or the spawn point; +y when that point is the sun's own centre.
    static elVec3 facing(const gaLevelWorld& world, const gaObjectSun& sun);

    struct Readout {
        int32_t sun = -1;
        std::unique_ptr<gaHUDText> text;
        int32_t shownEnergy = -1;
        float blinkAlpha = 1.0f;
        int32_t blinkDirection = 0;
        bool shown = false;
    };
    const std::vector<Readout>& readouts() const { return readouts_; }

private:
    void draw(const gaObjectSun& sun, const elVec3& direction, Readout& readout);
    std::vector<Readout> readouts_;
};
