/*
 * Builds and runs the front-end level select: an outer reel with one page per galaxy (at most
 * six), where each page is a vertical reel of playlist rows holding mission buttons. enter builds
 * the pieces in a set order: backgrounds, reels and rows, back button, headers, lock icon, pips,
 * default-focus scrolling, button links, highlight, then arrows. update then fades and crossfades
 * the backgrounds, headers, rows and scroll bars each frame from the reel's page and motion.
 * fadeRows and rowGalaxies are parallel vectors, one entry per playlist row, and defaultFocus
 * holds one button per galaxy. onButton handles back, page turns and starting a mission, while
 * exit and the destructor release everything through releaseAll.
 */
#include "game/frontend/gaPlaylistLevelSelect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>

#include "engine/core/elStringTable.h"
#include "engine/core/elToken.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaMenuWidgets.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaText.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"
#include "game/presentation/gaUIScrollBar.h"

namespace w = gaMenuWidgets;

namespace {

struct Background {
    const char* textureSet;
    const char* texture;
};
// One background per galaxy slot; the last two slots have none, so those galaxies load no
// background set and get no background sprite.
const Background kBackgrounds[gaPlaylistLevelSelect::kSlots] = {
    {"FE/playlistSelect/HeliosPlaylistBG", "HeliosPlaylistBG"},
    {"FE/playlistSelect/OceanusPlaylistBG", "OceanusPlaylistBG"},
    {"FE/playlistSelect/HyperionPlaylistBG", "HyperionPlaylistBG"},
    {"FE/playlistSelect/PersesPlaylistBG", "PersesPlaylistBG"},
    {nullptr, nullptr},
    {nullptr, nullptr},
};
// Loaded or unloaded with every part, whichever half of the galaxies is involved.
const char* const kSharedSets[] = {"FE/PlaylistSelect/MissionButton", "FE/PlaylistSelect/Icons",
                                   "Common/GCButton"};
// The string table's language whose texts need a taller title line.
constexpr int32_t kRussian = 9;

void play(int32_t entry) { playMenuSound(gaSoundTable::instance()->get(entry), 1.0f); }

// Every helper reads the same progression instance, and the shown code never checks it for null.
const gaProgression& campaign() { return *gaProgression::instance(); }

// Capped at six so galaxy indexes stay within the six-entry kBackgrounds table.
int32_t galaxyCount() { return std::min(campaign().getGalaxyCount(), 6); }

int32_t galaxyOfLevel(int32_t level) {
    const int32_t playlist = campaign().findPlaylistOfLevel(level);
    // −1 when the level is in no playlist, which then differs from every real galaxy index.
    return playlist == -1 ? -1 : campaign().findGalaxyOfPlaylist(playlist);
}

// Part 0 covers the first half of the galaxies, part 2 the second half, and any other value all of
// them. With five galaxies: part 0 covers 0..1, part 2 covers 2..4, part 1 covers 0..4. Without a
// graphics device nothing is loaded or unloaded.
void forEachSet(int32_t part, bool load) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr) return;
    const int32_t n = galaxyCount();
    const int32_t first = part == 2 ? n / 2 : 0;
    const int32_t last = part == 0 ? n / 2 - 1 : n - 1;
    auto apply = [&](const char* name) {
        if (load) {
            device->loadTextureSet(elTextureResource(name), 0);
        } else {
            device->unloadTextureSet(elTextureResource(name));
        }
    };
    for (int32_t g = first; g <= last; ++g) {
        if (kBackgrounds[g].textureSet != nullptr) apply(kBackgrounds[g].textureSet);
    }
    for (const char* set : kSharedSets) apply(set);
}

}  // namespace

// Passes false, so items are dropped without being removed from a viewport.
gaPlaylistLevelSelect::~gaPlaylistLevelSelect() { releaseAll(false); }

void gaPlaylistLevelSelect::loadTextures(int32_t part) { forEachSet(part, true); }

void gaPlaylistLevelSelect::releaseTextures(int32_t part) { forEachSet(part, false); }

// Page 0 when no reel exists yet.
int32_t gaPlaylistLevelSelect::currentPage() const { return reel ? reel->currentPage : 0; }

bool gaPlaylistLevelSelect::reelAtRest() const {
    // Pressed counts as at rest, so touching the reel without dragging does not hide the headers.
    return reel && (reel->state == gaMenuReel::kIdle || reel->state == gaMenuReel::kPressed);
}

// True if any galaxy's inner list is busy, not only the list on the current page.
bool gaPlaylistLevelSelect::anyListBusy() const {
    if (!reel) return false;
    for (const elSSP<gaMenuReel>& list : reel->children) {
        if (list && list->isBusy(false)) return true;
    }
    return false;
}

