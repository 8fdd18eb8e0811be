/*
 * Builds the statistics screen on enter. The frame comes first: background, back button and scroll
 * bar. Then comes one title and value pair per row, stacked down a gaMenuReel, and the reel is
 * given its scroll limits. Row texts come from getTitleText and getValueText, which read the
 * campaign, the save file's stats chunk and the achievements. Each update fades every row by its
 * height, keeps the reel and the scroll bar in step, and lets the pad's stick or d-pad scroll.
 * exit tears everything down before the base exit; the back button returns to the main menu.
 */
#include "game/frontend/gaStats.h"

#include <algorithm>

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"
#include "game/presentation/gaUIScrollBar.h"

namespace {

// Indexed by row; the order must match the cases in getValueText, or titles and values will no
// longer line up.
const char* const kTitleKeys[gaStats::kRowCount] = {
    "StatsCompleteTitle",
    "StatsTimePlayedTitle",
    "StatsGalaxiesTitle",
    "StatsPlaylistsTitle",
    "StatsMissionsTitle",
    "StatsAchievementsTitle",
    "StatsBonusesTitle",
    "StatsGalaxy1AttemptedTitle",
    "StatsGalaxy2AttemptedTitle",
    "StatsGalaxy3AttemptedTitle",
    "StatsGalaxy4AttemptedTitle",
    "StatsPlasmaCollectedTitle",
    "StatsPlasmaDeliveredTitle",
    "StatsFuelUsedTitle",
    "StatsFuelRefilledTitle",
    "StatsShieldDamagedTitle",
    "StatsShieldRechargedTitle",
    "StatsDistanceTitle",
    "StatsTimeInLightTitle",
    "StatsTimeInShadowTitle",
    "StatsTimeInOrbitTitle",
    "StatsSunsSavedTitle",
    "StatsNovasTitle",
    "StatsSlingShotsTitle",
    "StatsSolarSurfsTitle",
    "StatsSurfChainTitle",
    "StatsShipsDestroyedTitle",
    "StatsSunsLostTitle",
    "StatsSuperNovasTitle",
    "StatsSunsExpiredTitle",
    "StatsMeteorDestroyedTitle",
    "StatsMinesDetonatedTitle",
};

// Writes "done/total", for example "3/4".
void formatCount(char16_t (&buffer)[256], int32_t done, int32_t total) {
    wideFormat(buffer, sizeof(buffer), u"%i/%i", done, total);
}

// The play-time text is built in a smaller buffer and then copied into the row buffer.
void formatDuration(char16_t (&buffer)[256], float seconds) {
    char16_t text[128];
    formatPlayTime(seconds, text);
    wideFormat(buffer, sizeof(buffer), u"%s", text);
}

}  // namespace

gaStats::gaStats() = default;
gaStats::~gaStats() = default;

void gaStats::getTitleText(int32_t row, char16_t (&buffer)[256]) {
    // Rows outside 0..kRowCount-1 get the empty title.
    const char16_t* text = row >= 0 && row < kRowCount ? gaMenuBuild::text(kTitleKeys[row]) : u"";
    wideFormat(buffer, sizeof(buffer), u"%s", text);
}

