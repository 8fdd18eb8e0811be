/*
 * Runs the galaxy-choice menu: a paged reel holds one picture per galaxy, and the per-slot texts,
 * overlays, stars, glows and pips are built once on enter and afterwards only faded. enter builds
 * the reel first, because currentPage, the details and the arrows all read its page. update then
 * runs updateDetails and updateGlow, which read the reel's rest state and page blend, before it
 * reads pad, stick and shoulder input. Every move, whether from buttons, input or a swipe, goes
 * through onButton or the reel, and exit drops every visual and releases the reel.
 */
#include "game/frontend/gaGalaxySelectSwipe.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/elMath.h"
#include "engine/core/elToken.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/frontend/gaMenuWidgets.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaText.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace w = gaMenuWidgets;

namespace {

// The texture sets loadResources and releaseResources handle alongside the galaxy pictures.
const char* const kSharedSets[] = {"Common/lockIcon",   "BE/HUD/targetStars",
                                   "FE/GalaxySelect",   "FE/GalaxySelect/DetailOverlay",
                                   "Common/BackButton", "Common/MenuPip"};
// Scale signs for the four glow sprites, one pair each: the same image is drawn as is, mirrored
// horizontally, mirrored both ways and mirrored vertically.
const float kGlowSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

void play(int32_t entry) { playMenuSound(gaSoundTable::instance()->get(entry), 1.0f); }

// The picture's texture set of a galaxy; empty for a galaxy without art.
void pictureSet(int32_t galaxy, char (&buffer)[32]) {
    // A galaxy outside 0 to kSlots-1, or a slot whose art name is null (slots 4 and 5), leaves
    // only the folder prefix; galaxy 1 gives FE/GalaxySelect/oceanus_galaxy.
    const char* art = galaxy >= 0 && galaxy < gaGalaxySelectSwipe::kSlots
                          ? gaGalaxySelectSwipe::kArt[galaxy].name
                          : nullptr;
    std::snprintf(buffer, sizeof(buffer), "FE/GalaxySelect/%s", art != nullptr ? art : "");
}

// Any galaxy outside the art table gets untinted white.
elVec4 colourOf(int32_t galaxy) {
    return galaxy >= 0 && galaxy < gaGalaxySelectSwipe::kSlots
               ? gaGalaxySelectSwipe::kArt[galaxy].colour
               : elVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

void loadSet(const char* name, bool load) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    // Without a graphics device the call does nothing, for a load and an unload alike.
    if (device == nullptr) return;
    if (load) {
        device->loadTextureSet(elTextureResource(name), 0);
    } else {
        device->unloadTextureSet(elTextureResource(name));
    }
}

// The galaxies whose pictures a part of the textures covers.
void artRange(int32_t part, int32_t& first, int32_t& last) {
    // Part 0 covers galaxies 0 and 1 and part 2 covers 2 and 3. Every other part, including the -1
    // the resource calls pass, covers 0 to 3.
    first = part == 2 ? 2 : 0;
    last = part == 0 ? 1 : 3;
}

}  // namespace

// Each galaxy's picture name, its tint and the signs of its detail overlay's scale, which mirror
// the overlay differently per galaxy. Slots 4 and 5 have no art and a zero overlay scale.
const gaGalaxySelectSwipe::Art gaGalaxySelectSwipe::kArt[kSlots] = {
    {"helios_galaxy", {0.9f, 0.3f, 0.0f, 1.0f}, -1.0f, 1.0f},
    {"oceanus_galaxy", {0.0f, 0.3f, 0.6f, 1.0f}, 1.0f, 1.0f},
    {"hyperion_galaxy", {0.0f, 0.5f, 0.3f, 1.0f}, 1.0f, -1.0f},
    {"perses_galaxy", {0.8f, 0.0f, 0.1f, 1.0f}, -1.0f, -1.0f},
    {nullptr, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f},
    {nullptr, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f},
};

// Releases every held sprite and item reference, the per-slot arrays as well as the single
// controls.
gaGalaxySelectSwipe::~gaGalaxySelectSwipe() {
    for (int32_t i = 0; i < kSlots; ++i) {
        names[i].release();
        completions[i].release();
        starTexts[i].release();
        lockReasons[i].release();
    }
    for (auto& star : stars) star.release();
    for (auto& sprite : glows) sprite.release();
    for (auto& sprite : pips) sprite.release();
    for (auto& sprite : overlays) sprite.release();
    backButton.release();
    lockIcon.release();
    leftArrow.release();
    rightArrow.release();
    padGlyph.release();
}

