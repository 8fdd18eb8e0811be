#include "game/core/gaScriptFunctions.h"

#include <lua.hpp>

#include <cmath>

#include "engine/core/elToken.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysWorld.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"

namespace {

using Context = elSSP<elScriptContext>;

// The ship, or null before it exists.
gaPlayerLocal* ship() {
    gaPlayerList* players = gaPlayerList::get();
    return players != nullptr ? players->firstPlayer() : nullptr;
}

gaObject* findObject(const char* name) {
    gaWorld* world = gaWorld::get();
    return world != nullptr && name != nullptr ? world->findObjectByName(name) : nullptr;
}

// A number from a script as an integer; one that is not finite, or beyond the range, gives 0.
int32_t toInt(float value) {
    if (!(std::fabs(value) < 2.0e9f)) return 0;
    return static_cast<int32_t>(value);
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
    if (const char* name = context->getArgString(0)) runScriptResource(context.get(), name);
    return 0;
}

int ignoreArguments(Context) { return 0; }

int print(Context context) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    elScriptValue value = context->getArg(0);
    if (device == nullptr) return 0;
    if (value.getType() == elScriptValue::typeTable) {
        const elVec3 pos = value.getField("pos").toVec3();
        const char* text = value.getString("string");
        elSSP<elViewport> view = gaGame::instance()->getView(0);
        device->drawText3d(view.get(), pos, -1, "%s", text != nullptr ? text : "");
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
    // A missing blend time reads as 0: at once.
    const float target = context->getArgNumber(0);
    // A scale that is not a finite number would stop the game's time for good.
    if (!std::isfinite(target)) return 0;
    gaTimeScaleBlend::instance().blendTo(target, context->getArgNumber(1), false);
    return 0;
}

int showHelpScreen(Context) {
    playPopup();
    return 0;
}

// The element count of an array argument as script values count it: its length, or, when that
// is 0, its number of pairs.
int32_t arrayCount(lua_State* s, int index) {
    int32_t count = static_cast<int32_t>(lua_objlen(s, index));
    if (count != 0) return count;
    lua_pushnil(s);
    while (lua_next(s, index) != 0) {
        lua_pop(s, 1);
        ++count;
    }
    return count;
}

// Calls use(name) for each name of the array at the stack top; nothing inside may call Lua.
template <class Use>
void forEachName(lua_State* s, Use use) {
    const int array = lua_gettop(s);
    const int32_t count = arrayCount(s, array);
    for (int32_t i = 1; i <= count; ++i) {
        lua_rawgeti(s, array, i);
        if (lua_type(s, -1) == LUA_TSTRING || lua_type(s, -1) == LUA_TNUMBER) {
            use(lua_tostring(s, -1));
        }
        lua_pop(s, 1);
    }
}

// {active, objects = {names} or object = name}: objects wins. The table is read in one
// protected call, the objects switched between its reads.
int setObjectActive(Context context) {
    auto read = [](lua_State* s) {
        lua_getfield(s, 1, "active");
        const bool active = lua_toboolean(s, -1) != 0;
        lua_getfield(s, 1, "objects");
        if (lua_type(s, -1) == LUA_TTABLE) {
            forEachName(s, [active](const char* name) {
                if (gaObject* object = findObject(name)) object->setActive(active);
            });
            return 0;
        }
        lua_getfield(s, 1, "object");
        if (!lua_isnil(s, -1)) {
            const char* name = lua_type(s, -1) == LUA_TNUMBER || lua_type(s, -1) == LUA_TSTRING
                                   ? lua_tostring(s, -1)
                                   : nullptr;
            if (gaObject* object = findObject(name)) object->setActive(active);
        }
        return 0;
    };
    context->readArgTable(0, read);
    return 0;
}

int triggerFlare(Context context) {
    auto read = [](lua_State* s) {
        lua_getfield(s, 1, "sun");
        const char* name = lua_type(s, -1) == LUA_TNUMBER || lua_type(s, -1) == LUA_TSTRING
                               ? lua_tostring(s, -1)
                               : nullptr;
        lua_getfield(s, 1, "flareType");
        const int32_t kind = toInt(static_cast<float>(lua_tonumber(s, -1)));
        if (gaObject* sun = findObject(name)) sun->triggerFlare(kind);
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
    gaObject* object = findObject(table.getString("object"));
    gaPlayerLocal* player = ship();
    bool collides = false;
    if (object != nullptr && player != nullptr) {
        collides = shipWouldTouch(*player, *object, table.getNumber("maxDist"));
    }
    context->pushBool(collides);
    return 1;
}

int setDelayedRespawn(Context context) {
    const elScriptValue table = context->getArg(0);
    gaObject* respawnObject =
        table.hasField("object") ? findObject(table.getString("object")) : nullptr;
    const float seconds = table.getNumber("time");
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
    const elScriptValue names = context->getArg(0);
    const int32_t count = names.length();
    for (int32_t i = 0; i < count; ++i) {
        if (gaObject* object = findObject(names.getStringAt(i))) object->reset();
    }
    return 0;
}

int killPlayer(Context) {
    if (gaPlayerLocal* player = ship()) player->die(true, false, true);
    return 0;
}

int addTutorial(Context context) {
    const elScriptValue table = context->getArg(0);
    if (gaTutorialManager* tutorials = gaTutorialManager::get()) tutorials->addFromScript(table);
    if (table.hasField("playSound") && table.getBool("playSound")) playPopup();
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

int absorbAllPlasma(Context) {
    gaWorld* world = gaWorld::get();
    gaPlayerLocal* player = ship();
    if (world == nullptr || player == nullptr) return 0;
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
    const elScriptValue table = context->getArg(0);
    const bool visible = table.getBool("visible");
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setObjectDisplay(visible);
    const elScriptValue objects = table.getField("objects");
    const int32_t count = objects.length();
    for (int32_t i = 0; i < count; ++i) {
        if (gaObject* object = findObject(objects.getStringAt(i))) object->setVisible(visible);
    }
    return 0;
}

int targetNearestSun(Context) {
    gaInputManager* input = gaInputManager::instance();
    gaPlayerLocal* player = ship();
    if (player != nullptr && input->hasTargetControl()) {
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

void registerGameScriptFunctions(elScriptContext& context) {
    context.registerFunction("endEvent", endEvent);
    context.registerFunction("setTimeMult", setTimeMult);
    context.registerFunction("showHelpScreen", showHelpScreen);
    context.registerFunction("setObjectActive", setObjectActive);
    context.registerFunction("setTargetObject", ignoreArguments);
    context.registerFunction("triggerFlare", triggerFlare);
    context.registerFunction("allowBoosting", allowBoosting);
    context.registerFunction("allowPlasmaDelivery", allowPlasmaDelivery);
    context.registerFunction("setInfiniteFuel", setInfiniteFuel);
    context.registerFunction("playerWillCollideWithObject", playerWillCollideWithObject);
    context.registerFunction("setDelayedRespawn", setDelayedRespawn);
    context.registerFunction("resetObjects", resetObjects);
    context.registerFunction("killPlayer", killPlayer);
    context.registerFunction("triggerTutorialSound", showHelpScreen);
    context.registerFunction("addTutorial", addTutorial);
    context.registerFunction("removeTutorial", removeTutorial);
    context.registerFunction("clearTutorials", clearTutorials);
    context.registerFunction("tutorialStarted", tutorialStarted);
    context.registerFunction("tutorialPassed", ignoreArguments);
    context.registerFunction("absorbAllPlasma", absorbAllPlasma);
    context.registerFunction("setBackgroundAlpha", setBackgroundAlpha);
    context.registerFunction("setObjectHUDVisibility", setObjectHUDVisibility);
    context.registerFunction("targetNearestSun", targetNearestSun);
}
