#include "game/core/gaScriptFunctions.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/elToken.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysWorld.h"
#include "engine/script/elScriptBudget.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaMainView.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"

namespace {

using Context = elSSP<elScriptContext>;

// Work the functions do for a script, charged to its budget in instruction equivalents
// (elScriptBudget), so that a loop of cheap calls cannot make the game work for ever: the sounds,
// messages and waves a call makes cost what keeps a level's number of them small.
constexpr int64_t kLookupCost = 16;  // plus one per level object searched
constexpr int64_t kSoundCost = 20000;
constexpr int64_t kTutorialCost = 50000;
constexpr int64_t kFlareCost = 50000;
constexpr int64_t kCollisionTestCost = 10000;
// A script run, plus one per 8 bytes of the state, which the collection after the run visits.
constexpr int64_t kScriptRunCost = 10000;
constexpr int64_t kPrintCost = 1000;
constexpr int64_t kShipCost = 1000;

// The time scale a script may set: from a standstill up to 3, a scaled substep of 0.1 s. The
// game steps in fixed 1/30 s substeps, each advanced by the scaled time; its explicit integrators
// settle only while that stays short. The stiffest is the level camera's spring (stiffness 64,
// damping 14.4), which swings further at every substep from 0.111 s on (a scale of 3.34): the view
// then runs off to infinity within seconds. A larger scale is a script error.
constexpr float kMaxTimeScale = 3.0f;
// Distances and times a script gives: the range of a level's own values.
constexpr float kMaxDistance = 1.0e6f;
constexpr float kMaxSeconds = 1.0e6f;

// The ship, or null before it exists.
gaPlayerLocal* ship() {
    gaPlayerList* players = gaPlayerList::get();
    return players != nullptr ? players->firstPlayer() : nullptr;
}

gaObject* findObject(const char* name) {
    gaWorld* world = gaWorld::get();
    return world != nullptr && name != nullptr ? world->findObjectByName(name) : nullptr;
}

// Finds a named object (null when none has the name), charging the search through the world's
// list. False when the budget is spent: the function stops and its call fails.
bool lookUp(elScriptContext& context, const char* name, gaObject*& found) {
    gaWorld* world = gaWorld::get();
    const int64_t searched = world != nullptr ? world->getObjectCount() : 0;
    found = nullptr;
    if (!context.charge(kLookupCost + searched)) return false;
    found = findObject(name);
    return true;
}

// A number from a script as an integer; one that is not finite, or beyond the range, gives 0.
int32_t toInt(float value) {
    if (!(std::fabs(value) < 2.0e9f)) return 0;
    return static_cast<int32_t>(value);
}

// A number a script gives, read by the number rule (anything that is not a number reads 0), must
// lie in [low, high]; otherwise the function refuses it with the error, raised for the script.
bool inRange(elScriptContext& context, float value, float low, float high, const char* error) {
    if (std::isfinite(value) && value >= low && value <= high) return true;
    context.raiseError(error);
    return false;
}

// Whether the ship, flying maxDist straight ahead, would touch the object: a capsule along the
// ship's forward axis against a sphere of half the object's radius.
bool shipWouldTouch(gaPlayerLocal& player, gaObject& object, float maxDist) {
    elPhysWorld* physics = elPhysWorld::getInstance();
    if (physics == nullptr) return false;
    elMatrix34 capsule =
        elMatrix34::multiply(elMatrix34::fromRotationX(1.5707963f), player.getTransform());
    capsule.rows[3] =
        player.getTransform().rows[3] + capsule.rows[1].normalisedSafe() * (maxDist * 0.5f);
    elMatrix34 sphere;
    sphere.rows[3] = object.getPosition();
    const elVec3 unit(1.0f, 1.0f, 1.0f);
    const elVec3 none(0.0f, 0.0f, 0.0f);
    elPhysBody shipBody{elPhysName("player")};
    elPhysBody objectBody{elPhysName("object")};
    shipBody.createCapsule(player.getRadius() - 0.2f, maxDist, capsule, 0.0f, unit, none);
    objectBody.createSphere(object.getRadius() * 0.5f, sphere, 0.0f, unit, none);
    return physics->contactPairTest(&shipBody, &objectBody) != nullptr;
}

void playPopup() {
    playSoundAt(gaSoundTable::instance()->get(gaSoundTable::kPopup), gaCategory::kMenu, 1.0f, false,
                elVec3(0.0f, 0.0f, 0.0f));
}

// Base functions.

int executeScript(Context context) {
    // The run ends in a full collection of the state.
    elScriptBudget* budget = context->budget();
    const int64_t collected = budget != nullptr ? budget->memoryUsed() / 8 : 0;
    if (!context->charge(kScriptRunCost + collected)) return 0;
    if (const char* name = context->getArgString(0)) runScriptResource(context.get(), name);
    return 0;
}

int ignoreArguments(Context) { return 0; }

int print(Context context) {
    if (!context->charge(kPrintCost)) return 0;
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    elScriptValue value = context->getArg(0);
    if (device == nullptr) return 0;
    if (value.getType() == elScriptValue::typeTable) {
        const elVec3 pos = value.getField("pos").toVec3();
        const char* text = value.getString("string");
        device->drawText3d(gaMainView(), pos, -1, "%s", text != nullptr ? text : "");
    } else {
        const char* text = value.toString();
        device->printLine("%s", text != nullptr ? text : "");
    }
    return 0;
}

int answerFalse(Context context) {
    context->pushBool(false);
    return 1;
}

int isRunningOniPhone(Context context) {
    context->pushBool(false);
    return 1;
}

// Game functions.

int endEvent(Context) {
    // A won level: finish reason 7.
    if (gaWorld* world = gaWorld::get()) world->finishLevel(7);
    return 0;
}

int setTimeMult(Context context) {
    const float target = context->getArgNumber(0);
    // A missing blend time reads as 0: at once.
    const float seconds = context->getArgNumber(1);
    if (inRange(*context, target, 0.0f, kMaxTimeScale,
                "setTimeMult: the time scale must be from 0 to 3") &&
        inRange(*context, seconds, 0.0f, std::numeric_limits<float>::max(),
                "setTimeMult: the blend time must be a number of seconds, not negative")) {
        gaTimeScaleBlend::instance().blendTo(target, seconds, false);
    }
    return 0;
}

int showHelpScreen(Context context) {
    if (context->charge(kSoundCost)) playPopup();
    return 0;
}

// Calls use(name) for each name of the array at the stack top, as long as the budget lasts (false
// when it ran out); nothing inside may call Lua. The count is bounded by what the array holds.
template <class Use>
bool forEachName(elScriptContext& context, lua_State* s, Use use) {
    const int array = lua_gettop(s);
    const int32_t count = elScriptValue::lengthOf(s, array);
    for (int32_t i = 1; i <= count; ++i) {
        lua_rawgeti(s, array, i);
        const int type = lua_type(s, -1);
        const char* name =
            type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(s, -1) : nullptr;
        gaObject* object = nullptr;
        const bool charged = lookUp(context, name, object);
        if (charged && object != nullptr) use(*object);
        lua_pop(s, 1);
        if (!charged) return false;
    }
    return true;
}

// {active, objects = {names} or object = name}: objects wins. The table is read in one
// protected call, the objects switched between its reads.
int setObjectActive(Context context) {
    elScriptContext& caller = *context;
    auto read = [&caller](lua_State* s) {
        lua_getfield(s, 1, "active");
        const bool active = lua_toboolean(s, -1) != 0;
        lua_getfield(s, 1, "objects");
        if (lua_type(s, -1) == LUA_TTABLE) {
            forEachName(caller, s, [active](gaObject& object) { object.setActive(active); });
            return 0;
        }
        lua_getfield(s, 1, "object");
        if (!lua_isnil(s, -1)) {
            const char* name = lua_type(s, -1) == LUA_TNUMBER || lua_type(s, -1) == LUA_TSTRING
                                   ? lua_tostring(s, -1)
                                   : nullptr;
            gaObject* object = nullptr;
            if (lookUp(caller, name, object) && object != nullptr) object->setActive(active);
        }
        return 0;
    };
    context->readArgTable(0, read);
    return 0;
}

int triggerFlare(Context context) {
    elScriptContext& caller = *context;
    auto read = [&caller](lua_State* s) {
        lua_getfield(s, 1, "sun");
        const char* name = lua_type(s, -1) == LUA_TNUMBER || lua_type(s, -1) == LUA_TSTRING
                               ? lua_tostring(s, -1)
                               : nullptr;
        lua_getfield(s, 1, "flareType");
        const int32_t kind = toInt(static_cast<float>(lua_tonumber(s, -1)));
        gaObject* sun = nullptr;
        if (lookUp(caller, name, sun) && sun != nullptr && caller.charge(kFlareCost)) {
            sun->triggerFlare(kind);
        }
        return 0;
    };
    context->readArgTable(0, read);
    return 0;
}

int allowBoosting(Context context) {
    if (gaPlayerLocal* player = ship()) player->allowBoosting(context->getArgBool(0));
    return 0;
}

int allowPlasmaDelivery(Context context) {
    if (gaPlayerLocal* player = ship()) player->allowPlasmaDelivery(context->getArgBool(0));
    return 0;
}

int setInfiniteFuel(Context context) {
    if (gaPlayerLocal* player = ship()) player->setInfiniteFuel(context->getArgBool(0));
    return 0;
}

int playerWillCollideWithObject(Context context) {
    const elScriptValue table = context->getArg(0);
    const float maxDist = table.getNumber("maxDist");
    if (!inRange(*context, maxDist, 0.0f, kMaxDistance,
                 "playerWillCollideWithObject: maxDist must be from 0 to 1000000")) {
        return 0;
    }
    gaObject* object = nullptr;
    if (!lookUp(*context, table.getString("object"), object)) return 0;
    gaPlayerLocal* player = ship();
    bool collides = false;
    if (object != nullptr && player != nullptr) {
        if (!context->charge(kCollisionTestCost)) return 0;
        collides = shipWouldTouch(*player, *object, maxDist);
    }
    context->pushBool(collides);
    return 1;
}

int setDelayedRespawn(Context context) {
    const elScriptValue table = context->getArg(0);
    const float seconds = table.getNumber("time");
    if (!inRange(*context, seconds, -kMaxSeconds, kMaxSeconds,
                 "setDelayedRespawn: time must be from -1000000 to 1000000 seconds")) {
        return 0;
    }
    gaObject* respawnObject = nullptr;
    if (table.hasField("object") && !lookUp(*context, table.getString("object"), respawnObject)) {
        return 0;
    }
    const char* reason = table.getString("reason");
    if (reason != nullptr && reason[0] != '\0') {
        gaStateLevel::tutorialFailed().respawnObject = respawnObject;
        gaStateLevel::tutorialFailed().reason = elToken(reason);
        if (gaStateLevel* level = gaStateLevel::get()) level->showTutorialFailed(seconds);
        return 0;
    }
    const bool failed = table.hasField("failed") ? table.getBool("failed") : true;
    if (gaPlayerLocal* player = ship()) player->setDelayedRespawn(failed, respawnObject, seconds);
    return 0;
}

int resetObjects(Context context) {
    elScriptContext& caller = *context;
    auto read = [&caller](lua_State* s) {
        lua_pushvalue(s, 1);
        forEachName(caller, s, [](gaObject& object) { object.reset(); });
        return 0;
    };
    context->readArgTable(0, read);
    return 0;
}

int killPlayer(Context context) {
    if (!context->charge(kShipCost)) return 0;
    if (gaPlayerLocal* player = ship()) player->die(true, false, true);
    return 0;
}

int addTutorial(Context context) {
    gaTutorialManager* tutorials = gaTutorialManager::get();
    // Only a script that adds messages without end meets the manager's bound, which keeps their
    // memory in hand: it is told so rather than losing messages unseen.
    if (tutorials != nullptr && tutorials->isFull()) {
        char message[96];
        std::snprintf(message, sizeof message, "addTutorial: a level shows at most %d messages",
                      static_cast<int>(gaTutorialManager::kMaxMessages));
        context->raiseError(message);
        return 0;
    }
    if (!context->charge(kTutorialCost)) return 0;
    const elScriptValue table = context->getArg(0);
    if (tutorials != nullptr) tutorials->addFromScript(table);
    if (table.hasField("playSound") && table.getBool("playSound") && context->charge(kSoundCost)) {
        playPopup();
    }
    return 0;
}

int removeTutorial(Context context) {
    const elScriptValue table = context->getArg(0);
    const char* id = table.getString("id");
    if (gaTutorialManager* tutorials = gaTutorialManager::get(); tutorials && id) {
        tutorials->remove(id);
    }
    return 0;
}

int clearTutorials(Context) {
    if (gaTutorialManager* tutorials = gaTutorialManager::get()) tutorials->clear();
    return 0;
}

int tutorialStarted(Context context) {
    const elScriptValue table = context->getArg(0);
    gaStateLevel::tutorialFailed().level = toInt(table.getNumber("level"));
    gaStateLevel::tutorialFailed().stage = toInt(table.getNumber("stage"));
    return 0;
}

int absorbAllPlasma(Context context) {
    gaWorld* world = gaWorld::get();
    gaPlayerLocal* player = ship();
    if (world == nullptr || player == nullptr) return 0;
    if (!context->charge(kShipCost + world->getObjectCount())) return 0;
    for (int32_t i = 0; i < world->getObjectCount(); ++i) {
        gaObject* object = world->getObject(i);
        if (object != nullptr && object->isFreePlasma()) player->collectPlasma(object, false);
    }
    return 0;
}

int setBackgroundAlpha(Context context) {
    if (gaWorld* world = gaWorld::get()) world->setBackgroundAlpha(context->getArgNumber(0));
    return 0;
}

int setObjectHUDVisibility(Context context) {
    elScriptContext& caller = *context;
    auto read = [&caller](lua_State* s) {
        lua_getfield(s, 1, "visible");
        const bool visible = lua_toboolean(s, -1) != 0;
        if (gaHUDManager* hud = gaHUDManager::get()) hud->setObjectDisplay(visible);
        lua_getfield(s, 1, "objects");
        if (lua_type(s, -1) == LUA_TTABLE) {
            forEachName(caller, s, [visible](gaObject& object) { object.setVisible(visible); });
        }
        return 0;
    };
    context->readArgTable(0, read);
    return 0;
}

int targetNearestSun(Context context) {
    gaInputManager* input = gaInputManager::instance();
    gaPlayerLocal* player = ship();
    gaWorld* world = gaWorld::get();
    const int64_t suns = world != nullptr ? world->getSunCount() : 0;
    if (player != nullptr && input->hasTargetControl() && context->charge(kShipCost + suns)) {
        player->selectTarget(elVec3(0.0f, 0.0f, 0.0f), false, true);
    }
    return 0;
}

}  // namespace

