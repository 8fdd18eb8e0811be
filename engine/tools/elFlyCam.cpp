/*
 * Turns pad, keyboard and on-screen stick input into velocities each frame, then moves the
 * transform by them. update stores the step and readInput eases each velocity through approach.
 * moveFree or moveOrbit then applies the velocities. A keyboard pair overrides the pad only while
 * held, and the overlay counts only when no flying key is held. onCommand lets the scene link
 * place the camera or read it back.
 */
#include "engine/tools/elFlyCam.h"

#include <cstdio>
#include <cstring>

#include "engine/core/elMath.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDevicePC.h"
#include "engine/input/elInputManager.h"
#include "engine/tools/elSceneLinkParse.h"

namespace {

const elVec3 kUp(0.0f, 1.0f, 0.0f);

// 1 while held, so a key pair subtracts into a signed direction.
float held(elInputDevicePC& pc, int32_t key) { return pc.isDown(key) ? 1.0f : 0.0f; }

// The overlay's stick axis, 0 unless it is beyond 0.1.
float overlayAxis(float value) { return value > 0.1f || value < -0.1f ? value : 0.0f; }

}  // namespace

elFlyCam::elFlyCam() {
    if (elSceneLink* link = elSceneLink::getInstance()) link->addListener(this);
}

elFlyCam::~elFlyCam() {
    if (sticks) {
        sticks->enabled = false;
        sticks->setVisible(false);
        sticks->shutdown();
        sticks.release();
    }
    if (elSceneLink* link = elSceneLink::getInstance()) link->removeListener(this);
}

void elFlyCam::approach(float& velocity, float rate, float target) const {
    // Braking, when the target and zero lie on the same side of the velocity, steps five times as
    // far. E.g. velocity 100, target 0, rate 25, step 0.02 s gives 0.5, times 5 = 2.5, so velocity
    // becomes 97.5.
    float step = rate * timeStep;
    if ((target - velocity) * (0.0f - velocity) > 0.0f) step *= 5.0f;
    if (velocity <= target) {
        velocity += step;
        if (velocity >= target) velocity = target;
    } else {
        velocity -= step;
        if (velocity <= target) velocity = target;
    }
}

void elFlyCam::rollAboutForward(elMatrix34& m, float angle) {
    elMatrix34::rotateAboutAxis(m, m.rows[2].normalisedSafe(), angle);
}

void elFlyCam::readInput(bool& boost, bool& crawl) {
    elInputManager* manager = elInputManager::getInstance();
    elInputDevice* device = manager ? manager->getDevice(padIndex) : nullptr;
    if (!device) return;
    // Boost and crawl scale moveFree's speed.
    boost = device->isDown(elInputButton::a);
    crawl = device->isDown(elInputButton::b);

    const elVec2 left = device->getStick(0), right = device->getStick(1);
    const auto stick = [](float v) { return elMath::applyDeadZone(v, 0.05f, 1.0f); };
    const auto trigger = [](float v) { return elMath::applyDeadZone(v, 0.05f, 0.75f); };
    // Pad targets reach 100 units or 3 radians a second; stick right gives negative strafe.
    approach(strafe, 25.0f, -100.0f * stick(left.x));
    approach(forward, 25.0f, 100.0f * stick(left.y));
    approach(vertical, 25.0f,
             100.0f * (trigger(device->getTrigger(1)) - trigger(device->getTrigger(0))));
    approach(pitch, 2.5f, -3.0f * stick(right.y));
    approach(yaw, 2.5f, 3.0f * stick(right.x));

    // Roll is an angle: the d-pad changes it by one radian a second and X levels it.
    roll += ((device->isDown(elInputButton::right) ? 1.0f : 0.0f) -
             (device->isDown(elInputButton::left) ? 1.0f : 0.0f)) *
            timeStep;
    if (device->isDown(elInputButton::x)) roll = 0.0f;

    bool anyKey = false;
    if (elInputDevicePC* pc = device->getPCDevice()) {
        // Keyboard targets and rates are three times the pad's, e.g. numpad 4 alone sets a strafe
        // target of 300.
        const float n8 = held(*pc, kNumpad8), n2 = held(*pc, kNumpad2), n4 = held(*pc, kNumpad4);
        const float n6 = held(*pc, kNumpad6), n9 = held(*pc, kNumpad9), n7 = held(*pc, kNumpad7);
        const float k1 = held(*pc, kKey1), k2 = held(*pc, kKey2), k3 = held(*pc, kKey3);
        const float k4 = held(*pc, kKey4);
        anyKey = n8 + n2 + n4 + n6 + n9 + n7 + k1 + k2 + k3 + k4 > 0.0f;
        // A pair with neither key held leaves its velocity as the pad set it.
        if (n4 + n6 > 0.0f) approach(strafe, 75.0f, (n4 - n6) * 300.0f);
        if (n8 + n2 > 0.0f) approach(forward, 75.0f, (n8 - n2) * 300.0f);
        if (n7 + n9 > 0.0f) approach(vertical, 75.0f, (n7 - n9) * 300.0f);
        if (k1 + k2 > 0.0f) approach(pitch, 7.5f, (k2 - k1) * 9.0f);
        if (k3 + k4 > 0.0f) approach(yaw, 7.5f, (k4 - k3) * 9.0f);
    }

    // While any flying key is held the overlay is neither read nor updated.
    if (sticks && !anyKey) {
        const float mx = overlayAxis(sticks->move.x), my = overlayAxis(sticks->move.y);
        const float lx = overlayAxis(sticks->look.x), ly = overlayAxis(sticks->look.y);
        approach(strafe, 75.0f, -300.0f * mx);
        approach(forward, 75.0f, 300.0f * my);
        // The overlay has no vertical axis, so it eases vertical speed back to zero.
        approach(vertical, 75.0f, 0.0f);
        approach(yaw, 5.0f, 6.0f * lx);
        approach(pitch, 5.0f, -6.0f * ly);
        sticks->update(timeStep);
    }
}