void gaGalaxySelectSwipe::loadResources() {
    // Passing -1 makes artRange span galaxies 0 to 3, so all four pictures load together with the
    // shared sets.
    loadTextures(-1);
    for (const char* set : kSharedSets) loadSet(set, true);
}

void gaGalaxySelectSwipe::releaseResources() {
    releaseTextures(-1);
    for (const char* set : kSharedSets) loadSet(set, false);
}

void gaGalaxySelectSwipe::loadTextures(int32_t part) {
    int32_t first = 0, last = 0;
    artRange(part, first, last);
    for (int32_t g = first; g <= last; ++g) {
        char set[32];
        pictureSet(g, set);
        loadSet(set, true);
    }
}

void gaGalaxySelectSwipe::releaseTextures(int32_t part) {
    int32_t first = 0, last = 0;
    artRange(part, first, last);
    for (int32_t g = first; g <= last; ++g) {
        char set[32];
        pictureSet(g, set);
        loadSet(set, false);
    }
}

int32_t gaGalaxySelectSwipe::currentPage() const { return reel ? reel->currentPage : 0; }

bool gaGalaxySelectSwipe::isPlayable(int32_t galaxy) const {
    return gaProgression::instance()->isGalaxyPlayable(galaxy);
}

// The reel counts as at rest when it is idle or merely pressed. Any other state means it is
// moving, and the details fade out.
bool gaGalaxySelectSwipe::reelAtRest() const {
    return reel && (reel->state == gaMenuReel::kIdle || reel->state == gaMenuReel::kPressed);
}

void gaGalaxySelectSwipe::enter() {
    gaMenu::enter();
    // The glow state is reset, so each entry starts with the one-second pulse once the reel
    // settles.
    glowLevel = glowTarget = glowTimer = 0.0f;
    settled = breathingPhase = false;
    createStarField();
    elViewport* view = gaMainView();
    setTitle(view, "GalaxySelectTitle", 30.0f, 4);
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);

    const gaProgression* progression = gaProgression::instance();
    const int32_t galaxies = progression->getGalaxyCount();
    // One page per galaxy the progression reports, so the page index is the galaxy index every
    // other method uses.
    reel = new gaMenuReel(this, 1352.0f, true, false);
    for (int32_t g = 0; g < galaxies; ++g) {
        char set[32];
        pictureSet(g, set);
        const elVec2 offset;
        reel->addPage(set, g < kSlots && kArt[g].name != nullptr ? kArt[g].name : "", &offset);
    }
    reel->addToViewport(view);

    gaLevelSelection& selection = gaLevelSelection::instance();
    const gaState* previous = gaStateManager::previousState();
    // Coming from the main menu with no galaxy chosen, the screen opens on the galaxy of the
    // playlist that holds the last unlocked level. If no playlist holds that level, the choice
    // stays -1.
    if (previous != nullptr && std::string_view(previous->getName()) == "gaMainMenu" &&
        selection.galaxy == -1) {
        const int32_t playlist = progression->findPlaylistOfLevel(
            gaSaveGameManager::instance()->getProgression().lastUnlockedLevel);
        selection.galaxy = playlist == -1 ? -1 : progression->findGalaxyOfPlaylist(playlist);
    }
    // Clamps the opening page: -1 opens page 0, and a galaxy past the end opens the last page.
    // With 4 galaxies, galaxy 7 opens page 3; with no galaxies the page is 0.
    int32_t shown = selection.galaxy < 0 ? 0 : selection.galaxy;
    if (shown >= galaxies) shown = galaxies > 0 ? galaxies - 1 : 0;
    reel->jumpToPage(shown, true);

    buildDetails(shown);
    buildControls();

    const float s = gaUIScale::get();
    const float l = gaUIScale::getLarger();
    // The four glow sprites start transparent in the opening galaxy's colour, and updateGlow sets
    // their scale and alpha each frame.
    for (int32_t i = 0; i < 4; ++i) {
        elVisual2d* glow = gaMenuBuild::sprite("FE/GalaxySelect", "GalaxyGlow", 8, 5, centreX,
                                               centreY - 60.0f * s, s, s);
        glow->additive = 1;
        const elVec4 c = colourOf(shown);
        glow->setColour(c.x, c.y, c.z, 0.0f);
        glows[i] = glow;
        if (view) view->addVisual(glow);
    }
    // One overlay per slot, scaled by that slot's overlay signs. Only the opening galaxy's overlay
    // starts opaque.
    for (int32_t i = 0; i < kSlots; ++i) {
        elVisual2d* overlay =
            gaMenuBuild::sprite("FE/GalaxySelect/DetailOverlay", "DetailOverlay", 4, 6, centreX,
                                centreY, l * kArt[i].overlayX, l * kArt[i].overlayY);
        overlay->additive = 1;
        overlay->colour.w = i == shown ? 1.0f : 0.0f;
        overlays[i] = overlay;
        if (view) view->addVisual(overlay);
    }
    w::buildPips(pips, galaxies, shown, centreX, viewHeight, 10, view);
    padGlyph = gaMenuBuild::sprite("fonts/buttons_x360", "buttons", 4, 10, viewWidth - 256.0f * s,
                                   128.0f * s, 0.0625f * s, s);
    // The UV range 0.125 to 0.1875 takes one sixteenth of the button sheet, the same fraction as
    // the 0.0625 horizontal scale.
    padGlyph->setUVMin(0.125f, 0.0f);
    padGlyph->setUVMax(0.1875f, 1.0f);
    // Shown only in pad mode; onInputDeviceChanged keeps it in step afterwards.
    padGlyph->setVisible(gaInputManager::instance()->padMode != 0);
    if (view) view->addVisual(padGlyph.get());
}

