#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/tools/elFlyCamSticks.h"
#include "engine/tools/elSceneLink.h"

// A free debug camera flown with a pad or the keyboard, and a scene-link listener through which
// the editing tool sets or reads it ("camPos", "camPosGet"). It owns only a transform (the z row
// looks forward); its user copies that into a real camera each frame. Velocities approach the
// targets the inputs give at a rate, five times faster towards zero, so the camera coasts to a
// stop. In orbit mode it circles a target point instead. Game thread only.
class elFlyCam : public elSceneLink::listener {
public:
    // Virtual-key codes of the keys that fly it.
    static constexpr int32_t kNumpad2 = 0x62, kNumpad4 = 0x64, kNumpad6 = 0x66;
    static constexpr int32_t kNumpad7 = 0x67, kNumpad8 = 0x68, kNumpad9 = 0x69;
    static constexpr int32_t kKey1 = 0x31, kKey2 = 0x32, kKey3 = 0x33, kKey4 = 0x34;

    // Joins the scene link's listeners (when the link exists).
    elFlyCam();
    // Takes an attached overlay down and leaves the scene link's listeners.
    ~elFlyCam() override;
    elFlyCam(const elFlyCam&) = delete;
    elFlyCam& operator=(const elFlyCam&) = delete;

    bool onCommand(const char* line) override;
    // One frame. level keeps the horizon level; with target the camera keeps looking at it, and
    // with orbit (which needs a target) circles it.
    virtual void update(float timeStep, bool level, const elVec3* target, bool orbit);

    // One velocity step towards target at rate (five times the rate towards zero); it never
    // overshoots.
    void approach(float& velocity, float rate, float target) const;
    // Rotates the 3x3 part about the normalised forward axis; the translation stays.
    static void rollAboutForward(elMatrix34& transform, float angle);

    elMatrix34 transform;
    float strafe = 0.0f;    // units a second along the x axis
    float vertical = 0.0f;  // units a second along world y
    float forward = 0.0f;   // units a second along the z axis; in orbit mode the closing rate
    float pitch = 0.0f;     // radians a second about x
    float yaw = 0.0f;       // radians a second about y
    float roll = 0.0f;      // radians about the forward axis, applied afresh every frame
    float distance = 10.0f;
    bool enabled = true;
    float timeStep = 0.0f;
    int32_t padIndex = 0;
    elSSP<elFlyCamSticks> sticks;

private:
    // Pad, keyboard and overlay input into the velocities; boost and crawl come back.
    void readInput(bool& boost, bool& crawl);
    void moveFree(bool level, const elVec3* target, bool boost, bool crawl);
    void moveOrbit(const elVec3& target);
};
