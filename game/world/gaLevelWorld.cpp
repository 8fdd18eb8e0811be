/*
 * Builds and steps one level's world. loadLevel runs the level script, and readGlobals reads the
 * field bounds, shield values and the "objects" list. expandEntry turns each entry, or each
 * AutoSet item, into objects, and makeLinks and readTimers join force-field nodes into timed
 * beams. Each update runs one fixed step: object motion, gravity, black holes, orbit carrying, the
 * end check and collide, which gathers overlapping pairs and resolves them. objects owns the level
 * objects; suns, bodies, destructibles, stations and forceFieldNodes hold plain pointers into it,
 * so clear empties them all together.
 */
#include "game/world/gaLevelWorld.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/elMath.h"
#include "engine/graphics/elViewport.h"
#include "engine/physics/elPhysWorld.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaMainView.h"
#include "game/core/gaShipStatus.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/world/gaForceFieldNode.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaObjectMine.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaObjectTutorialMarker.h"
#include "game/world/gaScreenField.h"
#include "game/world/gaWorldShip.h"

namespace {

// One slot for every Type value from 0 through kMadeByCode. expandEntry consults only the plasma,
// station and belt slots.
constexpr int32_t kMakerCount = gaLevelObject::kMadeByCode + 1;
// Shared by every world and null until setMaker fills a slot.
gaLevelWorld::Maker s_makers[kMakerCount] = {};

// The campaign type of the level being played; -1 when it is not a campaign level.
int32_t currentLevelType() {
    const int32_t index = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    return progression->isLevel(index) ? progression->getLevel(index).levelType : -1;
}

bool sameName(const std::string& a, const char* b) {
    // The match ignores case, so "Earth" matches "earth". An empty name never matches anything.
    return !a.empty() && b != nullptr && strcasecmp(a.c_str(), b) == 0;
}

// 1 / mass, or 0 for a body without mass, which nothing can move.
float inverseMass(const gaLevelObject& object) {
    const float mass = object.getMass();
    // With zero or negative mass the weight is 0, so bounce gives such a body no share of the push
    // or of the impulse.
    return mass > 0.0f ? 1.0f / mass : 0.0f;
}

}  // namespace

void gaLevelWorld::setMaker(int32_t type, Maker maker) {
    // Types outside the table are ignored without a message.
    if (type >= 0 && type < kMakerCount) s_makers[type] = maker;
}

void gaLevelWorld::registerService() {
    gaWorld::setFactory([]() -> gaWorld* { return new gaLevelWorld; });
}

void gaLevelWorld::countStatistic(uint32_t gaSaveGameChunkStats::*counter, uint32_t amount) {
    gaSaveGameManager::instance()->getStats().count(counter, amount);
}

void gaLevelWorld::playSound(int32_t tableIndex, uint32_t category, bool positional,
                             const elVec3& position) {
    playSoundAt(gaSoundTable::instance()->get(tableIndex), category, 1.0f, positional, position);
}

gaLevelWorld::gaLevelWorld() = default;

gaLevelWorld::~gaLevelWorld() { clear(); }

void gaLevelWorld::clear() {
    visuals.release();
    // Suns are detached while the objects they point into still exist; the object list itself is
    // cleared further down.
    for (gaObjectSun* sun : suns) sun->detach();
    for (const auto& shower : meteorShowers) shower->clear();
    meteorShowers.clear();
    energyLinks.clear();
    blackHoles.clear();
    forceFieldNodes.clear();
    objects.clear();
    orbitRings.clear();
    destructibles.clear();
    bodies.clear();
    background.release();
    suns.clear();
    stations.clear();
    // These point into objects, so they are reset to null together with it. endState and the
    // timers are left for reset.
    launchObject = startLaunchObject = blastOffCamTarget = nullptr;
    finishReason = 0;
}

bool gaLevelWorld::loadLevel(const char* scriptPath) {
    // Clearing first means a failed load leaves an empty world rather than part of the previous
    // level.
    clear();
    loadError_.clear();
    gaLevelScriptHost& host = *gaLevelScriptHost::instance();
    if (scriptPath == nullptr || !loadLevelScript(host, scriptPath)) {
        loadError_ = "the level script did not run";
        return false;
    }
    gaCurrentLevel& current = *gaCurrentLevel::instance();
    // A free-play load whose script belongs to a campaign level takes that level's index, which
    // then decides currentLevelType for the sun check and for checkLevelEnd.
    if (current.levelIndex == gaCurrentLevel::kFreePlay) {
        const int32_t found = gaProgression::instance()->findLevelByScript(scriptPath);
        if (found >= 0) current.levelIndex = found;
    }
    gaLevelReader reader(&loadError_);
    // readGlobals can return false without a message when there is no script context, so a generic
    // message is set in that case.
    if (!readGlobals(reader) && loadError_.empty()) loadError_ = "the level has bad globals";
    if (loadError_.empty() && suns.empty() && currentLevelType() != gaProgression::kTypeScripted) {
        loadError_ = "the level has no sun";
    }
    if (!loadError_.empty()) {
        // Any load error is printed and the world is cleared, so a level either loads whole or not
        // at all.
        std::fprintf(stderr, "level %s: %s\n", scriptPath, loadError_.c_str());
        clear();
        return false;
    }
    return true;
}