void gaPlaylistLevelSelect::enter() {
    gaMenu::enter();
    createStarField();
    const gaState* previous = gaStateManager::previousState();
    const std::string_view from = previous != nullptr ? previous->getName() : "";
    // The jukebox moves to the next track unless we came from the galaxy swiper or the
    // leaderboard, which keeps the music going across those screens.
    if (from != "gaGalaxySelectSwipe" && from != "gaLeaderboard") {
        gaJukebox::instance()->playNextTrack(true);
    }
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    elViewport* view = gaMainView();
    const float s = gaUIScale::get();
    const float l = gaUIScale::getLarger();
    const int32_t n = galaxyCount();
    for (int32_t g = 0; g < n; ++g) {
        if (kBackgrounds[g].textureSet == nullptr) continue;
        backgrounds[g] = gaMenuBuild::sprite(kBackgrounds[g].textureSet, kBackgrounds[g].texture, 4,
                                             1, centreX, centreY, l, l);
        if (view) view->addVisual(backgrounds[g].get());
    }
    int32_t shown = gaLevelSelection::instance().galaxy;
    // A stored galaxy outside the built pages falls back to page 0.
    if (shown < 0 || shown >= n) shown = 0;
    // buildReel fills fadeRows, rowGalaxies and defaultFocus, which the focus and linking steps
    // below depend on.
    buildReel(shown);

    auto* back = new gaUILayeredItem("Common/BackButton", "BackButton", true, 22);
    back->setPosition(128.0f * s, 128.0f * s);
    if (view) back->addToViewport(view);
    addItem(back);
    back->id = kBack;
    back->breathing = true;
    backItem = back;
    backButton = back;

    buildHeaders(shown);
    lockIcon = w::lockIcon(20, centreX, centreY - 64.0f * s);
    if (view) lockIcon->addToViewport(view);
    addItem(lockIcon.get());
    w::buildPips(pips, n, shown, centreX, viewHeight, 22, view);
    scrollToDefaultFocus();
    // scrollToDefaultFocus has already moved each list so that this button starts centred.
    setFocus(defaultFocus[currentPage()].get());
    linkMissionButtons();

    highlight = gaMenuBuild::sprite("FE/PlaylistSelect/MissionButton", "MissionButtonHighlight", 4,
                                    100, 0.0f, 0.0f, s, s);
    highlight->setVisible(false);
    if (view) view->addVisual(highlight.get());
    // Must follow buildHeaders, because the arrows are placed from titles[0] and widestTitle.
    buildArrows();
    // Called once by hand so the starting page gets the same breathing, menu flags and focus as a
    // page reached by scrolling.
    onReelPageChanged(shown);
}

void gaPlaylistLevelSelect::buildReel(int32_t shown) {
    const float s = gaUIScale::get();
    const float k = scaleX;
    elViewport* view = gaMainView();
    const int32_t n = galaxyCount();
    // The outer reel's page width is the view width in unscaled units.
    reel = new gaMenuReel(this, viewWidth / s, false, false);
    reel->setPageCount(n);
    for (int32_t g = 0; g < n; ++g) {
        elSSP<gaMenuReel> list = new gaMenuReel(this, 1014.0f, true, true);
        bool lockNoteShown = false;
        const int32_t playlists = campaign().getGalaxy(g).playlistCount;
        for (int32_t i = 0; i < playlists; ++i) buildPlaylistRow(lockNoteShown, g, i, *list);
        // rows is the number of gaps between rows, and is 0 for an empty or one-row galaxy.
        const float rows = static_cast<float>(std::max(playlists, 1) - 1);
        list->viewMargin = elVec2(centreX, centreY - 200.0f * s);
        list->firstPage = elVec2(centreX, 200.0f * s);
        list->lastPage = elVec2(centreX, 500.0f * s + 240.0f * s * rows);
        // Scrolling and a scroll bar are enabled only when the rows are taller than the view's
        // middle band. With s = 1 and centreY = 540 the band is 680, so two playlists (540) do not
        // scroll and three (780) do.
        list->inputEnabled = 2.0f * (centreY - 200.0f * s) < 300.0f * s + 240.0f * s * rows;
        if (list->inputEnabled) {
            auto* bar = new gaUIScrollBar(false, 0.0f, 608.0f * s);
            if (view) bar->addToViewport(view);
            // The bar sits at least 128·s from the right edge, and further in when 38.4·scaleX² is
            // larger.
            bar->setPosition(viewWidth - std::max(128.0f * s, 38.4f * k * k), viewHeight / 2.0f);
            addItem(bar);
            bar->id = kScrollBarBase + g;
            scrollBars[g] = bar;
        }
        reel->addChild(list.get(), g);
    }
    reel->addToViewport(view);
    reel->jumpToPage(shown, true);
}

