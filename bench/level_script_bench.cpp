// The cost of a level script's per-step hook that calls the game's script functions (through the
// engine's protected native-call path), against the same hook calling plain Lua C functions that
// read the same arguments and do the same world lookups. Each reports the time of one hook.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>

#include "engine/script/elScriptContext.h"
#include "game/core/gaScriptFunctions.h"
#include "game/core/gaTimeScaleBlend.h"
#include "tests/game/core/fakeGameWorld.h"

namespace {

// What a level's levelTick typically does each step: switch objects, change the time scale and
// the background, set a permission, start a flare. The argument tables are the script's own,
// made once, so that the hook measures the calls rather than Lua building tables.
const char* const kHook =
    "local gate = {active = true, object = 'gate'}\n"
    "local rocks = {active = false, objects = {'rock', 'sun'}}\n"
    "local flare = {sun = 'nobody', flareType = 1}\n"
    "function levelTick(scaled, unscaled)\n"
    "  setObjectActive(gate)\n"
    "  setObjectActive(rocks)\n"
    "  setTimeMult(1)\n"
    "  setBackgroundAlpha(0.5)\n"
    "  allowBoosting(true)\n"
    "  triggerFlare(flare)\n"
    "end\n";

// The plain versions: the same reads through the raw Lua API.
int plainSetObjectActive(lua_State* s) {
    FakeWorld& world = *static_cast<FakeWorld*>(gaWorld::get());
    lua_getfield(s, 1, "active");
    const bool active = lua_toboolean(s, -1) != 0;
    lua_getfield(s, 1, "objects");
    if (lua_istable(s, -1)) {
        const int n = static_cast<int>(lua_objlen(s, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(s, -1, i);
            if (const char* name = lua_tostring(s, -1)) {
                if (gaObject* o = world.findObjectByName(name)) o->setActive(active);
            }
            lua_pop(s, 1);
        }
    } else {
        lua_getfield(s, 1, "object");
        if (const char* name = lua_tostring(s, -1)) {
            if (gaObject* o = world.findObjectByName(name)) o->setActive(active);
        }
    }
    return 0;
}

int plainSetTimeMult(lua_State* s) {
    gaTimeScaleBlend::instance().blendTo(
        static_cast<float>(lua_tonumber(s, 1)),
        lua_isnil(s, 2) ? 0.0f : static_cast<float>(lua_tonumber(s, 2)), false);
    return 0;
}

int plainSetBackgroundAlpha(lua_State* s) {
    gaWorld::get()->setBackgroundAlpha(static_cast<float>(lua_tonumber(s, 1)));
    return 0;
}

int plainAllowBoosting(lua_State* s) {
    benchmark::DoNotOptimize(lua_toboolean(s, 1));
    return 0;
}

int plainTriggerFlare(lua_State* s) {
    lua_getfield(s, 1, "sun");
    const char* name = lua_tostring(s, -1);
    lua_getfield(s, 1, "flareType");
    const int kind = static_cast<int>(lua_tonumber(s, -1));
    if (gaObject* o = name ? gaWorld::get()->findObjectByName(name) : nullptr)
        o->triggerFlare(kind);
    return 0;
}

struct Fixture {
    Fixture() {
        makeTestGame();
        for (const char* name : {"gate", "sun", "rock"}) world.objects[name];
        gaWorld::set(&world);
    }
    ~Fixture() { gaWorld::set(nullptr); }
    FakeWorld world;
};

void runHook(benchmark::State& state, elScriptContext& context) {
    for (auto _ : state) {
        context.prepareCall("levelTick");
        context.pushNumber(1.0 / 30.0);
        context.pushNumber(1.0 / 30.0);
        benchmark::DoNotOptimize(context.call());
    }
}

void gameFunctions(benchmark::State& state) {
    Fixture fixture;
    elSSP<elScriptContext> context(new elScriptContext());
    registerBaseScriptFunctions(*context);
    registerGameScriptFunctions(*context);
    context->runBuffer(kHook, std::strlen(kHook), "level");
    runHook(state, *context);
}
BENCHMARK(gameFunctions);

void plainFunctions(benchmark::State& state) {
    Fixture fixture;
    elSSP<elScriptContext> context(new elScriptContext());
    lua_State* s = context->luaState();
    lua_register(s, "setObjectActive", plainSetObjectActive);
    lua_register(s, "setTimeMult", plainSetTimeMult);
    lua_register(s, "setBackgroundAlpha", plainSetBackgroundAlpha);
    lua_register(s, "allowBoosting", plainAllowBoosting);
    lua_register(s, "triggerFlare", plainTriggerFlare);
    context->runBuffer(kHook, std::strlen(kHook), "level");
    runHook(state, *context);
}
BENCHMARK(plainFunctions);

}  // namespace

BENCHMARK_MAIN();
