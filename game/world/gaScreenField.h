#pragma once

#include "engine/core/elVec3.h"

class elScriptContext;

// A single-screen level's field: the main view's camera is placed as the level's overview sees
// the field (turned to face the plane, pitched by "CamPitch" degrees, "MinZoomDist" back from the
// origin), and the screen's top-left corner is cast onto the plane z = 0. The answer is that
// corner's distance from the origin along x and y: the field's half width and half height.
// False, leaving extent alone, without a graphics device, a main view or a hit in front of the
// camera.
bool gaFitFieldToScreen(elScriptContext& context, elVec3& extent);
