/*
 * Shows one online leaderboard in one of three modes, with a title, a mode label, arrows to cycle
 * the mode, a back button and one row per score. enter resets the fetch step from the sign-in
 * state and builds the fixed visuals. Each update, while no score upload runs, runFetch advances
 * the sign-in, the player-rank request and the scores request, and buildRows makes the rows once
 * the scores arrive. A mode change re-enters this same state, keeping the mode and the return
 * state, and exit drops every visual.
 */
#include "game/frontend/gaLeaderboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/elWideFormat.h"
#include "engine/core/elWideText.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/tools/elNetwork.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaLeaderboardScores.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace {

// Null when there is no network instance; each caller checks before use.
elGameService* service() {
    elNetwork* network = elNetwork::getInstance();
    return network != nullptr ? network->getGameService() : nullptr;
}

}  // namespace

// Created on the first call and kept from then on; nothing here deletes it.
gaLeaderboard* gaLeaderboard::instance() {
    static gaLeaderboard* board = new gaLeaderboard();
    return board;
}

gaLeaderboard::gaLeaderboard() = default;
gaLeaderboard::~gaLeaderboard() = default;

void gaLeaderboard::loadResources() {
    gaMenuBuild::loadTextureSets({"FE/MainMenu/MainMenuBG", "Common/BackButton", "Common/Scroll"});
}

void gaLeaderboard::releaseResources() {
    gaMenuBuild::unloadTextureSets(
        {"FE/MainMenu/MainMenuBG", "Common/BackButton", "Common/Scroll"});
}

void gaLeaderboard::getBoardTitle(int32_t board, char16_t (&buffer)[256]) {
    // Board 0 is the overall board and boards 1 to 4 are galaxies, named through a Galaxy<n>Title
    // key. Boards 5 to 28 are playlists numbered from 1 (board 5 gives playlist 1), and any other
    // board gets the generic score title.
    if (board == 0) {
        wideFormat(buffer, sizeof(buffer), u"%s", gaMenuBuild::text("OverallLB"));
    } else if (board >= 1 && board <= 4) {
        char key[32];
        std::snprintf(key, sizeof(key), "Galaxy%iTitle", board);
        wideFormat(buffer, sizeof(buffer), gaMenuBuild::text("GalaxyNameLeaderboard"),
                   gaMenuBuild::text(key));
    } else if (board >= 5 && board <= 28) {
        wideFormat(buffer, sizeof(buffer), gaMenuBuild::text("PlaylistNameLeaderboard"),
                   gaProgression::instance()->getPlaylistNameText(board - 4));
    } else {
        wideFormat(buffer, sizeof(buffer), u"%s", gaMenuBuild::text("ScoreLB"));
    }
}

void gaLeaderboard::getRowName(const char16_t* name, char16_t (&buffer)[64]) {
    // Counts at most 49 characters, and a name longer than 30 is cut to 14 plus an ellipsis. A
    // 40-character name becomes 14 characters and an ellipsis, while a 20-character name is kept
    // whole.
    size_t n = 0;
    while (n < 49 && name[n] != u'\0') ++n;
    if (n > 30) n = 14;
    std::copy(name, name + n, buffer);
    buffer[n] = u'\0';
    // Only cut names get the ellipsis, because a name of exactly 14 characters ends at name[14].
    if (n == 14 && name[14] != u'\0') wideAppendEllipsis(buffer);
}