void registerBaseScriptFunctions(elScriptContext& context) {
    context.registerFunction("ExecuteScript", executeScript);
    context.registerFunction("dofile", executeScript);
    context.registerFunction("elLog", ignoreArguments);
    context.registerFunction("elPrint", print);
    context.registerFunction("elAssert", ignoreArguments);
    context.registerFunction("isDebug", answerFalse);
    context.registerFunction("is3ds", answerFalse);
    context.registerFunction("isWiiU", answerFalse);
    context.registerFunction("isRunningOniPhone", isRunningOniPhone);
}

namespace {

struct GameFunction {
    const char* name;
    elScriptFunction function;
};

const GameFunction kGameFunctions[] = {
    {"endEvent", endEvent},
    {"setTimeMult", setTimeMult},
    {"showHelpScreen", showHelpScreen},
    {"setObjectActive", setObjectActive},
    {"setTargetObject", ignoreArguments},
    {"triggerFlare", triggerFlare},
    {"allowBoosting", allowBoosting},
    {"allowPlasmaDelivery", allowPlasmaDelivery},
    {"setInfiniteFuel", setInfiniteFuel},
    {"playerWillCollideWithObject", playerWillCollideWithObject},
    {"setDelayedRespawn", setDelayedRespawn},
    {"resetObjects", resetObjects},
    {"killPlayer", killPlayer},
    {"triggerTutorialSound", showHelpScreen},
    {"addTutorial", addTutorial},
    {"removeTutorial", removeTutorial},
    {"clearTutorials", clearTutorials},
    {"tutorialStarted", tutorialStarted},
    {"tutorialPassed", ignoreArguments},
    {"absorbAllPlasma", absorbAllPlasma},
    {"setBackgroundAlpha", setBackgroundAlpha},
    {"setObjectHUDVisibility", setObjectHUDVisibility},
    {"targetNearestSun", targetNearestSun},
};

}  // namespace

void registerGameScriptFunctions(elScriptContext& context) {
    for (const GameFunction& f : kGameFunctions) context.registerFunction(f.name, f.function);
}

std::vector<const char*> gameScriptFunctionNames() {
    std::vector<const char*> names;
    for (const GameFunction& f : kGameFunctions) names.push_back(f.name);
    return names;
}