bool gaLevelWorld::readGlobals(gaLevelReader& reader) {
    elScriptContext* context = gaLevelScriptHost::instance()->getContext();
    if (context == nullptr) return false;
    const elScriptValue respawn = context->getGlobal("RespawnPlasma");
    // Only a boolean true turns respawn on; any other value turns it off without reporting an
    // error.
    respawnPlasma = respawn.getType() == elScriptValue::typeBoolean && respawn.toBool();
    const elScriptValue single = context->getGlobal("SingleScreen");
    // Any non-nil value except false turns the mode on: 1 or "no" both count as on.
    singleScreen =
        !single.isNil() && !(single.getType() == elScriptValue::typeBoolean && !single.toBool());

    fieldOffsetX = fieldOffsetY = 0.0f;
    fieldMinX = fieldMinY = fieldMaxX = fieldMaxY = 0.0f;
    // A single-screen level's field is what the screen shows; a "FieldSize" still wins.
    if (elVec3 extent; singleScreen && gaFitFieldToScreen(*context, extent)) {
        fieldMinX = -extent.x;
        fieldMinY = -extent.y;
        fieldMaxX = extent.x;
        fieldMaxY = extent.y;
    }
    const elScriptValue fieldSize = context->getGlobal("FieldSize");
    if (!fieldSize.isNil()) {
        // With allowTwo, {40, 30} gives x from -40 to 40 and y from -30 to 30; a FieldOffset of
        // {10, 0} then shifts x to -30 to 50. A negative size fails the load, but the values are
        // still assigned.
        const elVec3 size = reader.vectorOf(fieldSize, "FieldSize", {}, true);
        if (size.x < 0.0f || size.y < 0.0f) reader.fail("FieldSize", "is negative");
        fieldMinX = -size.x;
        fieldMinY = -size.y;
        fieldMaxX = size.x;
        fieldMaxY = size.y;
    }
    const elScriptValue fieldOffset = context->getGlobal("FieldOffset");
    if (!fieldOffset.isNil()) {
        const elVec3 offset = reader.vectorOf(fieldOffset, "FieldOffset", {}, true);
        fieldOffsetX = offset.x;
        fieldOffsetY = offset.y;
        fieldMinX += offset.x;
        fieldMaxX += offset.x;
        fieldMinY += offset.y;
        fieldMaxY += offset.y;
    }
    const elScriptValue overview = context->getGlobal("OverviewCamPos");
    // Presence alone sets the flag. A bad value reads as the zero fallback and fails the load.
    hasOverviewCamPos = !overview.isNil();
    overviewCamPos = reader.vectorOf(overview, "OverviewCamPos", {});
    shieldRestoreRate =
        reader.numberOf(context->getGlobal("ShieldRestoreRate"), "ShieldRestoreRate", 30.0f);
    shieldMaxDecrement =
        reader.numberOf(context->getGlobal("ShieldMaxDecrement"), "ShieldMaxDecrement", 20.0f);
    shieldMinDecrement =
        reader.numberOf(context->getGlobal("ShieldMinDecrement"), "ShieldMinDecrement", 10.0f);

    const elScriptValue list = context->getGlobal("objects");
    if (!list.isNil() && list.getType() != elScriptValue::typeTable) {
        reader.fail("objects", "is not a table");
    }
    const int32_t count = list.getType() == elScriptValue::typeTable ? list.length() : 0;
    // Too many entries fails the reader, so the loop below makes no objects at all. reserve is
    // capped to the limit.
    if (count > kMaxObjects) reader.fail("objects", "has more entries than a level may hold");
    objects.reserve(static_cast<size_t>(std::min(count, kMaxObjects)));
    for (int32_t i = 0; i < count && !reader.failed(); ++i) {
        const elScriptValue entry = list.getFieldAt(i);
        if (entry.getType() != elScriptValue::typeTable) {
            reader.fail("objects", "holds an entry that is not a table");
            break;
        }
        // Shield decrements are read above, before any sun reads them through readSun.
        expandEntry(entry, reader);
    }
    // SpawnLocation is read only when no entry marked a launch position; z is forced to 0 either
    // way.
    if (launchObject == nullptr) {
        spawnLocation =
            reader.vectorOf(context->getGlobal("SpawnLocation"), "SpawnLocation", {}, true);
    }
    spawnLocation.z = 0.0f;
    background.load(context->getGlobalString("BackgroundRes"));
    // Remembered so that reset can restore the launch object.
    startLaunchObject = launchObject;
    // Links are made only after every entry has read cleanly, and timers only after links exist,
    // because timers find beams by their nodes' ids.
    if (!reader.failed()) makeLinks(reader);
    if (!reader.failed()) readTimers(reader);
    return !reader.failed();
}

