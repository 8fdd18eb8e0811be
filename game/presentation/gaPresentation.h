#pragma once

// Registers the level presentation's services (the HUD, the intro banner, the tutorial messages,
// the visual effects and the game camera) with the game core, which makes them when a level loads.
// Called once by the executable before the game starts.
void gaRegisterPresentation();
