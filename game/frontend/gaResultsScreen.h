#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;
class gaUILayeredItem;

// The screen that closes every level: why it ended, the level's title and best result, this
// attempt's value and points, a new high score, the stars and a bonus playlist the result
// opened, with Next (after a win), Restart, Options and Quit. Next and Quit leave through the
// save game screen, which writes the changed save data; Restart plays again at once. One
// instance, made with the back end.
class gaResultsScreen : public gaMenu {
public:
    enum Button : int32_t { kRestart = 1, kOptions = 2, kQuit = 4, kNext = 5 };
    static constexpr int32_t kButtonSlots = 6;

    static gaResultsScreen* instance();

    gaResultsScreen();
    ~gaResultsScreen() override;

    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;

    // Stores the attempt's value as the level's best result when it is better, and brings the
    // campaign up to date. Called once per level end, before any result is shown.
    static void storeLevelResult(gaResultsScreen* screen);

    // Raised by the level as it ends; the larger code stays.
    int32_t finishReason = 0;
    uint32_t totalBestScore = 0;
    uint32_t previousBestScore = 0;
    // Position among the secret playlists of the one this attempt opened; -1 none.
    int32_t bonusPlaylistIndex = -1;
    bool leaving = false;
    bool restart = false;
    gaState* target = nullptr;

private:
    void buildTexts(int32_t level, int32_t kind, bool newHighScore);
    void buildButtons();
    void chooseTarget(gaState* state);
    void finishLeaving();
    void countFailure();

    elSSP<elVisual2d> grid_;
    elSSP<gaUILayeredItem> goalIcon_;
    elSSP<elVisual2d> texts_[7];
    elSSP<gaUILayeredItem> stars_[3];
    elSSP<gaUILayeredItem> buttons_[kButtonSlots];
    // A sun that died was counted in the statistics for this result (a trip to the options
    // re-enters the screen).
    bool failureCounted_ = false;
};