void gaStats::getValueText(int32_t row, char16_t (&buffer)[256]) {
    // Cleared first, so a row without a case leaves the empty text.
    buffer[0] = u'\0';
    const gaProgression* campaign = gaProgression::instance();
    const gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    // The counters are unsigned and stop at their largest value: shown as they are, never as
    // a negative number.
    auto count = [&buffer](uint32_t value) { wideFormat(buffer, sizeof(buffer), u"%u", value); };
    // Rounds to a whole number, for example 12.6 becomes "13".
    auto whole = [&buffer](float value) {
        wideFormat(buffer, sizeof(buffer), u"%.0f", static_cast<double>(value));
    };
    switch (row) {
        case 0:
            // Two decimals and a percent sign, for example 42.5 becomes "42.50%".
            wideFormat(buffer, sizeof(buffer), u"%.2f%%",
                       static_cast<double>(campaign->getCompletionPercent()));
            break;
        case 1: formatDuration(buffer, stats.timePlayed); break;
        case 2: {
            int32_t done = 0;
            // The loop uses getGalaxyCount() while the total uses getGalaxyCount(true). A galaxy
            // counts as done only when it has playlists and all of them are completed; an empty
            // galaxy never counts.
            for (int32_t g = 0; g < campaign->getGalaxyCount(); ++g) {
                const gaProgressionGalaxy& galaxy = campaign->getGalaxy(g);
                if (galaxy.playlistCount != 0 &&
                    galaxy.playlistCount == galaxy.completedPlaylistCount) {
                    ++done;
                }
            }
            formatCount(buffer, done, campaign->getGalaxyCount(true));
            break;
        }
        case 3:
            formatCount(buffer, campaign->getCompletedPlaylistCount(),
                        campaign->getPlaylistCount());
            break;
        case 4:
            formatCount(buffer, campaign->getCompletedLevelCount(), campaign->getLevelCount());
            break;
        case 5:
            formatCount(buffer, gaAchievements::instance()->countAwarded(),
                        gaAchievements::kAwardableCount);
            break;
        case 6: {
            int32_t secret = 0;
            int32_t unlocked = 0;
            for (int32_t p = 0; p < campaign->getPlaylistCount(); ++p) {
                const gaProgressionPlaylist& playlist = campaign->getPlaylist(p);
                // Only playlists that need stars count as bonuses, both in the total and in the
                // unlocked count.
                if (playlist.starsRequired <= 0) continue;
                ++secret;
                if (playlist.unlocked) ++unlocked;
            }
            formatCount(buffer, unlocked, secret);
            break;
        }
        case 7:
        case 8:
        case 9:
        // Rows 7 to 10 map to galaxyAttempts[0] to galaxyAttempts[3].
        case 10: count(stats.galaxyAttempts[row - 7]); break;
        case 11: count(stats.plasmaCollected); break;
        case 12: count(stats.plasmaDelivered); break;
        case 13: whole(stats.fuelUsed); break;
        case 14: whole(stats.fuelRefilled); break;
        case 15: whole(stats.shieldDamaged); break;
        case 16: whole(stats.shieldRecharged); break;
        case 17:
            // The format itself comes from the string table and is given the distance as a double.
            wideFormat(buffer, sizeof(buffer), gaMenuBuild::text("StatsDistance"),
                       static_cast<double>(stats.distance));
            break;
        case 18: formatDuration(buffer, stats.timeInLight); break;
        case 19: formatDuration(buffer, stats.timeInShadow); break;
        case 20: formatDuration(buffer, stats.timeInOrbit); break;
        case 21: count(stats.sunsSaved); break;
        case 22: count(stats.novas); break;
        case 23: count(stats.slingShots); break;
        case 24: count(stats.solarSurfs); break;
        case 25: count(stats.longestSurfChain); break;
        case 26: count(stats.shipsDestroyed); break;
        case 27: count(stats.sunsLost); break;
        case 28: count(stats.superNovas); break;
        case 29: count(stats.sunsExpired); break;
        case 30: count(stats.meteorsDestroyed); break;
        case 31: count(stats.minesDetonated); break;
        default: break;
    }
}

// For example, with edge 100, band 120 and a 768-high screen: at y = 160, a = 60/120 = 0.5, which
// cubes to 0.125. At y = 100 or above 668, a = 0. Anywhere between 220 and 548, a = 1.
float gaStats::getRowAlpha(float y, float screenHeight, float edge, float band) {
    float a = 1.0f;
    if (y < edge + band) {
        a = (y - edge) / band;
    } else if (y > screenHeight - edge - band) {
        a = (screenHeight - edge - y) / band;
    }
    a = std::clamp(a, 0.0f, 1.0f);
    return a * a * a;
}

void gaStats::buildFrame() {
    elSSP<elViewport> view = gaMainView();
    const float s = gaUIScale::get();
    background_ = gaMenuBuild::makeImage(view.get(), "FE/MainMenu/MainMenuBG", "MainMenuBG",
                                         centreX, centreY, gaUIScale::getLarger(), 0);
    backButton_ = gaMenuBuild::makeItem(view.get(), "Common/BackButton", "BackButton", 128.0f * s,
                                        128.0f * s, kBackId);
    addItem(backButton_.get());
    backItem = backButton_;
    // The thumb travels 608 units either way from the middle, the length of its track: at the
    // top while the list is at its start, at the bottom at its end.
    scrollBar_ = new gaUIScrollBar(false, 0.0f, 608.0f * s);
    // Inset from the right edge by the larger of 128s and 38.4s². At s = 1 that is 128; at s = 4
    // it is 614.4 rather than 512.
    scrollBar_->setPosition(viewWidth - std::max(128.0f * s, 38.4f * s * s), viewHeight / 2.0f);
    scrollBar_->id = kScrollBarId;
    scrollBar_->breathing = true;
    addItem(scrollBar_.get());
    scrollBar_->addToViewport(view.get());
    // The list and the bar both start at the top.
    scrollBar_->setValue(0.0f);
    scrollValue = 0.0f;
}

void gaStats::enter() {
    gaMenu::enter();
    createStarField();
    // The reel must exist before the rows are built, because createRow adds its sprites to it.
    reel = new gaMenuReel(this, 0.0f, false, true);
    rowFont_ = gaUIScale::getFont(4);
    buildFrame();
    const float s = gaUIScale::get();
    float x = centreX;
    // The first row sits 80s below the reel's first page at 160s.
    float y = 160.0f * s + 80.0f * s;
    for (int32_t i = 0; i < kRowCount; ++i) {
        // Rows after the first get a 40s gap; createRow returns y already moved below the taller
        // of its two texts.
        if (i > 0) y += 40.0f * s;
        const elVec2 next = createRow(i, x, y);
        x = next.x;
        y = next.y;
    }
    // The height from the first page to the bottom of the last row.
    contentHeight = y - 160.0f * s;
    reel->firstPage = elVec2(centreX, 160.0f * s);
    reel->lastPage = elVec2(centreX, y);
    reel->viewMargin = elVec2(centreX, (viewHeight - 320.0f * s) / 2.0f);
    elSSP<elViewport> view = gaMainView();
    reel->addToViewport(view.get());
    setTitle(view.get(), "StatisticsTitle", 0.0f, 2);
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    rowFont_ = nullptr;
}