void gaLevelWorld::expandEntry(const elScriptValue& entry, gaLevelReader& reader) {
    const bool autoSet = entry.hasField("AutoSet");
    // An AutoSet entry takes its type from the AutoSet value and repeats NumItems times; any other
    // entry makes a single item.
    const int32_t type = autoSet ? reader.integer(entry, "AutoSet", 0, -1000000, 1000000)
                                 : reader.integer(entry, "Type", 0, -1000000, 1000000);
    const int32_t itemCount =
        autoSet ? reader.integer(entry, "NumItems", 0, 0, kMaxAutoSetItems) : 1;
    // Item numbers counted from 1, each truncated; one that names no item excludes nothing.
    std::vector<bool> excluded(static_cast<size_t>(itemCount) + 1, false);
    const elScriptValue exclude = autoSet ? entry.getField("Exclude") : elScriptValue();
    const int32_t listed = exclude.getType() == elScriptValue::typeTable ? exclude.length() : 0;
    if (listed > kMaxAutoSetItems) reader.fail("Exclude", "lists more items than an AutoSet has");
    for (int32_t i = 0; i < listed && !reader.failed(); ++i) {
        const float number = std::trunc(exclude.getNumberAt(i));
        // After this failure, NaN compares false below and marks nothing; the loop then stops.
        if (!std::isfinite(number)) reader.fail("Exclude", "holds a value that is not a number");
        if (number >= 1.0f && number <= static_cast<float>(itemCount)) {
            excluded[static_cast<size_t>(number)] = true;
        }
    }
    gaOrbitRing* ring =
        autoSet && type == gaLevelObject::kPlasma ? addOrbitRing(entry, reader) : nullptr;
    for (int32_t item = 0; item < itemCount && !reader.failed(); ++item) {
        if (excluded[static_cast<size_t>(item) + 1]) continue;
        // At the cap the reader has already failed, so the rest of this entry is dropped and the
        // load fails.
        if (!roomForObject(reader)) return;
        // The items are spread evenly around a full circle: with 4 items, item 1 gets π/2. A
        // non-AutoSet entry passes -1.
        const float angle =
            autoSet ? static_cast<float>(item) / static_cast<float>(itemCount) * elMath::kTwoPi
                    : -1.0f;
        const int32_t index = static_cast<int32_t>(objects.size());
        if (type == gaLevelObject::kSun) {
            auto* sun = new gaObjectSun;
            sun->world = this;
            sun->readSun(entry, reader, index, shieldMinDecrement, shieldMaxDecrement);
            suns.push_back(sun);
            addObject(sun, true);
            continue;
        }
        switch (type) {
            case gaLevelObject::kForceFieldNode: {
                auto* node = new gaForceFieldNode(entry, reader, index);
                node->world = this;
                forceFieldNodes.push_back(node);
                addObject(node, false);
                continue;
            }
            // A meteor entry makes its meteors all at once and returns, so a meteor AutoSet never
            // repeats per item.
            case gaLevelObject::kMeteor: addMeteors(entry, reader); return;
            case gaLevelObject::kMine: {
                auto* mine = new gaObjectMine(entry, reader, angle, item, index);
                mine->world = this;
                addObject(mine, true);
                continue;
            }
            case gaLevelObject::kBlackHole:
                // Black holes stay outside objects. They have no index and are never made by
                // addObject, but they still count against the cap in roomForObject.
                blackHoles.push_back(std::make_unique<gaBlackHole>(entry, reader));
                continue;
            case gaLevelObject::kTutorialMarker: {
                auto* marker = new gaObjectTutorialMarker(entry, reader, type, index);
                marker->world = this;
                addObject(marker, false);
                continue;
            }
            default: break;
        }
        // Plasma, station and belt come from registered makers. A missing maker drops the rest of
        // the entry with a message but does not fail the load.
        const bool ownClass = type >= gaLevelObject::kPlasma && type <= gaLevelObject::kBelt;
        if (ownClass) {
            Maker maker = s_makers[type];
            if (maker == nullptr) {
                // A kind whose class this build does not have: the entry is left out.
                std::fprintf(stderr, "level: objects of type %d are not built; entry skipped\n",
                             static_cast<int>(type));
                return;
            }
            gaLevelObject* made = maker(entry, reader, angle, item, index);
            if (made == nullptr) return;
            made->world = this;
            if (ring != nullptr) made->setRingMember(ring->addMember(made->startPosition));
            if (made->isStation()) stations.push_back(made);
            // Stations join the common lists in addObject. Plasma and belts stay out of bodies, so
            // they are never capture centres, but they are still listed as destructibles here.
            const bool common = type == gaLevelObject::kStation;
            addObject(made, common);
            if (!common && made->isDestructible()) destructibles.push_back(made);
            continue;
        }
        // Every other type, including plain bodies, kMadeByCode and any unnamed number within
        // range, becomes a plain gaLevelObject that keeps the type it read.
        auto* object = new gaLevelObject;
        object->world = this;
        object->type = type;
        object->readParameters(entry, reader, autoSet, angle, item, index);
        addObject(object, true);
    }
}

void gaLevelWorld::addObject(gaLevelObject* object, bool commonStep) {
    // objects takes ownership. When several entries carry the same marker, the last one added
    // becomes the launch object or camera target.
    objects.emplace_back(object);
    if (object->launchPosition) launchObject = object;
    if (object->blastOffCamTarget) blastOffCamTarget = object;
    if (!commonStep) return;
    if (object->isDestructible()) destructibles.push_back(object);
    // bodies is the candidate list that captureIntoOrbit searches; meteors never enter it.
    if (!object->isMeteor()) bodies.push_back(object);
}

void gaLevelWorld::addMeteors(const elScriptValue& entry, gaLevelReader& reader) {
    const bool showered = reader.boolean(entry, "Shower", false);
    gaMeteorShower* shower = nullptr;
    if (showered) {
        meteorShowers.push_back(std::make_unique<gaMeteorShower>());
        shower = meteorShowers.back().get();
    }
    // A shower makes gaMeteorShower::kMeteors meteors sharing one shower; otherwise a single
    // meteor is made. Running out of room stops the loop early.
    const int32_t count = showered ? gaMeteorShower::kMeteors : 1;
    for (int32_t j = 0; j < count && roomForObject(reader); ++j) {
        const int32_t index = static_cast<int32_t>(objects.size());
        auto* meteor = new gaObjectMeteor(entry, reader, j, count > 1, shower, index);
        meteor->world = this;
        addObject(meteor, false);
        if (meteor->isDestructible()) destructibles.push_back(meteor);
        if (shower != nullptr) shower->addMeteor(meteor);
    }
}

gaOrbitRing* gaLevelWorld::addOrbitRing(const elScriptValue& entry, gaLevelReader& reader) {
    const elVec3 centre = reader.vector(entry, "OrbitPos", {});
    const float distance = reader.number(entry, "OrbitDistance", 0.0f, 0.0f, gaLevelReader::kLimit);
    const float speed = reader.number(entry, "OrbitSpeed", 0.0f);
    // Items placed on the centre itself have no circle to run along: that ring stands still.
    const float turnRate = distance > 0.0f ? speed / (distance * 2.0f * elMath::kPi) : 0.0f;
    orbitRings.push_back(std::make_unique<gaOrbitRing>(centre, turnRate));
    return orbitRings.back().get();
}

bool gaLevelWorld::roomForObject(gaLevelReader& reader) {
    // Objects and black holes share the one cap. The reader fails on reaching it, so the level
    // never holds more than kMaxObjects.
    if (objects.size() + blackHoles.size() >= static_cast<size_t>(kMaxObjects)) {
        reader.fail("objects", "asks for more objects than a level may hold");
    }
    return !reader.failed();
}

