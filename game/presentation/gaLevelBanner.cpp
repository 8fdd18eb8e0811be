/*
 * Runs the level-opening banner as a small state machine driven by update. show snaps a resting
 * follow camera to the overview, dims the scene, and hides the HUD and objects. build then lays
 * out four shadowed texts and the goal icon off screen at one and a half view widths. slide eases
 * them to the centre over kSlideTime, the hold pulses the prompt for kHoldTime, and a second slide
 * moves them past the left edge before the level script is told the level started. clear undoes
 * build and does nothing when nothing is built.
 */
#include "game/presentation/gaLevelBanner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/core/elStringTable.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaMainView.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaHUDLevel.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/presentation/gaUIScale.h"

namespace {

using elMath::kPi;
// Texts draw on layer 10 and shadows on layer 5, so every shadow sits beneath every text.
constexpr int32_t kTextLayer = 10;
constexpr int32_t kShadowLayer = 5;
// Font classes passed to gaUIScale::getFont: one for the title, name and subtitle, and one for the
// prompt.
constexpr int32_t kTextClass = 2;
constexpr int32_t kPromptClass = 3;

struct GoalIcon {
    const char* set;
    const char* texture;
    const char* prompt;
};

// The icon and prompt of goal kinds 0 (time), 1 (fuel) and 2 (damage); every other kind has no
// icon and the generic prompt.
const GoalIcon kGoalIcons[3] = {
    {"BE/HUD/MissionIcons/TimeIcon_Lrg", "TimeIcon_Lrg", "PrepareToLaunchTime"},
    {"BE/HUD/MissionIcons/FuelGoal_Lrg", "FuelGoal_Lrg", "PrepareToLaunchFuel"},
    {"BE/HUD/MissionIcons/HeatDamageIcon_Lrg", "HeatDamageIcon_Lrg", "PrepareToLaunchHeat"},
};
const char* const kGenericPrompt = "PrepareToLaunch";
const char16_t kFreePlayTitle[] = u"FastTracking";

// Falls back to a single space when there is no string table, so callers always get a string to
// format.
const char16_t* stringText(const char* key) {
    const elStringTable* strings = elStringTable::getInstance();
    return strings != nullptr ? strings->getText(key) : u" ";
}

}  // namespace

gaLevelBanner::~gaLevelBanner() { clear(); }

// Only kinds 0 to 2 have a large icon set; any other kind loads nothing.
void gaLevelBanner::preloadIcon(int32_t levelType) {
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (device != nullptr && levelType >= 0 && levelType < 3)
        device->loadTextureSet(elTextureResource(kGoalIcons[levelType].set), 1);
}

// Unloads all three icon sets, whichever kind was preloaded.
void gaLevelBanner::releaseIcons() {
    if (wsGraphicsDevice* device = wsGraphicsDevice::get()) {
        for (const GoalIcon& goal : kGoalIcons)
            device->unloadTextureSet(elTextureResource(goal.set));
    }
}

void gaLevelBanner::clear() {
    if (!built) return;
    elViewport* view = gaMainView();
    // Uses release rather than removeFrom, so the glyphs and the font textures they hold go with
    // the sprites.
    for (gaHUDText* text : {&title, &levelName, &subtitle, &prompt}) text->release(view);
    if (icon) icon->removeFromViewport(view);
    icon.release();
    built = false;
}

void gaLevelBanner::show() {
    clear();
    // Only a camera resting on the follow pose, with the follow pose also its target, is snapped
    // to the overview. One already at or heading to the overview is left alone.
    if (gaLevelCamera* camera = dynamic_cast<gaLevelCamera*>(gaGameCamera::get())) {
        if (camera->currentPose == camera->followPoseId &&
            camera->targetPose == camera->followPoseId) {
            camera->currentPose = gaLevelCamera::kOverview;
            camera->targetPose = gaLevelCamera::kOverview;
        }
    }
    state = kSlideIn;
    // This is the dimming; the fade back to 0 when the hold ends lifts it.
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.75f, 0.5f);
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(false);
    if (gaWorld* world = gaWorld::get()) {
        for (int32_t i = 0; i < world->getObjectCount(); ++i)
            if (gaObject* object = world->getObject(i)) object->setVisible(false);
    }
    timer = 0.0f;
    const int32_t goalKind = gaCurrentGoalKind();
    // The scripted kind moves the name and subtitle nearer the middle: 0.45 and 0.55 of the height
    // instead of 0.35 and 0.65.
    scripted = goalKind == gaProgression::kTypeScripted;
    build(goalKind);
}

