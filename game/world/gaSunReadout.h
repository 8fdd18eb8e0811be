#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual2d.h"

class gaHUDText;
class gaLevelWorld;
class gaObjectSun;

// The energy readout beside every sun that still needs plasma: a white arc and bracket round
// the sun on the ship's side, the sun's energy in percent just beyond them, and beside the text
// the arrows that tell which way a drifting sun's energy runs (up for a sun above its target,
// down below it), all blinking while the sun is close to dying or exploding. Balanced, ended,
// mini and inactive suns show none, and neither do suns a level script hid or any sun while the
// HUD hides the objects' own parts. Game thread only.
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
    // Whether the sun's arrows are wanted: its energy drifts while it needs something.
    static bool arrowsWanted(const gaObjectSun& sun);

    struct Readout {
        int32_t sun = -1;
        std::unique_ptr<gaHUDText> text;
        // Made only for a sun whose energy drifts; null otherwise.
        elSSP<elVisual2d> arrows;
        // The side of the text the arrows stand: -1 left, +1 right.
        int32_t textSide = -1;
        int32_t shownEnergy = -1;
        float blinkAlpha = 1.0f;
        int32_t blinkDirection = 0;
        bool shown = false;
    };
    const std::vector<Readout>& readouts() const { return readouts_; }

private:
    void draw(const gaObjectSun& sun, const elVec3& direction, Readout& readout);
    static void hide(Readout& readout);
    std::vector<Readout> readouts_;
};