void gaLevelWorld::makeLinks(gaLevelReader& reader) {
    // The first node of each id, found once: a level may have thousands of nodes and targets.
    std::map<int32_t, gaForceFieldNode*> nodes;
    // emplace keeps the first node of each id; later nodes with the same id are never link ends.
    for (gaForceFieldNode* node : forceFieldNodes) nodes.emplace(node->nodeId, node);
    for (gaForceFieldNode* a : forceFieldNodes) {
        bool reported = false;
        for (const int32_t target : a->targets) {
            // Links run only from a lower id to a higher one, so two nodes that name each other
            // make one beam and a self-link makes none. Example: node 3 with targets {1, 5} makes
            // only the 3–5 beam; a 1–3 beam exists only if node 1 names 3.
            if (target <= a->nodeId) continue;
            const auto found = nodes.find(target);
            // A target that no node has makes no beam.
            if (found == nodes.end()) {
                // At most one message is printed per node, however many of its targets are
                // missing.
                if (!reported) {
                    std::fprintf(stderr,
                                 "level: force-field node %d links to no node %d; skipped\n",
                                 static_cast<int>(a->nodeId), static_cast<int>(target));
                }
                reported = true;
                continue;
            }
            // The beam count is capped like objects; exceeding it fails the load.
            if (energyLinks.size() >= static_cast<size_t>(kMaxObjects)) {
                reader.fail("Targets", "make more beams than a level may hold");
                return;
            }
            energyLinks.push_back(std::make_unique<gaEnergyLink>(*a, *found->second));
        }
    }
}

void gaLevelWorld::readTimers(gaLevelReader& reader) {
    // Reached only from readGlobals after its null-context check, so the context exists here.
    const elScriptValue timers =
        gaLevelScriptHost::instance()->getContext()->getGlobal("ForceFieldTimers");
    if (timers.isNil()) return;
    if (timers.getType() != elScriptValue::typeTable) {
        reader.fail("ForceFieldTimers", "is not a table");
        return;
    }
    const int32_t count = timers.length();
    for (int32_t i = 0; i < count && !reader.failed(); ++i) {
        const elScriptValue entry = timers.getFieldAt(i);
        if (entry.getType() != elScriptValue::typeTable) {
            reader.fail("ForceFieldTimers", "holds an entry that is not a table");
            return;
        }
        // The ids are truncated to integers. TimeOn and TimeOff default to -1, and any non-zero
        // InitialState starts the beam on.
        const elVec3 ids = reader.vector(entry, "Barrier", elVec3(-1.0e9f, -1.0e9f, 0.0f), true);
        const float delay = reader.number(entry, "InitialDelay", 0.0f);
        const float on = reader.number(entry, "TimeOn", -1.0f);
        const float off = reader.number(entry, "TimeOff", -1.0f);
        const bool state = reader.number(entry, "InitialState", 1.0f) != 0.0f;
        const int32_t a = static_cast<int32_t>(ids.x);
        const int32_t b = static_cast<int32_t>(ids.y);
        bool named = false;
        for (const auto& link : energyLinks) {
            const int32_t first = link->nodeA->nodeId;
            const int32_t second = link->nodeB->nodeId;
            // Beams have no direction, so ids listed in either order name the same beam. Only the
            // first matching beam takes the timers.
            if ((first == a && second == b) || (first == b && second == a)) {
                link->setTimers(state, delay, on, off);
                named = true;
                break;
            }
        }
        // A barrier that names no beam changes nothing.
        if (!named) {
            // Timers are numbered from 1 in the message, matching the script's list.
            std::fprintf(stderr, "level: force-field timer %d names no beam; skipped\n",
                         static_cast<int>(i + 1));
        }
    }
}

gaObject* gaLevelWorld::findObjectByName(const char* name) {
    for (const auto& object : objects) {
        // The first object in load order wins, with case ignored; a null or empty name finds
        // nothing.
        if (sameName(object->name, name)) return object.get();
    }
    return nullptr;
}

gaObject* gaLevelWorld::getObject(int32_t index) {
    // Out-of-range indices give null rather than failing.
    return index >= 0 && index < getObjectCount() ? objects[index].get() : nullptr;
}

gaObject* gaLevelWorld::getSun(int32_t index) {
    return index >= 0 && index < getSunCount() ? suns[index] : nullptr;
}

void gaLevelWorld::setObjectsVisible(bool visible) {
    for (const auto& object : objects) object->setVisible(visible);
}

void gaLevelWorld::setBackgroundAlpha(float alpha) {
    // Non-finite values are ignored and the rest are clamped to 0..1. update then moves the alpha
    // toward this target.
    if (std::isfinite(alpha)) backgroundAlphaTarget = std::clamp(alpha, 0.0f, 1.0f);
}

void gaLevelWorld::finishLevel(int32_t reason) {
    // The highest reason reported wins. beginEnd runs only once, so later calls do not restart the
    // end timer.
    finishReason = std::max(finishReason, reason);
    beginEnd();
}

void gaLevelWorld::beginEnd() {
    if (endState == 1) return;
    endState = 1;
    endTime = 0.0f;
}

bool gaLevelWorld::isEndOver() const {
    const bool waves = std::any_of(suns.begin(), suns.end(),
                                   [](const gaObjectSun* sun) { return sun->hasLiveWave(); });
    const gaVisualEffectManager* effects = gaVisualEffectManager::get();
    const bool playing =
        effects != nullptr && (effects->isKindActive(gaVisualEffectManager::kExplosion) ||
                               effects->isKindActive(gaVisualEffectManager::kColdFlareWave));
    // The end is over once at least 1.5 of unscaled time has passed since beginEnd, no sun's wave
    // is alive, and no explosion or cold-flare wave effect is playing.
    return endState == 1 && endTime >= 1.5f && !waves && !playing;
}