// Texts are built for all kSlots slots, not only for the galaxies that exist. Only the slot passed
// in starts opaque, and updateDetails fades the others.
void gaGalaxySelectSwipe::buildDetails(int32_t shown) {
    const gaProgression* progression = gaProgression::instance();
    elViewport* view = gaMainView();
    const float s = gaUIScale::get();
    elUIManager* ui = elUIManager::get();
    const elVec2 screen = ui != nullptr ? ui->getScreenSize() : elVec2(viewWidth, viewHeight);
    const float x = screen.x / 2.0f;
    for (int32_t i = 0; i < kSlots; ++i) {
        const float alpha = i == shown ? 1.0f : 0.0f;
        // Sets the alpha, stores the reference and adds the sprite to the view. It reads alpha by
        // reference from the current slot.
        auto place = [&](elSSP<elVisual2d>& held, elVisual2d* sprite) {
            sprite->colour.w = alpha;
            held = sprite;
            if (view) view->addVisual(sprite);
        };
        place(names[i], w::text(progression->getGalaxyNameText(i), 2, elVec2(x, 230.0f * s),
                                elUIFont::kCentre, 0.0f));
        char16_t buffer[256];
        const elVec2 line(x, screen.y / 2.0f + 410.0f * s);
        // A playable galaxy fills its completion and star texts, and any other galaxy fills
        // lockReasons instead, so a slot never holds both.
        if (isPlayable(i)) {
            const gaProgressionGalaxy& galaxy = progression->getGalaxy(i);
            wideFormat(buffer, sizeof(buffer), gaKeyText("PlaylistsComplete"),
                       galaxy.completedPlaylistCount, galaxy.playlistCount);
            place(completions[i], w::text(buffer, 3, line, elUIFont::kCentre, 0.0f));
            wideFormat(buffer, sizeof(buffer), gaKeyText("GalaxyStarsCollected"),
                       progression->getGalaxyStars(i), progression->getMaxGalaxyStars(i));
            place(starTexts[i], w::text(buffer, 6, elVec2(x, screen.y / 2.0f + 470.0f * s),
                                        elUIFont::kCentre, 0.0f));
        } else {
            // A locked galaxy that has levels names the galaxy before it; galaxy 0 names itself. A
            // slot with no galaxy, or one with no levels, shows ComingSoon.
            const int32_t previous = i == 0 ? 0 : i - 1;
            if (progression->isGalaxy(i) && progression->getGalaxyLevelCount(i) > 0) {
                wideFormat(buffer, sizeof(buffer), gaKeyText("LockedItem"),
                           progression->getGalaxyNameText(previous));
            } else {
                wideFormat(buffer, sizeof(buffer), u"%s", gaKeyText("ComingSoon"));
            }
            place(lockReasons[i], w::text(buffer, 3, line, elUIFont::kCentre, 0.0f));
        }
    }
    // Three target stars 64*s apart, at centreX-64s, centreX and centreX+64s. They start hidden
    // when the opening galaxy is locked.
    for (int32_t k = 0; k < 3; ++k) {
        auto* star = new gaUILayeredItem("BE/HUD/TargetStars", "TargetStars", true, 10);
        star->setPosition(centreX - 64.0f * s + 64.0f * s * static_cast<float>(k),
                          centreY + 545.0f * s);
        if (view) star->addToViewport(view);
        if (!isPlayable(shown)) star->setAlpha(0.0f);
        stars[k] = star;
    }
}

