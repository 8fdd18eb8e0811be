#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"
#include "game/world/gaBodyVisuals.h"
#include "game/world/gaSunReadout.h"
#include "game/world/gaSunVisuals.h"

class gaLevelWorld;

// The models of the level's hazards and helpers in the main view: meteors, mines with their
// blinking lights, force-field nodes and their beams (with the no-pass segments and the charge
// sparks at both ends), black holes as their three spheres, tutorial markers, the suns'
// burning layers and energy readouts, and the bodies' gravity rings, rays, shadows and glows. Every
// step each model follows its object; objects are found again by their index in the world's lists,
// so a world refilled by another level never leaves a model on a freed object. Game thread only.
class gaWorldVisuals {
public:
    gaWorldVisuals() = default;
    ~gaWorldVisuals() { release(); }
    gaWorldVisuals(const gaWorldVisuals&) = delete;
    gaWorldVisuals& operator=(const gaWorldVisuals&) = delete;

    void build(gaLevelWorld& world);
    void update(const gaLevelWorld& world);
    void release();
    bool empty() const {
        return objects_.empty() && holes_.empty() && links_.empty() && suns_.sunModels().empty() &&
               readout_.readouts().empty() && bodies_.bodyModels().empty();
    }

    // The length of a model's own animation in seconds, the model loaded first; 0 without a
    // graphics device.
    static float animationLength(const char* model);
    // The level's main view exists: there is somewhere to show models.
    static bool hasView();
    // A model in the main view, shown or hidden; its channels run on the view's clock.
    static elSSP<elVisual3d> makeVisual(const char* model, bool shown);
    static void dropVisual(elSSP<elVisual3d>& visual);
    // A camera-facing orientation: the rows of the main view's camera turned toward it.
    static elMatrix34 facingCamera();
    // The unit direction from point to the main view's camera; +z without a camera.
    static elVec3 towardCamera(const elVec3& point);

    struct ObjectModel {
        int32_t object = -1;
        elSSP<elVisual3d> visual;
        // A mine's light, and the time into its blink.
        elSSP<elVisual3d> light;
        float lightTime = 0.0f;
        float lightLength = 1.0f;
    };
    struct HoleModel {
        int32_t hole;
        elSSP<elVisual3d> spheres[3];
    };
    struct LinkModel {
        int32_t link;
        elSSP<elVisual3d> beam;
        std::vector<elSSP<elVisual3d>> segments;
        elSSP<elVisual3d> charges[2];
    };
    const std::vector<ObjectModel>& objectModels() const { return objects_; }
    const std::vector<HoleModel>& holeModels() const { return holes_; }
    const std::vector<LinkModel>& linkModels() const { return links_; }
    const gaSunVisuals& sunVisuals() const { return suns_; }
    const gaSunReadout& sunReadout() const { return readout_; }
    const gaBodyVisuals& bodyVisuals() const { return bodies_; }

private:
    std::vector<ObjectModel> objects_;
    std::vector<HoleModel> holes_;
    std::vector<LinkModel> links_;
    gaSunVisuals suns_;
    gaSunReadout readout_;
    gaBodyVisuals bodies_;
};
