/*
 * Exercises the game loop and its state machinery. It covers how frame lengths are cut into fixed
 * substeps, how pointer sprites follow their pointers per substep, switching between states and
 * between front-end and back-end managers, name lookup with its error output, time-scale blending,
 * display-mode filtering and seeding of the game's random word. LoggingState writes enter, exit
 * and update calls into a shared log and keeps each step time it sees. Manager stubs the resource
 * hooks, so only the switching logic runs. The fixture clears pending switches before and after
 * each test and makes its own manager the active one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/elRandom.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaState.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/core/gaUtils.h"
#include "tests/game/core/gameFixture.h"
#include "tests/game/core/inputFakes.h"

namespace {

// A state that logs what happens to it and what the game's step times were.
class LoggingState : public gaState {
public:
    // The log is held by reference, so it must outlive the state. Every state in a test writes
    // into the same vector, which is how the tests see the order of calls across states.
    LoggingState(const char* n, std::vector<std::string>& log) : log_(log) { setName(n); }
    void enter() override {
        log_.push_back(std::string("enter ") + name);
        if (onEnter) {
            // The request is copied and cleared before it runs, so an enter that leads back into
            // this state does not fire it a second time.
            auto request = onEnter;
            onEnter = nullptr;
            request();
        }
    }
    void exit() override { log_.push_back(std::string("exit ") + name); }
    void update() override {
        log_.push_back(std::string("update ") + name);
        // Records the length of the substep being run, so a test can compare the substeps a frame
        // was cut into.
        steps.push_back(gaGame::stepTime);
    }
    std::vector<float> steps;
    // This is a plain function pointer, so any lambda stored here must capture nothing. That is
    // why the switching test passes its target through g_next.
    void (*onEnter)() = nullptr;

private:
    std::vector<std::string>& log_;
};

class Manager : public gaStateManager {
public:
    explicit Manager(int32_t k) : gaStateManager(k) {}
    void loadResources() override {}
    void releaseResources() override {}
    void prepareViews() override {}
};

class StatesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Drops any switch left pending by another test before this manager becomes the active
        // one.
        gaStateManager::resetSwitching();
        gaStateManager::setActive(&manager);
    }
    void TearDown() override {
        gaStateManager::resetSwitching();
        GameTest::TearDown();
    }
    std::vector<std::string> log;
    Manager manager{gaState::kFrontEnd};
};

// Holds the state the onEnter lambda switches to, since a captureless lambda cannot carry it
// itself.
LoggingState* g_next = nullptr;

}  // namespace

// Frame lengths in, substeps out: the remainder first, never more than two 1/30 s steps.
TEST_F(StatesTest, FramesBecomeFixedSubsteps) {
    LoggingState state("s", log);
    manager.setState(&state);
    struct Case {
        float frame;
        std::vector<float> steps;
    };
    const float third = 1.0f / 30.0f;
    // For 1/20 s the 1/60 s remainder runs first, then one whole 1/30 s step. A frame of 0.0339 s,
    // just over one step, still gives a single 1/30 s step. A 0.5 s frame is capped at two steps,
    // so the rest of that long frame is not run.
    const Case cases[] = {
        {0.0f, {}},
        {1.0f / 60.0f, {1.0f / 60.0f}},
        {1.0f / 30.0f, {third}},
        {0.0339f, {third}},
        {1.0f / 20.0f, {1.0f / 60.0f, third}},
        {1.0f / 15.0f, {third, third}},
        {0.5f, {third, third}},
    };
    for (const Case& c : cases) {
        state.steps.clear();
        gaGame::instance()->update(1, c.frame);
        ASSERT_EQ(state.steps.size(), c.steps.size()) << c.frame;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The tolerance absorbs float rounding in values such as 1/60.
            EXPECT_NEAR(state.steps[i], c.steps[i], 1e-6f) << c.frame << " step " << i;
        }
    }
}

// Each substep moves the players' pointer sprites to their pointers before the state runs, so
// the state sees the pointer where the player put it.
TEST_F(StatesTest, PointerSpritesFollowTheirPointersBeforeEachSubstepsState) {
    class Watcher : public gaState {
    public:
        void update() override { seen.push_back(elUIManager::get()->pointerSprites[0]->position); }
        std::vector<elVec2> seen;
    } watcher;
    FakeInputManager input;
    input.device.pointerUsed = true;
    elUIManager* ui = elUIManager::ensure();
    ASSERT_NE(ui, nullptr);
    ui->pointerSprites[0] = new elVisual2d();
    // The hotspot is added to the cursor, so a cursor at 300,200 puts the sprite at 318,206.
    ui->pointerHotspots[0] = elVec2(18.0f, 6.0f);
    ui->pointerPlayerMask = 1;
    manager.setState(&watcher);
    input.device.pc.cursor = elVec2(300.0f, 200.0f);
    gaGame::instance()->update(1, 1.0f / 30.0f);
    input.device.pc.cursor = elVec2(40.0f, 50.0f);
    gaGame::instance()->update(1, 1.0f / 15.0f);  // two substeps
    // The UI fields are restored before any assertion, so an ASSERT that returns early cannot
    // leave the pointer setup behind for later tests.
    ui->releasePointers();
    ui->pointerPlayerMask = 0;
    ui->pointerHotspots[0] = elVec2(0.0f, 0.0f);
    // There are three updates: one from the 1/30 s frame and two from the 1/15 s frame. The last
    // one sees the new cursor 40,50 plus the hotspot, which is 58,56.
    ASSERT_EQ(watcher.seen.size(), 3u);
    EXPECT_FLOAT_EQ(watcher.seen[0].x, 318.0f);
    EXPECT_FLOAT_EQ(watcher.seen[0].y, 206.0f);
    EXPECT_FLOAT_EQ(watcher.seen[2].x, 58.0f);
    EXPECT_FLOAT_EQ(watcher.seen[2].y, 56.0f);
}

TEST_F(StatesTest, OnlyTheLastRequestIsEnteredAndAnEnterMaySwitchAgain) {
    LoggingState a("a", log), b("b", log), c("c", log);
    manager.setState(&a);
    // Two requests before one update: only b is entered, and a never appears in the log.
    manager.setState(&b);
    manager.update();
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "update b"}));
    log.clear();
    g_next = &c;
    // When a is entered it asks for c. The log shows the second switch happens within the same
    // update: a is exited at once, then c is entered and updated.
    a.onEnter = [] { gaStateManager::active()->setState(g_next); };
    manager.setState(&a);
    manager.update();
    EXPECT_EQ(log,
              (std::vector<std::string>{"exit b", "enter a", "exit a", "enter c", "update c"}));
    // The previous state is a, the one left by the last switch, not b.
    EXPECT_EQ(gaStateManager::previousState(), &a);
    EXPECT_EQ(gaStateManager::currentState(), &c);
}

TEST_F(StatesTest, AStateOfTheOtherSideMakesItsManagerActive) {
    Manager back(gaState::kFrontEnd);
    gaStateManager::setFrontEnd(&back);
    gaStateManager::setActive(&manager);
    Manager other(gaState::kBackEnd);
    LoggingState menu("menu", log);
    back.registerState(&menu, "gaLogos");
    EXPECT_EQ(menu.kind, gaState::kFrontEnd);
    EXPECT_STREQ(menu.getName(), "gaLogos");
    EXPECT_EQ(back.findState("gaLogos"), &menu);
    // A front-end state asked for through the back-end manager makes the registered front end
    // active. The menu stays pending rather than entered.
    gaStateManager::setActive(&other);
    other.setState(&menu);
    EXPECT_EQ(gaStateManager::active(), &back);
    EXPECT_EQ(gaStateManager::pendingState(), &menu);
    // A long name is cut to the field, terminated.
    menu.setName("a_name_that_is_much_longer_than_thirty_one_characters");
    EXPECT_EQ(std::string(menu.name).size(), 31u);
}

TEST_F(StatesTest, ALookupThatFindsNothingSaysSoOnceNamingTheState) {
    Manager front(gaState::kFrontEnd);
    LoggingState menu("menu", log);
    front.registerState(&menu, "gaMainMenu");
    // Standard error is captured here so the exact lookup messages can be compared below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(front.findState("gaMainMenu"), &menu);
    EXPECT_EQ(front.findState("gaMainMenue"), nullptr);
    // The same misspelled name asked for twice gives only one line, as the expected output shows.
    EXPECT_EQ(front.findState("gaMainMenue"), nullptr);
    EXPECT_EQ(front.findState("gaStats"), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "No game state named \"gaMainMenue\" in the front end\n"
              "No game state named \"gaStats\" in the front end\n");
    EXPECT_TRUE(gaIsState(&menu, "gaMainMenu"));
    EXPECT_FALSE(gaIsState(&menu, "gaMainMenue"));
    EXPECT_FALSE(gaIsState(nullptr, "gaMainMenu"));
}

TEST_F(StatesTest, TimeScaleBlends) {
    gaGame* game = gaGame::instance();
    gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
    // Resets the shared blend so earlier tests leave no active blend behind.
    blend = gaTimeScaleBlend();
    game->timeScale = 1.0f;
    // Blending to the scale already set needs no work, so no blend becomes active.
    blend.blendTo(1.0f, 2.0f, true);
    EXPECT_EQ(blend.active, 0);
    // A zero duration sets the scale at once.
    blend.blendTo(0.5f, 0.0f, false);
    EXPECT_FLOAT_EQ(game->timeScale, 0.5f);
    blend.blendTo(1.5f, 1.0f, false);
    // From 0.5 to 1.5 over 1 s, half a second in gives 0.5 + 1.0 × 0.5 = 1.0.
    blend.step(0.5f);
    EXPECT_FLOAT_EQ(game->timeScale, 1.0f);
    blend.paused = 1;
    // While paused, a step leaves the scale where it was.
    blend.step(0.5f);
    EXPECT_FLOAT_EQ(game->timeScale, 1.0f);
    // Passing true here clears the pause. A 2 s step on a 1 s blend ends at the target, and the
    // blend is no longer active.
    blend.blendTo(1.5f, 1.0f, true);
    EXPECT_EQ(blend.paused, 0);
    blend.step(2.0f);
    EXPECT_FLOAT_EQ(game->timeScale, 1.5f);
    EXPECT_EQ(blend.active, 0);
    // A blend with no time stops a running one at once.
    blend.blendTo(0.25f, 1.0f, false);
    blend.blendTo(0.75f, 0.0f, false);
    blend.step(0.5f);
    EXPECT_FLOAT_EQ(game->timeScale, 0.75f);
    // Puts the shared scale back for later tests.
    game->timeScale = 1.0f;
}

TEST_F(StatesTest, DisplayModesOfferedOncePerSizeWithinTheLimits) {
    // With a 1920x1200 limit the test expects three offers: 1280x720 once, 1920x1080, and
    // 1920x1200 at index 2, which is also the current index. The repeated 1280x720 and the
    // 2560-wide mode are not offered.
    const gaDisplayMode modes[] = {{800, 600, {}},  {1280, 720, {}},  {1280, 720, {}},
                                   {1366, 768, {}}, {1920, 1080, {}}, {2560, 1080, {}},
                                   {1920, 1200, {}}};
    std::vector<gaDisplayMode> offered;
    int32_t current = -1;
    gaGame::filterDisplayModes(modes, 7, 1920, 1200, offered, current);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].width, 1280u);
    EXPECT_EQ(offered[1].width, 1920u);
    EXPECT_EQ(offered[2].height, 1200u);
    EXPECT_EQ(current, 2);
    // The same output vector and index are reused. With a 1024x768 limit the current index becomes
    // 0.
    gaGame::filterDisplayModes(modes, 7, 1024, 768, offered, current);
    EXPECT_EQ(current, 0);
    int32_t layer = 0, width = 0, height = 0;
    uint8_t flag = 0;
    // This setup has no second view, so the query reports false.
    EXPECT_FALSE(gaGame::instance()->getSecondViewInfo(layer, width, height, flag));
}

// The game object seeds the game's random word from the counter as it is made, so a run draws
// its own numbers; the same seed draws the same numbers again.
TEST(GameRandom, TheGameObjectSeedsTheRandomWord) {
    // A known value is set first, so the check below shows that constructing gaGame replaced it
    // with the seed.
    gameRandomState() = 12345;
    const gaGame game;
    EXPECT_EQ(gameRandomState(), static_cast<int32_t>(gaGame::randomSeed()));
    std::vector<float> drawn[2];
    for (std::vector<float>& numbers : drawn) {
        // Reseeding before each run of four draws must give the same four numbers both times.
        seedGameRandom();
        for (int i = 0; i < 4; ++i) numbers.push_back(randomFloat(gameRandomState(), 0.0f, 1.0f));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}
