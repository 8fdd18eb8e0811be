/*
 * Times the benchmark's quad scene drawn with plain OpenGL in a hidden window. It brings up SDL
 * video and a context, compiles the scene's programs, uploads vertices, indices and textures,
 * draws unmeasured then measured frames, and releases everything in reverse order. Zero times come
 * back when the context or the GL functions cannot be had.
 */
#include "platform/graphics/bench/pfPlainGlQuads.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <ctime>

#include "platform/graphics/pfGlFunctions.h"
#include "platform/window/pfWindowSdl.h"

namespace {

GLuint compile(const pfGlFunctions& gl, GLenum stage, const std::string& body) {
    // Only what the programs' text needs to compile: the version, the attribute locations
    // and the colour output.
    std::string text = "#version 330 core\n";
    // The defines give the attribute locations enabled below: position 0, texture coordinate 8,
    // colour 4.
    if (stage == GL_VERTEX_SHADER) {
        text +=
            "#define PF_ATTR_POSITION 0\n#define PF_ATTR_TEXCOORD0 8\n#define PF_ATTR_COLOR0 4\n";
    } else {
        text += "layout(location = 0) out vec4 pfColor0;\n";
    }
    text += body;
    return gl.compileShader(stage, text.c_str(), "plain GL: a program does not compile");
}

}  // namespace

pfFrameTimes pfPlainGlFrameTimes(const pfQuadScene& scene, int frames) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    pfPrepareGlAttributes();
    SDL_Window* window =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(scene.width),
                         int(scene.height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    pfGlFunctions gl;
    // Whatever was made before the failure is released and video shut down before the zero times
    // are returned.
    if (!context || !gl.load()) {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return {};
    }
    // Swap interval 0 stops swaps waiting for the display, so frames are not held to its refresh
    // rate.
    SDL_GL_SetSwapInterval(0);

    GLuint program = gl.CreateProgram();
    GLuint vs = compile(gl, GL_VERTEX_SHADER, scene.vertexSource);
    GLuint ps = compile(gl, GL_FRAGMENT_SHADER, scene.pixelSource);
    gl.AttachShader(program, vs);
    gl.AttachShader(program, ps);
    gl.LinkProgram(program);
    gl.UseProgram(program);
    // The program stays bound for the whole run, so screenSize and the sampler unit 0 (matching
    // GL_TEXTURE0 below) are set once.
    GLint screenSize = gl.GetUniformLocation(program, "screenSize");
    GLint offset = gl.GetUniformLocation(program, "offset");
    gl.Uniform1i(gl.GetUniformLocation(program, "tex0"), 0);
    GLfloat screen[4] = {float(scene.width), float(scene.height), 0, 0};
    gl.Uniform4fv(screenSize, 1, screen);

    GLuint vertexArray, buffers[2];
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    gl.GenBuffers(2, buffers);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size()), scene.vertices.data(),
                  GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.indices.size() * 4),
                  scene.indices.data(), GL_STATIC_DRAW);
    // Each vertex is 24 bytes: position at byte 0, texture coordinate at 12, colour at 20.
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl.VertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    // GL_BGRA as the size reads the colour bytes in B, G, R, A order, which is how a 0xAARRGGBB
    // word lies in memory on a little-endian machine, normalised to 0..1.
    gl.VertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(20));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(8);
    gl.EnableVertexAttribArray(4);

    std::vector<GLuint> textures(scene.textures.size());
    gl.GenTextures(GLsizei(textures.size()), textures.data());
    gl.ActiveTexture(GL_TEXTURE0);
    for (size_t t = 0; t < textures.size(); ++t) {
        gl.BindTexture(GL_TEXTURE_2D, textures[t]);
        // The same byte order applies to the 0xAARRGGBB texels, uploaded as GL_BGRA.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(scene.textureSize),
                      GLsizei(scene.textureSize), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      scene.textures[t].data());
        // Without mipmaps the default minifying filter would leave the texture incomplete; nearest
        // filtering and a top level of 0 make level 0 alone enough.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    gl.Viewport(0, 0, GLsizei(scene.width), GLsizei(scene.height));

    auto frame = [&] {
        GLfloat clear[4] = {0.1f, 0.1f, 0.2f, 1.0f};
        gl.ClearBufferfv(GL_COLOR, 0, clear);
        // Draw d uses texture d modulo the texture count and its own slice of indicesPerDraw
        // indices starting at byte d * indicesPerDraw * 4: with 6 indices per draw, draw 2 starts
        // at byte 48. The offset cycles through (d % 4, d % 3).
        for (uint32_t d = 0; d < scene.draws; ++d) {
            gl.BindTexture(GL_TEXTURE_2D, textures[d % textures.size()]);
            GLfloat shift[4] = {float(d % 4), float(d % 3), 0, 0};
            gl.Uniform4fv(offset, 1, shift);
            gl.DrawElements(GL_TRIANGLES, GLsizei(scene.indicesPerDraw), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(uintptr_t(d) * scene.indicesPerDraw * 4));
        }
        SDL_GL_SwapWindow(window);
    };
    // Ten unmeasured frames warm the driver up, and Finish drains them so none of their work is
    // timed.
    for (int i = 0; i < 10; ++i) frame();
    gl.Finish();
    auto start = std::chrono::steady_clock::now();
    std::clock_t processorStart = std::clock();
    for (int i = 0; i < frames; ++i) frame();
    // Finish makes the measured span include all the rendering, not only its submission.
    gl.Finish();
    pfFrameTimes times;
    // clock counts processor time of the whole process; it and the wall time are divided into
    // seconds per frame.
    times.processor = double(std::clock() - processorStart) / CLOCKS_PER_SEC / frames;
    times.wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;

    gl.DeleteTextures(GLsizei(textures.size()), textures.data());
    gl.DeleteBuffers(2, buffers);
    gl.DeleteVertexArrays(1, &vertexArray);
    gl.DeleteProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(ps);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return times;
}
