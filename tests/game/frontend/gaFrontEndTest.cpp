#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elLoadFailure.h"
#include "engine/core/elStringTable.h"
#include "engine/files/wsSaveDevice.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaBootScreens.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaFEManager.h"
#include "game/frontend/gaGalaxySelectSwipe.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMainMenu.h"
#include "game/frontend/gaPlaylistLevelSelect.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveGameScreen.h"
#include "game/frontend/gaSplashScreen.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/game/frontend/menuFixture.h"
#include "tests/game/frontend/saveFixture.h"
#include "tests/support/tempFolder.h"

namespace {

// The real save device over a save folder of the test's own, named after the game.
struct GameSaveFolder {
    GameSaveFolder() {
        setenv("XDG_DATA_HOME", temp.file("share").c_str(), 1);
        device.buildSavePath();
    }
    std::string path(const char* name = "save.bin") const {
        return temp.file(std::string("share/Varnel/Kestavo/") + name);
    }
    std::string bytes(const char* name = "save.bin") const { return readFile(path(name)); }
    TempFolder temp;
    wsSaveDevice device;
};

// The front end's manager with its states over the fixture campaign, a save folder of the
// test's own and the texts the screens show.
struct FrontEndTest : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        elStringTableWriter writer;
        writer.addGroup("game");
        for (const char* key :
             {"GalaxyA", "GalaxyB", "GalaxyC", "PlaylistA", "PlaylistB", "PlaylistC",
              "PlaylistTraining", "PlaylistSecretA", "PlaylistSecretB", "QuitConfirm",
              "GalaxySelectTitle", "LockedGeneral", "ComingSoon"}) {
            writer.addText("game", "us", key, u"Text");
        }
        writer.addText("game", "us", "LockedItem", u"Complete %s");
        writer.addText("game", "us", "LockedSecret", u"Collect %i");
        writer.addText("game", "us", "PlaylistsComplete", u"%i/%i");
        writer.addText("game", "us", "GalaxyStarsCollected", u"%i/%i");
        for (const auto& [path, bytes] : writer.build()) files.add("strings/" + path, bytes);
        ASSERT_TRUE(strings.loadIndex());
        strings.selectLanguage();
        files.add("scripts/defines.luac", kFixtureDefines);
        files.add("scripts/progression.luac", kFixtureCampaign);
        ASSERT_TRUE(campaign.load());
        gaStateManager::resetSwitching();
        gaStateManager::setFrontEnd(&manager);
        gaStateManager::setActive(&manager);
        gaLevelSelection::instance() = gaLevelSelection();
        loading = gaLoadingScreen::ensure();
        screen = gaSaveGameScreen::ensure();
    }
    void TearDown() override {
        if (gaState* current = gaStateManager::currentState()) current->exit();
        gaStateManager::resetSwitching();
        MenuFixture::TearDown();
    }
    template <typename T>
    T* state(const char* name) {
        return dynamic_cast<T*>(manager.findState(name));
    }
    // Steps until the named state is current; the names of the states passed on the way.
    std::vector<std::string> runUntil(const char* name, int limit = 600) {
        std::vector<std::string> path;
        for (int i = 0; i < limit; ++i) {
            gaState* current = gaStateManager::currentState();
            if (current != nullptr && (path.empty() || path.back() != current->getName()))
                path.push_back(current->getName());
            if (current != nullptr && std::string(current->getName()) == name) break;
            step();
        }
        return path;
    }
    void enter(const char* name) {
        manager.setState(manager.findState(name));
        step();
    }
    // A save holding progress in each of its chunks, as the game writes it.
    std::string savedProgress() {
        save.resetAll();
        save.getSettings().invertThrust = true;
        save.getProgression().bestResult[0] = 12.5f;
        save.getProgression().bestScore[0] = 1234;
        save.getStats().launches = 7;
        EXPECT_TRUE(folder.device.create(gaSaveGameManager::kSaveFileName, 2848));
        EXPECT_TRUE(save.save());
        return folder.bytes();
    }
    // From the main menu through the save game screen in the mode and back; what the game said
    // on its error stream on the way.
    std::string throughTheSaveScreen(int32_t mode) {
        elForgetLoadFailures();
        testing::internal::CaptureStderr();
        startSaveScreen(manager.findState("gaMainMenu"), mode, false);
        step();
        runUntil("gaMainMenu");
        return testing::internal::GetCapturedStderr();
    }

    // Gives the frame packets back, as the window thread does: unloading a texture set drains
    // the renderer first.
    WindowThread window{null.renderer};
    GameSaveFolder folder;
    elStringTable strings;
    gaSaveGameManager save;
    gaCurrentLevel current;
    gaProgression campaign;
    gaAchievements achievements;
    gaFEManager manager;
    gaLoadingScreen* loading = nullptr;
    gaSaveGameScreen* screen = nullptr;
};