int32_t gaLevelWorld::countActivePlasma() const {
    return static_cast<int32_t>(std::count_if(objects.begin(), objects.end(), [](const auto& o) {
        return o->isPlasma() && o->isActive();
    }));
}

bool gaLevelWorld::isOffScreen(const gaLevelObject& object) const {
    const float r = object.getCullRadius();
    const elViewport* view = gaMainView();
    const elCamera* camera = view ? view->camera.get() : nullptr;
    if (camera == nullptr) {
        // Without a camera the field is what can be seen.
        const elVec3& p = object.position;
        return p.x + r < fieldMinX || p.x - r > fieldMaxX || p.y + r < fieldMinY ||
               p.y - r > fieldMaxY;
    }
    // Behind the eye, outside a side of the view, or too small on screen to be drawn: the same
    // test that culls a model.
    return wsVisual3dContext::isSphereCulled(object.position, r, *camera, view->height);
}

// Physics bodies are made before the shared visuals are built. Stations and belts are skipped.
void gaLevelWorld::createVisuals() {
    // Stations and belts draw their own models; their bodies are not made from files.
    for (const auto& object : objects) {
        if (!object->isStation() && object->type != gaLevelObject::kBelt) {
            object->createPhysicsBody();
        }
    }
    visuals.build(*this);
    for (const auto& object : objects) object->createVisuals();
}

void gaLevelWorld::releaseVisuals() {
    visuals.release();
    for (const auto& object : objects) {
        object->releaseVisuals();
        object->releasePhysicsBody();
    }
}

void gaLevelWorld::update() {
    // dt is the scaled step that drives motion; udt is unscaled and times fades and the end wait,
    // so slow motion does not stretch them.
    const float dt = gaGame::scaledStepTime;
    const float udt = gaGame::stepTime;
    // Beams keep updating while paused; apart from them, only active objects' paused updates and
    // the visuals run.
    for (const auto& link : energyLinks) link->update();
    if (gaTimeScaleBlend::instance().paused != 0) {
        for (const auto& object : objects) {
            if (object->isActive()) object->updatePaused();
        }
        visuals.update(*this);
        return;
    }
    gaWorldShip* ship = gaWorldShip::get();
    gaLevelObject* shipBody = ship != nullptr ? ship->getBody() : nullptr;
    // Distances are -1 when no such object exists. They are kept squared while searching and
    // rooted afterwards; an exact 0 stays 0.
    nearestDwarfDistance = nearestMeteorDistance = -1.0f;
    for (const auto& object : objects) {
        object->update();
        if (ship == nullptr) continue;
        // Dwarf planets hum whether active or not; meteors only while they fly.
        float* nearest = object->isDwarfPlanet()                    ? &nearestDwarfDistance
                         : object->isMeteor() && object->isActive() ? &nearestMeteorDistance
                                                                    : nullptr;
        if (nearest == nullptr) continue;
        const float d = elVec3::distanceSquared(object->position, ship->getPosition());
        if (*nearest < 0.0f || d < *nearest) *nearest = d;
    }
    if (nearestDwarfDistance > 0.0f) nearestDwarfDistance = std::sqrt(nearestDwarfDistance);
    if (nearestMeteorDistance > 0.0f) nearestMeteorDistance = std::sqrt(nearestMeteorDistance);

    if (backgroundAlpha < backgroundAlphaTarget) {
        // The background alpha moves by udt per step, so a full fade from 0 to 1 takes 1/udt steps
        // (60 when udt is 1/60).
        backgroundAlpha = std::min(backgroundAlpha + udt, backgroundAlphaTarget);
    } else {
        backgroundAlpha = std::max(backgroundAlpha - udt, backgroundAlphaTarget);
    }
    background.update(backgroundAlpha);

    for (const auto& object : objects) {
        if (object->isActive()) interact(*object);
    }
    shipMeetsBlackHoles();
    // Every active object pulls the ship's body, except while the ship is launching.
    if (shipBody != nullptr && !ship->isLaunching()) {
        for (const auto& other : objects) {
            if (other->isActive()) gaLevelObject::applyGravity(*other, *shipBody);
        }
    }
    for (const auto& object : objects) {
        // Only root objects start the carry; updateAttached moves each chain recursively, so every
        // attached object moves once per step.
        if (object->isActive() && object->attachedTo == nullptr) object->updateAttached();
    }
    if (dt != 0.0f) {
        for (const auto& object : objects) {
            if (object->isActive() && object->isAttached()) {
                // An attached object's velocity comes from its orbit motion: moving 0.5 in a step
                // of 1/60 gives a speed of 30. The step is skipped when dt is 0, which would
                // otherwise divide by zero.
                object->velocity = (object->position - object->previousPosition) * (1.0f / dt);
            }
        }
        if (shipBody != nullptr && shipBody->isAttached()) {
            shipBody->velocity = (shipBody->position - shipBody->previousPosition) * (1.0f / dt);
        }
    }

    nearestBlackHoleDistance = -1.0f;
    for (const auto& hole : blackHoles) {
        // Black holes run their own timing only while the level timer runs.
        hole->update(dt, !timerStopped);
        if (ship == nullptr) continue;
        const float d = elVec3::distance(hole->position, ship->getPosition());
        if (nearestBlackHoleDistance < 0.0f || d < nearestBlackHoleDistance) {
            nearestBlackHoleDistance = d;
        }
    }

    if (endState == 0) {
        // Level time advances only while the timer runs and is clamped to kMaxLevelTime.
        if (!timerStopped) levelTime = std::clamp(levelTime + dt, 0.0f, kMaxLevelTime);
        checkLevelEnd();
        collide();
    } else if (endState == 1) {
        // Collisions continue during the end phase, while endTime counts unscaled time toward
        // isEndOver. Results are handed over once.
        collide();
        endTime += udt;
        if (isEndOver() && !resultsAdded) handOverResults();
    }
    for (const auto& ring : orbitRings) ring->update();
    visuals.update(*this);
}

