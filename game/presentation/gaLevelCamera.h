#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"
#include "game/core/gaLevelServices.h"
#include "game/presentation/gaSpring.h"

class elScriptContext;

// The camera of a level. Two poses: the overview, built at reset, looks at the level's overview
// point from twice the maximum zoom; the follow pose sits twice the zoom behind a spring that
// follows the ship. Requests for a pose blend between them over 0.7 s of real time with a cosine
// ease; a request in mid-blend reverses it without a jump. Each update writes the main view's
// camera. Game thread only.
//
// The world tells it the level's spawn and launch positions (setSpawnPosition,
// setLaunchPosition); the ship tells it whether it is docked at the launch object (setDocked)
// and asks for the overview when the player pauses (setTargetPose(0)). It reads the ship's
// position from the first player's transform each step.
class gaLevelCamera : public gaGameCamera {
public:
    static constexpr int32_t kOverview = 0;
    static constexpr float kBlendTime = 0.7f;
    static constexpr float kStiffness = 64.0f;

    gaLevelCamera();

    // Zoom limits, pitch, initial, overview point and single-screen flag from the level's
    // globals, after the level script has run. viewWidth is the main view's width in pixels:
    // narrow views let the camera come closer.
    void loadSettings(elScriptContext& context, int32_t viewWidth);
    // The same for the main view as it stands.
    void loadSettings(elScriptContext& context);
    void reset() override;
    void update() override;
    void setTargetPose(int32_t pose);
    void applyZoomInput(float zoomDelta);
    void updateFollowPose();

    void setSpawnPosition(const elVec3& position) { spawnPosition = position; }
    void setLaunchPosition(const elVec3& position) { launchPosition = position; }
    void setDocked(bool isDocked) { docked = isDocked; }

    const elMatrix34& getOutput() const { return output; }
    float getZoom() const { return zoom; }

    gaPlayerLocal* followObject = nullptr;
    gaSpring spring;
    float minZoom = 15.0f;
    float maxZoom = 40.0f;
    float defaultZoom = 23.25f;
    float pitch = 0.0f;
    float zoom = 23.25f;
    int32_t currentPose = kOverview;
    int32_t targetPose = kOverview;
    const int32_t followPoseId = 1;
    float blendTimer = 0.0f;
    elMatrix34 overviewPose;
    elMatrix34 followPose;
    float blendTime = kBlendTime;
    bool initialPositionSet = false;
    elVec3 initialPosition;

private:
    elMatrix34 followRotation() const;
    elVec3 restPosition() const;

    bool singleScreen = false;
    bool overviewSet = false;
    bool docked = false;
    elVec3 overviewPoint;
    elVec3 spawnPosition;
    elVec3 launchPosition;
    elMatrix34 output;
};