TEST_F(FrontEndTest, BootGoesFromTheLogosThroughTheSaveScreenToTheMainMenu) {
    // A saved invert-thrust setting reaches the controls before the main menu.
    save.resetAll();
    save.getSettings().invertThrust = true;
    ASSERT_TRUE(folder.device.create(gaSaveGameManager::kSaveFileName, 2848));
    ASSERT_TRUE(save.save());
    save.getSettings().invertThrust = false;
    touch().invertThrust = 0;

    manager.setState(manager.findState("gaLogos"));
    // Pad A during the fade-in does nothing; the logo then shows for its full 3.5 s.
    pad().press(elInputButton::a);
    step(2);
    pad().held = 0;
    const auto path = runUntil("gaMainMenu");
    // The first-boot prompt passes on within the switch that enters it.
    EXPECT_EQ(path, (std::vector<std::string>{"gaLogos", "gaSaveGameScreen", "gaMainMenu"}));
    ASSERT_NE(gaStateManager::previousState(), nullptr);
    EXPECT_EQ(std::string(gaStateManager::previousState()->getName()), "gaDRFirstBootPrompt");
    EXPECT_TRUE(touch().invertThrust);
    EXPECT_TRUE(save.getSettings().invertThrust) << "the save was loaded";
}

TEST_F(FrontEndTest, AFirstStartMakesTheSaveFileAndATapSkipsTheLogo) {
    manager.setState(manager.findState("gaLogos"));
    step(20);  // past the fade-in
    tapAt(500.0f, 500.0f);
    step();
    auto* logos = state<gaLogos>("gaLogos");
    EXPECT_EQ(logos->step, gaLogos::kFadingOut);
    runUntil("gaMainMenu", 60);
    EXPECT_EQ(std::string(gaStateManager::currentState()->getName()), "gaMainMenu");
    EXPECT_EQ(folder.bytes().size(), 2848u);
}

// Saves the load cannot use, and what the player is told of each.
struct UnusableSave {
    const char* name;
    bool strayByte, unreadable, unopenable;
    const char* said;
};
const UnusableSave kUnusableSaves[] = {
    {"one stray byte", true, false, false, "it holds 2849 bytes instead of 2848"},
    {"unreadable", false, true, false, "reading it failed"},
    {"unopenable", false, false, true, "it cannot be opened"},
};

// Whatever the load cannot use is kept beside the new save it makes, and the player is told.
TEST_F(FrontEndTest, ASaveTheLoadCannotUseIsKeptBesideTheNewOne) {
    ScriptedSaveDevice device(folder.device);
    elSaveDevice::setCurrent(&device);
    for (const UnusableSave& c : kUnusableSaves) {
        SCOPED_TRACE(c.name);
        const std::string kept = savedProgress() + (c.strayByte ? "x" : "");
        writeFile(folder.path(), kept);
        writeFile(folder.path("save.bin.damaged"), "an older copy");
        device.failRead = c.unreadable;
        device.unopenable = c.unopenable;
        const std::string said = throughTheSaveScreen(gaSaveGameScreen::kLoad);
        device.failRead = false;
        EXPECT_EQ(folder.bytes("save.bin.damaged"), kept);
        EXPECT_NE(said.find("could not load " + folder.path() + ": " + c.said), std::string::npos)
            << said;
        EXPECT_NE(said.find("kept as " + folder.path() + ".damaged"), std::string::npos) << said;
        // A new file with the defaults took its place.
        EXPECT_EQ(folder.bytes().size(), 2848u);
        EXPECT_EQ(save.getProgression().bestScore[0], 0u);
        EXPECT_FALSE(save.needsSavingIndicator());
    }
    elSaveDevice::setCurrent(&folder.device);
}

