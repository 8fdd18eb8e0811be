/*
 * Tests the screens reached from the main menu (statistics, achievements, credits, options,
 * leaderboard), built on LevelEndFixture's front state manager, save manager, main menu and step
 * helpers. SideScreens registers three of the screens and opens one by setting the state and
 * stepping a frame. Static helpers for value text, row fading, credit speed and leaderboard names
 * are tested on their own, with no screen. The leaderboard test runs against FakeBoards, which
 * answers every request at once and records what was asked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/gaGame.h"
#include "game/frontend/gaAchievementsMenu.h"
#include "game/frontend/gaCredits.h"
#include "game/frontend/gaLeaderboard.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaStats.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"
#include "game/presentation/gaUIScrollBar.h"
#include "tests/game/frontend/levelEndFixture.h"

namespace {

struct SideScreens : LevelEndFixture {
    void SetUp() override {
        LevelEndFixture::SetUp();
        // The front manager is made active before the states are registered with it.
        gaStateManager::setActive(&front);
        front.registerState(&stats, "gaStats");
        front.registerState(&achievementsMenu, "gaAchievementsMenu");
        front.registerState(&creditsScreen, "gaCreditsScreen");
    }
    void open(gaState* state) {
        front.setState(state);
        step();
    }
    gaStats stats;
    gaAchievementsMenu achievementsMenu;
    gaCredits creditsScreen;
};

// Each case is a statistics row and its expected text. Row 1 shows 59.6 seconds as 0:01:00, row 13
// shows 12.6 fuel as 13, row 18 holds 400000 seconds at 99:59:59, row 22 prints 2^31 unsigned, and
// row 32, past the last row, is empty.
TEST_F(SideScreens, StatisticsValuesInTheirFormats) {
    gaSaveGameChunkStats& stats = save.getStats();
    stats.timePlayed = 59.6f;
    stats.timeInLight = 400000.0f;
    stats.fuelUsed = 12.6f;
    stats.galaxyAttempts[2] = 7;
    stats.minesDetonated = 3;
    stats.novas = 2147483648u;
    // Adds texts for the distance format and the row 31 title, which the cases below read.
    addTexts({{"StatsDistance", u"%.1f km"}, {"StatsMinesDetonatedTitle", u"Mines"}});
    struct Case {
        int32_t row;
        std::u16string value;
    } const cases[] = {
        {0, u"0.00%"},       {1, u"0:01:00"}, {2, u"0/2"}, {4, u"0/11"},    {5, u"0/32"},
        {6, u"0/2"},         {9, u"7"},       {13, u"13"}, {17, u"0.0 km"}, {18, u"99:59:59"},
        {22, u"2147483648"}, {31, u"3"},      {32, u""},
    };
    for (const Case& c : cases) {
        char16_t text[256];
        gaStats::getValueText(c.row, text);
        EXPECT_EQ(std::u16string(text), c.value) << c.row;
    }
    char16_t title[256];
    gaStats::getTitleText(31, title);
    EXPECT_EQ(std::u16string(title), u"Mines");
}

// With t = (distance from the nearer window edge - edge) / band, held to 0..1, the cases give 0 at
// t = 0, 0.125 at t = 0.5 (one half cubed) and 1 at t = 1. Example: y = 1376 in a 1536 window is
// 160 from the bottom, so t = 60 / 120.
TEST(StatsRows, FadeBandsFollowTheirFormulas) {
    // Statistics: 120-unit bands starting 100 from each edge; achievements: 180 from 70.
    struct Case {
        float y, edge, band, alpha;
    } const cases[] = {
        {100, 100, 120, 0}, {160, 100, 120, 0.125f},  {220, 100, 120, 1},
        {768, 100, 120, 1}, {1376, 100, 120, 0.125f}, {1436, 100, 120, 0},
        {50, 100, 120, 0},  {70, 70, 180, 0},         {160, 70, 180, 0.125f},
        {250, 70, 180, 1},  {1376, 70, 180, 0.125f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(gaStats::getRowAlpha(c.y, 1536.0f, c.edge, c.band), c.alpha, 1e-5f)
            << c.y << " " << c.edge;
    }
}

TEST_F(SideScreens, StatisticsRowsScrollWithTheBarAndFade) {
    open(&stats);
    // One fade row for each of the 32 statistics rows.
    ASSERT_EQ(stats.fadeRows.size(), 32u);
    EXPECT_GT(stats.contentHeight, 0.0f);
    step();
    // The last rows start below the window and are invisible; the first is fully shown.
    EXPECT_EQ(stats.fadeRows.front().sprites[0]->colour.w, 1.0f);
    EXPECT_EQ(stats.fadeRows.back().sprites[0]->colour.w, 0.0f);
    // With the list at its top the thumb stands at the top of its track, 608 units above the
    // bar's middle; at the list's end as far below.
    auto* bar = dynamic_cast<gaUIScrollBar*>(stats.items[1].get());
    ASSERT_NE(bar, nullptr);
    // The 608-unit thumb travel is multiplied by the UI scale.
    const float s = gaUIScale::get();
    const float middle = stats.viewHeight / 2.0f;
    EXPECT_NEAR(bar->thumb->getMainVisual()->position.y, middle - 608.0f * s, 1e-3f);
    const float before = stats.fadeRows.back().reference->position.y;
    stats.items[1]->setValue(1.0f);  // the scroll bar dragged to its end
    // Two steps let the content and thumb follow the new value.
    step(2);
    EXPECT_EQ(stats.scrollValue, 1.0f);
    EXPECT_NEAR(bar->thumb->getMainVisual()->position.y, middle + 608.0f * s, 1e-3f);
    EXPECT_LT(stats.fadeRows.back().reference->position.y, before);
    EXPECT_GT(stats.fadeRows.back().sprites[0]->colour.w, 0.0f);
    // Back leads to the main menu.
    stats.onButton(gaStats::kBackId);
    EXPECT_TRUE(stepUntil(&mainMenu));
}

TEST_F(SideScreens, AchievementsRowsShowAwardedOnesAtFullStrength) {
    // Only achievement 5 is awarded.
    save.getStats().achievementsAwarded = 1u << 5;
    gaAchievementsMenu& menu = achievementsMenu;
    open(&menu);
    ASSERT_EQ(menu.fadeRows.size(), 32u);
    step();
    // An awarded row's three sprites are at full strength; every other row has its three in the
    // dimmed list.
    for (int32_t id = 0; id < 32; ++id) {
        const gaMenuFadeRow& row = menu.fadeRows[id];
        EXPECT_EQ(row.sprites.size(), id == 5 ? 3u : 0u) << id;
        EXPECT_EQ(row.dimSprites.size(), id == 5 ? 0u : 3u) << id;
    }
    // A dimmed row in the window shows at 0.3 of its alpha.
    EXPECT_NEAR(menu.fadeRows[0].dimSprites[0]->colour.w, 0.3f, 1e-5f);
    const float y = menu.fadeRows[31].reference->position.y;
    menu.items[1]->setValue(1.0f);
    step(2);
    EXPECT_LT(menu.fadeRows[31].reference->position.y, y);
}

TEST(CreditsSpeed, StickScalesTheSpeed) {
    const float t = 1.0f / 30.0f;
    struct Case {
        float d, perSecond;
    } const cases[] = {{0, 80}, {0.05f, 80}, {-1, 480}, {1, -240}, {0.25f, 0}, {-0.5f, 280}};
    for (const Case& c : cases) {
        EXPECT_NEAR(gaCredits::getScrollStep(1.0f, t, c.d) / t, c.perSecond, 1e-3f) << c.d;
    }
    EXPECT_NEAR(gaCredits::getScrollStep(2.0f, t, 0.0f) / t, 160.0f, 1e-3f);
}

TEST_F(SideScreens, CreditsScrollToTheirEndThenReturnToTheMainMenu) {
    gaCredits& credits = creditsScreen;
    open(&credits);
    EXPECT_GT(credits.contentEnd, credits.viewHeight);
    // 29 steps leave the scroll at zero.
    step(29);
    EXPECT_EQ(credits.scrollOffset, 0.0f);  // a second's pause first
    int steps = 0;
    // The step cap keeps the loop finite if exitDelay never starts.
    while (credits.exitDelay <= 0.0f && steps < 100000) {
        step();
        ++steps;
    }
    EXPECT_GT(credits.scrollOffset, credits.contentEnd);
    // Every entry has left the top of the screen.
    for (int32_t i = 0; i < gaCreditsEntry::kCount; ++i) {
        EXPECT_LT(credits.entries[i]->position.y, credits.contentEnd - credits.scrollOffset + 1.0f);
        // Each entry sits on a whole-unit position.
        EXPECT_EQ(credits.entries[i]->position.y, std::ceil(credits.entries[i]->position.y));
    }
    EXPECT_TRUE(stepUntil(&mainMenu, 60));
}

// Opens the main menu first, so the options screen has it to go back to.
struct Options : SideScreens {
    void SetUp() override {
        SideScreens::SetUp();
        const gaDisplayMode modes[] = {{1280, 720, {}}, {1600, 900, {}}, {1920, 1080, {}}};
        std::vector<gaDisplayMode> offered;
        int32_t currentMode = 0;
        gaGame::filterDisplayModes(modes, 3, 1280, 720, offered, currentMode);
        open(&mainMenu);
        open(gaOptions::instance());
    }
    gaOptions& options() { return *gaOptions::instance(); }
};

TEST_F(Options, VolumesAreStoredAndSavedWhenLeaving) {
    // The slider writes straight into the save's settings and marks them dirty.
    options().findItem(gaOptions::kMusic)->setValue(0.25f);
    step();
    EXPECT_NEAR(save.getSettings().musicVolume, 0.25f, 1e-4f);
    EXPECT_TRUE(save.getSettings().dirty);
    options().onButton(gaOptions::kBack);
    // Leaving through the save screen; saveNow and reload then check the value survived a real
    // save and load.
    ASSERT_TRUE(stepToSaveScreen(&mainMenu));
    saveNow();
    reload();
    EXPECT_NEAR(save.getSettings().musicVolume, 0.25f, 1e-4f);
    // Online and Facebook are left at their defaults.
    EXPECT_TRUE(save.getSettings().onlineEnabled);
    EXPECT_FALSE(save.getSettings().facebookEnabled);
}

TEST_F(Options, InvertThrustSetsTheLiveAndTheSavedFlag) {
    options().onButton(gaOptions::kInvertYes);
    // Each invert button sets both the input manager's live flag and the saved setting.
    EXPECT_EQ(gaInputManager::instance()->invertThrust, 1);
    EXPECT_TRUE(save.getSettings().invertThrust);
    options().onButton(gaOptions::kInvertNo);
    EXPECT_EQ(gaInputManager::instance()->invertThrust, 0);
    EXPECT_FALSE(save.getSettings().invertThrust);
}

TEST_F(Options, DeletingDataResetsEverythingIncludingTheLiveInvertFlag) {
    options().onButton(gaOptions::kInvertYes);
    save.getProgression().bestResult[2] = 30.0f;
    save.getStats().sunsSaved = 4;
    save.getSettings().musicVolume = 0.5f;
    // Delete asks first, with No as the anchor; declining puts the anchor back on Apply.
    options().onButton(gaOptions::kDeleteData);
    EXPECT_TRUE(options().confirming);
    EXPECT_EQ(options().anchor->id, gaOptions::kDeleteNo);
    options().onButton(gaOptions::kDeleteNo);
    EXPECT_FALSE(options().confirming);
    EXPECT_EQ(options().anchor->id, gaOptions::kApply);
    options().onButton(gaOptions::kDeleteData);
    options().onButton(gaOptions::kDeleteYes);
    // Yes resets all three chunks, sets dataWasDeleted and clears the live invert flag as well.
    EXPECT_FLOAT_EQ(save.getProgression().bestResult[2], -1.0f);
    EXPECT_EQ(save.getStats().sunsSaved, 0u);
    EXPECT_EQ(save.getSettings().musicVolume, 1.0f);
    EXPECT_TRUE(save.getSettings().dataWasDeleted);
    EXPECT_FALSE(save.getSettings().invertThrust);
    EXPECT_EQ(gaInputManager::instance()->invertThrust, 0);
    ASSERT_TRUE(stepUntil(&options()));  // the screen opens again with the defaults
    step(12);
    EXPECT_EQ(gaStateManager::currentState(), &options());
}

TEST_F(Options, TestSoundAtMostOncePerSecond) {
    audio.played.clear();
    // Ignores the sound played on entering.
    step(31);  // the cooldown of entering runs out
    // Forty presses, one per step, give two plays.
    for (int i = 0; i < 40; ++i) {
        options().onButton(gaOptions::kEffects);
        step();
    }
    EXPECT_EQ(std::count(audio.played.begin(), audio.played.end(), "ui/menunav/accept"), 2);
}

// Completes at once; finish returns failed, so by default the request succeeds.
struct FakeRequest : elGameServiceRequest {
    bool isDone() override { return done; }
    bool finish() override { return failed; }
    bool done = true;
    bool failed = false;
};

// Records the asked board, first row and count. Every score request gets two rows, the second with
// a name past 30 characters.
class FakeBoards : public elGameService {
public:
    void requestPlayerRank(elSSP<elGameServiceRequest>& request, int32_t& rank, int32_t) override {
        request = new FakeRequest();
        rank = playerRank;
    }
    void requestScores(elSSP<elGameServiceRequest>& request, elGameServiceScores& scores,
                       int32_t board, int32_t first, int32_t count) override {
        request = new FakeRequest();
        askedFirst = first;
        askedCount = count;
        askedBoard = board;
        scores.count = 2;
        scores.entries[0] = {first, 1500, u"Ada"};
        scores.entries[1] = {first + 1, 999, u"A name that is far longer than thirty"};
    }
    void requestFriendScores(elSSP<elGameServiceRequest>& request, elGameServiceScores& scores,
                             int32_t, int32_t first, int32_t) override {
        request = new FakeRequest();
        askedFirst = first;
        scores.count = 0;
    }
    void unlockAchievement(elSSP<elGameServiceRequest>&, const int32_t*, int32_t) override {}
    int32_t getAchievementState(const char*, int32_t, int32_t) override { return 0; }
    bool isSignedIn() override { return signedIn; }
    void startSignIn(elSSP<elGameServiceRequest>&) override { signedIn = true; }
    void signOut() override {}
    bool isNotReady() override { return false; }
    void showSignInPrompt() override {}

    bool signedIn = false;
    int32_t playerRank = 100;
    int32_t askedFirst = -1, askedCount = 0, askedBoard = -1;
};

TEST(LeaderboardRows, NamesAreCutPastThirtyCharacters) {
    char16_t out[64];
    // A name of 30 characters is kept whole; at 31 it becomes its first 14 characters and three
    // dots.
    gaLeaderboard::getRowName(u"abcdefghijklmnopqrstuvwxyz0123", out);  // 30
    EXPECT_EQ(std::u16string(out), u"abcdefghijklmnopqrstuvwxyz0123");
    gaLeaderboard::getRowName(u"abcdefghijklmnopqrstuvwxyz01234", out);  // 31
    EXPECT_EQ(std::u16string(out), u"abcdefghijklmn...");
}

TEST_F(SideScreens, LeaderboardSignsInAsksTheRankAndShowsTheRowsAroundIt) {
    FakeBoards boards;
    gaLeaderboard& board = *gaLeaderboard::instance();
    // A rank of 100 asks from row 93, seven rows above it; a rank of 5 asks from row 1. Fifteen
    // rows are asked each time.
    for (const auto& [rank, first] : {std::pair{100, 93}, std::pair{5, 1}}) {
        boards.playerRank = rank;
        open(&mainMenu);
        current.leaderboardIndex = 7;
        open(&board);
        // runFetch moves the fetch one step per call; 8 calls are enough to sign in, get the rank
        // and get the rows.
        for (int i = 0; i < 8 && board.step != gaLeaderboard::kShown; ++i) board.runFetch(boards);
        EXPECT_EQ(board.step, gaLeaderboard::kShown);
        EXPECT_EQ(boards.askedFirst, first);
        EXPECT_EQ(boards.askedCount, 15);
        EXPECT_EQ(boards.askedBoard, 7);
        // rowCount comes from the two rows FakeBoards returns.
        EXPECT_EQ(board.rowCount, 2);
        EXPECT_EQ(board.returnState, &mainMenu);
    }
    // The shoulders cycle the view: left from around-me goes to top players.
    board.onButton(1);
    step(12);
    EXPECT_EQ(board.mode, gaLeaderboard::kTopPlayers);
    EXPECT_EQ(board.returnState, &mainMenu);
    board.onButton(2);
    step(12);
    EXPECT_EQ(board.mode, gaLeaderboard::kAroundMe);
}

}  // namespace
