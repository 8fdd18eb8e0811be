// The display-mode question: how it is answered, its countdown and where each answer leads.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/elStringTable.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/frontend/gaMenuConfirm.h"
#include "game/frontend/gaOptions.h"
#include "game/presentation/gaUILayeredItem.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/game/frontend/levelEndFixture.h"

namespace {

// The options over the null renderer's display modes, with a window thread that answers the
// renderer commands a mode change posts.
struct Confirm : LevelEndFixture {
    void SetUp() override {
        // The front manager is made active before any screen opens. The two question texts are
        // added, the %d taking the seconds left. applyNextMode needs at least two modes, starting
        // at mode 0. The main menu is opened before the options so that the options' returnState
        // is the main menu, which EveryWayOfAnsweringReachesItsAnswer checks.
        LevelEndFixture::SetUp();
        gaStateManager::setActive(&front);
        confirm().setName("gaMenuConfirm");
        addTexts({{"OptionsSettingsChanged", u"Keep these settings? %d"},
                  {"OptionsDiscardChanges", u"Apply them?"}});
        game->buildDisplayModes();
        ASSERT_GE(game->getDisplayModes().size(), 2u);
        ASSERT_EQ(game->getCurrentDisplayMode(), 0);
        open(&mainMenu);
        open(&options());
    }
    void TearDown() override {
        // Only the question and options screens are exited here; everything else is left to
        // LevelEndFixture::TearDown.
        gaState* current = gaStateManager::currentState();
        if (current == &confirm() || current == &options()) current->exit();
        LevelEndFixture::TearDown();
    }
    void open(gaState* state) {
        gaStateManager::active()->setState(state);
        step();
    }
    static gaOptions& options() { return *gaOptions::instance(); }
    static gaMenuConfirm& confirm() { return *gaMenuConfirm::instance(); }
    bool stepUntil(const gaState* state, int n = 60) {
        // Steps at most n times (60 by default) and stops as soon as the state is current. It
        // returns whether the state was reached, so callers can ASSERT on it.
        for (int i = 0; i < n && gaStateManager::currentState() != state; ++i) step();
        return gaStateManager::currentState() == state;
    }
    // Picks the next mode and applies it: the keep-settings question follows at once.
    void applyNextMode() {
        // onButton switches the mode from 0 to 1 at once, and one step later the question is
        // current. As with any gtest helper, a failed ASSERT here returns only from this function.
        options().onButton(gaOptions::kResolutionRight);
        options().onButton(gaOptions::kApply);
        ASSERT_EQ(game->getCurrentDisplayMode(), 1);
        step();
        ASSERT_EQ(gaStateManager::currentState(), &confirm());
        ASSERT_EQ(confirm().questionKind, gaMenuConfirm::kKeepSettings);
    }
    uint32_t displayWidth() const { return null.renderer.displayWidth; }

