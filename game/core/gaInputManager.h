#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"

class elInputDevice;

// The game's controls: pad sticks, triggers and buttons mapped to the ship's actions through a
// control scheme; mouse buttons and the wheel as pointer touches with tap detection; a spring
// that smooths zoom input; and whether the player is on the pad (pad mode). Pad queries read the
// pad part of input device 0, mouse queries its PC part. Made by the game's init, never freed.
class gaInputManager {
public:
    // Pad buttons (the pad's own bits).
    static constexpr uint32_t kPadA = 0x1000;
    static constexpr uint32_t kPadB = 0x2000;
    static constexpr uint32_t kPadLeftShoulder = 0x100;
    static constexpr uint32_t kPadRightShoulder = 0x200;
    static constexpr uint32_t kPadStart = 0x10;
    static constexpr int32_t kEscape = 0x1B;

    // A row of the control-scheme table: sticks and triggers are numbered from 1 (0 none),
    // buttons are pad masks (0 none).
    struct Scheme {
        int32_t stationAimStick;
        int32_t launchTrigger;
        uint32_t launchButton;
        int32_t thrustStick;
        int32_t stickSense;
        int32_t thrustTrigger;
        uint32_t thrustButton;
        int32_t fireAimStick;
        int32_t fireTrigger;
        uint32_t fireButton;
        uint32_t targetButton;
        int32_t targetStick;
    };
    static const Scheme kSchemes[3];

    static gaInputManager* instance();

    gaInputManager();
    virtual ~gaInputManager() = default;

    void reset();
    // Once per frame, on the first substep.
    void updateTouches();
    bool hasTargetControl() const;
    bool getTargetInput(elVec3& direction);
    bool getStationAim(elVec3& direction) const;
    bool isLaunchPressed() const;
    bool getFireInput(elVec3& direction, bool& aimShown) const;
    bool getThrustInput(elVec3& direction, bool& pressed, bool& active);
    bool isBackPressed() const;
    bool isPauseRequested() const;
    void setInvertThrust(bool flag);

    std::vector<elVec2> touches;
    int32_t previousTouchCount = 0;
    elVec2 touchPosition{0.0f, 0.0f};
    elVec2 touchStart{0.0f, 0.0f};
    float touchTime = 0.0f;
    float zoomDelta = 0.0f;
    float springStiffness = 64.0f;
    float springDamping = 14.4f;  // the game camera's damping for stiffness 64
    float zoomVelocity = 0.0f;
    float zoomPosition = 0.0f;
    float zoomTarget = 0.0f;
    int32_t wheelDelta = 0;
    uint8_t tapped = 0;
    int32_t controlScheme = 0;
    uint8_t thrustHeld = 0;
    float targetRepeat = 0.0f;
    uint8_t targetStickActive = 0;
    uint8_t padMode = 0;
    uint8_t invertThrust = 0;

private:
    const Scheme& scheme() const { return kSchemes[controlScheme]; }
    void pollPointer();
    void setPadMode(bool on);
    static elInputDevice* device();
};
