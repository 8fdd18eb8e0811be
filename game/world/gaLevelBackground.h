#pragma once

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"

// The level's backdrop: the model a level script names in its "BackgroundRes" global, shown in the
// main view behind everything else and faded by the level's background opacity. A level that
// names no model, or one that cannot be loaded, simply plays without a backdrop. Game thread only.
class gaLevelBackground {
public:
    // Draw orders: the one the model is made with, and the one it keeps once the level runs,
    // which puts its see-through layers before the other models'.
    static constexpr int32_t kLoadDrawOrder = 0;
    static constexpr int32_t kDrawOrder = 10;

    gaLevelBackground() = default;
    ~gaLevelBackground() { release(); }
    gaLevelBackground(const gaLevelBackground&) = delete;
    gaLevelBackground& operator=(const gaLevelBackground&) = delete;

    // Loads the model at once and puts it in the main view; any backdrop shown before goes.
    // Null or empty text makes no backdrop.
    void load(const char* model);
    // Every step: the backdrop stays where the level's origin is and takes the opacity (0 to 1).
    void update(float alpha);
    // Takes the backdrop out of the main view and lets it go.
    void release();

    const elSSP<elVisual3d>& visual() const { return visual_; }

private:
    elSSP<elVisual3d> visual_;
};