void gaGalaxySelectSwipe::buildControls() {
    // The ring selector is made but never drawn, since update hides it. Its inner ring carries the
    // id that selectIfPlayable sends.
    createRingSelector();
    elViewport* view = gaMainView();
    const float s = gaUIScale::get();
    lockIcon = w::lockIcon(9, centreX, centreY - 64.0f * s);
    if (view) lockIcon->addToViewport(view);
    addItem(lockIcon.get());

    // With id kBack, taps reach onButton's back case; the button is also the menu's backItem.
    auto* back = new gaUILayeredItem("Common/BackButton", "BackButton", true, 10);
    back->setPosition(128.0f * s, 128.0f * s);
    if (view) back->addToViewport(view);
    addItem(back);
    back->id = kBack;
    back->breathing = true;
    backItem = back;
    backButton = back;

    for (int32_t side = 0; side < 2; ++side) {
        auto* arrow = new gaUILayeredItem("Common/LRButtons", "LRButtons", true, 10);
        // The right arrow reuses the left arrow's art, mirrored by a negative x scale.
        if (side == 1) arrow->setScale(-1.0f, 1.0f);
        arrow->setPosition(centreX + (side == 0 ? -676.0f : 676.0f) * s, centreY);
        arrow->id = side == 0 ? kLeft : kRight;
        arrow->breathing = true;
        if (view) arrow->addToViewport(view);
        addItem(arrow);
        (side == 0 ? leftArrow : rightArrow) = arrow;
    }
    // Page 0 has nothing to its left; from the next frame on, updateDetails sets the arrows'
    // visibility.
    leftArrow->setShown(currentPage() != 0);
}

void gaGalaxySelectSwipe::update() {
    gaMenu::update();
    const int32_t c = currentPage();
    const bool playable = isPlayable(c);
    if (reel && selector) {
        // The selector takes taps only once the reel has stopped on a playable galaxy.
        selector->targetAlpha = !reel->isBusy(true) && playable ? 1.0f : 0.0f;
        // The rings are never drawn: they only take the taps on the picture in the middle.
        if (elSSP<gaUILayeredItem> inner = selector->getInnerRing()) inner->setVisible(false);
        if (elSSP<gaUILayeredItem> outer = selector->getOuterRing()) outer->setVisible(false);
        if (selector->scanlineA) selector->scanlineA->setVisible(false);
        if (selector->scanlineB) selector->scanlineB->setVisible(false);
    }
    updateDetails();
    if (lockIcon && reel) w::updateLockIcon(*lockIcon, *reel);
    updateGlow(playable);
    w::updatePips(pips, c);
    // While the menu is leaving, the visuals keep animating but no input is read.
    if (isLeaving()) return;

    elInputManager* inputs = elInputManager::getInstance();
    elInputDevice* device = inputs != nullptr ? inputs->getDevice(0) : nullptr;
    int32_t direction = 0;
    if (device != nullptr) {
        const elVec2 stick = device->getStick(0);
        const bool wantLeft = device->isDown(elInputButton::left) || stick.x < -kStickThreshold;
        const bool wantRight = device->isDown(elInputButton::right) || stick.x > kStickThreshold;
        // A fresh press moves at once, but a held button or a stick past kStickThreshold moves
        // only while repeatTimer is zero. Left is checked before right, and A counts only when no
        // direction was given.
        if (device->isPressed(elInputButton::left) || (repeatTimer == 0.0f && wantLeft)) {
            direction = -1;
        } else if (device->isPressed(elInputButton::right) || (repeatTimer == 0.0f && wantRight)) {
            direction = 1;
        } else if (device->isPressed(elInputButton::a) && playable) {
            selectIfPlayable();
        }
    }
    // A shoulder direction overrides the pad and stick direction.
    if (const int32_t shoulder = w::shoulderDirection(repeatTimer)) direction = shoulder;
    if (direction != 0) {
        // Each move re-arms the repeat delay and is sent with the arrow's own id, so onButton's
        // page bounds apply to pad input too.
        repeatTimer = kRepeatDelay;
        gaUILayeredItem* arrow = direction > 0 ? rightArrow.get() : leftArrow.get();
        if (arrow != nullptr) {
            arrow->press(kPressTime, kPressSquash);
            onButton(arrow->id);
        }
    }
}