void gaLevelWorld::handOverResults() {
    // Set first, so the results are handed over only once per play.
    resultsAdded = true;
    if (finishReason == kReasonWon) {
        if (const gaShipStatus* status = gaShipStatus::get()) {
            gaAchievements& achievements = *gaAchievements::instance();
            // On a win, event 4 is recorded when no fuel was used and event 5 when no damage was
            // taken.
            if (status->getFuelUsed() == 0.0f) achievements.recordEvent(4);
            if (status->getDamageTaken() == 0.0f) achievements.recordEvent(5);
        }
    }
    if (gaWorldShip* ship = gaWorldShip::get()) {
        ship->stopLoopSounds();
        ship->addLevelResults();
    }
}

void gaLevelWorld::pushBelts(const elVec3& centre, float radius, int32_t kind) {
    // A super-nova's wave breaks every rock it reaches; other waves break only the breakable ones.
    for (const auto& object : objects)
        object->feelWave(centre, radius, kind == gaObjectSun::kSuperNova);
}

void gaLevelWorld::meetBlackHoles(gaLevelObject& x) {
    const float dt = gaGame::scaledStepTime;
    for (const auto& hole : blackHoles) {
        // Once an earlier hole deactivates x, the remaining holes are skipped.
        if (!x.isActive()) return;
        const float d = elVec3::distance(x.position, hole->position);
        // Written as a negation so that a NaN distance also counts as out of reach.
        if (!(d < hole->outerRadius)) continue;
        const elVec3 inward = (hole->position - x.position).normalisedSafe();
        const bool leaving = elVec3::dot(x.velocity.normalisedSafe(), inward) < 0.0f;
        // x is swallowed when it lies wholly inside the inner sphere, or when it is static and
        // moving away from the hole.
        if (hole->innerRadius > x.getRadius() + d || (x.isStatic() && leaving)) {
            x.setActive(false);
            playSound(kSwallowSound, gaCategory::kBlackHole, true, x.position);
            continue;
        }
        // The pull falls linearly from full at the centre to nothing at the outer rim. Example:
        // mass 100 at half the outer radius gives 100 × 0.03 × 0.5 = 1.5, and the velocity changes
        // by 1.5 × dt. Inside the pull the object loses its orbit, and its speed is capped at
        // kMaxPullSpeed.
        const float pull = hole->mass * 0.03f * (1.0f - d / hole->outerRadius);
        x.velocity += inward * (pull * dt);
        x.detach();
        if (x.velocity.lengthSquared() > kMaxPullSpeed * kMaxPullSpeed) {
            x.velocity = x.velocity.normalisedSafe() * kMaxPullSpeed;
        }
    }
}

void gaLevelWorld::shipMeetsBlackHoles() {
    gaWorldShip* ship = gaWorldShip::get();
    // A launching or exploding ship feels no black hole.
    if (ship == nullptr || ship->isLaunching() || ship->isExploding()) return;
    const float dt = gaGame::scaledStepTime;
    for (const auto& hole : blackHoles) {
        const elVec3 p = ship->getPosition();
        const float d = elVec3::distance(p, hole->position);
        if (!(d < hole->outerRadius)) continue;
        if (hole->innerRadius > ship->getRadius() + d) {
            // Once swallowed the ship dies and no further holes are checked.
            ship->die(false, false, false);
            playSound(kSwallowSound, gaCategory::kBlackHole, true, p);
            return;
        }
        const elVec3 inward = (hole->position - p).normalisedSafe();
        const float pull = hole->mass * 0.03f * (1.0f - d / hole->outerRadius);
        elVec3 v = ship->getVelocity() + inward * (pull * dt);
        if (v.lengthSquared() > kMaxPullSpeed * kMaxPullSpeed)
            v = v.normalisedSafe() * kMaxPullSpeed;
        ship->setVelocity(v);
        // Any hole pulling the ship also drops it from its orbit, in the same way detach does for
        // objects.
        ship->leaveOrbit();
    }
}

void gaLevelWorld::interact(gaLevelObject& object) {
    meetBlackHoles(object);
    // Suns and meteors feel no gravity. Attached objects other than plasma move only with their
    // orbit.
    if (!object.isActive() || object.isSun() || object.isMeteor()) return;
    if (object.attachedTo != nullptr && !object.isPlasma()) return;
    for (const auto& other : objects) {
        if (other.get() != &object && other->isActive())
            gaLevelObject::applyGravity(*other, object);
    }
}

void gaLevelWorld::checkLevelEnd() {
    // Scripted levels never end through energy.
    if (currentLevelType() == gaProgression::kTypeScripted) return;
    float over = 0.0f, under = 0.0f;
    for (const gaObjectSun* sun : suns) {
        // One sun without an upper energy limit turns the whole check off for this step.
        if (!sun->hasUpperEnergyLimit) return;
        if (!sun->isActive()) continue;
        // over sums the suns' energy above target and under the shortfall below it. Inactive suns
        // are left out.
        if (sun->energyState == gaObjectSun::kAbove)
            over += sun->energy - gaObjectSun::kTargetEnergy;
        if (sun->energyState == gaObjectSun::kBelow)
            under += gaObjectSun::kTargetEnergy - sun->energy;
    }
    bool reachable = false;
    for (const auto& object : objects) {
        // When no reachable plasma is left, unreachable plasma counts as well; otherwise it is
        // ignored.
        reachable =
            reachable || (object->isPlasma() && object->isActive() && !object->isUnreachable());
    }
    float positive = 0.0f, negative = 0.0f;
    for (const auto& object : objects) {
        // Plasma waiting to respawn counts as if it were still active.
        if (!object->isPlasma() || !(object->isActive() || object->isQueuedForRespawn())) continue;
        if (!reachable && object->isUnreachable()) continue;
        const float e = object->getEnergy();
        if (e <= 0.0f) {
            negative += std::fabs(e);
        } else {
            positive += e;
        }
    }
    int32_t reason = 0;
    // The level is won once no sun is above or below target. Example: a sun short by 20 with
    // positive plasma totalling 15 cannot be filled, so the level ends out of energy, unless the
    // ship is going down.
    if (under <= 0.0f && over <= 0.0f) {
        reason = kReasonWon;
    } else if (!(negative >= over && positive >= under) && !isShipDown()) {
        reason = kReasonOutOfEnergy;
    }
    if (reason != 0) finishLevel(reason);
}

