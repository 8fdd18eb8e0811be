#pragma once

#include <SDL2/SDL.h>

class pfWindow;

// What the graphics backend needs of a window: its SDL window, made for OpenGL.
SDL_Window* pfSdlWindowOf(pfWindow* window);
// Sets the OpenGL attributes (3.3 core, double-buffered, no depth in the window itself) that
// windows and contexts are made with.
void pfPrepareGlAttributes();
// Loads the OpenGL driver once for the life of the process (false when it cannot be loaded):
// loading it again for every window or device costs a noticeable moment, and an unloaded
// driver leaves its caches behind as unreachable memory.
bool pfKeepGlDriverLoaded();
