// The level's rules as the game plays them: the back-end manager loads a campaign level with the
// services registered as the program registers them, the in-level state runs it (intro banner,
// HUD, effects, camera, the real ship and world) and the pad flies the ship.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaAchievementPopup.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaPlayer.h"
#include "game/player/gaShip.h"
#include "game/presentation/gaLevelTutorials.h"
#include "game/world/gaEnergyLink.h"
#include "game/world/gaForceFieldNode.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "tests/game/player/programServices.h"
#include "tests/game/player/shipFixture.h"

namespace {

// One galaxy with one playlist of one level played against the clock: a level whose results
// count and whose achievements are awarded.
const char* const kCampaign =
    "galaxyList = {'G'}\nG = {name = 'GalaxyA', playlists = {'P'}}\n"
    "P = {name = 'PlaylistA', levels = {'L'}}\n"
    "L = {ID = 1, name = 'LevelA', script = 'levels/rules/level', levelType = 0,\n"
    "     Targets = {45, 60, 90}}\n";

// The level's hooks note what happened in the global "events"; a death is forgiven and the ship
// brought back after a second.
const char* const kHooks =
    "events = {}\n"
    "local function note(what) events[#events + 1] = what end\n"
    "function plasmaAbsorbed() note('absorbed') end\n"
    "function sunStabilised() note('stabilised') return true end\n"
    "function playerDied() note('died') setDelayedRespawn({time = 1}) return false end\n"
    "function playerRespawned() note('respawned') end\n";

// A station whose ship launches straight up through two plasmas of 5 into one chain, and a sun
// 10 short of its target to the right.
const char* const kChainLevel =
    "FieldSize = {30, 20}\n"
    "objects = {\n"
    "  {Type = 3, Pos = {0, -13, 0}, Radius = 1.5, OuterRadius = 3, LaunchPosition = true},\n"
    "  {Type = 0, Pos = {12, 6, 0}, Radius = 3, Energy = 90, ExpendRate = 0,\n"
    "   Nova = {MaxDistance = 5, Duration = 1, MinForce = 0, MaxForce = 0}},\n"
    "  {Type = 2, Pos = {0, -7, 0}, Radius = 0.5, Energy = 5},\n"
    "  {Type = 2, Pos = {0, -2, 0}, Radius = 0.5, Energy = 5},\n"
    "}\n";

// The only plasma the sun can take lies on the launch path, and a killing rock beyond it.
const char* const kDeathLevel =
    "FieldSize = {30, 20}\n"
    "objects = {\n"
    "  {Type = 3, Pos = {0, -13, 0}, Radius = 1.5, OuterRadius = 3, LaunchPosition = true},\n"
    "  {Type = 0, Pos = {12, 6, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 2, Pos = {0, -7, 0}, Radius = 0.5, Energy = 10},\n"
    "  {Type = 1, Pos = {0, -3, 0}, Radius = 1, KillPlayer = true},\n"
    "}\n";

}  // namespace

class LevelRulesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        addScript("defines", "");
        addScript("progression", kCampaign);
        ASSERT_TRUE(gaProgression::instance()->load());
        gaCurrentLevel::instance()->levelIndex = 0;
        gaSaveGameManager::instance()->getStats().reset();
        gaAchievements::instance()->eventBits = 0;
        registerProgramServices();
        input().reset();
        input().padMode = 1;
        gaStateManager::resetSwitching();
        back = gaBEManager::ensure();
        gaStateManager::setActive(back);
    }
    void TearDown() override {
        back->releaseResources();
        gaStateManager::resetSwitching();
        clearProgramServices();
        input().reset();
        elSSP<elScriptContext> empty(new elScriptContext());
        gaProgression::instance()->readCampaign(*empty);
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        GameTest::TearDown();
    }
    static gaInputManager& input() { return *gaInputManager::instance(); }

    // The back end loads the level and enters it, as the loading screen leaves it.
    void play(const std::string& level) {
        addScript("levels/rules/level", std::string(kHooks) + level);
        back->loadResources();
        ASSERT_EQ(gaStateLevel::get()->loadFailed, 0);
        back->setState(gaStateLevel::get());
        step();
        ASSERT_EQ(gaStateManager::currentState(), gaStateLevel::get());
    }
    // One substep of the active manager, a pad press lasting one of them.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            input().updateTouches();
            gaStateManager::active()->update();
            pad().pressed = 0;
            pad().changed = false;
        }
    }
    template <class Condition>
    bool stepUntil(Condition condition, int limit = 900) {
        for (int i = 0; i < limit && !condition(); ++i) step();
        return condition();
    }
    // The intro banner goes and the aim lock ends, then A launches the ship.
    void launch() {
        ASSERT_TRUE(
            stepUntil([] { return gaLevelIntro::get()->getState() == gaLevelIntro::kIdle; }));
        step(31);
        pad().pressed = gaInputManager::kPadA;
        pad().changed = true;
        step();
        ASSERT_EQ(ship().state, gaShip::kLaunching);
    }
    std::vector<std::string> events() { return levelScriptEvents(); }

    FakePad& pad() { return inputs.device.pad; }
    gaShip& ship() { return *gaShip::first(); }
    gaLevelWorld& world() { return *static_cast<gaLevelWorld*>(gaWorld::get()); }
    gaSaveGameChunkStats& stats() { return gaSaveGameManager::instance()->getStats(); }

    FakeInputManager inputs;
    gaBEManager* back = nullptr;
};

// A chain of two plasmas fired whole into the sun stabilises it: the save game counts a saved
// sun and two packets delivered, the Savior achievement is earned, and the end of the level
// takes the game to the achievement pop-up.
TEST_F(LevelRulesTest, StabilisingASunCountsTheSavedSunAndTheDeliveredChainAndEarnsTheSavior) {
    play(kChainLevel);
    launch();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 2; }));
    pad().triggers[1] = 1.0f;
    step();
    pad().triggers[1] = 0.0f;
    ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }));
    EXPECT_EQ(world().getFinishReason(), gaLevelWorld::kReasonWon);
    EXPECT_EQ(world().suns[0]->energyState, gaObjectSun::kBalanced);
    EXPECT_EQ(ship().getTargetSun(), nullptr) << "the sun took all the ship had";
    EXPECT_EQ(events(), (std::vector<std::string>{"absorbed", "stabilised"}));
    EXPECT_EQ(stats().sunsSaved, 1u);
    EXPECT_EQ(stats().plasmaDelivered, 2u);
    EXPECT_EQ(stats().sunsLost, 0u);
    EXPECT_TRUE(stats().dirty);
    EXPECT_FALSE(gaAchievements::instance()->isEventRecorded(3)) << "the chain went in whole";
    for (const auto& object : world().objects) {
        if (!object->isPlasma()) continue;
        EXPECT_EQ(static_cast<gaObjectPlasma&>(*object).plasmaState, gaObjectPlasma::kAbsorbed);
    }
    ASSERT_TRUE(stepUntil([] { return gaStateManager::pendingState() != nullptr; }, 300));
    EXPECT_EQ(gaStateManager::pendingState(), gaAchievementPopup::instance());
    // What the pop-up awards first: the Savior.
    EXPECT_EQ(gaAchievements::instance()->awardNext(), 0);
}

// While the ship explodes, and while it is out after its death, the plasma it held is missing
// from the balance without ending the level: the death is resolved first ("playerDied"), the
// script's respawn brings the ship back, and only then does the missing energy end the level.
TEST_F(LevelRulesTest, TheLevelWaitsForTheExplodingShipsDeathToBeResolved) {
    play(kDeathLevel);
    launch();
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kExploding; }));
    EXPECT_EQ(ship().getHeldCount(), 0) << "the held plasma went with the ship";
    ASSERT_TRUE(stepUntil([&] { return ship().state != gaShip::kExploding; }, 60));
    EXPECT_EQ(ship().state, gaShip::kOut);
    EXPECT_EQ(world().endState, 0);
    EXPECT_EQ(events(), std::vector<std::string>{"died"});
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kDocked; }, 60));
    EXPECT_EQ(events(), (std::vector<std::string>{"died", "respawned"}));
    EXPECT_EQ(world().endState, 1);
    EXPECT_EQ(world().getFinishReason(), gaLevelWorld::kReasonOutOfEnergy);
}