void elFlyCam::update(float step, bool level, const elVec3* target, bool orbit) {
    if (!enabled) return;
    timeStep = step;
    bool boost = false, crawl = false;
    readInput(boost, crawl);
    if (orbit && target)
        moveOrbit(*target);
    else
        moveFree(level, target, boost, crawl);
}

void elFlyCam::moveFree(bool level, const elVec3* target, bool boost, bool crawl) {
    elVec3 side = transform.rows[0];
    // With level set, the y part is dropped before normalising, so horizontal motion stays
    // horizontal.
    if (level) side.y = 0.0f;
    side.normaliseSafe();
    // Crawl wins over boost; vertical motion is never scaled.
    float k = boost ? 5.0f : 1.0f;
    if (crawl) k = 0.025f;
    elVec3& position = transform.rows[3];
    position = position + side * (k * strafe * timeStep);

    elVec3 ahead = transform.rows[2];
    position.y += vertical * timeStep;
    if (level) ahead.y = 0.0f;
    ahead.normaliseSafe();

    // Upright again: x level and square to z, y from both.
    const elVec3 z = transform.rows[2];
    // (z.z, 0, -z.x) is horizontal and square to z, e.g. z (0,0,1) gives x (1,0,0); rebuilding the
    // rows drops last frame's roll before roll is applied again.
    elVec3 x(z.z, 0.0f, -z.x);
    x.normaliseSafe();
    elVec3 y;
    elVec3::crossTo(z, x, y);
    elVec3 newZ;
    elVec3::crossTo(x, y, newZ);
    transform.rows[0] = x;
    transform.rows[1] = y;
    transform.rows[2] = newZ;

    position = position + ahead * (k * forward * timeStep);

    elMatrix34::rotateBy(transform, elMatrix34::fromRotationY(-yaw * timeStep));
    transform = elMatrix34::multiply(elMatrix34::fromRotationX(pitch * timeStep), transform);
    rollAboutForward(transform, roll);
    // A target makes lookAt turn the camera towards it from the new position.
    if (target) elMatrix34::lookAt(transform.rows[3], *target, kUp, transform);
}

void elFlyCam::moveOrbit(const elVec3& target) {
    elMatrix34::rotateBy(transform, elMatrix34::fromRotationY(yaw * timeStep));
    transform = elMatrix34::multiply(elMatrix34::fromRotationX(-pitch * timeStep), transform);
    transform = elMatrix34::multiply(elMatrix34::fromRotationZ(roll), transform);
    // Closing stops at 2 units, where forward speed is zeroed so it cannot keep pressing the
    // limit.
    distance -= forward * timeStep;
    if (distance < 2.0f) {
        distance = 2.0f;
        forward = 0.0f;
    }
    // The eye sits distance back along forward, e.g. target origin, forward (0,0,1), distance 10
    // gives (0,0,-10).
    const elVec3 eye = target - transform.rows[2] * distance;
    elMatrix34::lookAt(eye, target, kUp, transform);
    rollAboutForward(transform, roll);
}

bool elFlyCam::onCommand(const char* line) {
    char command[64];
    // A count of 0 means no word, so the line is left to other listeners.
    const size_t consumed = parseWord(command, sizeof command, line);
    if (!consumed) return false;
    const char* arguments = line + consumed;
    if (std::strcmp(command, "camPos") == 0) {
        float values[6] = {};
        bool complete = true;
        size_t at = 0;
        for (float& value : values) {
            // Each parse starts where the last stopped; one failure marks the command incomplete.
            const size_t used = parseFloat(value, arguments + at);
            complete = complete && used;
            at += used;
        }
        // Fewer than six numbers change nothing. The second triple is a direction to face.
        if (complete) {
            elMatrix34::setOrientation(elVec3(values[3], values[4], values[5]), transform, kUp);
            transform.rows[3] = elVec3(values[0], values[1], values[2]);
        }
        return true;
    }
    if (std::strcmp(command, "camPosGet") == 0) {
        const elVec3& p = transform.rows[3];
        const elVec3& f = transform.rows[2];
        char reply[64];
        // Position then forward row, two decimals each, ending with ";".
        std::snprintf(reply, sizeof reply, "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f;", p.x, p.y, p.z, f.x,
                      f.y, f.z);
        if (elSceneLink* link = elSceneLink::getInstance()) link->send(reply);
        return true;
    }
    return false;
}
