#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/tools/elGameService.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;
class gaUILayeredItem;

// One online leaderboard (overall, a galaxy's or a playlist's) in one of three views: around
// the player's rank, friends, top players. It signs in, asks for the player's rank and then for
// up to 15 entries through the online game service, which must exist while it is open; no menu
// of this platform opens it, since there is no service here.
class gaLeaderboard : public gaMenu {
public:
    enum Step : int32_t {
        kSignIn = 0,
        kSigningIn = 1,
        kRankNeeded = 3,
        kWaitingForRank = 4,
        kScoresNeeded = 5,
        kWaitingForScores = 6,
        kShown = 9,
        kFailed = 10,
    };
    enum Mode : int32_t { kAroundMe = 0, kFriends = 1, kTopPlayers = 2 };
    static constexpr int32_t kMaxRows = 20;
    static constexpr int32_t kEntries = 15;

    static gaLeaderboard* instance();

    gaLeaderboard();
    ~gaLeaderboard() override;

    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    void onInputDeviceChanged(bool pad) override;

    // One step of the fetch state machine.
    void runFetch(elGameService& service);
    // The menu title's text for a board index.
    static void getBoardTitle(int32_t board, char16_t (&buffer)[256]);
    // An entry's name as a row shows it: cut to 14 characters and "..." past 30.
    static void getRowName(const char16_t* name, char16_t (&buffer)[64]);

    int32_t step = kSignIn;
    int32_t mode = kAroundMe;
    int32_t playerRank = -1;
    bool inLevel = false;
    gaState* returnState = nullptr;
    elGameServiceScores scores;
    int32_t rowCount = 0;

private:
    void buildRows();

    elSSP<elVisual2d> background_;
    elSSP<elVisual2d> rankTexts_[kMaxRows];
    elSSP<elVisual2d> scoreTexts_[kMaxRows];
    elSSP<elVisual2d> modeText_;
    elSSP<elVisual2d> submitting_;
    elSSP<gaUILayeredItem> backButton_;
    elSSP<gaUILayeredItem> arrows_[2];
    elSSP<elVisual2d> glyphs_[2];
    elSSP<elGameServiceRequest> request_;
};