// Adds one fadeRows entry and one rowGalaxies entry together, so index r means the same row in
// both. lockNoteShown limits the lock reason to the first locked playlist in a galaxy; later
// locked rows show only their name.
void gaPlaylistLevelSelect::buildPlaylistRow(bool& lockNoteShown, int32_t galaxy, int32_t position,
                                             gaMenuReel& list) {
    const float s = gaUIScale::get();
    const gaProgression& progression = campaign();
    const int32_t p = progression.getGalaxy(galaxy).playlists[position];
    const gaProgressionPlaylist& playlist = progression.getPlaylist(p);
    fadeRows.emplace_back();
    rowGalaxies.push_back(galaxy);
    gaMenuFadeRow& row = fadeRows.back();
    // Rows are 240·s apart, starting 380·s down the list.
    const float y = 380.0f * s + 240.0f * s * static_cast<float>(position);

    const char16_t* name = progression.getPlaylistNameText(p);
    char16_t title[512];
    if (playlist.unlocked || lockNoteShown) {
        wideFormat(title, sizeof(title), u"%s", name);
    } else {
        char16_t reason[256];
        // A star requirement gives the "secret" text with the count. Otherwise the text names the
        // playlist before p by global index, and playlist 0 names itself.
        if (playlist.starsRequired != 0) {
            wideFormat(reason, sizeof(reason), gaKeyText("LockedSecret"), playlist.starsRequired);
        } else {
            const int32_t before = p == 0 ? 0 : p - 1;
            char16_t beforeName[128];
            wideFormat(beforeName, sizeof(beforeName), u"%s",
                       progression.getPlaylistNameText(before));
            wideFormat(reason, 248 * sizeof(char16_t), gaKeyText("LockedItem"), beforeName);
        }
        wideFormat(title, sizeof(title), u"%s - %s", name, reason);
        lockNoteShown = true;
    }
    elVisual2d* text =
        w::text(title, 3, elVec2(centreX - 740.0f * s, y - 120.0f * s), elUIFont::kLeft, 0.0f);
    if (playlist.unlocked) {
        row.sprites.emplace_back(text);
    } else {
        // Locked titles go in dimSprites at 0.3 alpha, so updateRows keeps them at 0.3 of the
        // row's fade.
        text->colour.w = 0.3f;
        row.dimSprites.emplace_back(text);
    }
    list.addSprite(text);
    elVec2 at(centreX - 620.0f * s, y);
    // The buttons start 620·s left of centre, and each call moves position 280·s right.
    for (int32_t j = 0; j < playlist.levelCount; ++j) buildMissionButton(at, p, j, list, row);
}

void gaPlaylistLevelSelect::buildMissionButton(elVec2& position, int32_t p, int32_t j,
                                               gaMenuReel& list, gaMenuFadeRow& row) {
    const float s = gaUIScale::get();
    const gaProgression& progression = campaign();
    const int32_t l = progression.getPlaylist(p).levels[j];
    auto* button = new gaUILayeredItem(true);
    button->addLayer("FE/PlaylistSelect/MissionButton", "MissionButton", 10, 0.0f, 0.0f);
    button->setPosition(position.x, position.y);
    button->halfSize = elVec2(140.0f * s, 110.0f * s);
    button->breathing = true;
    button->menuFlag = true;
    button->hoverScale = 1.0f;
    row.items.emplace_back(button);
    // row.item ends as the row's last button, whose height updateRows and the row-skipping checks
    // use.
    row.item = button;
    addItem(button);
    // The id carries the level index; onButton recovers it by subtracting kMissionBase.
    button->id = kMissionBase + l;
    if (progression.isLevel(l) && progression.getLevel(l).unlocked) {
        const gaProgressionLevel& level = progression.getLevel(l);
        const int32_t type = level.levelType;
        const gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
        const bool inSlots = l < gaSaveGameChunkProgression::kLevelSlots;
        // Completed means inside the saved slots and either a positive best score or a
        // non-negative best result.
        const bool completed = inSlots && (results.bestScore[l] > 0 || results.bestResult[l] >= 0);
        const int32_t shownStars =
            completed && type != gaProgression::kTypeScripted ? level.stars : 0;
        // Scripted levels and the levels of playlist 0 get no star row.
        if (type != gaProgression::kTypeScripted && p != 0) {
            buildTargetStars(shownStars, list, elVec2(position.x, position.y + 30.0f * s), row);
        }
        buildMissionLabel(position, type, list, p, j, row);
        // A saved level outside the campaign counts as the first.
        const int32_t last = progression.getLastUnlockedLevel();
        const int32_t galaxy = galaxyOfLevel(l);
        // Buttons are built in order, so the last one to pass wins. In the galaxy that holds the
        // last unlocked level only that level's button may take it, and in any other galaxy the
        // last unlocked button built does.
        if (galaxy >= 0 && galaxy < kSlots && (galaxy != galaxyOfLevel(last) || l == last)) {
            defaultFocus[galaxy] = button;
        }
    } else {
        // Locked levels show a padlock at 0.3 alpha in dimSprites; the button stays selectable,
        // and onButton plays an error for it.
        elVisual2d* padlock = gaMenuBuild::sprite("FE/PlaylistSelect/Icons", "Padlock", 4, 11,
                                                  position.x, position.y, s, s);
        padlock->colour.w = 0.3f;
        list.addSprite(padlock);
        row.dimSprites.emplace_back(padlock);
    }
    list.addItem(button);
    position.x += 280.0f * s;
}