void gaLevelBanner::build(int32_t goalKind) {
    const elViewport* view = gaMainView();
    // Every position below is a fraction of these sizes, which are zero when there is no main
    // view.
    viewWidth = view != nullptr ? static_cast<float>(view->x1 - view->x0) : 0.0f;
    viewHeight = view != nullptr ? static_cast<float>(view->y1 - view->y0) : 0.0f;

    char16_t titleText[64] = {};
    char16_t nameText[64] = {};
    char16_t subtitleText[64] = {};
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    // Free play and indexes outside the campaign put the free-play title in both the title and
    // name lines and leave the subtitle empty.
    if (level == gaCurrentLevel::kFreePlay || progression == nullptr ||
        !progression->isLevel(level)) {
        wideFormat(titleText, sizeof titleText, u"%s", kFreePlayTitle);
        wideFormat(nameText, sizeof nameText, u"%s", kFreePlayTitle);
    } else {
        progression->getMissionNumberText(level, titleText);
        wideFormat(nameText, sizeof nameText, u"%s", stringText(progression->getLevel(level).name));
        char16_t welcome[256] = {};
        progression->getGalaxyWelcomeText(level, welcome);
        wideFormat(subtitleText, sizeof subtitleText, u"%s", welcome);
    }
    // Uses the same 0 to 2 range as kGoalIcons; any other kind gets the generic prompt and no
    // icon.
    const bool hasIcon = goalKind >= 0 && goalKind < 3;
    char16_t promptText[256] = {};
    // The prompt is a format of no arguments.
    wideFormat(promptText, sizeof promptText,
               stringText(hasIcon ? kGoalIcons[goalKind].prompt : kGenericPrompt));

    const elUIFont* textFont = gaUIScale::getFont(kTextClass);
    const elUIFont* promptFont = gaUIScale::getFont(kPromptClass);
    const elUIManager* ui = elUIManager::get();
    const float uiWidth = ui != nullptr ? ui->getScreenSize().x : viewWidth;
    const float h = viewHeight;
    // Everything starts one view width right of centre, and slide brings it to 0.5 width. For
    // example, a 1280-wide view starts at x 1920 and settles at 640.
    const float startX = 1.5f * viewWidth;
    title.layout(textFont, titleText, elVec2(startX, 0.15f * h), elUIFont::kCentre,
                 elUIFont::kMiddle, uiWidth);
    levelName.layout(textFont, nameText, elVec2(startX, (scripted ? 0.45f : 0.35f) * h),
                     elUIFont::kCentre, elUIFont::kMiddle);
    subtitle.layout(textFont, subtitleText, elVec2(startX, (scripted ? 0.55f : 0.65f) * h),
                    elUIFont::kCentre, elUIFont::kMiddle);
    // The prompt wraps at the UI width divided by the vertical UI scale factor, while the title
    // wraps at the UI width as it is.
    const float promptWrap = uiWidth / gaUIScale::getVec2().y;
    // placeSliding never moves the prompt; slide places it at the centre when the hold begins.
    prompt.layout(promptFont, promptText, elVec2(startX, 0.92f * h), elUIFont::kCentre,
                  elUIFont::kBottom, promptWrap);
    for (gaHUDText* text : {&title, &levelName, &subtitle, &prompt}) {
        text->setLayers(kTextLayer, kShadowLayer);
        text->addTo(gaMainView());
        text->setAlpha(1.0f);
        text->setVisible(true);
    }
    if (hasIcon) {
        icon = new gaUILayeredItem(kGoalIcons[goalKind].set, kGoalIcons[goalKind].texture, true,
                                   kTextLayer);
        icon->setPosition(startX, 0.5f * h);
        icon->addToViewport(gaMainView());
        icon->setVisible(true);
    }
    // Alpha was just set to 1, so the first pulseAlpha call turns this step to -0.05.
    pulseStep = 0.0f;
    built = true;
}

