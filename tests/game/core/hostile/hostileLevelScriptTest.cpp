// Hostile level scripts played through the game's own wiring: the presentation and the player
// registered as the game registers them, the back-end manager loading the level (views, physics,
// world, ship, tutorials, HUD, menus), the UI manager with fonts and a string table, and the level
// run step by step through the state machine. Each script either ends its level with its script
// error, once reported, or plays on with what it asks refused, bounded or, where it is sound,
// granted; none hangs or crashes the game. CI runs this program in a Release build too, where the
// game's heap arena serves every allocation as it does in the game (the sanitizer build bypasses
// it).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/elStringTable.h"
#include "engine/script/elScriptBudget.h"
#include "engine/ui/elUIConfig.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/player/gaPlayer.h"
#include "game/presentation/gaLevelTutorials.h"
#include "game/presentation/gaPresentation.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "tests/engine/ui/fixtureFonts.h"
#include "tests/game/core/gameFixture.h"
#include "tests/game/core/inputFakes.h"
#include "tests/game/player/programServices.h"
#include "tests/support/watchdog.h"
#include "tools/elStringTableWriter.h"

namespace {

// What the level does with the script.
enum class Outcome {
    loadFails,   // the level cannot be played: it ends as failed at once
    endsFailed,  // a hook's script error ends the level as failed
    plays,       // the level goes on
};

class HostileLevelTest;

struct HostileCase {
    const char* name;
    // Lua appended to the level (a station, a sun "Sun", plasma "P", and sparse(value), a table
    // of 30 entries whose length reads 2^29).
    const char* script;
    Outcome outcome;
    // Text the report on the error stream holds (once).
    const char* report;
    std::function<void(HostileLevelTest&)> check;
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.name; }

constexpr const char* kLevel =
    "FieldSize = {30, 20}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {10, 5, 0}, Radius = 3, Energy = 50, ExpendRate = 0},\n"
    "  {Type = 2, Name = 'P', Pos = {0, -4, 0}, Radius = 0.5, Energy = 10},\n"
    "  {Type = 2, Name = 'Q', Pos = {8, -4, 0}, Radius = 0.5, Energy = 40},\n"
    "}\n"
    "function sparse(value) local t = {} local k = 2^29 "
    "while k >= 1 do t[k] = value k = k / 2 end return t end\n";

class HostileLevelTest : public testing::TestWithParam<HostileCase> {
protected:
    static void SetUpTestSuite() { makeTestGame(); }

    void SetUp() override {
        gaGame::instance()->timeScale = 1.0f;
        gaTimeScaleBlend::instance() = gaTimeScaleBlend();
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        files.add("scripts/defines.luac", "");
        files.add("scripts/config/ui.luac", fixtureFontScript());
        config.load();
        // A long text: each message made from it lays out hundreds of glyphs.
        elStringTableWriter writer;
        writer.addGroup("game");
        writer.addText("game", "gb", "Long", std::u16string(500, u'W'));
        std::map<std::string, std::string> built = writer.build();
        ASSERT_TRUE(strings.parseIndex(reinterpret_cast<const uint8_t*>(built["tokens.dat"].data()),
                                       built["tokens.dat"].size()));
        ASSERT_TRUE(
            strings.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(built["game/gb.str"].data()),
                                   built["game/gb.str"].size()));

        gaRegisterPresentation();
        gaRegisterPlayer();
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        back = gaBEManager::ensure();
        level = gaStateLevel::ensure();
    }

    void TearDown() override {
        back->releaseResources();
        gaStateManager::resetSwitching();
        gaStateManager::setActive(nullptr);
        clearProgramServices();
        gaLevelScriptHost::instance()->release();
        elScriptManager::instance().purge();
        gaGame::instance()->timeScale = 1.0f;
        gaTimeScaleBlend::instance() = gaTimeScaleBlend();
    }

    // Loads the level with the script as the free-play level and plays it until it has ended and
    // gone on for a second, or for the given steps; the error stream of it all.
    std::string play(const std::string& script, int steps) {
        files.add("scripts/levels/cma/level.luac", std::string(kLevel) + script);
        testing::internal::CaptureStderr();
        back->loadResources();
        gaStateManager::setActive(back);
        back->setState(level);
        int after = -1;
        for (int i = 0; i < steps && after < 30; ++i) {
            back->update();
            if (after >= 0 || world().endState == 1) ++after;
        }
        return testing::internal::GetCapturedStderr();
    }

public:
    gaLevelWorld& world() { return *static_cast<gaLevelWorld*>(gaWorld::get()); }
    gaLevelTutorials& tutorials() {
        return *static_cast<gaLevelTutorials*>(gaTutorialManager::get());
    }

