#pragma once

#include <SDL2/SDL.h>

class pfWindow;

// What the graphics backend needs of a window: its SDL window, made for OpenGL.
SDL_Window* pfSdlWindowOf(pfWindow* window);
// Sets the OpenGL attributes (3.3 core, double-buffered, no depth in the window itself) that
// windows and contexts are made with.
void pfPrepareGlAttributes();