void gaLeaderboard::enter() {
    const gaState* previous = gaStateManager::previousState();
    // Re-entry from itself, as a mode change does, keeps the mode and the return state. Any other
    // entry resets the mode and returns to the state it came from.
    if (previous != this) {
        mode = kAroundMe;
        returnState = const_cast<gaState*>(previous);
    }
    gaMenu::enter();
    playerRank = -1;
    elGameService* online = service();
    // A signed-in player starts at the rank request; otherwise runFetch begins with a sign-in.
    step = online != nullptr && online->isSignedIn() ? kRankNeeded : kSignIn;
    scores.count = 0;
    rowCount = 0;
    elLayerFader* fader = elLayerFader::getInstance();
    if (fader != nullptr) fader->startFade(1, 0.0f, 0.3f);
    // inLevel changes only for these predecessors. Any other predecessor, including this state on
    // a mode change, keeps the previous value.
    if (gaIsState(previous, "gaPauseMenu") || gaIsState(previous, "gaResultsScreen")) {
        inLevel = true;
    } else if (gaIsState(previous, "gaMainMenu") || gaIsState(previous, "gaGalaxySelectSwipe") ||
               gaIsState(previous, "gaPlaylistLevelSelect")) {
        inLevel = false;
    }
    elSSP<elViewport> view = gaMainView();
    const float s = gaUIScale::get();
    // In a level the board shows the grid overlay with an extra fade on layer 0; elsewhere it
    // shows the star field and the menu background.
    if (inLevel) {
        background_ = gaMenuBuild::makeImage(view.get(), "BE/HUD/GridOverlay", "GridOverlay",
                                             centreX, centreY, gaUIScale::getLarger(), 0);
        if (fader != nullptr) fader->startFade(0, -0.5f, 0.3f);
    } else {
        createStarField();
        background_ = gaMenuBuild::makeImage(view.get(), "FE/MainMenu/MainMenuBG", "MainMenuBG",
                                             centreX, centreY, gaUIScale::getLarger(), 0);
    }
    char16_t title[256];
    getBoardTitle(gaCurrentLevel::instance()->leaderboardIndex, title);
    elVec2 titleSize;
    this->title = gaMenuBuild::make(view.get(), title, 2, centreX, 120.0f * s, elUIFont::kCentre,
                                    elUIFont::kMiddle, 0.0f, &titleSize);
    titleWidth = titleSize.x;
    backButton_ = gaMenuBuild::makeItem(view.get(), "Common/BackButton", "BackButton", 128.0f * s,
                                        128.0f * s, 0, false);
    addItem(backButton_.get());
    backItem = backButton_;
    submitting_ = gaMenuBuild::make(view.get(), gaMenuBuild::text("SubmittingScore"), 3,
                                    viewWidth - 64.0f * s, viewHeight - 64.0f * s, elUIFont::kRight,
                                    elUIFont::kMiddle, 0.0f);
    const char* modeKeys[3] = {"LBMyRank", "LBFriends", "LBTopPlayers"};
    // The mode indexes the three label keys; a mode outside 0 to 2 shows a fixed fallback text.
    const char16_t* modeText = mode >= 0 && mode <= 2 ? gaMenuBuild::text(modeKeys[mode])
                                                      : u"UNSUPPORTED LEADERBOARD MODE";
    elVec2 size;
    modeText_ = gaMenuBuild::make(view.get(), modeText, 4, centreX, 190.0f * s, elUIFont::kCentre,
                                  elUIFont::kMiddle, 0.0f, &size);
    // The arrows sit 60*s beyond half the wider of the title and the mode label: a width of 400 at
    // s = 1 puts them 260 either side of the centre.
    const float w = std::max(size.x, titleWidth);
    const float offsets[2] = {-(w / 2.0f + 60.0f * s), w / 2.0f + 60.0f * s};
    for (int32_t i = 0; i < 2; ++i) {
        // The left arrow gets id 1 and the right arrow id 2, which onButton turns into mode steps;
        // the right arrow is mirrored by its negative scale.
        arrows_[i] = gaMenuBuild::makeItem(view.get(), "Common/LRButtons", "LRButtons",
                                           centreX + offsets[i], 190.0f * s - 45.0f * s, i + 1);
        arrows_[i]->setScale(i == 0 ? 0.5f : -0.5f, 0.5f);
        addItem(arrows_[i].get());
        const float glyphX = centreX + offsets[i] + (i == 0 ? -50.0f : 50.0f) * s;
        glyphs_[i] =
            gaMenuBuild::makeImage(view.get(), "Common/LRButtons/LRButtons_Xbox", "LRButtons_Xbox",
                                   glyphX, 190.0f * s - 45.0f * s, s, 10);
        // Each glyph shows one half of the button image, the left half beside the left arrow.
        glyphs_[i]->setUVMin(i == 0 ? 0.0f : 0.5f, 0.0f);
        glyphs_[i]->setUVMax(i == 0 ? 0.5f : 1.0f, 1.0f);
        glyphs_[i]->setScale(0.5f * s, s);
    }
    // Applies the current input device so the glyphs start out matching it.
    onInputDeviceChanged(gaInputManager::instance()->padMode != 0);
}

