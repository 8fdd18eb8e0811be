/*
 * Fills the OpenGL entry-point table from the current SDL context and adds two helpers built on
 * it: compiling one shader stage with its log printed, and searching the context's extension list.
 */
#include "platform/graphics/pfGlFunctions.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

bool pfGlFunctions::load() {
    bool complete = true;
// Expands once per listed function and looks up "gl" plus the name, so ActiveTexture becomes
// glActiveTexture. Each missing one is reported and loading goes on, so one run names every gap.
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

GLuint pfGlFunctions::compileShader(GLenum stage, const char* text, const char* failure) const {
    GLuint shader = CreateShader(stage);
    if (!shader) return 0;
    ShaderSource(shader, 1, &text, nullptr);
    CompileShader(shader);
    GLint ok = 0;
    GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[2048] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so the printed log ends even
    // when the driver fills the rest.
    GetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    fprintf(stderr, "%s:\n%s\n", failure, log);
    DeleteShader(shader);
    return 0;
}

bool pfGlFunctions::hasExtension(const char* name) const {
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        // Core contexts expose extensions one index at a time through GetStringi. A null entry is
        // skipped.
        const char* extension = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && strcmp(extension, name) == 0) return true;
    }
    return false;
}
