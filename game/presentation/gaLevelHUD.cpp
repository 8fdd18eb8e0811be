/*
 * Loads the HUD texture sets and creates the fixed items when constructed, starting hidden;
 * buildSunIndicators later adds the indicators for the loaded level and resets every item. Each
 * other method passes its call on to the fixed items first and then to the indicators. setVisible
 * also reaches the tutorial manager and the first player's object, so showing or hiding the HUD
 * shows or hides them too. The destructor drops every item before it unloads the texture sets they
 * draw from.
 */
#include "game/presentation/gaLevelHUD.h"

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaMainView.h"
#include "game/core/gaPlayerList.h"
#include "game/frontend/gaProgression.h"
#include "game/presentation/gaHUDBar.h"
#include "game/presentation/gaHUDItemSunTarget.h"
#include "game/presentation/gaHUDItemTarget.h"
#include "game/presentation/gaHUDItemTimer.h"
#include "game/presentation/gaHUDItemTotalValueTracker.h"
#include "game/presentation/gaHUDLevel.h"
#include "game/presentation/gaLevelTutorials.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"

// The constructor loads these sets and the destructor unloads the same list, so a set named here
// is held exactly as long as the HUD lives; the array's size is kTextureSetCount, so the two
// change together.
const char* const gaLevelHUD::kTextureSets[kTextureSetCount] = {
    "BE/HUD",
    "BE/HUD/TargetStars",
    "BE/HUD/FillBar",
    "BE/HUD/Indicators",
    "BE/HUD/ShieldIcon",
    "BE/HUD/FuelIcon",
    "BE/HUD/FuelGoal",
    "BE/HUD/HeatDamageIcon",
    "BE/HUD/TimeIcon",
};

gaLevelHUD::gaLevelHUD() {
    // With no graphics device no set is loaded, but the items are still built.
    if (wsGraphicsDevice* device = wsGraphicsDevice::get()) {
        for (const char* set : kTextureSets) device->loadTextureSet(elTextureResource(set), 0);
    }
    // The width is x1 - x0, so x0 0 and x1 1024 give 1024; with no main view it stays 0 and the
    // items get that.
    if (const elViewport* view = gaMainView()) viewWidth = static_cast<float>(view->x1 - view->x0);
    // The fixed items, in the order of every forwarded call: the two bars, the target stars,
    // the goal's running figure, and the ring on the aimed-at sun.
    const int32_t goalKind = gaCurrentGoalKind();
    addFixedItem(std::make_unique<gaHUDItemShieldBar>(viewWidth));
    addFixedItem(std::make_unique<gaHUDItemFuel>(viewWidth));
    addFixedItem(std::make_unique<gaHUDItemTarget>(viewWidth));
    // A time goal gets the timer; any other goal kind gets the running-total tracker, which is
    // told the kind.
    if (goalKind == gaProgression::kTypeTime) {
        addFixedItem(std::make_unique<gaHUDItemTimer>(viewWidth));
    } else {
        addFixedItem(std::make_unique<gaHUDItemTotalValueTracker>(goalKind, viewWidth));
    }
    addFixedItem(std::make_unique<gaHUDItemSunTarget>());
    // Starting hidden also hides the tutorial messages and the first player's object, if they
    // exist yet.
    setVisible(false);
}

gaLevelHUD::~gaLevelHUD() {
    // The items are destroyed here, before the unload below, so none of them outlives the textures
    // it uses.
    fixedItems.clear();
    indicators.clear();
    if (wsGraphicsDevice* device = wsGraphicsDevice::get()) {
        for (const char* set : kTextureSets) device->unloadTextureSet(elTextureResource(set));
    }
}

void gaLevelHUD::buildSunIndicators() {
    // The indicators point into the loaded level's objects; they go with this HUD, which the
    // back end deletes before the world lets that level go.
    gaLevelWorld* world = dynamic_cast<gaLevelWorld*>(gaWorld::get());
    // A missing world, a world that is not a gaLevelWorld, or a single-screen level returns before
    // the reset below, leaving the indicators as they were.
    if (world == nullptr || world->singleScreen) return;
    // Suns, then stations, then meteors: every forwarded call reaches the indicators in this
    // order. The list is not cleared first, so each call appends another set.
    for (gaObjectSun* sun : world->suns) {
        auto indicator = std::make_unique<gaHUDItemSunIndicator>();
        indicator->setTarget(sun);
        indicators.push_back(std::move(indicator));
    }
    for (gaLevelObject* station : world->stations) {
        auto indicator = std::make_unique<gaHUDItemStationIndicator>();
        indicator->setTarget(station);
        indicators.push_back(std::move(indicator));
    }
    // Only objects whose isMeteor() is true get an indicator.
    for (const auto& object : world->objects) {
        if (!object->isMeteor()) continue;
        auto indicator = std::make_unique<gaHUDItemMeteorIndicator>();
        indicator->setTarget(object.get());
        indicators.push_back(std::move(indicator));
    }
    reset();
}

void gaLevelHUD::reset() {
    // Besides resetting each item, this turns the level-wide object display back on.
    for (const auto& item : fixedItems) item->reset();
    for (const auto& indicator : indicators) indicator->reset();
    objectsVisible = true;
}

void gaLevelHUD::update() {
    // A hidden fixed item is not updated; indicators are updated whether shown or not.
    for (const auto& item : fixedItems)
        if (item->isVisible()) item->update();
    for (const auto& indicator : indicators) indicator->update();
}

void gaLevelHUD::setVisible(bool visible) {
    for (const auto& item : fixedItems) item->setVisible(visible);
    for (const auto& indicator : indicators) indicator->setVisible(visible);
    // The tutorials follow only when the tutorial manager is a gaLevelTutorials.
    if (gaLevelTutorials* tutorials = dynamic_cast<gaLevelTutorials*>(gaTutorialManager::get()))
        tutorials->setVisible(visible);
    // The ship's own aids (its arrow and target line) come and go with the HUD.
    gaPlayerList* players = gaPlayerList::get();
    // Only the first player, and only when it is a gaObject, is shown or hidden.
    if (auto* ship = dynamic_cast<gaObject*>(players != nullptr ? players->firstPlayer() : nullptr))
        ship->setVisible(visible);
}

void gaLevelHUD::layout() {
    for (const auto& item : fixedItems) item->layout();
    for (const auto& indicator : indicators) indicator->layout();
}

// The indicators do not shake.
void gaLevelHUD::glitch(float seconds) {
    for (const auto& item : fixedItems) item->glitch(seconds);
}
