#pragma once

#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"

class elViewport;

// The main view (game view 0) that the level, the HUD, the tutorials and the menus draw into;
// null before the game has made its views. Borrowed: the game holds it.
elViewport* gaMainView();

// Where a world point lands on the main view, in pixels. False, with screen (and inside) left
// as they were, when it has no place there: no game, view, camera or graphics device, or the
// point lies behind the camera. A point in front of the camera but off the view still gets its
// place; inside, when asked, tells whether it lies strictly within the view's rectangle.
bool gaProjectToMainView(const elVec3& point, elVec2& screen, bool* inside = nullptr);