void gaLeaderboard::onInputDeviceChanged(bool pad) {
    for (elSSP<elVisual2d>& glyph : glyphs_) {
        if (glyph) glyph->setVisible(pad);
    }
}

void gaLeaderboard::runFetch(elGameService& online) {
    const int32_t board = gaCurrentLevel::instance()->leaderboardIndex;
    // kSignIn starts a sign-in, whose request handle is dropped, and waits in kSigningIn. Once
    // signed in, the step becomes kRankNeeded and the rank request goes out in the same update. At
    // any later step, losing the sign-in ends the fetch at kShown.
    if (step == kSignIn) {
        elSSP<elGameServiceRequest> dropped;
        online.startSignIn(dropped);
        step = kSigningIn;
    } else if (step == kSigningIn) {
        if (online.isSignedIn()) step = kRankNeeded;
    } else if (!online.isSignedIn()) {
        step = kShown;
    }
    switch (step) {
        case kRankNeeded:
            online.requestPlayerRank(request_, playerRank, board);
            step = kWaitingForRank;
            break;
        case kWaitingForRank:
            if (request_ && request_->isDone()) {
                // A finish() result of true counts as failure. Either way the handle is released,
                // so the next request can use request_.
                step = request_->finish() ? kFailed : kScoresNeeded;
                request_.release();
            }
            break;
        case kScoresNeeded:
            if (mode == kFriends) {
                online.requestFriendScores(request_, scores, board, 0, kEntries);
            } else {
                // Around me starts 7 ranks above the player, clamped at 1: rank 20 starts at 13,
                // rank 3 at 1, and the unknown rank -1 at 1. Other non-friend modes start at rank
                // 1; friends start at 0.
                const int32_t first = mode == kAroundMe ? std::max(playerRank - 7, 1) : 1;
                online.requestScores(request_, scores, board, first, kEntries);
            }
            step = kWaitingForScores;
            break;
        case kWaitingForScores:
            if (request_ && request_->isDone()) {
                const bool failed = request_->finish();
                request_.release();
                if (failed) {
                    step = kFailed;
                } else {
                    // Once the rows are built, kShown issues no more requests until enter resets
                    // the step.
                    buildRows();
                    step = kShown;
                }
            }
            break;
        default: break;
    }
}

void gaLeaderboard::buildRows() {
    elSSP<elViewport> view = gaMainView();
    const float s = gaUIScale::get();
    float y = 240.0f * s + 50.0f * s;
    // The loop runs at least once, so an empty board shows one blank row, and it never makes more
    // than kMaxRows rows.
    const int32_t count = std::clamp(scores.count, 0, kEntries);
    rowCount = 0;
    for (int32_t i = 0; i < std::max(count, 1) && rowCount < kMaxRows; ++i) {
        char16_t rank[256] = u" ";
        char16_t score[64] = u"";
        if (count > 0) {
            const elGameServiceScores::Entry& entry = scores.entries[i];
            char16_t name[64];
            getRowName(entry.name, name);
            wideFormat(rank, sizeof(rank), u"%d. %s", entry.rank, name);
            wideFormatThousands(entry.score, score);
        }
        elVec2 size;
        // The texts are made without a viewport and added after the loop. Each row moves y down by
        // its rank text's height.
        rankTexts_[rowCount] = gaMenuBuild::make(nullptr, rank, 5, viewWidth / 4.0f, y,
                                                 elUIFont::kLeft, elUIFont::kTop, 0.0f, &size);
        scoreTexts_[rowCount] = gaMenuBuild::make(nullptr, score, 5, 3.0f * viewWidth / 4.0f, y,
                                                  elUIFont::kRight, elUIFont::kTop, 0.0f);
        // The player's own row is coloured orange.
        if (count > 0 && scores.entries[i].rank == playerRank) {
            rankTexts_[rowCount]->setColour(1.0f, 0.6f, 0.0f, 1.0f);
            scoreTexts_[rowCount]->setColour(1.0f, 0.6f, 0.0f, 1.0f);
        }
        y += size.y;
        ++rowCount;
    }
    for (int32_t i = 0; i < rowCount; ++i) {
        if (view) {
            view->addVisual(rankTexts_[i].get());
            view->addVisual(scoreTexts_[i].get());
        }
    }
}