// A save the load gives up on and that cannot be moved aside (a folder holds the name of the
// kept copy) is left as it is: the player is told once, and no later save writes into it.
TEST_F(FrontEndTest, ASaveThatCannotBeKeptAsideIsLeftAsItIs) {
    const std::string progress = savedProgress();
    std::filesystem::create_directories(folder.path("save.bin.damaged/older"));
    ScriptedSaveDevice device(folder.device);
    elSaveDevice::setCurrent(&device);
    for (const UnusableSave& c : kUnusableSaves) {
        SCOPED_TRACE(c.name);
        screen->unsavedReported = false;
        const std::string kept = progress + (c.strayByte ? "x" : "");
        writeFile(folder.path(), kept);
        device.failRead = c.unreadable;
        device.unopenable = c.unopenable;
        std::string said = throughTheSaveScreen(gaSaveGameScreen::kLoad);
        save.getStats().launches += 1;
        save.getStats().dirty = true;
        said += throughTheSaveScreen(gaSaveGameScreen::kSave);
        device.failRead = device.unopenable = false;
        EXPECT_EQ(std::string(gaStateManager::currentState()->getName()), "gaMainMenu");
        EXPECT_EQ(folder.bytes(), kept);
        const std::string told = "could not load " + folder.path() + ": " + c.said +
                                 "; it cannot be kept aside, so it is left as it is and progress "
                                 "will not be kept\n";
        EXPECT_NE(said.find(told), std::string::npos) << said;
        EXPECT_EQ(said.find("progress will not be kept", said.find(told) + told.size()),
                  std::string::npos)
            << said;
    }
    elSaveDevice::setCurrent(&folder.device);
}

