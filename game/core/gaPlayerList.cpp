/*
 * Owns the level's heap-allocated players in a vector and forwards update, postStep and
 * createVisuals to each of them in order. The single instance registers itself in its constructor.
 * ensure makes it once, destroy deletes it, and the destructor frees every player through clear.
 */
#include "game/core/gaPlayerList.h"

#include <new>

#include "game/core/gaLevelServices.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaSaveGameManager.h"

gaPlayerList* gaPlayerList::ensure() {
    if (s_instance == nullptr) s_instance = new (std::nothrow) gaPlayerList();
    return s_instance;
}

void gaPlayerList::destroy() { delete s_instance; }

gaPlayerList::gaPlayerList() {
    players_.reserve(1);
    s_instance = this;
}

gaPlayerList::~gaPlayerList() {
    clear();
    if (s_instance == this) s_instance = nullptr;
}

void gaPlayerList::clear() {
    for (gaPlayerLocal* player : players_) {
        player->releaseVisuals();
        delete player;
    }
    players_.clear();
    // The vector's storage is given back as well as the players.
    players_.shrink_to_fit();
}

gaPlayerLocal* gaPlayerList::createPlayer() {
    // With no factory, or when the factory yields null, null is returned and the list is left
    // unchanged.
    gaPlayerLocal* player = gaPlayerLocal::factory ? gaPlayerLocal::factory() : nullptr;
    if (player == nullptr) return nullptr;
    players_.push_back(player);
    // Adding a player resets all of them with statistics cleared, which also counts one attempt
    // for the selected galaxy.
    resetAll(true);
    return player;
}

void gaPlayerList::resetAll(bool clearStatistics) {
    for (gaPlayerLocal* player : players_) player->resetForAttempt(clearStatistics);
    // Only galaxies with a counter count: free play and start-up select galaxy -1.
    gaSaveGameManager::instance()->getStats().addGalaxyAttempt(gaLevelSelection::instance().galaxy);
}

void gaPlayerList::update() {
    for (gaPlayerLocal* player : players_) player->update();
}

void gaPlayerList::postStep() {
    for (gaPlayerLocal* player : players_) player->postStep();
}

void gaPlayerList::createVisuals() {
    for (gaPlayerLocal* player : players_) player->createVisuals();
}
