#pragma once

// Registers the ship, its level objects (plasma, stations, asteroid belts) and the level world
// with the game core, so that a level really plays.
void gaRegisterPlayer();
