#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "game/core/gaEffectAnchor.h"
#include "game/core/gaService.h"

class elScriptValue;
class elVisual3d;

// What the game core's frame, states and level scripts ask of the parts of a level that live
// beside them: the level world and its objects, the ship, and the level's presentation (intro
// banner, HUD, tutorials, visual effects, game camera). Each is a service (gaService) that its
// own part of the game provides; an absent one is skipped by every caller.

// A level object as the script functions and the back end reach it.
class gaObject {
public:
    virtual ~gaObject() = default;
    virtual void setActive(bool active) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void reset() = 0;
    // A sun starts a wave of that kind (0 flare, 1 nova, 2 super-nova); others ignore it.
    virtual void triggerFlare(int32_t kind) = 0;
    // A sun drops the shock waves it has running; others have none.
    virtual void clearWaves() {}
    virtual float getRadius() const = 0;
    virtual elVec3 getPosition() const = 0;
    // Active plasma that nobody holds: what "absorbAllPlasma" collects.
    virtual bool isFreePlasma() const = 0;
};

// The one level world, filled from a level script and stepped once per substep.
class gaWorld : public gaService<gaWorld> {
public:
    virtual ~gaWorld() = default;
    // Runs the level script (loadLevelScript) and builds the objects from its globals. False
    // when the level cannot be played: the script did not load or run, or it has no sun and
    // is not of the scripted kind that needs none.
    virtual bool loadLevel(const char* scriptPath) = 0;
    virtual void createVisuals() = 0;
    virtual void releaseVisuals() = 0;
    virtual void update() = 0;
    // Restarts the level in place, and the level script hears "levelReset". A full restart
    // brings everything back; a partial one (the ship died and the level goes on) keeps the
    // suns' energy, spent plasma and the level time.
    virtual void reset(bool full) = 0;
    virtual void setObjectsVisible(bool visible) = 0;
    // The first object whose name equals the text; null for none.
    virtual gaObject* findObjectByName(const char* name) = 0;
    virtual int32_t getObjectCount() const = 0;
    virtual gaObject* getObject(int32_t index) = 0;
    virtual int32_t getSunCount() const = 0;
    virtual gaObject* getSun(int32_t index) = 0;
    virtual void setBackgroundAlpha(float alpha) = 0;
    // Raises the level's finish reason to at least reason and starts the end sequence unless
    // it runs.
    virtual void finishLevel(int32_t reason) = 0;
    // The end sequence has played out: the level goes to its results.
    virtual bool isEndOver() const { return false; }
    virtual int32_t getFinishReason() const { return 0; }
    virtual float getLevelTime() const { return 0.0f; }
};

// The ship.
class gaPlayerLocal {
public:
    virtual ~gaPlayerLocal() = default;
    virtual void createVisuals() = 0;
    virtual void releaseVisuals() = 0;
    virtual void update() = 0;
    virtual void postStep() = 0;
    virtual void resetForAttempt(bool clearStatistics) = 0;
    virtual void allowBoosting(bool allow) = 0;
    virtual void allowPlasmaDelivery(bool allow) = 0;
    virtual void setInfiniteFuel(bool infinite) = 0;
    virtual void die(bool finished, bool failed, bool sound) = 0;
    virtual void setDelayedRespawn(bool failed, gaObject* respawnObject, float seconds) = 0;
    virtual void collectPlasma(gaObject* plasma, bool notify) = 0;
    virtual void selectTarget(const elVec3& direction, bool includeCurrent, bool fromTarget) = 0;
    // The unit vector to the target sun; false without one.
    virtual bool getTargetDirection(elVec3& direction) const = 0;
    virtual float getRespawnTimer() const = 0;
    virtual float getRadius() const = 0;
    virtual const elMatrix34& getTransform() const = 0;
    virtual void setStatisticsBase(float value) = 0;
    // The attempt is over (won, or left from the pause): its statistics go to the save game and
    // its points are worked out.
    virtual void addLevelResults() = 0;
    // The ship's looping sounds stop, as the level stops or pauses.
    virtual void stopLoopSounds() = 0;

    // Makes the ship of a level; set by the part of the game that provides it.
    using Factory = gaPlayerLocal* (*)();
    static inline Factory factory = nullptr;
};

// The level's intro banner: state 4 means no banner runs.
class gaLevelIntro : public gaService<gaLevelIntro> {
public:
    static constexpr int32_t kIdle = 4;
    virtual ~gaLevelIntro() = default;
    virtual int32_t getState() const = 0;
    virtual void show() = 0;
    virtual void update() = 0;
    virtual void clear() = 0;
    virtual void preloadIcon(int32_t levelType) = 0;
    virtual void releaseIcons() = 0;
    // Hides a running banner while the level is left for one of its menus, and shows again
    // what its stage shows when the level returns: until the banner slides out, the scene
    // dimmed again and the HUD and the objects hidden. An idle banner stays hidden.
    virtual void setVisible(bool visible) = 0;
};

class gaHUDManager : public gaService<gaHUDManager> {
public:
    virtual ~gaHUDManager() = default;
    virtual void buildSunIndicators() = 0;
    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setObjectDisplay(bool visible) = 0;
    // Whether level objects draw their own HUD parts (a sun's energy readout, a held plasma's
    // energy label).
    virtual bool getObjectDisplay() const { return true; }
    virtual void releaseHeldItem() = 0;
    // A sun's shock wave shakes every fixed item for that long.
    virtual void glitch(float /*seconds*/) {}
    // Places every item again for the screen size of a new display mode.
    virtual void layout() {}
};

class gaTutorialManager : public gaService<gaTutorialManager> {
public:
    // Messages shown at once; a level script's "addTutorial" is refused beyond them. A bound on
    // memory only: a message of the longest text (511 glyphs, each with its shadow) holds about
    // 70 KB of sprites, so 256 hold under 20 MB. Real levels show one or two at a time.
    static constexpr int32_t kMaxMessages = 256;

    virtual ~gaTutorialManager() = default;
    virtual void update() = 0;
    // A message from a level script's "addTutorial" table; nothing while the manager is full.
    virtual void addFromScript(const elScriptValue& table) = 0;
    virtual bool isFull() const { return false; }
    virtual void remove(const char* id) = 0;
    virtual void clear() = 0;
    virtual void refreshTexts(bool padMode, bool invertThrust) = 0;
    // A message keeps the object as its image target (and so decides where it stands).
    virtual bool isTargeted(const gaObject* /*object*/) const { return false; }
};

// The pooled 3D effects of a level (thrusters, explosions, flames, ...).
class gaVisualEffectManager : public gaService<gaVisualEffectManager> {
public:
    // Effect kinds the game's objects start by name.
    enum Kind : int32_t {
        kExplosion = 17,
        kColdFlareWave = 19,
        kBeamHit = 20,
    };

    virtual ~gaVisualEffectManager() = default;
    virtual void update() = 0;
    virtual void stopAll() = 0;
    // The playing instance, or empty when the kind's pool has none free (nothing is shown).
    virtual elSSP<elVisual3d> spawn(const gaEffectSpawn& request) = 0;
    // Ends the oldest effect of the kind, or every one.
    virtual void stop(int32_t kind, bool all) = 0;
    virtual bool isKindActive(int32_t kind) const = 0;
    // Ends every effect following the anchor and drops it from every target link that holds
    // it; called by an anchor that goes away.
    virtual void forget(const gaEffectAnchor* anchor) = 0;
};

class gaGameCamera : public gaService<gaGameCamera> {
public:
    virtual ~gaGameCamera() = default;
    virtual void reset() = 0;
    virtual void update() = 0;
};
