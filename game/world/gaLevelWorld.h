#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elVec3.h"
#include "game/core/gaLevelServices.h"
#include "game/frontend/gaSaveGameChunkStats.h"
#include "game/world/gaBlackHole.h"
#include "game/world/gaEnergyLink.h"
#include "game/world/gaLevelBackground.h"
#include "game/world/gaObjectMeteor.h"
#include "game/world/gaOrbitRing.h"
#include "game/world/gaWorldVisuals.h"

class elScriptValue;
class gaForceFieldNode;
class gaLevelObject;
class gaLevelReader;
class gaObjectSun;

// The level world: built from a level script's globals, it owns every object of the level being
// played, steps them once per fixed step, resolves their touches and decides when the level is
// won or lost. One world is reused for every level. Game thread only.
class gaLevelWorld : public gaWorld {
public:
    // Finish reasons, raised only upward.
    static constexpr int32_t kReasonOutOfEnergy = 4;
    static constexpr int32_t kReasonWon = 7;
    static constexpr float kMaxLevelTime = 5999.99f;
    static constexpr int32_t kMaxAutoSetItems = 256;
    // Objects (black holes included) a level may hold, and so entries its objects table may have:
    // a script that asks for more fails its load instead of exhausting the heap.
    static constexpr int32_t kMaxObjects = 2048;
    // Sound-table entries the world's objects play.
    static constexpr int32_t kExplodeSound = 7;
    static constexpr int32_t kSwallowSound = 31;
    static constexpr int32_t kBreakSound = 40;
    // Visual-effect kinds that hold the end of a level back while they play: the explosion and
    // the cold flare's wave.
    static constexpr int32_t kExplosionEffect = 17;
    static constexpr int32_t kColdFlareEffect = 19;
    // Fastest an object leaves a black hole's pull.
    static constexpr float kMaxPullSpeed = 7.0f;

    // Makes the object of a level-table entry for a kind whose class lives with another part of
    // the game (plasma, stations, ...); null when the entry's values are bad (reported through
    // the reader).
    using Maker = gaLevelObject* (*)(const elScriptValue& entry, gaLevelReader& reader,
                                     float itemAngle, int32_t itemNumber, int32_t worldIndex);
    static void setMaker(int32_t type, Maker maker);
    // Makes the world the game's level world.
    static void registerService();
    // Adds to a counter of the save game's statistics.
    static void countStatistic(uint32_t gaSaveGameChunkStats::*counter, uint32_t amount = 1);
    // Plays an entry of the sound table, at a volume that falls off with the distance to the
    // ship when positional.
    static void playSound(int32_t tableIndex, uint32_t category, bool positional,
                          const elVec3& position);

    gaLevelWorld();
    ~gaLevelWorld() override;

    // gaWorld
    bool loadLevel(const char* scriptPath) override;
    // The objects' models and physics bodies, made once the level view exists.
    void createVisuals() override;
    void releaseVisuals() override;
    void update() override;
    void reset(bool full) override;
    void setObjectsVisible(bool visible) override;
    gaObject* findObjectByName(const char* name) override;
    int32_t getObjectCount() const override { return static_cast<int32_t>(objects.size()); }
    gaObject* getObject(int32_t index) override;
    int32_t getSunCount() const override { return static_cast<int32_t>(suns.size()); }
    gaObject* getSun(int32_t index) override;
    void setBackgroundAlpha(float alpha) override;
    void finishLevel(int32_t reason) override;

