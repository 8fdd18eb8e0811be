// The reference of the start-up benchmark: the least a program of ours does to show a frame. It
// opens a window of the game's default size with the same OpenGL 3.3 core context, clears it
// and swaps, a few times, then ends. The benchmark times its start to its first swap.
#include <SDL2/SDL.h>
#include <stdio.h>

#include "platform/graphics/pfGlFunctions.h"
#include "platform/window/pfWindowSdl.h"

int main() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "plain window: no video: %s\n", SDL_GetError());
        return 1;
    }
    pfPrepareGlAttributes();
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    pfGlFunctions gl;
    if (!context || !gl.load()) {
        fprintf(stderr, "plain window: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowWindow(window);
    for (int frame = 0; frame < 5; ++frame) {
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gl.ClearBufferfv(GL_COLOR, 0, black);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