    WindowThread window{null.renderer};
};

TEST_F(Confirm, KeepQuestionCountsDownThenRestoresTheModeAndShowsTheOptionsWithoutAFade) {
    applyNextMode();
    EXPECT_EQ(displayWidth(), game->getDisplayModes()[1].width);
    EXPECT_TRUE(memory.exists("graphics.dat")) << "an applied mode is stored for the next start";
    // shown starts with the seconds at entry, and a new value is appended only when the shown
    // seconds change. A full countdown therefore records 14 down to 0, fifteen values.
    std::vector<int32_t> shown{confirm().getShownSeconds()};
    const elVisual2d* text = confirm().text.get();
    int steps = 0;
    while (gaStateManager::currentState() == &confirm() && steps < 600) {
        step();
        ++steps;
        // Leaving the question stops recording, so values read after the switch back to the
        // options are not compared.
        if (gaStateManager::currentState() != &confirm()) break;
        if (shown.back() != confirm().getShownSeconds()) {
            shown.push_back(confirm().getShownSeconds());
        }
        EXPECT_NE(confirm().text.get(), text) << "the text is laid out again every step";
        text = confirm().text.get();
    }
    // The first step after the enter already shows 14.
    std::vector<int32_t> expected;
    for (int32_t s = 14; s >= 0; --s) expected.push_back(s);
    EXPECT_EQ(shown, expected);
    // Fifteen seconds of thirty steps each gives 450 steps, with two steps of slack either way.
    EXPECT_NEAR(steps, 15 * 30, 2);
    EXPECT_EQ(gaStateManager::currentState(), &options());
    EXPECT_EQ(fader.getValue(0, 0), 0.0f) << "the options come back without a fade";
    EXPECT_EQ(game->getCurrentDisplayMode(), 0);
    EXPECT_EQ(displayWidth(), game->getDisplayModes()[0].width);
}

TEST_F(Confirm, EveryWayOfAnsweringReachesItsAnswer) {
    gaInputManager::instance()->padMode = 1;
    // Each case starts from mode 0 through applyNextMode. A yes answer keeps mode 1 and a no
    // answer restores mode 0. With Yes focused first, "left twice then A" moves to No and back to
    // Yes, so it answers yes.
    struct Case {
        const char* how;
        bool yes;
    } const cases[] = {
        {"pad A on the default", true}, {"right then A", false}, {"tap on Yes", true},
        {"tap on No", false},           {"Back", false},         {"left twice then A", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        applyNextMode();
        const std::string how = c.how;
        if (how == "pad A on the default") {
            pad().press(elInputButton::a);
        } else if (how == "right then A") {
            pad().press(elInputButton::right);
            step();
            // Clearing held releases every button before the next press, so each press is taken on
            // its own.
            pad().held = 0;
            pad().press(elInputButton::a);
        } else if (how == "left twice then A") {
            for (int i = 0; i < 2; ++i) {
                pad().press(elInputButton::left);
                step();
                pad().held = 0;
            }
            pad().press(elInputButton::a);
        } else if (how == "Back") {
            pad().press(elInputButton::b);
        } else {
            const elVec2 at =
                (how == "tap on Yes" ? confirm().yesButton : confirm().noButton)->position;
            tapAt(at.x, at.y);
        }
        step();
        pad().held = 0;
        ASSERT_TRUE(stepUntil(&options()));
        EXPECT_EQ(game->getCurrentDisplayMode(), c.yes ? 1 : 0);
        // Back to the first mode for the next case.
        if (c.yes) {
            ASSERT_TRUE(game->setDisplayMode(0, nullptr));
            open(&options());
        }
        EXPECT_EQ(options().returnState, &mainMenu) << "the question is no state to return to";
    }
}

TEST_F(Confirm, LeftAndRightToggleTheFocusUpAndDownKeepIt) {
    gaInputManager::instance()->padMode = 1;
    applyNextMode();
    // Yes has the focus first. Left and right each flip between Yes and No, while up and down
    // leave the focus where it is; the six moves walk through every one of these cases.
    ASSERT_EQ(confirm().focused.get(), confirm().yesButton.get());
    struct Move {
        uint32_t button;
        int32_t id;
    } const moves[] = {
        {elInputButton::left, gaMenuConfirm::kNo},  {elInputButton::left, gaMenuConfirm::kYes},
        {elInputButton::right, gaMenuConfirm::kNo}, {elInputButton::right, gaMenuConfirm::kYes},
        {elInputButton::up, gaMenuConfirm::kYes},   {elInputButton::down, gaMenuConfirm::kYes}};
    for (const Move& move : moves) {
        pad().press(move.button);
        step();
        pad().held = 0;
        ASSERT_TRUE(confirm().focused);
        EXPECT_EQ(confirm().focused->id, move.id);
    }
    EXPECT_EQ(game->getCurrentDisplayMode(), 1) << "moving the focus answers nothing";
}

TEST_F(Confirm, LeavingWithAnUnappliedModeAsksAndNoDropsIt) {
    // Backing out with a changed but unapplied resolution asks the discard question, which has no
    // countdown, so timeLeft stays 0. Answering No returns to the main menu with mode 0 unchanged.
    options().onButton(gaOptions::kResolutionRight);
    options().onButton(gaOptions::kBack);
    ASSERT_TRUE(stepUntil(&confirm()));
    EXPECT_EQ(confirm().questionKind, gaMenuConfirm::kDiscardChanges);
    EXPECT_EQ(confirm().timeLeft, 0.0f);
    step(20);
    confirm().onButton(gaMenuConfirm::kNo);
    ASSERT_TRUE(stepToSaveScreen(&mainMenu));
    EXPECT_EQ(game->getCurrentDisplayMode(), 0);
    EXPECT_EQ(confirm().questionKind, gaMenuConfirm::kNoQuestion) << "reset when it was left";
}

TEST_F(Confirm, ApplyingFromTheDiscardQuestionAsksToKeepThenLeavesForTheOpener) {
    // Answering Yes to the discard question applies mode 1 at once. The same screen then re-enters
    // as the keep-settings question, with itself as the previous state, mode 0 as the mode to fall
    // back to and a 15-second countdown.
    options().onButton(gaOptions::kResolutionRight);
    options().onButton(gaOptions::kBack);
    ASSERT_TRUE(stepUntil(&confirm()));
    step(20);
    confirm().onButton(gaMenuConfirm::kYes);
    EXPECT_EQ(game->getCurrentDisplayMode(), 1);
    step();
    // The same screen again, now as the keep-settings question with its countdown.
    EXPECT_EQ(gaStateManager::currentState(), &confirm());
    EXPECT_EQ(gaStateManager::previousState(), &confirm());
    EXPECT_EQ(confirm().questionKind, gaMenuConfirm::kKeepSettings);
    EXPECT_EQ(confirm().displayMode, 0);
    EXPECT_NEAR(confirm().timeLeft, 15.0f, 0.1f);
    EXPECT_FALSE(confirm().leaving);
    step(20);
    confirm().onButton(gaMenuConfirm::kYes);
    // Input during the closing fade answers nothing more.
    pad().press(elInputButton::b);
    step();
    ASSERT_TRUE(stepToSaveScreen(&mainMenu));
    EXPECT_EQ(game->getCurrentDisplayMode(), 1);
}

TEST_F(Confirm, InALevelTheQuestionDimsTheGameBehindIt) {
    // Here the options are opened on the back manager, as during a level. The question then uses
    // the GridOverlay background instead of a star field. After fifteen steps, layer 0's fader
    // value is expected at -0.5.
    open(&mainMenu);
    gaStateManager::setActive(&back);
    open(&options());
    options().onButton(gaOptions::kResolutionRight);
    options().onButton(gaOptions::kApply);
    step(2);
    ASSERT_EQ(gaStateManager::currentState(), &confirm());
    ASSERT_TRUE(confirm().background);
    EXPECT_TRUE(confirm().background->texture == elTextureResource("GridOverlay"));
    EXPECT_FALSE(confirm().starField);
    step(15);
    EXPECT_NEAR(fader.getValue(0, 0), -0.5f, 1e-3f);
}

}  // namespace

// The game's views take the screen's size in UI space (the device's size times the UI's axis
// factors), both when a new mode resizes the main view and when the views are made again.
TEST_F(Confirm, TheMainViewTakesTheScreensSizeInUiSpace) {
    // With factors 0.5 and 0.75, a 1920 by 1080 mode would give a 960 by 810 view: x1 is 959, y1
    // is 809, and the camera aspect is 960/810. The float product is truncated toward zero.
    elUIManager::axisFactors[0] = 0.5f;
    elUIManager::axisFactors[1] = 0.75f;
    applyNextMode();
    const gaDisplayMode& mode = game->getDisplayModes()[1];
    const int32_t width = static_cast<int32_t>(static_cast<float>(mode.width) * 0.5f);
    const int32_t height = static_cast<int32_t>(static_cast<float>(mode.height) * 0.75f);
    for (const char* when : {"resized by the mode", "made again"}) {
        SCOPED_TRACE(when);
        // The second pass rebuilds the views with createViews and checks that the same UI-space
        // sizes come out.
        if (std::string(when) == "made again") game->createViews(false, false);
        const elViewport& main = *game->getView(0);
        EXPECT_EQ(main.x1, width - 1);
        EXPECT_EQ(main.y1, height - 1);
        EXPECT_FLOAT_EQ(main.width, static_cast<float>(width));
        EXPECT_FLOAT_EQ(main.height, static_cast<float>(height));
        EXPECT_FLOAT_EQ(main.camera->aspect,
                        static_cast<float>(width) / static_cast<float>(height));
    }
}
