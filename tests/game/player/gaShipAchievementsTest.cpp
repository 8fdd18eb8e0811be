// The achievement events the ship itself raises: thrown by a shock wave from one orbit into
// another (event 1), and three waves ridden out in a row without a boost (event 2).
#include <gtest/gtest.h>

#include <string>

#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/player/shipFixture.h"

namespace {

// Two planets to orbit, a sun, the station the ship leaves from, and the plasma that keeps the
// level from being lost at once.
const char* kOrbitsLevel =
    "FieldSize = {60, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {20, 10, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 1, Name = 'A', Pos = {-15, 5, 0}, Radius = 1, OuterRadius = 3},\n"
    "  {Type = 1, Name = 'B', Pos = {-15, 15, 0}, Radius = 1, OuterRadius = 3},\n"
    "  {Type = 2, Pos = {25, -15, 0}, Radius = 0.5, Energy = 10},\n"
    "}\n";

// Level 2 of the fixture campaign is a plain time level; level 0 is a tutorial mission.
constexpr int32_t kPlainLevel = 2;
constexpr int32_t kTutorialLevel = 0;

}  // namespace

class ShipAchievementsTest : public ShipTest, public CampaignRecords {
protected:
    ShipAchievementsTest() : CampaignRecords(ShipTest::files) {}
    void SetUp() override {
        ShipTest::SetUp();
        ASSERT_TRUE(load());
    }
    // Starts a campaign level with the orbits and launches the ship.
    void playLevel(int32_t index, const char* script) {
        current.levelIndex = index;
        addScript(script, std::string(kRecorder) + kOrbitsLevel);
        level->loadResources();
        ASSERT_EQ(level->loadFailed, 0);
        start();
        launchWithPad();
        ASSERT_EQ(ship().state, gaShip::kLaunching);
    }
    void perform(const char* moves) {
        for (const char* move = moves; *move != '\0'; ++move) {
            switch (*move) {
                case '!': waveThrows(); break;
                case '>': boostOut(); break;
                case 's': waveRiddenOut(); break;
                default: orbit(std::string(1, *move).c_str()); break;
            }
        }
    }
    // What the world's capture of the ship into an orbit does.
    void orbit(const char* name) { ship().attachTo(&object(name)); }
    // What a shock wave does to an orbiting ship, and what it counts once the wave has passed.
    void waveThrows() { static_cast<gaWorldShip&>(ship()).leaveOrbit(); }
    void waveRiddenOut() { static_cast<gaWorldShip&>(ship()).countFlareSurvived(); }
    // A boost out of the orbit, left at the end of the step.
    void boostOut() {
        ship().boost(elVec3(1.0f, 0.0f, 0.0f));
        step();
    }
};

// Which event each deed records, and the statistics it counts: every hop from one body's orbit
// to another's is a sling shot, every wave ridden out a surf. A deed is spelt in moves: A or B
// caught into that body's orbit, '!' thrown out of the orbit by a wave, '>' a boost (out of any
// orbit), 's' a wave ridden out.
TEST_F(ShipAchievementsTest, EachDeedRecordsItsEvent) {
    playLevel(kPlainLevel, "levels/l2/level");
    const struct {
        const char* deed;
        const char* moves;
        uint32_t events;
        uint32_t slingShots;
        uint32_t surfs;
    } cases[] = {
        {"thrown by a wave from one orbit into another", "A!B", 1u << 1, 1, 0},
        {"boosted from one orbit into another", "A>B", 0, 1, 0},
        {"thrown out and caught again by the same body", "A!A", 0, 0, 0},
        {"three waves ridden out in a row", "sss", 1u << 2, 0, 3},
        {"two waves ridden out", "ss", 0, 0, 2},
        {"two waves, a boost, a third", "ss>s", 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deed);
        ship().resetForAttempt(true);
        launchWithPad();
        ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kFlying; }, 60));
        achievements.eventBits = 0;
        const gaSaveGameChunkStats before = save.getStats();
        perform(c.moves);
        EXPECT_EQ(achievements.eventBits, c.events);
        EXPECT_EQ(save.getStats().slingShots - before.slingShots, c.slingShots);
        EXPECT_EQ(save.getStats().solarSurfs - before.solarSurfs, c.surfs);
    }
}

// The wave's throw counts for the one hop that follows it: a later hop by boost records nothing.
TEST_F(ShipAchievementsTest, AThrowCountsForOneHopOnly) {
    playLevel(kPlainLevel, "levels/l2/level");
    perform("A!B");
    ASSERT_TRUE(achievements.isEventRecorded(1));
    achievements.eventBits = 0;
    perform(">A");
    EXPECT_EQ(achievements.eventBits, 0u);
    EXPECT_EQ(ship().detachedFrom, nullptr);
}

// A new attempt starts with no orbit behind it: its first capture is no hop, even when the last
// attempt ended in another orbit.
TEST_F(ShipAchievementsTest, ANewAttemptLeavesTheLastOrbitBehind) {
    playLevel(kPlainLevel, "levels/l2/level");
    perform("A!B");
    const uint32_t hops = save.getStats().slingShots;
    achievements.eventBits = 0;
    ship().resetForAttempt(false);
    EXPECT_EQ(ship().detachedFrom, nullptr);
    launchWithPad();
    perform("A");
    EXPECT_EQ(save.getStats().slingShots, hops);
    EXPECT_EQ(achievements.eventBits, 0u);
}

// A tutorial mission teaches; its deeds earn nothing.
TEST_F(ShipAchievementsTest, ATutorialMissionRecordsNoEvent) {
    playLevel(kTutorialLevel, "levels/l0/level");
    perform("A!Bsss");
    EXPECT_EQ(achievements.eventBits, 0u);
}