elVec2 gaStats::createRow(int32_t row, float x, float y) {
    const float s = gaUIScale::get();
    const elVec2 scale = gaUIScale::getVec2();
    char16_t text[256];
    elVec2 titleSize;
    elVec2 valueSize;
    getTitleText(row, text);
    // The title is left-aligned at x/3 and the value right-aligned at 1.6x. The title wraps short
    // of the value's 300s column. For x = 512 and s = 1 the title starts at 170.7, the value ends
    // at 819.2, and the title wraps at 348.5 before the y-scale division.
    elSSP<elVisual2d> title =
        gaMenuBuild::make(nullptr, text, 4, x / 3.0f, y, elUIFont::kLeft, elUIFont::kTop,
                          (1.6f * x - x / 3.0f - 300.0f * s) / scale.y, &titleSize);
    getValueText(row, text);
    elSSP<elVisual2d> value = gaMenuBuild::make(nullptr, text, 4, 1.6f * x, y, elUIFont::kRight,
                                                elUIFont::kTop, 300.0f * s / scale.y, &valueSize);
    reel->addSprite(title.get());
    reel->addSprite(value.get());
    gaMenuFadeRow fadeRow;
    fadeRow.sprites.push_back(title);
    fadeRow.sprites.push_back(value);
    // The title's height alone decides the alpha of the whole row.
    fadeRow.reference = title;
    fadeRows.push_back(fadeRow);
    return elVec2(x, y + std::max(titleSize.y, valueSize.y));
}

void gaStats::update() {
    gaMenu::update();
    updateList(100.0f, 120.0f);
}

void gaStats::updateList(float edge, float band) {
    const float s = gaUIScale::get();
    for (gaMenuFadeRow& row : fadeRows) {
        if (!row.reference) continue;
        // Edge and band are in design units and are scaled here.
        const float a = getRowAlpha(row.reference->position.y, viewHeight, edge * s, band * s);
        for (elSSP<elVisual2d>& sprite : row.sprites) sprite->colour.w = a;
        for (elSSP<elVisual2d>& sprite : row.dimSprites) sprite->colour.w = 0.3f * a;
        for (elSSP<gaUILayeredItem>& item : row.items) item->setAlpha(a);
    }
    if (!reel || !scrollBar_) return;
    // While the reel moves, it drives the bar. Otherwise a bar value that differs from scrollValue
    // drives the reel. Updating scrollValue in the first step keeps the second from pushing the
    // reel back.
    if (reel->isBusy(true)) {
        scrollValue = reel->getScrollFraction();
        scrollBar_->setValue(scrollValue);
    }
    if (scrollBar_->getValue() != scrollValue) {
        scrollValue = scrollBar_->getValue();
        reel->setScrollFraction(scrollValue);
    }
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device != nullptr ? device->getPadDevice() : nullptr;
    if (pad == nullptr) return;
    // The d-pad overrides the stick; up is checked last, so it wins when both are held.
    float d = applyDeadZone(pad->getStick(0).y, 0.2f, 0.75f);
    if (pad->isDown(elInputButton::down)) d = -1.0f;
    if (pad->isDown(elInputButton::up)) d = 1.0f;
    // Small inputs leave the reel alone so drags are not overridden.
    if (std::fabs(d) > 0.1f) {
        // Full deflection sets a speed of 2000s, and the reel coasts on from it.
        reel->velocity = elVec2(0.0f, 2000.0f * s * d);
        reel->state = gaMenuReel::kCoasting;
    }
}

void gaStats::onButton(int32_t id) {
    // Only the back button acts; the scroll bar's id is ignored here.
    if (id != kBackId) return;
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kBack), 1.0f);
    gaStateManager* front = gaStateManager::ensureFrontEnd();
    goToMenu(front != nullptr ? front->findState("gaMainMenu") : nullptr, true, 0.3f);
}

void gaStats::tearDown() {
    elSSP<elViewport> view = gaMainView();
    // Rows are released before the reel that holds their sprites.
    for (gaMenuFadeRow& row : fadeRows) releaseFadeRow(row);
    fadeRows.clear();
    if (reel) {
        reel->removeFromViewport(view.get());
        reel->clearLinks();
        reel.release();
    }
    gaMenuBuild::drop(view.get(), background_);
    if (scrollBar_) scrollBar_->removeFromViewport(view.get());
    scrollBar_.release();
    clearTitle(view.get());
    removeTwinkles(view.get());
    gaMenuBuild::drop(view.get(), backButton_);
    backItem.release();
    items.clear();
}

void gaStats::exit() {
    // Screen objects go first, then the base menu's exit.
    tearDown();
    gaMenu::exit();
}
