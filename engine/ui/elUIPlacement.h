#pragma once

#include "engine/scene/elVisual2d.h"

// Where a UI tree is drawn in a 3D view: the camera and the 3x4 transform that its sprites are
// placed with, shared by a screen, its items and their sprites.
using elUIPlacement = elVisual2dPlacement;