void gaPlaylistLevelSelect::buildTargetStars(int32_t count, gaMenuReel& list,
                                             const elVec2& position, gaMenuFadeRow& row) {
    const float s = gaUIScale::get();
    // The three stars sit at x − 64·s, x and x + 64·s. Earned stars use the first quarter of the
    // sheet (u 0..0.25) and the rest the second quarter. For example, count = 2 gives two earned
    // stars and one empty one; the width scale 0.25·s matches the quarter-wide slice.
    for (int32_t i = 0; i < 3; ++i) {
        elVisual2d* star = gaMenuBuild::sprite(
            "BE/HUD/TargetStars", "TargetStars", 4, 11,
            position.x - 64.0f * s + 64.0f * s * static_cast<float>(i), position.y, 0.25f * s, s);
        const float u0 = i < count ? 0.0f : 0.25f;
        star->setUVMin(u0, 0.0f);
        star->setUVMax(u0 + 0.25f, 1.0f);
        list.addSprite(star);
        row.sprites.emplace_back(star);
    }
}

void gaPlaylistLevelSelect::buildMissionLabel(const elVec2& position, int32_t type,
                                              gaMenuReel& list, int32_t p, int32_t j,
                                              gaMenuFadeRow& row) {
    const float s = gaUIScale::get();
    char16_t number[32];
    // Shows the playlist's position and the mission number, both counted from 1, so the third
    // mission of the second playlist reads "2-3".
    wideFormat(number, sizeof(number), u"%i-%i", campaign().getPlaylistPosition(p) + 1, j + 1);
    // Scripted levels keep the label on the button's centre; the others raise it 35·s to make room
    // for the stars below.
    const float d = type == gaProgression::kTypeScripted ? 0.0f : 35.0f * s;
    elVec2 size;
    elVisual2d* label =
        w::text(number, 4, elVec2(position.x, position.y - d), elUIFont::kCentre, 0.0f, &size);
    label->drawOrder = 11;
    list.addSprite(label);
    row.sprites.emplace_back(label);
    const char* icon = type == gaProgression::kTypeTime     ? "TimeIcon"
                       : type == gaProgression::kTypeFuel   ? "FuelIcon"
                       : type == gaProgression::kTypeDamage ? "ShieldIcon"
                                                            : nullptr;
    // Scripted and other untyped levels get no icon.
    if (icon == nullptr) return;
    // With an icon, the label moves right by 35·s and the icon goes left of the text by half its
    // width plus 52.5·s. The fuel icon sits 35·s above the button centre, the others 31·s.
    label->position.x += 35.0f * s;
    const float e = type == gaProgression::kTypeFuel ? 0.0f : 4.0f;
    elVisual2d* sprite = gaMenuBuild::sprite("FE/PlaylistSelect/Icons", icon, 4, 11,
                                             label->position.x - size.x / 2.0f - 52.5f * s,
                                             position.y - (35.0f - e) * s, 0.25f * s, s);
    sprite->setUVMax(0.25f, 1.0f);
    list.addSprite(sprite);
    row.sprites.emplace_back(sprite);
}

void gaPlaylistLevelSelect::buildHeaders(int32_t shown) {
    const float s = gaUIScale::get();
    const gaProgression& progression = campaign();
    elViewport* view = gaMainView();
    const elStringTable* strings = elStringTable::getInstance();
    const bool russian = strings != nullptr && strings->currentLanguage() == kRussian;
    // The widest galaxy title across all pages, used by buildArrows so the arrows clear every
    // title.
    widestTitle = 0.0f;
    const float titleY = (russian ? 90.0f : 100.0f) * s;
    const float starY = titleY + (russian ? 84.0f : 64.0f) * s;
    auto place = [&](elSSP<elVisual2d>& held, elVisual2d* sprite, float alpha) {
        sprite->drawOrder = 22;
        sprite->colour.w = alpha;
        held = sprite;
        if (view) view->addVisual(sprite);
    };
    for (int32_t g = 0; g < galaxyCount(); ++g) {
        // Only the shown galaxy's headers start visible; updateHeaders fades the others as pages
        // change.
        const float current = g == shown ? 1.0f : 0.0f;
        const bool playable = progression.isGalaxyPlayable(g);
        char16_t buffer[256];
        wideFormat(buffer, sizeof(buffer), u"%s", progression.getGalaxyNameText(g));
        elVec2 titleSize;
        place(titles[g],
              w::text(buffer, 2, elVec2(centreX, titleY), elUIFont::kCentre, 0.0f, &titleSize),
              current);
        widestTitle = std::max(widestTitle, titleSize.x);
        wideFormat(buffer, sizeof(buffer), u"%i/%i", progression.getGalaxyStars(g),
                   progression.getMaxGalaxyStars(g));
        elVec2 size;
        elVisual2d* count =
            w::text(buffer, 3, elVec2(centreX, starY), elUIFont::kCentre, 0.0f, &size);
        // The count moves right by 30·s, and the star icon goes at the left edge of the unshifted
        // text.
        count->position.x += 30.0f * s;
        place(starCounts[g], count, current);
        auto* icon = new gaUILayeredItem("BE/HUD/TargetStars", "TargetStars", true, 22);
        icon->setPosition(centreX - size.x / 2.0f, starY);
        if (view) icon->addToViewport(view);
        starIcons[g] = icon;
        // The general locked note is built for every galaxy but starts visible only on a shown
        // galaxy that cannot be played; update fades it afterwards.
        place(
            lockedNotes[g],
            w::text(gaKeyText("LockedGeneral"), 3, elVec2(centreX, starY), elUIFont::kCentre, 0.0f),
            g == shown && !playable ? 1.0f : 0.0f);
        if (!playable) {
            // A locked galaxy with levels names the galaxy before it (galaxy 0 names itself); one
            // without levels says it is coming soon. Only unplayable galaxies get a lock reason.
            const int32_t before = g == 0 ? 0 : g - 1;
            if (progression.getGalaxyLevelCount(g) > 0) {
                char16_t name[128];
                wideFormat(name, sizeof(name), u"%s", progression.getGalaxyNameText(before));
                wideFormat(buffer, sizeof(buffer), gaKeyText("LockedItem"), name);
            } else {
                wideFormat(buffer, sizeof(buffer), u"%s", gaKeyText("ComingSoon"));
            }
            place(
                lockReasons[g],
                w::text(buffer, 3, elVec2(centreX, centreY + 410.0f * s), elUIFont::kCentre, 0.0f),
                current);
        }
    }
}