bool gaLevelWorld::isShipDown() {
    // The plasma a dying ship held is gone with it, but its death is resolved first: the level
    // script may bring the ship back, or the death itself ends the level.
    const gaWorldShip* ship = gaWorldShip::get();
    return ship != nullptr && (ship->isExploding() || ship->isOut());
}

void gaLevelWorld::collide() {
    if (elPhysWorld* physics = elPhysWorld::getInstance()) {
        // The physics step uses the same scaled time as the world's motion.
        elPhysWorld::scaledStep = gaGame::scaledStepTime;
        physics->step();
    }
    // The bodies stand where the step left their objects, orbits and pulls included, before the
    // ship's contact tests look at them.
    gaWorldShip* ship = gaWorldShip::get();
    for (const auto& object : objects) object->placePhysicsBody();
    if (gaLevelObject* body = ship != nullptr ? ship->getBody() : nullptr) body->placePhysicsBody();
    struct Pair {
        gaLevelObject* first;
        gaLevelObject* second;
    };
    std::vector<Pair> pairs;
    for (const auto& x : objects) {
        if (!x->isActive() || x->type == gaLevelObject::kTutorialMarker) continue;
        // Every ordered pair of active objects other than tutorial markers is tested; two static
        // objects never collide.
        for (const auto& o : objects) {
            if (o == x || !o->isActive() || o->type == gaLevelObject::kTutorialMarker) continue;
            if (x->isStatic() && o->isStatic()) continue;
            if (!x->overlaps(*o)) continue;
            // Ordering each pair by worldIndex makes (x, o) and (o, x) the same pair, and the
            // linear search then keeps one copy.
            Pair pair =
                x->worldIndex <= o->worldIndex ? Pair{x.get(), o.get()} : Pair{o.get(), x.get()};
            const bool known = std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) {
                return p.first->worldIndex == pair.first->worldIndex &&
                       p.second->worldIndex == pair.second->worldIndex;
            });
            if (!known) pairs.push_back(pair);
        }
    }
    // The ship answers its own touches and forms no pair.
    if (ship != nullptr) {
        for (const auto& o : objects) {
            // The ship tests its touches before any pair is resolved.
            if (o->isActive() && o->type != gaLevelObject::kTutorialMarker) ship->collideWith(*o);
        }
    }
    // Pairs are resolved only after all are gathered, so a pair whose member an earlier resolution
    // deactivated is skipped in resolvePair.
    for (const Pair& pair : pairs) resolvePair(*pair.first, *pair.second);
}

void gaLevelWorld::resolvePair(gaLevelObject& a, gaLevelObject& b) {
    // Checks run in a fixed priority: meteors, then suns, then plasma against plasma, then plasma
    // against other objects, then a plain bounce.
    if (!a.isActive() || !b.isActive() || a.isHeld() || b.isHeld()) return;
    if (a.isMeteor() || b.isMeteor()) {
        if (a.isMeteor() && b.isMeteor()) return;
        gaLevelObject& meteor = a.isMeteor() ? a : b;
        gaLevelObject& other = a.isMeteor() ? b : a;
        // The lighter meteor is destroyed. A meteor at least as heavy as the other object is
        // absorbed by a sun, or otherwise destroys the other object.
        if (meteor.getMass() < other.getMass()) {
            meteor.destroy(true);
        } else if (other.isSun()) {
            other.absorbPlasma(&meteor);
            meteor.destroy(true);
        } else {
            other.destroy(true);
        }
        return;
    }
    if (a.isSun() || b.isSun()) {
        gaLevelObject& sun = a.isSun() ? a : b;
        gaLevelObject& other = a.isSun() ? b : a;
        // The other object is deactivated before it is absorbed; when both are suns, b is the one
        // absorbed.
        other.setActive(false);
        sun.absorbPlasma(&other);
        return;
    }
    if (a.isPlasma() && b.isPlasma()) {
        // Two packets merge only when one of them was fired, and a fired b takes priority as the
        // absorber.
        if (!a.isFired() && !b.isFired()) return;
        gaLevelObject& absorber = b.isFired() ? b : a;
        gaLevelObject& absorbed = b.isFired() ? a : b;
        absorbed.setActive(false);
        absorber.absorbPlasma(&absorbed);
        return;
    }
    if (a.isPlasma() || b.isPlasma()) {
        gaLevelObject& plasma = a.isPlasma() ? a : b;
        gaLevelObject& other = a.isPlasma() ? b : a;
        // Plasma breaks on any non-plasma object except kPlainWide, which it bounces off.
        if (other.type != gaLevelObject::kPlainWide) {
            plasma.destroy(true);
        } else {
            bounce(plasma, other);
        }
        return;
    }
    bounce(a, b);
}