void gaGalaxySelectSwipe::selectIfPlayable() {
    // Selection goes through the inner ring's id, and only while that ring is shown.
    if (!selector || !isPlayable(currentPage())) return;
    elSSP<gaUILayeredItem> inner = selector->getInnerRing();
    if (inner && inner->shown) onButton(inner->id);
}

void gaGalaxySelectSwipe::updateDetails() {
    const bool atRest = reelAtRest();
    const int32_t c = currentPage();
    int32_t pa = 0, pb = 0;
    if (reel) reel->getPageBlend(pa, pb);
    const elVec4 tint = colourOf(pa);
    // A slot fades toward 1 only when it is the current page and the reel is at rest. The slot's
    // other texts copy the name's alpha.
    for (int32_t i = 0; i < kSlots; ++i) {
        if (!names[i]) continue;
        const float target = atRest && i == c ? 1.0f : 0.0f;
        const float alpha = w::approach(names[i]->colour.w, target);
        names[i]->colour.w = alpha;
        for (elSSP<elVisual2d>* other : {&completions[i], &starTexts[i], &lockReasons[i]}) {
            if (*other) (*other)->colour.w = alpha;
        }
        if (overlays[i]) {
            // The tint lies halfway between the page's colour and white: helios (0.9, 0.3, 0.0)
            // gives (0.95, 0.65, 0.5).
            overlays[i]->setColour((tint.x + 1.0f) / 2.0f, (tint.y + 1.0f) / 2.0f,
                                   (tint.z + 1.0f) / 2.0f, alpha);
        }
    }
    const gaProgression* progression = gaProgression::instance();
    // lowestStars sets how many of the three stars are drawn; a value of 2 shows the first two.
    const int32_t lowest = progression->isGalaxy(c) ? progression->getGalaxy(c).lowestStars : 0;
    const float starTarget = atRest && isPlayable(c) ? 1.0f : 0.0f;
    for (int32_t k = 0; k < 3; ++k) {
        if (!stars[k]) continue;
        elSSP<elVisual2d> main = stars[k]->getMainVisual();
        if (!main) continue;
        main->setVisible(k < lowest);
        stars[k]->setAlpha(w::approach(main->colour.w, starTarget));
    }
    if (backButton) {
        const float target = atRest ? 1.0f : 0.0f;
        elSSP<elVisual2d> main = backButton->getMainVisual();
        const float alpha = w::approach(main ? main->colour.w : 0.0f, target);
        backButton->setAlpha(alpha);
        // While the reel moves, the back button's id is -1, which onButton ignores, so a tap
        // mid-swipe does nothing.
        backButton->id = target > 0.0f ? kBack : -1;
        if (padGlyph) padGlyph->colour.w = alpha;
    }
    // The arrows stay shown during a swipe. At rest they hide only on the first and last page.
    const bool busy = reel && !atRest;
    const int32_t last = progression->getGalaxyCount() - 1;
    if (leftArrow) leftArrow->setShown(busy || c != 0);
    if (rightArrow) rightArrow->setShown(busy || c != last);
}

void gaGalaxySelectSwipe::updateGlow(bool playable) {
    // When the reel settles, the pulse restarts from zero; when it starts moving again, the timer
    // keeps running.
    const bool nowSettled = reel && !reel->isBusy(true);
    if (nowSettled != settled) {
        settled = nowSettled;
        if (settled) {
            glowTimer = 0.0f;
            breathingPhase = false;
        }
    }
    glowTarget = nowSettled && playable ? 1.0f : 0.0f;
    // approach gets 1.0 while the glow rises and 4.0 while it falls.
    glowLevel = w::approach(glowLevel, glowTarget, glowLevel < glowTarget ? 1.0f : 4.0f);
    using elMath::kTwoPi;
    float angle = 0.0f;
    float amplitude = 0.0f;
    // First comes a one-second pulse on stepTime with amplitude 0.6. Then a 3.5-second breathing
    // cycle runs on scaledStepTime with amplitude 0.2, wrapping by subtracting the period.
    if (!breathingPhase) {
        glowTimer += gaGame::stepTime;
        if (glowTimer >= 1.0f) {
            glowTimer = 0.0f;
            breathingPhase = true;
        }
        angle = glowTimer * kTwoPi;
        amplitude = 0.6f;
    } else {
        glowTimer += gaGame::scaledStepTime;
        if (glowTimer >= 3.5f) glowTimer -= 3.5f;
        angle = glowTimer / 3.5f * kTwoPi;
        amplitude = 0.2f;
    }
    // d goes from 0 to 1 and back over a cycle, so brightness spans 0.6 to 0.9 and size spans 0.8
    // to 0.8 plus the amplitude. In the pulse, glowTimer 0.5 gives angle pi, d 1, brightness 0.9
    // and size 1.4.
    const float d = (1.0f - std::cos(angle)) / 2.0f;
    const float brightness = 0.3f * d + 0.6f;
    const float size = amplitude * d + 0.8f;
    int32_t pa = 0, pb = 0;
    // The colour blends between the two pages the reel shows, by the t it returns, so the glow
    // changes colour during a swipe.
    const float t = reel ? reel->getPageBlend(pa, pb) : 0.0f;
    const elVec4 a = colourOf(pa);
    const elVec4 b = colourOf(pb);
    const float s = gaUIScale::get();
    for (int32_t i = 0; i < 4; ++i) {
        if (!glows[i]) continue;
        glows[i]->setScale(2.0f * s * size * kGlowSigns[i][0], 2.0f * s * size * kGlowSigns[i][1]);
        glows[i]->setColour(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                            glowLevel * brightness);
    }
}

