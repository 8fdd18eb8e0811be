/*
 * Gives the opaque window type its SDL window and answers the graphics backend's questions about
 * it; a null window, or one without an SDL window, reads as a 0 by 0 drawing area.
 */
#include "platform/pfWindow.h"

#include "platform/pfWindowSdl.h"

class pfWindow {
public:
    SDL_Window* sdl = nullptr;
};

SDL_Window* pfSdlWindowOf(pfWindow* window) { return window ? window->sdl : nullptr; }

void pfPrepareGlAttributes() {
    // SDL applies these attributes to windows and contexts created after the call, so they must be
    // set before either is made.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void pfGetWindowClientSize(pfWindow* window, uint32_t& width, uint32_t& height) {
    int w = 0, h = 0;
    // Without a window w and h stay 0.
    if (window && window->sdl) SDL_GetWindowSize(window->sdl, &w, &h);
    width = uint32_t(w);
    height = uint32_t(h);
}