void gaLevelWorld::bounce(gaLevelObject& x, gaLevelObject& y) {
    const bool oneSided = x.isStatic() || y.isStatic() || x.isPlasma() || y.isPlasma();
    // When one side is fixed, only m moves: the non-static body, or the plasma. With plasma
    // against a static body the plasma moves; when both are plasma, y moves.
    const bool yMoves = oneSided && (x.isStatic() || y.isPlasma());
    gaLevelObject& m = yMoves ? y : x;
    gaLevelObject& s = yMoves ? x : y;
    const elVec3 d = m.position - s.position;
    const float l = d.length();
    const float reach = m.getRadius() + s.getRadius();
    // Coincident centres have no direction between them: they separate along x.
    const elVec3 c = l > 0.0f ? d * ((reach - l) / l) : elVec3(reach, 0.0f, 0.0f);
    const float wm = inverseMass(m);
    const float ws = inverseMass(s);
    const float weights = wm + ws;
    if (oneSided) {
        m.position += c;
    } else if (weights > 0.0f) {
        // The push is split by inverse mass: equal masses move half each, and a massless body
        // keeps its place while the other moves fully. When both are massless, nothing moves.
        m.position += c * (wm / weights);
        s.position -= c * (ws / weights);
    }
    const elVec3 n = c.normalisedSafe();
    const float vn = elVec3::dot(n, m.velocity - s.velocity);
    // A positive vn means the bodies are already separating, so no impulse is applied.
    if (vn > 0.0f || weights <= 0.0f) return;
    // The factor 2 reverses the relative normal velocity in full, making the bounce elastic
    // between two moving bodies.
    const elVec3 impulse = n * (-2.0f * vn / weights);
    if (m.isPlasma()) m.detach();
    if (s.isPlasma()) s.detach();
    if (!oneSided) {
        m.velocity += impulse * wm;
        s.velocity -= impulse * ws;
        return;
    }
    const elVec3 before = m.velocity;
    const float speed = before.length();
    // In a one-sided bounce, m gains a vector as long as its own speed along the push direction,
    // whatever its mass.
    if (!impulse.isZero()) m.velocity += impulse.normalisedSafe() * speed;
    if (s.type == gaLevelObject::kPlainWide) {
        elVec3 r = before.normalisedSafe();
        elVec3::reflect(r, (m.position - s.position).normalisedSafe());
        // Off a kPlainWide body, the velocity is replaced: m's old direction is reflected about
        // the line from s to m, and its speed rises by 2.
        m.velocity = r * (speed + 2.0f);
    }
}

bool gaLevelWorld::captureIntoOrbit(gaLevelObject& x) {
    if (!x.canBeCaptured()) return false;
    gaLevelObject* best = nullptr;
    float bestDistance = 0.0f;
    const elVec3 v = x.velocity.normalisedSafe();
    // The ship is caught within a body's capture radius (a dwarf planet's may differ from its
    // pull); anything else within its outer radius.
    const bool ship = x.isShipBody();
    for (gaLevelObject* o : bodies) {
        if (o == &x || !o->isActive() || o->isMeteor() || o->asteroid) continue;
        const float distance = elVec3::distanceSquared(x.position, o->position);
        // For the ship, reach is the body's capture radius; for anything else, its outer radius.
        const float reach = ship ? o->captureRadius : o->outerRadius;
        if (distance > reach * reach) continue;
        if (best != nullptr && distance >= bestDistance) continue;
        const elVec3 r = (x.position - o->position).normalisedSafe();
        elVec3 along;
        elVec3::crossTo(elVec3(0.0f, 0.0f, 1.0f), r, along);
        // Capture needs motion almost exactly along the tangent: |cos| ≥ 0.999, within about 2.6°,
        // in either direction around the body.
        if (std::fabs(elVec3::dot(v, along)) < 0.999f) continue;
        best = o;
        bestDistance = distance;
    }
    // With no candidate found, attachTo(null) makes x leave any orbit it had.
    x.attachTo(best);
    return best != nullptr;
}

void gaLevelWorld::resolveParents() {
    for (const auto& a : objects) {
        if (a->parentName.empty()) continue;
        for (const auto& b : objects) {
            // The first other object with a matching name, ignoring case, becomes the parent. A
            // name that matches nothing leaves the object unattached.
            if (b == a || !sameName(b->name, a->parentName.c_str())) continue;
            a->attachTo(b.get());
            a->setOrbitParent(b.get());
            // The orbit is taken from the velocity it had after its reset.
            a->setOrbitFromVelocity(*b, a->velocity);
            break;
        }
    }
}

void gaLevelWorld::resetObjects(bool full) {
    for (const auto& object : objects) {
        // A partial reset keeps suns, lost plasma and destructible asteroids as they are; a full
        // reset resets everything.
        const bool keep = object->isSun() || (object->isPlasma() && !object->isActive()) ||
                          (object->asteroid && object->isDestructible());
        if (full || !keep) object->reset();
    }
}

void gaLevelWorld::reset(bool full) {
    backgroundAlpha = backgroundAlphaTarget = 1.0f;
    for (const auto& ring : orbitRings) ring->restart();
    for (const auto& shower : meteorShowers) shower->reset();
    // Objects are reset after rings restart and showers reset, and before parents are resolved.
    resetObjects(full);
    for (const auto& link : energyLinks) link->reset();
    for (const auto& hole : blackHoles) hole->reset();
    if (full) levelTime = 0.0f;
    gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
    // The time scale is put back to 1 only when it was changed or a blend is still running.
    if (gaGame* game = gaGame::instance();
        game != nullptr && (game->timeScale != 1.0f || blend.active)) {
        blend.stop();
        game->timeScale = 1.0f;
    }
    endTime = 0.0f;
    launchObject = startLaunchObject;
    endState = 0;
    resultsAdded = false;
    finishReason = 0;
    // The level timer stays stopped until something outside reset starts it, so levelTime does not
    // advance before then.
    timerStopped = true;
    if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) {
        effects->stop(gaVisualEffectManager::kExplosion, true);
    }
    // Parents are attached only after every object has returned to its start.
    resolveParents();
    if (gaLevelScriptHost::instance()->getContext() != nullptr) {
        // The script's "levelReset" runs last, so it sees the world fully reset.
        callScriptFunction(*gaLevelScriptHost::instance(), "levelReset", nullptr, nullptr);
    }
}