// The first training level asks for the launch as it starts; the ask goes as soon as the ship
// is away, while the ship is still leaving the station, not seconds later over the flight.
TEST_F(LevelRulesTest, TheFirstTrainingLevelsLaunchPromptGoesWhenTheShipLaunches) {
    play(demoLevel("helios_t1"));
    auto* tutorials = static_cast<gaLevelTutorials*>(gaTutorialManager::get());
    ASSERT_NE(tutorials, nullptr);
    const auto prompts = [&] {
        int count = 0;
        for (const auto& message : tutorials->getMessages())
            count += message->textKey == "TutorialLaunch";
        return count;
    };
    ASSERT_TRUE(
        stepUntil([] { return gaLevelIntro::get()->getState() == gaLevelIntro::kIdle; }));
    EXPECT_EQ(prompts(), 1) << "asked while the ship waits";
    launch();
    step();
    EXPECT_EQ(ship().state, gaShip::kLaunching);
    EXPECT_EQ(prompts(), 0);
}

// In the second, the prompt follows a first message; a ship that is away before that message
// ends is never asked to launch.
TEST_F(LevelRulesTest, TheSecondTrainingLevelAsksNoLaunchOfAShipAlreadyAway) {
    addScript("levels/training", demoScript("levels/training"));
    // Its plasmas moved off the ship's way: collecting them would take the first message off
    // before its time.
    play(demoLevel("helios_t2") +
         "objects[3].Pos = {-10, -7, 0}\n"
         "objects[5].Pos = {-10, 2, 0}\n");
    auto* tutorials = static_cast<gaLevelTutorials*>(gaTutorialManager::get());
    ASSERT_NE(tutorials, nullptr);
    const auto shown = [&](const char* key) {
        int count = 0;
        for (const auto& message : tutorials->getMessages()) count += message->textKey == key;
        return count;
    };
    ASSERT_TRUE(
        stepUntil([] { return gaLevelIntro::get()->getState() == gaLevelIntro::kIdle; }));
    ASSERT_EQ(shown("TutorialChain"), 1);
    launch();
    ASSERT_TRUE(stepUntil([&] { return shown("TutorialChain") == 0; }));
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_EQ(shown("TutorialLaunch"), 0) << "step " << i;
    }
}

namespace {

// Two force-field nodes across the launch path beside a plain level; the first node's targets
// are given by the test.
std::string forceFieldLevel(const std::string& targets) {
    return std::string(kChainLevel) +
           "objects[5] = {Type = 5, NodeID = '1', Pos = {-4, -3, 0}, Targets = " + targets +
           "}\n"
           "objects[6] = {Type = 5, NodeID = 2, Pos = {4, -3, 0}, Targets = {' 0x1 '}}\n";
}

}  // namespace

// A node id may be written as text wherever one is read, in "Targets" as in "NodeID": the beam is
// made as from numbers. Text that is no number, or no finite id within range, still fails the
// load with its message.
TEST_F(LevelRulesTest, ForceFieldIdsWrittenAsTextMakeTheirBeam) {
    play(forceFieldLevel("{'2'}"));
    ASSERT_EQ(world().energyLinks.size(), 1u);
    EXPECT_EQ(world().energyLinks[0]->nodeA->nodeId, 1);
    EXPECT_EQ(world().energyLinks[0]->nodeB->nodeId, 2);

    for (const char* targets : {"{'two'}", "{'1e9'}", "{'inf'}", "{'nan'}", "{true}"}) {
        SCOPED_TRACE(targets);
        back->releaseResources();
        addScript("levels/rules/level", std::string(kHooks) + forceFieldLevel(targets));
        back->loadResources();
        EXPECT_EQ(gaStateLevel::get()->loadFailed, 1);
        EXPECT_NE(world().getLoadError().find("\"Targets\" holds a value that is not a node id"),
                  std::string::npos)
            << world().getLoadError();
    }
}