// Something other than a file under the save's name (a pipe here, never opened) gives way to a
// new save, and the player is told.
TEST_F(FrontEndTest, APipeUnderTheSavesNameIsReplacedAndNamed) {
    std::filesystem::create_directories(folder.path(""));
    ASSERT_EQ(mkfifo(folder.path().c_str(), 0600), 0);
    const std::string said = throughTheSaveScreen(gaSaveGameScreen::kLoad);
    EXPECT_EQ(said, "Kestavo: could not load " + folder.path() +
                        ": it is not a regular file; a new save starts from the defaults in its "
                        "place\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path()));
    EXPECT_EQ(folder.bytes().size(), 2848u);
    EXPECT_FALSE(save.needsSavingIndicator());
}

TEST_F(FrontEndTest, AChunkThatFailsItsCheckStartsAgainAndTheFileIsKeptAsItWas) {
    std::string damaged = savedProgress();
    damaged[352 + 3] ^= 0x10;  // in the progression's first best result
    writeFile(folder.path(), damaged);
    const std::string said = throughTheSaveScreen(gaSaveGameScreen::kLoad);
    EXPECT_NE(said.find(folder.path() + ": the campaign progress is damaged"), std::string::npos)
        << said;
    EXPECT_EQ(folder.bytes("save.bin.damaged"), damaged);
    // The other chunks are in use; the damaged one is back at its defaults, to be written.
    EXPECT_TRUE(save.getSettings().invertThrust);
    EXPECT_EQ(save.getStats().launches, 7u);
    EXPECT_EQ(save.getProgression().bestScore[0], 0u);
    EXPECT_TRUE(save.getProgression().dirty);
    EXPECT_EQ(folder.bytes(), damaged) << "nothing is written by a load";
    EXPECT_EQ(throughTheSaveScreen(gaSaveGameScreen::kSave), "");
    EXPECT_NE(folder.bytes(), damaged);
    EXPECT_EQ(folder.bytes("save.bin.damaged"), damaged);
}

TEST_F(FrontEndTest, TheNextStartClearsWhatAKilledSaveLeftBesideTheFile) {
    const std::string saved = savedProgress();
    writeFile(folder.path("save.bin.new"), saved.substr(0, 1000));
    save.resetAll();
    EXPECT_EQ(throughTheSaveScreen(gaSaveGameScreen::kLoad), "");
    EXPECT_FALSE(std::filesystem::exists(folder.path("save.bin.new")));
    EXPECT_EQ(save.getStats().launches, 7u);
    EXPECT_EQ(folder.bytes(), saved);
}

// Without a save that can be written the game plays on, and says once that progress is lost.
TEST_F(FrontEndTest, ASaveThatCannotBeWrittenIsReportedOnce) {
    ScriptedSaveDevice readOnly(folder.device);
    readOnly.readOnly = true;
    struct Case {
        const char* name;
        elSaveDevice* device;
        bool folderInPlace;
    } const cases[] = {
        {"a folder named save.bin", &folder.device, true},
        {"a folder nothing can be written in", &readOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->unsavedReported = false;
        std::filesystem::remove_all(folder.path());
        if (c.folderInPlace) {
            std::filesystem::create_directories(folder.path());
        } else {
            savedProgress();
        }
        elSaveDevice::setCurrent(c.device);
        std::string said = throughTheSaveScreen(gaSaveGameScreen::kLoad);
        for (int i = 0; i < 2; ++i) {
            save.getStats().launches += 1;
            save.getStats().dirty = true;
            said += throughTheSaveScreen(gaSaveGameScreen::kSave);
        }
        EXPECT_EQ(std::string(gaStateManager::currentState()->getName()), "gaMainMenu");
        const std::string once = "progress will not be kept";
        const size_t at = said.find(once);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(once, at + 1), std::string::npos) << said;
        elSaveDevice::setCurrent(&folder.device);
    }
}

// The title screen asked for at launch, for the scope of a test.
struct SplashRequested {
    SplashRequested() { setenv(gaDRFirstBootPrompt::kSplashVariable, "1", 1); }
    ~SplashRequested() { unsetenv(gaDRFirstBootPrompt::kSplashVariable); }
};

TEST_F(FrontEndTest, TheTitleScreenShowsAfterTheLogosOnlyWhenAskedForAndATapLeavesIt) {
    const auto boot = [this](const char* until) {
        manager.setState(manager.findState("gaLogos"));
        step(20);
        tapAt(500.0f, 500.0f);
        step();
        return runUntil(until);
    };
    EXPECT_EQ(boot("gaMainMenu"),
              (std::vector<std::string>{"gaLogos", "gaSaveGameScreen", "gaMainMenu"}));
    SplashRequested asked;
    EXPECT_EQ(boot("gaSplashScreen"),
              (std::vector<std::string>{"gaLogos", "gaSaveGameScreen", "gaSplashScreen"}));
    EXPECT_FALSE(state<gaMainMenu>("gaMainMenu")->musicRestartPending)
        << "the title screen has started the music";
    // A tap anywhere, here on the maker's logo, plays the accept sound once and goes on.
    step(15);
    auto* splash = state<gaSplashScreen>("gaSplashScreen");
    audio.played.clear();
    tapAt(splash->sprites[2]->position.x, splash->sprites[2]->position.y);
    step();
    EXPECT_EQ(runUntil("gaMainMenu", 60).back(), "gaMainMenu");
    EXPECT_EQ(std::count(audio.played.begin(), audio.played.end(), "ui/menunav/accept"), 1);
}

TEST_F(FrontEndTest, TheTitleScreenScalesWithTheViewWidthAndTurnsAtAFixedRate) {
    auto* splash = state<gaSplashScreen>("gaSplashScreen");
    for (const float w : {1024.0f, 2048.0f}) {
        SCOPED_TRACE(w);
        const float h = w * 0.75f;
        view->x1 = static_cast<int32_t>(w);
        view->y1 = static_cast<int32_t>(h);
        enter("gaSplashScreen");
        const float a = w / 1024.0f;
        const elVec2 maker = splash->sprites[2]->position;
        const elVec2 engine = splash->sprites[3]->position;
        EXPECT_FLOAT_EQ(maker.x, 175.0f * a);
        EXPECT_FLOAT_EQ(maker.y, h - 200.0f * a);
        EXPECT_FLOAT_EQ(engine.x, w - 175.0f * a);
        EXPECT_FLOAT_EQ(engine.y, h - 200.0f * a);
        EXPECT_FLOAT_EQ(splash->sprites[0]->scale.x, a);
        EXPECT_FLOAT_EQ(splash->sprites[1]->position.x, w / 2.0f + 138.0f * a);
        EXPECT_FLOAT_EQ(splash->sprites[6]->position.y, h / 2.0f - 20.0f * a);
    }
    game->timeScale = 0.25f;
    gaGame::scaledStepTime = gaGame::stepTime * 0.25f;
    const float angle = splash->sprites[6]->angle;
    step(30);
    EXPECT_NEAR(splash->sprites[6]->angle - angle, 30 * 0.0025f, 1e-5f);
}

TEST_F(FrontEndTest, MainMenuRowNavigationAndTheQuitQuestion) {
    touch().padMode = 1;
    enter("gaMainMenu");
    auto* menu = state<gaMainMenu>("gaMainMenu");
    ASSERT_EQ(menu->items.size(), 6u);
    std::vector<int32_t> row;
    for (size_t i = 1; i < menu->items.size(); ++i) row.push_back(menu->items[i]->id);
    EXPECT_EQ(row, (std::vector<int32_t>{3, 4, 6, 7, 8}));
    EXPECT_LT(menu->buttons[3]->position.x, menu->buttons[8]->position.x);
    EXPECT_EQ(menu->focused.get(), menu->buttons[0].get());
    EXPECT_TRUE(menu->selector->getInnerRing()->highlighted) << "Play has the focus";
    struct Move {
        int32_t from;
        gaMenu::Direction direction;
        int32_t to;
    };
    for (const Move& m :
         {Move{3, gaMenu::kLeft, 8}, Move{8, gaMenu::kRight, 3}, Move{6, gaMenu::kUp, 0},
          Move{7, gaMenu::kDown, 0}, Move{0, gaMenu::kLeft, 8}, Move{0, gaMenu::kRight, 3}}) {
        EXPECT_EQ(menu->navigation(m.from).to[m.direction]->id, m.to) << m.from;
    }
    // Back asks whether to quit, with No focused; No comes back to the row.
    pad().press(elInputButton::b);
    step();
    pad().held = 0;
    step(15);
    EXPECT_TRUE(menu->quitLayoutShown);
    ASSERT_TRUE(menu->noItem);
    EXPECT_EQ(menu->focused.get(), menu->noItem.get());
    pad().press(elInputButton::b);
    step();
    pad().held = 0;
    step(15);
    EXPECT_FALSE(menu->quitLayoutShown);
    EXPECT_EQ(menu->focused.get(), menu->buttons[0].get());
    // Yes fades out and ignores taps from then on.
    menu->onButton(gaMainMenu::kYes);
    EXPECT_TRUE(menu->isLeaving());
    tapAt(menu->buttons[0]->position.x, menu->buttons[0]->position.y);
    step();
    EXPECT_EQ(menu->pendingTarget, nullptr);
}

TEST_F(FrontEndTest, GalaxySelectionShowsTheLastUnlockedGalaxyAndItsLock) {
    // A level of the second galaxy was unlocked last, but that galaxy is still locked.
    save.getProgression().lastUnlockedLevel = 7;
    campaign.applySaveData();
    enter("gaMainMenu");
    enter("gaGalaxySelectSwipe");
    auto* galaxies = state<gaGalaxySelectSwipe>("gaGalaxySelectSwipe");
    ASSERT_TRUE(galaxies->reel);
    EXPECT_EQ(galaxies->reel->currentPage, 1);
    EXPECT_EQ(gaLevelSelection::instance().galaxy, 1);
    ASSERT_FALSE(campaign.isGalaxyPlayable(1));
    step(10);
    EXPECT_TRUE(galaxies->lockIcon->shown);
    EXPECT_EQ(galaxies->selector->targetAlpha, 0.0f) << "a locked galaxy cannot be opened";
    EXPECT_TRUE(galaxies->lockReasons[1]);
    EXPECT_FALSE(galaxies->completions[1]);
    // The left arrow pages to the playable first galaxy; A opens its playlists.
    pad().press(elInputButton::left);
    step();
    pad().held = 0;
    step(15);
    EXPECT_EQ(galaxies->reel->currentPage, 0);
    EXPECT_FALSE(galaxies->lockIcon->shown);
    EXPECT_FALSE(galaxies->leftArrow->shown) << "no page to the left";
    pad().press(elInputButton::a);
    step();
    pad().held = 0;
    EXPECT_EQ(gaLevelSelection::instance().galaxy, 0);
    runUntil("gaPlaylistLevelSelect", 30);
    EXPECT_EQ(std::string(gaStateManager::currentState()->getName()), "gaPlaylistLevelSelect");
}

TEST_F(FrontEndTest, PlaylistRowsExplainOnlyTheFirstLockAndLinkWithinTheGalaxy) {
    campaign.applySaveData();
    touch().padMode = 1;
    enter("gaPlaylistLevelSelect");
    auto* select = state<gaPlaylistLevelSelect>("gaPlaylistLevelSelect");
    // Galaxy 0: training (2 levels), the first playlist (3), the secret one (2).
    ASSERT_GE(select->fadeRows.size(), 3u);
    EXPECT_EQ(select->fadeRows[0].items.size(), 2u);
    EXPECT_EQ(select->fadeRows[1].items.size(), 3u);
    EXPECT_EQ(select->fadeRows[1].dimSprites.size(), 4u) << "locked title and three padlocks";
    EXPECT_EQ(select->fadeRows[2].dimSprites.size(), 3u) << "locked title and two padlocks";
    // Down from the last row's first button wraps to the first row; up from the long row's
    // last button lands on the short row's last.
    EXPECT_EQ(select->navigation(1005).to[gaMenu::kDown]->id, 1000);
    EXPECT_EQ(select->navigation(1004).to[gaMenu::kUp]->id, 1001);
    EXPECT_EQ(select->navigation(1002).to[gaMenu::kLeft]->id, 1004);
    // The default focus is the level unlocked last (level 0 on a new save).
    EXPECT_EQ(select->focused->id, 1000);
    // Scroll bars never share the arrows' ids.
    for (const auto& bar : select->scrollBars) {
        if (bar) {
            EXPECT_GE(bar->id == -1 ? gaPlaylistLevelSelect::kScrollBarBase : bar->id,
                      gaPlaylistLevelSelect::kScrollBarBase);
        }
    }
}

TEST_F(FrontEndTest, APressedMissionStartsItsLevelThroughTheLoadingScreen) {
    // The game's back end, for this test only: later tests stand in back ends of their own.
    const std::unique_ptr<gaBEManager> back(gaBEManager::ensure());
    campaign.applySaveData();
    // The first level won opens the second.
    save.getProgression().bestResult[0] = 1.0f;
    save.getProgression().bestScore[0] = 500;
    campaign.updateLevel(0, true);
    campaign.updatePlaylists();
    campaign.updateGalaxies();
    gaLevelSelection::instance().galaxy = 0;
    enter("gaPlaylistLevelSelect");
    auto* select = state<gaPlaylistLevelSelect>("gaPlaylistLevelSelect");
    audio.played.clear();
    // A locked mission only sounds the error.
    select->onButton(gaPlaylistLevelSelect::kMissionBase + 2);
    EXPECT_EQ(audio.played, std::vector<std::string>{"ui/menunav/error"});
    EXPECT_EQ(select->focused ? select->focused->id : -1, -1) << "focus only in pad mode";
    EXPECT_FALSE(select->isLeaving());
    // A mission of another galaxy is ignored.
    select->onButton(gaPlaylistLevelSelect::kMissionBase + 7);
    EXPECT_FALSE(select->isLeaving());

    save.getProgression().dirty = false;
    select->onButton(gaPlaylistLevelSelect::kMissionBase + 1);
    EXPECT_TRUE(select->isLeaving());
    EXPECT_EQ(gaLevelSelection::instance().level, 1);
    EXPECT_EQ(gaLevelSelection::instance().playlist, 0);
    EXPECT_EQ(save.getProgression().lastUnlockedLevel, 1);
    EXPECT_TRUE(save.getProgression().dirty);
    EXPECT_EQ(current.levelIndex, 1);
    // Further presses wait for the switch; after the fade the loading screen takes the level.
    tapAt(100.0f, 100.0f);
    for (int i = 0; i < 30 && gaStateManager::pendingState() != loading; ++i) step();
    EXPECT_EQ(gaStateManager::pendingState(), loading);
    EXPECT_EQ(loading->target, gaStateLevel::ensure());
}

}  // namespace