void gaPlaylistLevelSelect::buildArrows() {
    const float s = gaUIScale::get();
    elViewport* view = gaMainView();
    const float widest = widestTitle;
    const elVec2 origin = titles[0] ? titles[0]->position : elVec2(centreX, 100.0f * s);
    for (int32_t side = 0; side < 2; ++side) {
        auto* arrow =
            new gaUILayeredItem("Common/LRButtons/LRButtons_Med", "LRButtons_Med", true, 21);
        // The right arrow is the same texture mirrored horizontally.
        if (side == 1) arrow->setScale(-1.0f, 1.0f);
        // Each arrow sits 60·s beyond half the widest title, so no page's title overlaps it.
        const float dx = 60.0f * s + widest / 2.0f;
        arrow->setPosition(origin.x + (side == 0 ? -dx : dx), origin.y + 30.0f * s);
        arrow->id = side == 0 ? kLeftArrow : kRightArrow;
        arrow->breathing = true;
        if (view) arrow->addToViewport(view);
        addItem(arrow);
        (side == 0 ? leftArrow : rightArrow) = arrow;
    }
    const bool pad = gaInputManager::instance()->padMode != 0;
    // The left glyph uses the left half of the sheet and the right glyph the right half; both show
    // only in pad mode.
    lbGlyph =
        gaMenuBuild::sprite("Common/LRButtons/LRButtons_Xbox", "LRButtons_Xbox", 5, 21,
                            leftArrow->position.x - 50.0f * s, leftArrow->position.y, 0.5f * s, s);
    lbGlyph->setUVMax(0.5f, 1.0f);
    rbGlyph = gaMenuBuild::sprite("Common/LRButtons/LRButtons_Xbox", "LRButtons_Xbox", 3, 21,
                                  rightArrow->position.x + 50.0f * s, rightArrow->position.y,
                                  0.5f * s, s);
    rbGlyph->setUVMin(0.5f, 0.0f);
    lbGlyph->setVisible(pad);
    rbGlyph->setVisible(pad);
    if (view) {
        view->addVisual(lbGlyph.get());
        view->addVisual(rbGlyph.get());
    }
}

// Moves each galaxy's list so its default-focus button lands on the view's vertical centre, and
// sets the scroll bar to match. Galaxies without a default focus or a list are skipped.
void gaPlaylistLevelSelect::scrollToDefaultFocus() {
    for (int32_t g = 0; g < galaxyCount(); ++g) {
        elSSP<gaMenuReel> list = reel ? reel->getChild(g) : elSSP<gaMenuReel>();
        if (!defaultFocus[g] || !list) continue;
        list->move(true, 0.0f, centreY - defaultFocus[g]->position.y);
        if (scrollBars[g]) scrollBars[g]->setValue(list->getScrollFraction());
    }
}