void gaLevelBanner::setVisible(bool visible) {
    // Before a build, or once idle, there is nothing on screen to toggle.
    if (!built || state == kIdle) return;
    for (gaHUDText* text : {&title, &levelName, &subtitle}) text->setVisible(visible);
    if (icon) icon->setVisible(visible);
    // The prompt shows from the build until the slide out begins.
    prompt.setVisible(visible && state != kSlideOut);
    // Until the slide out begins, the scene stays dimmed behind the banner with the HUD and the
    // level's objects hidden, whatever the menu that was over it brought back.
    if (!visible || state == kSlideOut) return;
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, -0.75f, 0.3f);
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(false);
    if (gaWorld* world = gaWorld::get()) world->setObjectsVisible(false);
}

void gaLevelBanner::placeSliding(float x) {
    const float h = viewHeight;
    title.moveTo(elVec2(x, 0.15f * h));
    levelName.moveTo(elVec2(x, (scripted ? 0.45f : 0.35f) * h));
    subtitle.moveTo(elVec2(x, (scripted ? 0.55f : 0.65f) * h));
    if (icon) icon->setPosition(x, 0.5f * h);
}

void gaLevelBanner::update() {
    if (!built) return;
    const float dt = gaGame::scaledStepTime;
    if (state == kSlideIn || state == kSlideOut) {
        slide();
        return;
    }
    if (state != kHold) return;
    // Moves alpha by 0.05 per update rather than per second, so the pulse rate follows the step
    // rate.
    pulseAlpha(*prompt.text, 0.05f);
    timer += dt;
    // The comparison is strict, so the hold ends on the first step after more than 1.5 s has built
    // up.
    if (timer <= kHoldTime) return;
    // From here the banner hands the scene back: the fade lifts, the HUD and objects show, and the
    // camera blends toward the ship.
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(0, 0.0f, 0.5f);
    state = kSlideOut;
    if (gaHUDManager* hud = gaHUDManager::get()) hud->setVisible(true);
    if (gaWorld* world = gaWorld::get()) world->setObjectsVisible(true);
    timer = 0.0f;
    if (gaLevelCamera* camera = dynamic_cast<gaLevelCamera*>(gaGameCamera::get()))
        camera->setTargetPose(camera->followPoseId);
    prompt.setVisible(false);
}

void gaLevelBanner::slide() {
    // The timer is clamped to [0, kSlideTime], so the last step lands exactly on the end position.
    timer = std::clamp(timer + gaGame::scaledStepTime, 0.0f, kSlideTime);
    // A cosine ease from 0 to 1. At half the slide time, e = (1 - cos(pi/2)) / 2 = 0.5, so the
    // texts are halfway.
    const float e = (1.0f - std::cos(kPi * timer / kSlideTime)) / 2.0f;
    const bool in = state == kSlideIn;
    // Sliding in runs from 1.5 to 0.5 view widths (right edge to centre); sliding out runs from
    // 0.5 to -0.5 (centre to past the left edge).
    const float start = (in ? 1.5f : 0.5f) * viewWidth;
    const float end = (in ? 0.5f : -0.5f) * viewWidth;
    placeSliding(start + (end - start) * e);
    // The slide ends on its time, not on e reaching 1, which the cosine of a rounded pi never
    // quite gives.
    if (timer < kSlideTime) return;
    timer = 0.0f;
    if (in) {
        state = kHold;
        prompt.moveTo(elVec2(0.5f * viewWidth, 0.92f * viewHeight));
        prompt.setVisible(true);
        return;
    }
    // From here setVisible does nothing; the sprites stay built until clear.
    state = kIdle;
    for (gaHUDText* text : {&title, &levelName, &subtitle}) text->setVisible(false);
    if (icon) icon->setVisible(false);
    // The script hears this only at the end of the slide out, after the HUD and objects have
    // returned.
    callScriptFunction(*gaLevelScriptHost::instance(), "levelStarted", nullptr, nullptr);
}

void gaLevelBanner::pulseAlpha(elVisual2d& sprite, float step) {
    if (sprite.colour.w <= 0.1f) {
        pulseStep = step;
    } else if (sprite.colour.w >= 0.9f) {
        pulseStep = -step;
    }
    sprite.colour.w += pulseStep;
}
