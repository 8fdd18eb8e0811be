#pragma once

#include <cstdint>

// A top-level window of the game's own, over SDL2.
class pfWindow;

// The size of the window's drawing area.
void pfGetWindowClientSize(pfWindow* window, uint32_t& width, uint32_t& height);