// Links each mission button to its neighbours. Left and right wrap within the row. Up and down go
// to the nearest row with buttons in the same galaxy, wrapping from first row to last, and the
// column is clamped to that row's last button. For example, j = 3 linking to a two-button row goes
// to its button 1.
void gaPlaylistLevelSelect::linkMissionButtons() {
    const int32_t rows = static_cast<int32_t>(fadeRows.size());
    for (int32_t r = 0; r < rows; ++r) {
        const std::vector<elSSP<gaUILayeredItem>>& buttons = fadeRows[r].items;
        const int32_t count = static_cast<int32_t>(buttons.size());
        if (count == 0) continue;
        // The galaxy's first and last rows that hold buttons: a row without any is passed over.
        int32_t first = r, last = r;
        while (first > 0 && rowGalaxies[first - 1] == rowGalaxies[r]) --first;
        while (last + 1 < rows && rowGalaxies[last + 1] == rowGalaxies[r]) ++last;
        // Stops back at from when no other row in the galaxy has buttons, so a lone row links up
        // and down to itself.
        auto nextRow = [&](int32_t from, int32_t step) {
            int32_t at = from;
            do {
                at = at + step > last ? first : (at + step < first ? last : at + step);
            } while (fadeRows[at].items.empty() && at != from);
            return at;
        };
        const int32_t above = nextRow(r, -1);
        const int32_t below = nextRow(r, 1);
        for (int32_t j = 0; j < count; ++j) {
            gaUILayeredItem* button = buttons[j].get();
            // Buttons with a negative id are left unlinked.
            if (button->id < 0) continue;
            link(button, kRight, buttons[(j + 1) % count].get());
            link(button, kLeft, buttons[(j + count - 1) % count].get());
            const auto& up = fadeRows[above].items;
            const auto& down = fadeRows[below].items;
            link(button, kUp, up[std::min(j, static_cast<int32_t>(up.size()) - 1)].get());
            link(button, kDown, down[std::min(j, static_cast<int32_t>(down.size()) - 1)].get());
        }
    }
}

void gaPlaylistLevelSelect::update() {
    gaMenu::update();
    const int32_t c = currentPage();
    w::updatePips(pips, c);
    // All backgrounds are hidden first; then the reel's page blend shows page p opaque beneath and
    // page q on top at alpha t, which crossfades them while scrolling.
    for (elSSP<elVisual2d>& background : backgrounds) {
        if (background) background->setVisible(false);
    }
    if (reel) {
        int32_t p = 0, q = 0;
        const float t = reel->getPageBlend(p, q);
        if (p >= 0 && p < kSlots && backgrounds[p]) {
            backgrounds[p]->setVisible(true);
            backgrounds[p]->colour.w = 1.0f;
            backgrounds[p]->drawOrder = 1;
        }
        if (q >= 0 && q < kSlots && backgrounds[q]) {
            backgrounds[q]->setVisible(true);
            backgrounds[q]->colour.w = t;
            backgrounds[q]->drawOrder = 2;
        }
    }
    updateHeaders();
    if (lockIcon && reel) w::updateLockIcon(*lockIcon, *reel);
    updateRows();
    const bool atRest = reelAtRest();
    const bool playable = campaign().isGalaxyPlayable(c);
    for (int32_t g = 0; g < kSlots; ++g) {
        if (!lockedNotes[g]) continue;
        // The lock note fades in only on the current, unplayable galaxy, and only while the reel
        // and every list are at rest.
        const float target = !anyListBusy() && atRest && !playable && g == c ? 1.0f : 0.0f;
        lockedNotes[g]->colour.w = w::approach(lockedNotes[g]->colour.w, target);
    }
    if (highlight) {
        // The highlight follows the focused item only while it is a mission button with its menu
        // flag set, which onReelPageChanged grants only on the current playable page.
        const bool onMission = focused && focused->menuFlag && focused->id >= kMissionBase;
        if (onMission) highlight->setPosition(focused->position.x, focused->position.y);
        highlight->setVisible(onMission);
    }
    updateScrollBar();
    if (!isLeaving()) {
        // A shoulder press turns the page through the same path as tapping an arrow, including its
        // press animation. repeatTimer sets the hold-repeat rate.
        if (const int32_t direction = w::shoulderDirection(repeatTimer)) {
            repeatTimer = kRepeatDelay;
            gaUILayeredItem* arrow = direction > 0 ? rightArrow.get() : leftArrow.get();
            if (arrow != nullptr) {
                arrow->press(kPressTime, kPressSquash);
                onButton(arrow->id);
            }
        }
    }
    const bool pad = gaInputManager::instance()->padMode != 0;
    const int32_t lastGalaxy = galaxyCount() - 1;
    // While the reel moves both arrows show; at rest the arrow pointing past the first or last
    // page is hidden.
    if (leftArrow) leftArrow->setShown(!atRest || c != 0);
    if (rightArrow) rightArrow->setShown(!atRest || c != lastGalaxy);
    if (lbGlyph) lbGlyph->setVisible(leftArrow && leftArrow->shown && pad);
    if (rbGlyph) rbGlyph->setVisible(rightArrow && rightArrow->shown && pad);
}

