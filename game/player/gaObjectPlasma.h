#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual2d.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaOrbitRing.h"

class elScriptValue;
class gaLevelReader;

// A packet of energy the ship collects and delivers to suns. Free plasma drifts, orbits or rides
// the ring of the AutoSet that placed it: the ring holds it like an orbit about an empty point
// until the ship's pull, a fired packet, a touch or a black hole takes it off, or a body whose
// ring it runs along catches it (one at the ring's centre does so at once), which it orbits from
// every reset on. Near the ship it homes in and is collected; further plasma merges into the held
// packet, whose energy becomes the sum and whose chain lists what it swallowed. Fired plasma flies
// straight until a sun takes it, it leaves the field or 10 s pass. Lost plasma that may come back
// waits in a queue from which one packet a second returns while the plasma in play holds less than
// 100 energy.
class gaObjectPlasma : public gaLevelObject {
public:
    enum State : int32_t {
        kFree = kPlasmaFree,
        kHeld = kPlasmaHeld,
        kFired = kPlasmaFired,
        kAbsorbed = kPlasmaAbsorbed,
    };
    enum Colour : int32_t { kPlain = 0, kBlue = 1, kGreen = 2, kRed = 3, kWhite = 4 };
    static constexpr float kLifetime = 10.0f;
    static constexpr float kMaxSpeed = 15.0f;
    static constexpr float kHomingSpeed = 7.0f;
    static constexpr float kSparkleScale = 0.2f;

    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                               int32_t itemNumber, int32_t worldIndex);
    // Colour from a model name as stored (lower case): "white" first, then blue, green, red.
    static int32_t colourOf(const char* model);
    // The sparkle effect of the colour of what was taken (the plain one for anything but
    // plasma).
    static int32_t sparkleKind(const gaLevelObject& taken);

    gaObjectPlasma();
    ~gaObjectPlasma() override;

    void update() override;
    void updatePaused() override { updateOverlay(); }
    void reset() override;
    void destroy(bool notify) override;
    void keepInsideField() override;
    void absorbPlasma(gaLevelObject* other) override;
    void setOrbitParent(gaLevelObject* parent) override { orbitParent = parent; }
    void setRingMember(gaOrbitRingMember* member) override;
    // Riding its ring counts as orbiting: gravity leaves it alone and the world measures its
    // velocity from its motion.
    bool isAttached() const override { return attachedTo != nullptr || ridesRing(); }
    // Leaving an orbit (or the ring) and being captured both take it off the ring.
    void detach() override;
    void attachTo(gaLevelObject* centre) override;
    // Free, untouched and on the ring of its AutoSet.
    bool ridesRing() const;
    bool isPlasma() const override { return true; }
    bool isPlanet() const override { return false; }
    bool isStatic() const override { return false; }
    bool isFired() const override { return plasmaState == kFired; }
    bool isHeld() const override { return plasmaState == kHeld; }
    bool isUnreachable() const override { return unreachable; }
    bool hasFollowTarget() const override { return followTarget != nullptr; }
    bool canBeCaptured() const override { return plasmaState == kFree; }
    bool isFreePlasma() const override { return active && plasmaState == kFree; }
    bool isQueued() const;
    bool isQueuedForRespawn() const override { return isQueued(); }

    void setFollowTarget(gaLevelObject* target) override { followTarget = target; }
    // This plasma and, recursively, its chain take the state.
    void setChainState(int32_t state) override;
    // The chain goes back into play too: reset each, then this one.
    void resetChain();
    // Queues this plasma and its chain for respawn when it may come back.
    void queueRespawn() override;
    int32_t getChainLength() const override;
    // The pick-up sparkle at this plasma for what it took, following the anchor (the ship).
    void startSparkle(const gaLevelObject& taken, gaEffectAnchor* follow) const;
    // True when this plasma and its whole chain were fired.
    bool isChainFired() const override;

    // Every step, running or paused: while this packet is held and the HUD shows what objects
    // carry, a white arc round it from straight up to the side away from the ship, a tick at
    // the arc's end and the packet's energy in percent just beyond; otherwise the label goes.
    void updateOverlay();

    // The respawn queue's step: at most one queued plasma returns per second.
    static void stepRespawn(const std::vector<std::unique_ptr<gaLevelObject>>& objects);
    static void clearRespawnQueue();

    std::vector<gaObjectPlasma*> chain;
    gaLevelObject* followTarget = nullptr;
    int32_t plasmaState = kFree;
    bool unreachable = false;
    int32_t colour = kPlain;
    float firedTime = 0.0f;
    gaLevelObject* orbitParent = nullptr;
    bool respawnable = false;
    // Its place on the ring of the AutoSet that made it (null otherwise), and whether it still
    // rides there.
    gaOrbitRingMember* ringMember = nullptr;
    bool onRing = false;
    // The energy label in the main view, and the value it was laid out with (-1 for none).
    elSSP<elVisual2d> energyLabel;
    int32_t labelValue = -1;

private:
    // One step on the ring: the packet stands at its member's place and moves as the ring
    // turns; a body it runs along there may still catch it.
    void rideRing();
    // The ring branch of the reset: around its orbit parent on the ring's circle, or back on the
    // ring at the place the turning ring has reached.
    void returnToRing();
    void cancelRespawn();
    void dropLabel();
};