void gaLeaderboard::update() {
    gaMenu::update();
    // While a state change is pending, no input is read and nothing is fetched.
    if (pendingTarget != nullptr) return;
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device != nullptr ? device->getPadDevice() : nullptr;
    // These two pad buttons press the left or right arrow and change the mode as a tap on it
    // would.
    if (pad != nullptr && pad->isPressed(0x100)) {
        arrows_[0]->press(0.2f, 0.65f);
        onButton(1);
    } else if (pad != nullptr && pad->isPressed(0x200)) {
        arrows_[1]->press(0.2f, 0.65f);
        onButton(2);
    }
    const gaLeaderboardScores& record = gaLeaderboardScores::instance();
    // The submitting label twinkles while the upload queue has entries and is hidden once the
    // queue is empty.
    if (submitting_) {
        if (record.uploads.empty()) {
            submitting_->setVisible(false);
        } else {
            updateTwinkle(0, submitting_.get(), 0.03f, true);
        }
    }
    elGameService* online = service();
    // Fetching waits while the score record is uploading, so no request runs alongside an upload.
    if (online != nullptr && !record.isUploading()) runFetch(*online);
}

void gaLeaderboard::onButton(int32_t id) {
    if (id == 0) {
        playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kBack), 1.0f);
        goToMenu(returnState, true, 0.3f);
    } else if (id == 1 || id == 2) {
        // Left steps the mode back by one and right steps it forward, wrapping: mode 0 left gives
        // 2, mode 2 right gives 0. Re-entering this state rebuilds the screen for the new mode.
        mode = id == 1 ? (mode + 2) % 3 : (mode + 1) % 3;
        goToMenu(this, true, 0.3f);
    }
}

void gaLeaderboard::exit() {
    gaMenu::exit();
    elSSP<elViewport> view = gaMainView();
    for (elSSP<gaUILayeredItem>& arrow : arrows_) gaMenuBuild::drop(view.get(), arrow);
    gaMenuBuild::drop(view.get(), modeText_);
    gaMenuBuild::drop(view.get(), background_);
    for (int32_t i = 0; i < kMaxRows; ++i) {
        gaMenuBuild::drop(view.get(), rankTexts_[i]);
        gaMenuBuild::drop(view.get(), scoreTexts_[i]);
    }
    clearTitle(view.get());
    removeTwinkles(view.get());
    gaMenuBuild::drop(view.get(), backButton_);
    backItem.release();
    // Items are cleared after their visuals are dropped, so no stale item takes input on re-entry.
    items.clear();
    // The board resets to 0 unless the next state is this screen again, so a mode change keeps the
    // board.
    if (gaStateManager::pendingState() != this) gaCurrentLevel::instance()->leaderboardIndex = 0;
    gaMenuBuild::drop(view.get(), submitting_);
    for (elSSP<elVisual2d>& glyph : glyphs_) gaMenuBuild::drop(view.get(), glyph);
    // Releases any request still open; the next enter starts a new fetch from its first step.
    request_.release();
}