void gaPlaylistLevelSelect::updateHeaders() {
    const bool atRest = reelAtRest();
    const int32_t c = currentPage();
    // Titles fade in only for the current page at rest. Star counts, star icons and scroll bars
    // also need the galaxy to be playable, and lock reasons copy the title's alpha.
    for (int32_t g = 0; g < kSlots; ++g) {
        if (!titles[g]) continue;
        const float a = atRest && c == g ? 1.0f : 0.0f;
        const float b = campaign().isGalaxyPlayable(g) ? a : 0.0f;
        titles[g]->colour.w = w::approach(titles[g]->colour.w, a);
        if (lockReasons[g]) lockReasons[g]->colour.w = titles[g]->colour.w;
        float countAlpha = 0.0f;
        if (starCounts[g]) {
            starCounts[g]->colour.w = w::approach(starCounts[g]->colour.w, b);
            countAlpha = starCounts[g]->colour.w;
        }
        if (starIcons[g]) starIcons[g]->setAlpha(countAlpha);
        if (scrollBars[g]) {
            scrollBars[g]->setAlpha(countAlpha);
            // A scroll bar keeps its id only when fully opaque; otherwise it gets −1.
            scrollBars[g]->id = countAlpha == 1.0f ? kScrollBarBase + g : -1;
        }
    }
    if (backButton) {
        const float target = atRest && !anyListBusy() ? 1.0f : 0.0f;
        elSSP<elVisual2d> main = backButton->getMainVisual();
        backButton->setAlpha(w::approach(main ? main->colour.w : 0.0f, target));
        // The back button's id is −1 while it fades out, and is restored as soon as the reel and
        // lists settle.
        backButton->id = target > 0.0f ? kBack : -1;
    }
}

void gaPlaylistLevelSelect::updateRows() {
    const float s = gaUIScale::get();
    const int32_t c = currentPage();
    const bool playable = campaign().isGalaxyPlayable(c);
    for (size_t r = 0; r < fadeRows.size(); ++r) {
        gaMenuFadeRow& row = fadeRows[r];
        // A row without buttons has no height to fade by.
        if (!row.item) continue;
        const float y = row.item->position.y;
        float a = 1.0f;
        // Rows fade as they near the top or bottom band. With s = 1, a row at y = 230 gets a =
        // (230 − 110)/240 = 0.5; the value is clamped to 0..1 and cubed, giving alpha 0.125.
        if (y - 150.0f * s < 200.0f * s) {
            a = (y - 110.0f * s) / (240.0f * s);
        } else if (y + 90.0f * s > viewHeight - 200.0f * s) {
            a = (viewHeight - 50.0f * s - y) / (240.0f * s);
        }
        a = std::clamp(a, 0.0f, 1.0f);
        const float alpha = a * a * a;
        for (elSSP<elVisual2d>& sprite : row.sprites) sprite->colour.w = alpha;
        for (elSSP<elVisual2d>& sprite : row.dimSprites) sprite->colour.w = 0.3f * alpha;
        // Buttons breathe only on the current playable galaxy and when more than half visible.
        const bool enabled = rowGalaxies[r] == c && playable && alpha > 0.5f;
        for (elSSP<gaUILayeredItem>& button : row.items) {
            button->setAlpha(alpha);
            button->breathing = enabled;
        }
    }
}

// Keeps the current page's list and scroll bar in step. While the list is busy or not at rest, the
// list sets the bar; otherwise a bar value that differs from the last stored fraction means the
// bar was moved, so it sets the list. scrollFractions holds the last synced value.
void gaPlaylistLevelSelect::updateScrollBar() {
    const int32_t c = currentPage();
    if (c < 0 || c >= kSlots || !scrollBars[c] || !reel) return;
    elSSP<gaMenuReel> list = reel->getChild(c);
    if (!list) return;
    gaUIScrollBar& bar = *scrollBars[c];
    if (list->isBusy(true) ||
        (list->state != gaMenuReel::kIdle && list->state != gaMenuReel::kPressed)) {
        scrollFractions[c] = list->getScrollFraction();
        bar.setValue(scrollFractions[c]);
    }
    const float v = bar.getValue();
    if (v != scrollFractions[c]) {
        scrollFractions[c] = v;
        list->setScrollFraction(v);
    }
}

// Only the new page's buttons, and only if its galaxy is playable, breathe and carry the menu
// flag. Focus goes to that galaxy's default button and is scrolled into view as if reached by
// navigation.
void gaPlaylistLevelSelect::onReelPageChanged(int32_t page) {
    if (page < 0 || page >= galaxyCount()) return;
    const bool playable = campaign().isGalaxyPlayable(page);
    for (size_t r = 0; r < fadeRows.size(); ++r) {
        const bool on = rowGalaxies[r] == page && playable;
        for (elSSP<gaUILayeredItem>& button : fadeRows[r].items) {
            button->breathing = on;
            button->menuFlag = on;
        }
    }
    setFocus(page < kSlots ? defaultFocus[page].get() : nullptr);
    onFocusChanged(focused.get(), true);
}

// Only focus moved by navigation scrolls the list. The item is brought into the band from 200·s +
// 150·s down to viewHeight − 200·s − 90·s. For example, with s = 1 and viewHeight = 1080, an item
// at y = 850 scrolls up by 60.
void gaPlaylistLevelSelect::onFocusChanged(gaUILayeredItem* item, bool byNavigation) {
    if (item == nullptr || !byNavigation || !reel) return;
    elSSP<gaMenuReel> list = reel->getChild(reel->currentPage);
    if (!list) return;
    const float s = gaUIScale::get();
    const float y = item->position.y;
    const float bottom = viewHeight - 200.0f * s;
    if (bottom < y + 90.0f * s) {
        list->animateBy(0.0f, bottom - (y + 90.0f * s));
    } else if (200.0f * s > y - 150.0f * s) {
        list->animateBy(0.0f, 200.0f * s - (y - 150.0f * s));
    }
}

