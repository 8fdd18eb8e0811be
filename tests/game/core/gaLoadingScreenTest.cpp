/*
 * Tests the loading screen's switch to a menu state through a front-end manager that logs its
 * resource calls and a menu that records when it is entered. SetUp clears any pending switch,
 * makes the logging manager both the front end and the active manager, then registers the menu
 * under its name. Each test drives the switch by updating the manager while advancing a fader
 * between updates. TearDown clears switching again so a switch left pending cannot reach the next
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/elLayerFader.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaLoadingScreen.h"
#include "tests/game/core/gameFixture.h"

namespace {

class SideManager : public gaStateManager {
public:
    // The log is held by reference, so it must outlive the manager; the fixture declares log
    // before front so it is built first.
    SideManager(int32_t k, std::vector<std::string>& log) : gaStateManager(k), log_(log) {}
    void loadResources() override { log_.push_back("load"); }
    void releaseResources() override { log_.push_back("release"); }
    void prepareViews() override { log_.push_back("views"); }

private:
    std::vector<std::string>& log_;
};

class Menu : public gaState {
public:
    void enter() override { entered = true; }
    void update() override {}
    bool entered = false;
};

class LoadingScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gaStateManager::resetSwitching();
        gaStateManager::setFrontEnd(&front);
        gaStateManager::setActive(&front);
        front.registerState(&menu, "gaMainMenu");
    }
    void TearDown() override {
        gaStateManager::resetSwitching();
        GameTest::TearDown();
    }
    // Substeps with the fader advancing between them, until the menu is entered.
    int untilEntered() {
        int substeps = 0;
        // The cap of 200 substeps ends the loop if the menu is never entered, so a broken switch
        // fails the assertions instead of hanging the run.
        while (!menu.entered && substeps < 200) {
            front.update();
            // Each substep advances the fader by one thirtieth of a second, so a 0.3 s fade needs
            // 9 substeps.
            fader.update(1, 1.0f / 30.0f);
            ++substeps;
        }
        return substeps;
    }

    std::vector<std::string> log;
    SideManager front{gaState::kFrontEnd, log};
    Menu menu;
    elLayerFader fader;
    gaLoadingScreen* loading = gaLoadingScreen::ensure();
};

}  // namespace

TEST_F(LoadingScreenTest, ReleasesFadesInLoadsFadesOutThenSwitches) {
    loading->gotoState(&menu);
    EXPECT_EQ(loading->toKind, gaState::kFrontEnd);
    EXPECT_EQ(gaStateManager::pendingState(), loading);
    const int substeps = untilEntered();
    EXPECT_TRUE(menu.entered);
    EXPECT_EQ(log, (std::vector<std::string>{"release", "views", "load"}));
    // The fade-out of 0.3 s is waited for with its settling updates.
    EXPECT_GE(substeps, 9 + 4);
    EXPECT_FALSE(loading->view);
    EXPECT_EQ(loading->animation.screen.load(), nullptr);
}

TEST_F(LoadingScreenTest, AStateOfNoManagerLoadsTheActiveSideAndTheIconSpinsSlowly) {
    Menu options;
    // A state of no manager's kind makes gotoState pick the active side, here the front end, as
    // the side to load.
    options.kind = gaState::kNone;
    loading->gotoState(&options);
    EXPECT_EQ(loading->toKind, gaState::kFrontEnd);
    front.update();
    ASSERT_TRUE(loading->icon);
    loading->animation.render(4, 0.05f);
    EXPECT_FLOAT_EQ(loading->icon->angle, 0.175f);
    EXPECT_EQ(loading->icon->changed, 1);
    loading->exit();
    loading->animation.render(1, 0.02f);
    gaStateManager::resetSwitching();
}