    // Empties the world between levels.
    void clear();
    // A partial reset (the ship died and the level goes on) keeps the suns' energy, spent plasma
    // and broken asteroids as they are.
    void resetObjects(bool full);
    void resolveParents();
    void checkLevelEnd();
    // The ship is exploding or out: the balance check does not call the level lost meanwhile.
    static bool isShipDown();
    void collide();
    void beginEnd();
    // Puts object on the orbit of the nearest body whose ring it runs along; false for none.
    bool captureIntoOrbit(gaLevelObject& object);
    // The end sequence has played out: the level can go to its results.
    bool isEndOver() const override;
    // The object cannot be seen from the level's camera (outside the field when there is none).
    bool isOffScreen(const gaLevelObject& object) const;
    int32_t countActivePlasma() const;
    // Black holes pull the object or swallow it.
    void meetBlackHoles(gaLevelObject& object);
    // A shock wave of the kind reaches the belts: every belt for a super-nova, else only the
    // destructible ones.
    void pushBelts(const elVec3& centre, float radius, int32_t kind);

    const std::string& getLoadError() const { return loadError_; }
    int32_t getFinishReason() const override { return finishReason; }
    float getLevelTime() const override { return levelTime; }
    gaLevelObject* levelObject(int32_t index) { return objects[index].get(); }

    std::vector<std::unique_ptr<gaLevelObject>> objects;
    std::vector<gaLevelObject*> destructibles;
    std::vector<gaLevelObject*> bodies;
    std::vector<gaObjectSun*> suns;
    std::vector<gaLevelObject*> stations;
    std::vector<gaForceFieldNode*> forceFieldNodes;
    std::vector<std::unique_ptr<gaEnergyLink>> energyLinks;
    std::vector<std::unique_ptr<gaBlackHole>> blackHoles;
    std::vector<std::unique_ptr<gaMeteorShower>> meteorShowers;
    // The circles AutoSets of plasma were placed on, turning with their members' places.
    std::vector<std::unique_ptr<gaOrbitRing>> orbitRings;
    // Distances from the ship to the nearest dwarf planet, active meteor and black hole; -1 for
    // none.
    float nearestDwarfDistance = -1.0f;
    float nearestMeteorDistance = -1.0f;
    float nearestBlackHoleDistance = -1.0f;
    float fieldMinX = 0.0f, fieldMinY = 0.0f, fieldMaxX = 0.0f, fieldMaxY = 0.0f;
    float fieldOffsetX = 0.0f, fieldOffsetY = 0.0f;
    gaLevelObject* launchObject = nullptr;
    gaLevelObject* startLaunchObject = nullptr;
    gaLevelObject* blastOffCamTarget = nullptr;
    float levelTime = 0.0f;
    elVec3 spawnLocation;
    float shieldRestoreRate = 0.0f;
    float shieldMinDecrement = 0.0f;
    float shieldMaxDecrement = 0.0f;
    bool singleScreen = false;
    bool respawnPlasma = false;
    bool hasOverviewCamPos = false;
    elVec3 overviewCamPos;
    int32_t endState = 0;
    float endTime = 0.0f;
    bool timerStopped = false;
    // The level's backdrop model, and its opacity: current and asked for by the script.
    gaLevelBackground background;
    float backgroundAlpha = 1.0f;
    float backgroundAlphaTarget = 1.0f;
    int32_t finishReason = 0;
    // The ended level's results went to the ship, once.
    bool resultsAdded = false;
    gaWorldVisuals visuals;

private:
    void handOverResults();
    bool readGlobals(gaLevelReader& reader);
    void expandEntry(const elScriptValue& entry, gaLevelReader& reader);
    void addObject(gaLevelObject* object, bool commonStep);
    void addMeteors(const elScriptValue& entry, gaLevelReader& reader);
    gaOrbitRing* addOrbitRing(const elScriptValue& entry, gaLevelReader& reader);
    // False, failing the load, when the level holds as many objects as it may.
    bool roomForObject(gaLevelReader& reader);
    void makeLinks(gaLevelReader& reader);
    void readTimers(gaLevelReader& reader);
    void shipMeetsBlackHoles();
    void interact(gaLevelObject& object);
    void resolvePair(gaLevelObject& a, gaLevelObject& b);
    static void bounce(gaLevelObject& x, gaLevelObject& y);

    std::string loadError_;
};
