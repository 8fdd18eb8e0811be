// The game's views as the game makes and drops them: the game object, the front end's manager
// and the back end's with the services the program registers, driven by the game's own update
// from the menus into a level, out to the menus and into another level.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaPauseMenu.h"
#include "tests/game/core/gameFixture.h"
#include "tests/game/core/inputFakes.h"
#include "tests/game/player/programServices.h"

namespace {

const char* const kTwoLevelCampaign =
    "galaxyList = {'G'}\nG = {name = 'GalaxyA', playlists = {'P'}}\n"
    "P = {name = 'PlaylistA', levels = {'L1', 'L2'}}\n"
    "L1 = {ID = 1, unlockID = 2, name = 'LevelA', script = 'levels/one/level', levelType = 0,\n"
    "      Targets = {45, 60, 90}}\n"
    "L2 = {ID = 2, name = 'LevelB', script = 'levels/two/level', levelType = 0,\n"
    "      Targets = {45, 60, 90}}\n";

const char* const kViewsLevel =
    "FieldSize = {30, 20}\n"
    "objects = {\n"
    "  {Type = 3, Pos = {0, -13, 0}, Radius = 1.5, OuterRadius = 3, LaunchPosition = true},\n"
    "  {Type = 0, Pos = {12, 6, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 2, Pos = {0, -7, 0}, Radius = 0.5, Energy = 10},\n"
    "}\n";

// No graphics device and no layer fader: the loading screen and the menus go on without
// waiting for fades, and the views are the device-less ones the viewport list keeps all the
// same. The UI manager is made as the program's start-up makes it, before the game's init.
class GameViewsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        addScript("defines", "");
        addScript("progression", kTwoLevelCampaign);
        addScript("levels/one/level", kViewsLevel);
        addScript("levels/two/level", kViewsLevel);
        registerProgramServices();
        ASSERT_NE(elUIManager::ensure(), nullptr);
        gaStateManager::resetSwitching();
        game = gaGame::instance();
        game->init();
        front = gaStateManager::frontEnd();
        back = gaBEManager::get();
        ASSERT_NE(front, nullptr);
        ASSERT_NE(back, nullptr);
    }
    void TearDown() override {
        game->shutdown();
        gaStateManager::resetSwitching();
        game->releaseViews();
        clearProgramServices();
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        GameTest::TearDown();
    }

    // Every viewport named "ui" in the viewport list, whether it waits in the deferred part or
    // not.
    static std::vector<elViewport*> uiViews() {
        std::vector<elViewport*> found;
        const elViewportList* list = elViewportList::instance();
        for (const auto* part : {&list->mainList(), &list->deferredList()}) {
            for (elViewport* view : *part) {
                if (view != nullptr && std::string(view->getName().getString()) == "ui")
                    found.push_back(view);
            }
        }
        return found;
    }
    // Frames of one substep through the game's own update until the state is current. After
    // each, the "ui" view exists exactly when the game's main view does, and never twice.
    bool runUntil(const gaState* wanted, int limit = 900) {
        for (int i = 0; i < limit && gaStateManager::currentState() != wanted; ++i) {
            game->update(1, 1.0f / 30.0f);
            const size_t made = uiViews().size();
            EXPECT_EQ(made, game->views[0] ? 1u : 0u)
                << "after substep " << i << " in " << gaStateManager::currentState()->getName();
            if (!game->views[0]) ++substepsWithoutViews;
        }
        return gaStateManager::currentState() == wanted;
    }
    // A mission started as the mission screen starts it.
    void startLevel(int32_t index) {
        gaCurrentLevel::instance()->levelIndex = index;
        gaLevelSelection::instance().level = index;
        gaLoadingScreen::get()->gotoState(gaStateLevel::get());
    }

    FakeInputManager inputs;
    gaGame* game = nullptr;
    gaStateManager* front = nullptr;
    gaBEManager* back = nullptr;
    int substepsWithoutViews = 0;
};

}  // namespace

// The "ui" view goes with every release of the game's views and comes back with their next
// creation: none is left over while the loading screen holds no views on its way into a level,
// and after a level, the menus and another level there is exactly one, as the UI makes it.
TEST_F(GameViewsTest, TheUiViewComesAndGoesWithTheGameViews) {
    EXPECT_EQ(uiViews().size(), 1u) << "the game's init makes its views";
    gaState* mainMenu = front->findState("gaMainMenu");
    ASSERT_NE(mainMenu, nullptr);
    // The boot's way to the menus (the logos and the save screen) is left out: it makes and
    // drops the views only through the loading screen, as this does.
    gaLoadingScreen::get()->gotoState(mainMenu);
    ASSERT_TRUE(runUntil(mainMenu));

    startLevel(0);
    ASSERT_TRUE(runUntil(gaStateLevel::get()));
    EXPECT_GT(substepsWithoutViews, 0) << "the way into the level holds no views for a while";

    // Out through the pause menu's Quit, the save screen and the loading screen.
    back->setState(gaPauseMenu::instance());
    ASSERT_TRUE(runUntil(gaPauseMenu::instance()));
    gaPauseMenu::instance()->onButton(gaPauseMenu::kQuit);
    gaState* missions = front->findState("gaPlaylistLevelSelect");
    ASSERT_TRUE(runUntil(missions));

    substepsWithoutViews = 0;
    startLevel(1);
    ASSERT_TRUE(runUntil(gaStateLevel::get()));
    EXPECT_GT(substepsWithoutViews, 0);

    const std::vector<elViewport*> views = uiViews();
    ASSERT_EQ(views.size(), 1u);
    const elViewport& ui = *views[0];
    EXPECT_EQ(&ui, elUIManager::get()->getViewport().get());
    EXPECT_EQ(ui.priority, INT_MAX);
    EXPECT_EQ(ui.flags, 4u);
    EXPECT_EQ(ui.active, 1);
    EXPECT_EQ(ui.layer, 0);

    // The game's end inside the level releases the back end: no view is left, the UI's neither.
    game->shutdown();
    EXPECT_FALSE(game->views[0]);
    EXPECT_TRUE(uiViews().empty());
}
