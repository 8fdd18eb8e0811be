#include "platform/graphics/pfGlFunctions.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

bool pfGlFunctions::load() {
    bool complete = true;
#define PF_GL_LOAD(name, upper)                                                     \
    name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                                    \
        fprintf(stderr, "graphics: OpenGL function gl%s is missing\n", #name);      \
        complete = false;                                                           \
    }
    PF_GL_FUNCTIONS(PF_GL_LOAD)
#undef PF_GL_LOAD
    return complete;
}

bool pfGlFunctions::hasExtension(const char* name) const {
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && strcmp(extension, name) == 0) return true;
    }
    return false;
}