// Same rule as update: a glyph shows in pad mode while the reel moves, or when its page edge is
// not reached.
void gaPlaylistLevelSelect::onInputDeviceChanged(bool padMode) {
    const bool moving = !reelAtRest();
    const int32_t c = currentPage();
    if (lbGlyph) lbGlyph->setVisible(padMode && (moving || c != 0));
    if (rbGlyph) rbGlyph->setVisible(padMode && (moving || c != galaxyCount() - 1));
}

void gaPlaylistLevelSelect::onButton(int32_t id) {
    const int32_t c = currentPage();
    // Each press stores the current page, so the next visit opens on this galaxy.
    gaLevelSelection::instance().galaxy = c;
    const gaProgression& progression = campaign();
    if (id == kBack) {
        play(gaSoundTable::kBack);
        gaStateManager* front = gaStateManager::frontEnd();
        if (gaState* next = front ? front->findState("gaGalaxySelectSwipe") : nullptr) {
            goToMenu(next, true, 0.3f);
        }
        return;
    }
    if (id >= kMissionBase && id - kMissionBase < progression.getLevelCount()) {
        const int32_t level = id - kMissionBase;
        // Only buttons of the current page's galaxy start missions, so a button still reachable on
        // a neighbouring page does nothing.
        if (galaxyOfLevel(level) != c) return;
        if (progression.getLevel(level).unlocked) {
            startMission(level);
        } else {
            play(gaSoundTable::kError);
        }
        return;
    }
    // Page turns are bounded to 0..galaxyCount − 1; at either end the press is silent.
    if (id == kLeftArrow && reel && reel->currentPage > 0) {
        play(gaSoundTable::kMove);
        reel->animateToPage(reel->currentPage - 1);
    } else if (id == kRightArrow && reel && reel->currentPage < galaxyCount() - 1) {
        play(gaSoundTable::kMove);
        reel->animateToPage(reel->currentPage + 1);
    }
}

void gaPlaylistLevelSelect::startMission(int32_t level) {
    // Records the level both as the selection and in the save chunk, marking the chunk dirty,
    // before switching to the level state.
    gaLevelSelection::setLevel(gaLevelSelection::instance(), level);
    gaSaveGameChunkProgression& chunk = gaSaveGameManager::instance()->getProgression();
    chunk.lastUnlockedLevel = level;
    chunk.dirty = true;
    gaCurrentLevel::instance()->levelIndex = level;
    play(gaSoundTable::kAccept);
    goToMenu(gaStateLevel::ensure(), true, 0.3f);
}

// With removeFromView false the view is null, and items are dropped without being taken out of any
// viewport. Every slot is reset, so enter can rebuild from empty.
void gaPlaylistLevelSelect::releaseAll(bool removeFromView) {
    elViewport* view = removeFromView ? gaMainView() : nullptr;
    for (gaMenuFadeRow& row : fadeRows) releaseFadeRow(row);
    fadeRows.clear();
    rowGalaxies.clear();
    for (auto& sprite : backgrounds) gaMenuBuild::drop(view, sprite);
    if (reel) {
        if (view) reel->removeFromViewport(view);
        reel->clearLinks();
        reel.release();
    }
    gaMenuBuild::drop(view, backButton);
    for (auto& item : defaultFocus) item.release();
    for (int32_t g = 0; g < kSlots; ++g) {
        gaMenuBuild::drop(view, titles[g]);
        gaMenuBuild::drop(view, starCounts[g]);
        gaMenuBuild::drop(view, lockedNotes[g]);
        gaMenuBuild::drop(view, starIcons[g]);
        gaMenuBuild::drop(view, lockReasons[g]);
        gaMenuBuild::drop(view, pips[g]);
        // The bar is held in a local copy while its slot is released, and that copy is then
        // dropped.
        elSSP<gaUILayeredItem> bar = scrollBars[g].get();
        scrollBars[g].release();
        gaMenuBuild::drop(view, bar);
        scrollFractions[g] = 0.0f;
    }
    gaMenuBuild::drop(view, lockIcon);
    gaMenuBuild::drop(view, highlight);
    gaMenuBuild::drop(view, leftArrow);
    gaMenuBuild::drop(view, rightArrow);
    gaMenuBuild::drop(view, lbGlyph);
    gaMenuBuild::drop(view, rbGlyph);
}

void gaPlaylistLevelSelect::exit() {
    // Navigation and focus are cleared first, so no link or focus still points at an item that
    // releaseAll drops.
    clearNavigation();
    focused.release();
    releaseAll(true);
    gaMenu::exit();
}
