/*
 * Shows a scrolling list of the 32 awardable achievements. enter builds the frame and a reel, then
 * lays out one row per id with createRow. Each row's icon, title and description go onto the reel
 * and are sorted into lit or dimmed sprites according to the saved award mask. update passes the
 * scroll limits to the list, and exit tears it all down.
 */
#include "game/frontend/gaAchievementsMenu.h"

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaMainView.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaMenuBuild.h"
#include "game/frontend/gaMenuReel.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/presentation/gaUIScale.h"
#include "game/presentation/gaUIScrollBar.h"

void gaAchievementsMenu::loadResources() { loadTextures(-1); }
void gaAchievementsMenu::releaseResources() { releaseTextures(-1); }

// The part argument is ignored; every call loads the same texture set.
void gaAchievementsMenu::loadTextures(int32_t /*part*/) {
    gaMenuBuild::loadTextureSets({"FE/Achievements"});
}

void gaAchievementsMenu::releaseTextures(int32_t /*part*/) {
    gaMenuBuild::unloadTextureSets({"FE/Achievements"});
}

void gaAchievementsMenu::enter() {
    gaMenu::enter();
    createStarField();
    // rowFont_ is set only while the rows are built and goes back to null at the end of enter.
    rowFont_ = gaUIScale::getFont(4);
    buildFrame();
    reel = new gaMenuReel(this, 0.0f, false, true);
    const float s = gaUIScale::get();
    float x = centreX / 2.0f;
    // Rows start 50 scaled units below the list's top at 230; each later row begins 20 units below
    // where the previous row ended.
    float y = 230.0f * s + 50.0f * s;
    for (int32_t id = 0; id < gaAchievements::kAwardableCount; ++id) {
        if (id > 0) y += 20.0f * s;
        const elVec2 next = createRow(id, x, y);
        x = next.x;
        y = next.y;
    }
    // E.g. with UI scale 1 and rows ending at y 2000, the content height is 1770.
    contentHeight = y - 230.0f * s;
    reel->firstPage = elVec2(centreX / 2.0f, 230.0f * s);
    reel->lastPage = elVec2(centreX / 2.0f, y);
    reel->viewMargin = elVec2(centreX, (viewHeight - 460.0f * s) / 2.0f);
    elSSP<elViewport> view = gaMainView();
    reel->addToViewport(view.get());
    setTitle(view.get(), "AchievementsTitle", 0.0f, 2);
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    rowFont_ = nullptr;
}

elVec2 gaAchievementsMenu::createRow(int32_t id, float x, float y) {
    const float s = gaUIScale::get();
    const elVec2 scale = gaUIScale::getVec2();
    elSSP<elVisual2d> icon =
        gaMenuBuild::makeImage(nullptr, "FE/Achievements", "AchievementIcons", x, y, s, 5);
    icon->setFrameGrid(8, 4);
    icon->setFrame(id, true);
    char16_t text[256];
    elVec2 titleSize;
    elVec2 infoSize;
    gaAchievements::instance()->getTitleText(id, text);
    elSSP<elVisual2d> title = gaMenuBuild::make(
        nullptr, text, 4, x + 128.0f * s, y, elUIFont::kLeft, elUIFont::kBottom, 0.0f, &titleSize);
    gaAchievements::instance()->getInfoText(id, text);
    // Descriptions wrap 20 scaled units before the scroll bar, or before the view's right edge
    // when there is no bar; the width is divided by the vertical UI scale.
    const float barX = scrollBar_ ? scrollBar_->getPosition().x : viewWidth;
    elSSP<elVisual2d> info =
        gaMenuBuild::make(nullptr, text, 4, x + 128.0f * s, y, elUIFont::kLeft, elUIFont::kTop,
                          (barX - 20.0f * s - (x + 128.0f * s)) / scale.y, &infoSize);
    const float rowHeight = titleSize.y + infoSize.y;
    reel->addSprite(icon.get());
    reel->addSprite(title.get());
    reel->addSprite(info.get());
    gaMenuFadeRow row;
    const uint64_t awarded = gaSaveGameManager::instance()->getStats().achievementsAwarded;
    // Awarded ids go to the lit sprites and the others to the dimmed ones; e.g. mask 0b101 lights
    // ids 0 and 2.
    auto& list = (awarded >> id & 1u) != 0 ? row.sprites : row.dimSprites;
    list.push_back(icon);
    list.push_back(title);
    list.push_back(info);
    row.reference = icon;
    fadeRows.push_back(row);
    // The list ends a fifth of the last row's height below its middle line.
    const bool last = id == gaAchievements::kAwardableCount - 1;
    return elVec2(x, y + (last ? rowHeight / 5.0f : rowHeight));
}

void gaAchievementsMenu::update() {
    gaMenu::update();
    updateList(70.0f, 180.0f);
}

void gaAchievementsMenu::exit() {
    gaMenu::exit();
    tearDown();
}
