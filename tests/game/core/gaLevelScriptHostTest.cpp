#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaTimeScaleBlend.h"
#include "tests/game/core/gameFixture.h"

namespace {

class ScriptHostTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gaWorld::set(&world);
        addScript("defines", "DEFINED = 1\n");
    }
    void TearDown() override {
        gaWorld::set(nullptr);
        GameTest::TearDown();
    }
    bool load(const std::string& text) {
        addScript("levels/test/level", text);
        return loadLevelScript(*host, "levels/test/level");
    }
    elScriptValue global(const char* name) { return host->getContext()->getGlobal(name); }

    gaLevelScriptHost* host = gaLevelScriptHost::instance();
    FakeWorld world;
};

}  // namespace

TEST_F(ScriptHostTest, LoadRunsDefinesTheChunkAndLevelLoadOnce) {
    ASSERT_TRUE(
        load("loads = 0\nfunction level_load() loads = loads + 1 end\n"
             "sawDefines = DEFINED\n"
             "noString = (string == nil)\nnoMod = (math.mod == nil)\n"
             "noRandom = (math.random == nil)\n"));
    EXPECT_TRUE(host->isInitialised());
    EXPECT_FLOAT_EQ(global("loads").toNumber(), 1.0f);
    EXPECT_FLOAT_EQ(global("sawDefines").toNumber(), 1.0f);
    EXPECT_TRUE(global("noString").toBool());
    EXPECT_TRUE(global("noMod").toBool());
    EXPECT_TRUE(global("noRandom").toBool());
    EXPECT_TRUE(world.reasons.empty());
    // A released level starts again from a fresh state.
    host->release();
    EXPECT_EQ(host->getContext(), nullptr);
    EXPECT_FALSE(callScriptFunction(*host, "level_load", nullptr, nullptr));
}

TEST_F(ScriptHostTest, HooksGetTheirArgumentsByKind) {
    ASSERT_TRUE(load(
        "function hook(a, b, c, d, e) got = {a, b, c, d, e, n = select('#', a, b, c, d, e)} end\n"
        "function answer() return 0 end\nfunction no() return nil end\n"
        "notAFunction = 3\natable = {}\n"));
    gaScriptArgs args;
    args.addInt(-7).addFloat(0.25f).addString("name").addBool(true);
    args.entries[3].b = 2;
    ASSERT_TRUE(callScriptFunction(*host, "hook", &args, nullptr));
    elScriptValue got = global("got");
    EXPECT_FLOAT_EQ(got.getNumberAt(0), -7.0f);
    EXPECT_FLOAT_EQ(got.getNumberAt(1), 0.25f);
    EXPECT_STREQ(got.getStringAt(2), "name");
    EXPECT_TRUE(got.getFieldAt(3).toBool());
    EXPECT_TRUE(got.getFieldAt(4).isNil());
    // An entry of an unknown kind is not pushed.
    gaScriptArgs odd;
    odd.addInt(1);
    odd.entries[0].kind = 9;
    ASSERT_TRUE(callScriptFunction(*host, "hook", &odd, nullptr));
    EXPECT_TRUE(global("got").getFieldAt(0).isNil());

    uint8_t result = 9;
    EXPECT_TRUE(callScriptFunction(*host, "answer", nullptr, &result));
    EXPECT_EQ(result, 1);  // 0 is true in Lua
    EXPECT_TRUE(callScriptFunction(*host, "no", nullptr, &result));
    EXPECT_EQ(result, 0);
    for (const char* name : {"notAFunction", "atable", "missing"}) {
        EXPECT_FALSE(callScriptFunction(*host, name, nullptr, nullptr)) << name;
    }
    EXPECT_TRUE(world.reasons.empty());
}

// A hook raised while the script is inside a native function is refused: the game functions
// that would raise hooks cannot re-enter the script.
TEST_F(ScriptHostTest, AHookInsideACallIsRefused) {
    ASSERT_TRUE(
        load("function inner() innerRan = true end\n"
             "function outer() setTimeMult(1) end\n"));
    elScriptContext* context = host->getContext();
    ASSERT_TRUE(context->prepareCall("outer"));
    EXPECT_FALSE(callScriptFunction(*host, "inner", nullptr, nullptr));
    EXPECT_TRUE(context->call());
    EXPECT_TRUE(global("innerRan").isNil());
}

// Script errors, endless loops and runaway allocation end the level as failed with the message
// in the log; the process and the host go on. So does a look-up of the hook that raises or loops
// in a metamethod of the globals. The failed script is not called again until the next attempt
// starts with the reset hook.
TEST_F(ScriptHostTest, AFailingHookEndsTheLevelAsFailed) {
    ASSERT_TRUE(
        load("function broken() error('boom') end\n"
             "function spin() while true do end end\n"
             "function caught() while true do pcall(function() while true do end end) end end\n"
             "function hog() local t = {} local i = 0 while true do i = i + 1 t[i] = {i} end end\n"
             "function fine() ok = true end\n"
             "function levelReset() resets = (resets or 0) + 1 end\n"
             "setmetatable(_G, {__index = function(t, k)\n"
             "  if k == 'lookUpFails' then error('no such hook') end\n"
             "  if k == 'lookUpSpins' then while true do end end end})\n"));
    const struct {
        const char* name;
        bool withResult;
    } hooks[] = {{"broken", true}, {"spin", false},       {"caught", false},
                 {"hog", false},   {"lookUpFails", true}, {"lookUpSpins", false}};
    for (const auto& hook : hooks) {
        world.reasons.clear();
        uint8_t result = 1;
        EXPECT_TRUE(
            callScriptFunction(*host, hook.name, nullptr, hook.withResult ? &result : nullptr));
        EXPECT_EQ(world.reasons, std::vector<int32_t>{6}) << hook.name;
        if (hook.withResult) EXPECT_EQ(result, 0) << hook.name;
        EXPECT_TRUE(host->isFaulted());
        EXPECT_STRNE(host->getContext()->lastError(), "");
        EXPECT_FALSE(callScriptFunction(*host, "fine", nullptr, nullptr)) << hook.name;
        EXPECT_TRUE(global("ok").isNil());
        EXPECT_TRUE(callScriptFunction(*host, "levelReset", nullptr, nullptr));
        EXPECT_FALSE(host->isFaulted());
    }
    EXPECT_EQ(global("resets").toNumber(), 6.0f);
    world.reasons.clear();
    EXPECT_TRUE(callScriptFunction(*host, "fine", nullptr, nullptr));
    EXPECT_TRUE(global("ok").toBool());
    EXPECT_TRUE(world.reasons.empty());
}

