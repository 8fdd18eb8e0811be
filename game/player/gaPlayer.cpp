/*
 * Registers the player's side of a level with the world: which function makes each plasma, station
 * and belt object, plus the ship factory and the level world service.
 */
#include "game/player/gaPlayer.h"

#include "game/player/gaAsteroidBelt.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaObjectStation.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelWorld.h"

void gaRegisterPlayer() {
    gaLevelWorld::setMaker(gaLevelObject::kPlasma, gaObjectPlasma::make);
    gaLevelWorld::setMaker(gaLevelObject::kStation, gaObjectStation::make);
    gaLevelWorld::setMaker(gaLevelObject::kBelt, gaAsteroidBelt::make);
    gaShip::registerFactory();
    gaLevelWorld::registerService();
}