    MemoryFileManager files;
    FakeAudio audio;
    FakeInputManager inputs;
    elUIConfig config;
    elStringTable strings;
    gaBEManager* back = nullptr;
    gaStateLevel* level = nullptr;
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// How often the case's report was printed. On a busy machine the wall-clock bound can end a
// costly call before its instruction count does: either budget stopping it is the same defence.
size_t reports(const std::string& errors, const std::string& report) {
    const size_t count = occurrences(errors, report);
    if (count != 0 || report != elScriptBudget::kInstructionsSpent) return count;
    return occurrences(errors, elScriptBudget::kTimeSpent);
}

TEST_P(HostileLevelTest, NeitherHangsNorCrashesTheGame) {
    const HostileCase& c = GetParam();
    // A hang fails the run instead of stopping it; the budgets end every case within seconds.
    Watchdog watchdog(300, c.name);
    const std::string errors = play(c.script, 150);
    if (c.outcome == Outcome::plays) {
        EXPECT_EQ(world().endState, 0) << errors;
    } else {
        EXPECT_EQ(world().endState, 1) << errors;
        EXPECT_EQ(world().getFinishReason(), 6) << errors;
    }
    EXPECT_EQ(reports(errors, c.report), c.outcome == Outcome::plays ? 0u : 1u) << errors;
    if (c.outcome == Outcome::endsFailed) {
        EXPECT_EQ(occurrences(errors, "level script:"), 1u) << errors;
    }
    if (c.check) c.check(*this);
}

std::string hostileName(const testing::TestParamInfo<HostileCase>& info) { return info.param.name; }

const HostileCase kCases[] = {
    // Collection metamethods run outside every budget: the level's script has no newproxy.
    {"LoopingFinaliserInTheChunk",
     "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end\n",
     Outcome::loadFails, "newproxy", nullptr},
    {"LoopingFinaliserInATick",
     "function levelTick() local p = newproxy(true)\n"
     "getmetatable(p).__gc = function() while true do end end end\n",
     Outcome::endsFailed, "newproxy", nullptr},
    // The objects table: what it reports, holds and asks for is bounded before anything is made.
    {"SparseObjectsTable", "objects = sparse(objects[1])\n", Outcome::loadFails,
     "holds an entry that is not a table", nullptr},
    {"TooManyEntries",
     "for i = 5, 3000 do objects[i] = {Type = 1, Pos = {0, 0, 0}, Radius = 0.1} end\n",
     Outcome::loadFails, "has more entries than a level may hold", nullptr},
    {"TooManyObjects",
     "for i = 5, 24 do objects[i] = {AutoSet = 1, NumItems = 256, OrbitPos = {0, 0, 0},\n"
     "OrbitDistance = 5, Radius = 0.1} end\n",
     Outcome::loadFails, "asks for more objects than a level may hold", nullptr},
    {"ExcludeThatIsNotANumber",
     "objects[5] = {AutoSet = 1, NumItems = 4, Exclude = {0/0}, OrbitPos = {0, 0, 0},\n"
     "OrbitDistance = 5, Radius = 0.1}\n",
     Outcome::loadFails, "\"Exclude\" holds a value that is not a number", nullptr},
    {"ExcludeHugeAndSparse",
     "objects[5] = {AutoSet = 1, NumItems = 4, Exclude = sparse(2), OrbitPos = {0, 0, 0},\n"
     "OrbitDistance = 5, Radius = 0.1}\n"
     "objects[6] = {AutoSet = 1, NumItems = 4, Exclude = {1e30, -1e30, 3}, OrbitPos = {0, 0, 0},\n"
     "OrbitDistance = 5, Radius = 0.1}\n",
     Outcome::plays, "\"Exclude\"",
     [](HostileLevelTest& t) { EXPECT_EQ(t.world().getObjectCount(), 4 + 3 + 3); }},
    {"ForceFieldTargetsFlood",
     "local t = {} for i = 1, 3000 do t[i] = 2 end\n"
     "objects[5] = {Type = 5, NodeID = 1, Pos = {0, 0, 0}, Targets = t}\n",
     Outcome::loadFails, "\"Targets\" lists more nodes than a level may hold", nullptr},
    {"ForceFieldMesh",
     "local all = {} for i = 1, 70 do all[i] = i end\n"
     "for i = 1, 70 do objects[4 + i] = {Type = 5, NodeID = i, Pos = {i, 0, 0}, Targets = all} "
     "end\n",
     Outcome::loadFails, "\"Targets\" make more beams than a level may hold", nullptr},
    // Tutorial messages: a level shows a bounded number, and making them is charged.
    {"FloodOfTutorials",
     "function levelTick() for i = 1, 30 do addTutorial{text = 'Long'} end end\n",
     Outcome::endsFailed, "at most 256 messages",
     [](HostileLevelTest& t) {
         EXPECT_EQ(t.tutorials().getMessages().size(), size_t(gaTutorialManager::kMaxMessages));
     }},
    {"ChurnOfTutorials",
     "function levelTick() for i = 1, 5000 do addTutorial{text = 'Long', id = 'x'}\n"
     "removeTutorial{id = 'x'} end end\n",
     Outcome::endsFailed, "instruction budget spent", nullptr},
    // Numbers out of their range are refused with a script error; the time scale stays.
    {"HugeTimeScale", "function levelTick() setTimeMult(1e20) end\n", Outcome::endsFailed,
     "setTimeMult: the time scale must be from 0 to 3",
     [](HostileLevelTest&) { EXPECT_EQ(gaGame::instance()->timeScale, 1.0f); }},
    // Up to 3 the camera's spring still settles in the scaled substeps.
    {"FastestTimeScale", "function levelTick() setTimeMult(3) end\n", Outcome::plays,
     "level script:", [](HostileLevelTest&) { EXPECT_EQ(gaGame::instance()->timeScale, 3.0f); }},
    {"BlendTimeThatIsNotANumber", "function levelTick() setTimeMult(0.5, 0/0) end\n",
     Outcome::endsFailed, "setTimeMult: the blend time",
     [](HostileLevelTest&) { EXPECT_EQ(gaGame::instance()->timeScale, 1.0f); }},
    {"CollisionTestReachThatIsNotANumber",
     "function levelTick() playerWillCollideWithObject{object = 'Sun', maxDist = 0/0} end\n",
     Outcome::endsFailed, "maxDist must be from 0 to 1000000", nullptr},
    {"InfiniteRespawnTime", "function levelTick() setDelayedRespawn{time = 1/0} end\n",
     Outcome::endsFailed, "setDelayedRespawn: time", nullptr},
    // The look-up of a hook runs the globals' metamethods: one that loops or raises fails the
    // hook (and so the level) once, instead of spending a budget every step unseen.
    {"LoopingLookUpOfAHook",
     "setmetatable(_G, {__index = function(t, k) if k == 'levelTick' then while true do end end "
     "end})\n",
     Outcome::endsFailed, "instruction budget spent", nullptr},
    {"FailingLookUpOfAHook",
     "setmetatable(_G, {__index = function(t, k) if k == 'levelStarted' then "
     "error('no levelStarted here') end end})\n",
     Outcome::endsFailed, "no levelStarted here", nullptr},
    {"FailingLookUpOfLevelLoad",
     "setmetatable(_G, {__index = function(t, k) if k == 'level_load' then "
     "error('no level_load here') end end})\n",
     Outcome::loadFails, "no level_load here", nullptr},
    // A global Lua reads as a number is one; any other text is refused.
    {"GlobalsWrittenAsText", "FieldSize = {'30', ' 0x14 '} ShieldRestoreRate = '1e1'\n",
     Outcome::plays, "the level cannot be played",
     [](HostileLevelTest& t) {
         EXPECT_EQ(t.world().fieldMaxX, 30.0f);
         EXPECT_EQ(t.world().fieldMaxY, 20.0f);
         EXPECT_EQ(t.world().shieldRestoreRate, 10.0f);
     }},
    {"GlobalThatIsNotANumber", "ShieldRestoreRate = '10 a second'\n", Outcome::loadFails,
     "\"ShieldRestoreRate\" is not a number", nullptr},
    // Name lists whose length reads 2^29 are walked by what they hold.
    {"SparseNameLists",
     "function levelTick() resetObjects(sparse('P'))\n"
     "setObjectActive{active = true, objects = sparse('Sun')}\n"
     "setObjectHUDVisibility{visible = true, objects = sparse('Home')} end\n",
     Outcome::plays, "level script:", nullptr},
    // Library work that follows a length or a position the script gives is charged.
    {"InsertFarBeforeTheStart", "function levelTick() table.insert({}, -2^31 + 2, 1) end\n",
     Outcome::endsFailed, "instruction budget spent", nullptr},
    {"NativeCallbackForEachIndex",
     "function levelTick() table.foreachi(sparse(1), coroutine.running) end\n", Outcome::endsFailed,
     "instruction budget spent", nullptr},
    {"SortWithANativeComparison", "function levelTick() table.sort(sparse(1), rawequal) end\n",
     Outcome::endsFailed, "instruction budget spent", nullptr},
    {"RemoveFromASparseTable", "function levelTick() table.remove(sparse(1), 1) end\n",
     Outcome::endsFailed, "instruction budget spent", nullptr},
    // Instructions that each cost much are stopped by the time budget.
    {"SlowInstructions",
     "local s = 'x' for i = 1, 21 do s = s .. s end local a, b = s .. 'a', s .. 'b'\n"
     "function levelTick() while true do local less = a < b end end\n",
     Outcome::endsFailed, "time budget spent", nullptr},
    // What a call makes (waves, sounds, script runs) is charged, and waves are bounded.
    {"FloodOfFlares",
     "function levelTick() for i = 1, 1000 do triggerFlare{sun = 'Sun', flareType = 0} end end\n",
     Outcome::endsFailed, "instruction budget spent",
     [](HostileLevelTest& t) {
         EXPECT_LE(t.world().suns[0]->waves.size(), gaObjectSun::kMaxScriptWaves);
     }},
    {"FloodOfSounds", "function levelTick() for i = 1, 100000 do showHelpScreen() end end\n",
     Outcome::endsFailed, "instruction budget spent",
     [](HostileLevelTest& t) { EXPECT_LE(t.audio.shots.size(), 200u); }},
    {"FloodOfScriptRuns",
     "function levelTick() for i = 1, 100000 do ExecuteScript('defines') end end\n",
     Outcome::endsFailed, "instruction budget spent", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Scripts, HostileLevelTest, testing::ValuesIn(kCases), hostileName);

}  // namespace