// A hook whose argument cannot be made (the level's memory is spent) is not called without it:
// it fails like a script error.
TEST_F(ScriptHostTest, AHookWhoseArgumentCannotBeMadeFails) {
    ASSERT_TRUE(
        load("function fill() while true do kept = {kept} end end\n"
             "function named(name) got = name or 'nothing' end\n"));
    // Each call runs under its own instruction and time budget; the memory stays held.
    for (int i = 0; i < 50 && std::string(host->getContext()->lastError()) != "not enough memory";
         ++i) {
        callScriptFunction(*host, gaLevelScriptHost::kResetHook, nullptr, nullptr);
        callScriptFunction(*host, "fill", nullptr, nullptr);
    }
    ASSERT_STREQ(host->getContext()->lastError(), "not enough memory");
    callScriptFunction(*host, gaLevelScriptHost::kResetHook, nullptr, nullptr);
    world.reasons.clear();
    const std::string name(400, 'n');  // a new string, far larger than what memory is left
    gaScriptArgs args;
    args.addString(name.c_str());
    EXPECT_TRUE(callScriptFunction(*host, "named", &args, nullptr));
    EXPECT_EQ(world.reasons, std::vector<int32_t>{6});
    EXPECT_STREQ(host->getContext()->lastError(), "not enough memory");
    EXPECT_TRUE(global("got").isNil());
    EXPECT_EQ(lua_gettop(host->getContext()->luaState()), 0);
}

TEST_F(ScriptHostTest, AScriptThatFailsToLoadIsALoadFailure) {
    EXPECT_FALSE(load("this is not lua"));
    host->release();
    EXPECT_FALSE(load("function level_load() error('no') end"));
    host->release();
    // A level without its script is not an empty level: the engine would run it as an empty
    // chunk, the loader refuses it.
    EXPECT_FALSE(loadLevelScript(*host, "levels/missing/level"));
    // None ends a level by itself: the in-level state decides.
    EXPECT_TRUE(world.reasons.empty());
}

TEST_F(ScriptHostTest, GameFunctionsReachTheWorldAndIgnoreAMissingShip) {
    world.objects["a"];
    world.objects["b"];
    world.objects["sun"];
    gaPlayerList players;
    ASSERT_TRUE(load(
        "function level_load()\n"
        "  allowBoosting(true) allowPlasmaDelivery(false) setInfiniteFuel(true)\n"
        "  killPlayer() absorbAllPlasma() targetNearestSun()\n"
        "  setDelayedRespawn{time = 1} survived = true\n"
        "end\n"
        "function activate() setObjectActive{active = false, objects = {'a', 'nobody'}, object = "
        "'b'} end\n"
        "function single() setObjectActive{active = false, object = 'b'} end\n"
        "function flare() triggerFlare{sun = 'sun', flareType = 2.9} resetObjects{'a', 'a'} end\n"
        "function slow() setTimeMult(0.5) end\nfunction blend() setTimeMult(0.25, 2) end\n"
        "function win() endEvent() end\n"
        "function collide() return playerWillCollideWithObject{object = 'nobody', maxDist = 5} "
        "end\n"));
    EXPECT_TRUE(global("survived").toBool());
    ASSERT_TRUE(callScriptFunction(*host, "activate", nullptr, nullptr));
    EXPECT_FALSE(world.objects["a"].active);
    EXPECT_TRUE(world.objects["b"].active);
    ASSERT_TRUE(callScriptFunction(*host, "single", nullptr, nullptr));
    EXPECT_FALSE(world.objects["b"].active);
    ASSERT_TRUE(callScriptFunction(*host, "flare", nullptr, nullptr));
    EXPECT_EQ(world.objects["sun"].flare, 2);
    EXPECT_EQ(world.objects["a"].resets, 2);

    gaGame* game = gaGame::instance();
    gaTimeScaleBlend::instance() = gaTimeScaleBlend();
    ASSERT_TRUE(callScriptFunction(*host, "slow", nullptr, nullptr));
    EXPECT_FLOAT_EQ(game->timeScale, 0.5f);
    ASSERT_TRUE(callScriptFunction(*host, "blend", nullptr, nullptr));
    EXPECT_EQ(gaTimeScaleBlend::instance().active, 1);
    EXPECT_FLOAT_EQ(gaTimeScaleBlend::instance().duration, 2.0f);
    gaTimeScaleBlend::instance() = gaTimeScaleBlend();
    game->timeScale = 1.0f;

    uint8_t collides = 1;
    ASSERT_TRUE(callScriptFunction(*host, "collide", nullptr, &collides));
    EXPECT_EQ(collides, 0);
    ASSERT_TRUE(callScriptFunction(*host, "win", nullptr, nullptr));
    EXPECT_EQ(world.reasons, std::vector<int32_t>{7});
}