void gaGalaxySelectSwipe::onInputDeviceChanged(bool padMode) {
    if (padGlyph) padGlyph->setVisible(padMode);
}

// The focused id is ignored: activation always tries to select the current galaxy.
void gaGalaxySelectSwipe::activateFocused(int32_t /*id*/) { selectIfPlayable(); }

void gaGalaxySelectSwipe::onButton(int32_t id) {
    const int32_t galaxies = gaProgression::instance()->getGalaxyCount();
    gaStateManager* front = gaStateManager::frontEnd();
    switch (id) {
        case kSelect:
            play(gaSoundTable::kAccept);
            // The chosen galaxy is stored before the switch, so the next screen and a later
            // re-entry both find it.
            gaLevelSelection::instance().galaxy = currentPage();
            if (gaState* next = front ? front->findState("gaPlaylistLevelSelect") : nullptr) {
                goToMenu(next, true, 0.3f);
            }
            break;
        case kBack:
            play(gaSoundTable::kBack);
            if (gaState* next = front ? front->findState("gaMainMenu") : nullptr) {
                goToMenu(next, true, 0.3f);
            }
            break;
        case kLeft:
            // Left and right stop at the first and last galaxy; at an end, neither the sound nor
            // the animation plays.
            if (reel && reel->currentPage > 0) {
                play(gaSoundTable::kMove);
                reel->animateToPage(reel->currentPage - 1);
            }
            break;
        case kRight:
            if (reel && reel->currentPage < galaxies - 1) {
                play(gaSoundTable::kMove);
                reel->animateToPage(reel->currentPage + 1);
            }
            break;
        default: break;
    }
}

// Gives a swipe the same sound and arrow press as a button move, on the side of the requested
// page.
void gaGalaxySelectSwipe::onReelPageRequested(int32_t page) {
    play(gaSoundTable::kMove);
    const int32_t c = currentPage();
    if (page < c && leftArrow) leftArrow->press(kPressTime, kPressSquash);
    if (page > c && rightArrow) rightArrow->press(kPressTime, kPressSquash);
}

void gaGalaxySelectSwipe::releaseDetails() {
    elViewport* view = gaMainView();
    for (int32_t i = 0; i < kSlots; ++i) {
        gaMenuBuild::drop(view, names[i]);
        gaMenuBuild::drop(view, completions[i]);
        gaMenuBuild::drop(view, starTexts[i]);
        gaMenuBuild::drop(view, lockReasons[i]);
    }
    for (auto& star : stars) gaMenuBuild::drop(view, star);
}

void gaGalaxySelectSwipe::exit() {
    gaMenu::exit();
    elViewport* view = gaMainView();
    clearTitle(view);
    for (auto& overlay : overlays) gaMenuBuild::drop(view, overlay);
    // The reel is detached from the viewport and its links are cleared before it is released.
    if (reel) {
        reel->removeFromViewport(view);
        reel->clearLinks();
        reel.release();
    }
    gaMenuBuild::drop(view, backButton);
    gaMenuBuild::drop(view, lockIcon);
    for (auto& glow : glows) gaMenuBuild::drop(view, glow);
    gaMenuBuild::drop(view, padGlyph);
    for (auto& pip : pips) gaMenuBuild::drop(view, pip);
    releaseDetails();
    gaMenuBuild::drop(view, leftArrow);
    gaMenuBuild::drop(view, rightArrow);
}
