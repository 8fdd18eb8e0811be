/*
 * Builds, on first use, a program that draws one window-covering triangle sampling a texture
 * through its own sampler. On each draw it sets the filter and the fixed states the copy needs,
 * then draws three vertices. In the vertex text, vertex 0 sits at (-1,-1) with uv (0,1), vertex 1
 * at (3,-1) with uv (2,1), and vertex 2 at (-1,3) with uv (0,-1). So the window's top edge y = 1
 * reads v = 0. draw calls make lazily and remembers a failure; release frees the program and
 * sampler.
 */
#include "platform/graphics/pfGlPresentCopy.h"

#include <cstdio>

namespace {

// The triangle (-1,-1), (3,-1), (-1,3) covers the window; the texture's first row is the
// picture's top, which goes to the window's top.
constexpr const char* kVertexText = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

constexpr const char* kPixelText = R"(#version 330 core
uniform sampler2D picture;
in vec2 vUv;
out vec4 colour;
void main() { colour = texture(picture, vUv); }
)";

}  // namespace

bool pfGlPresentCopy::make() {
    const char* failure = "graphics: the copy onto the window does not compile";
    GLuint vertex = gl_.compileShader(GL_VERTEX_SHADER, kVertexText, failure);
    GLuint pixel = gl_.compileShader(GL_FRAGMENT_SHADER, kPixelText, failure);
    // The program is created only when both stages compiled. Otherwise linked stays 0 and the
    // failure branch below runs.
    GLuint program = vertex && pixel ? gl_.CreateProgram() : 0;
    GLint linked = 0;
    if (program) {
        gl_.AttachShader(program, vertex);
        gl_.AttachShader(program, pixel);
        gl_.LinkProgram(program);
        gl_.GetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // The shaders are deleted on success too: once attached, OpenGL keeps them until the program
    // is deleted.
    if (vertex) gl_.DeleteShader(vertex);
    if (pixel) gl_.DeleteShader(pixel);
    if (!linked) {
        if (program) gl_.DeleteProgram(program);
        fprintf(stderr, "graphics: the copy onto the window cannot be made\n");
        return false;
    }
    // The sampler uniform can only be set on the program in use. It is pointed at unit 0, where
    // draw binds the texture.
    gl_.UseProgram(program);
    gl_.Uniform1i(gl_.GetUniformLocation(program, "picture"), 0);
    gl_.GenSamplers(1, &sampler_);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    program_ = program;
    return true;
}

bool pfGlPresentCopy::draw(uint32_t texture, bool sameSize, int windowWidth, int windowHeight) {
    if (!program_) {
        if (failed_) return false;
        // failed_ is set once and never cleared, not even by release, so a program that cannot be
        // made is attempted only once.
        failed_ = !make();
        if (failed_) return false;
    }
    gl_.UseProgram(program_);
    // Nearest keeps one texel per pixel when the sizes match; linear smooths a scaled copy.
    const GLint filter = sameSize ? GL_NEAREST : GL_LINEAR;
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, filter);
    gl_.SamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, filter);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.BindSampler(0, sampler_);
    gl_.Viewport(0, 0, windowWidth, windowHeight);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_STENCIL_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl_.ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}

void pfGlPresentCopy::release() {
    if (program_) gl_.DeleteProgram(program_);
    if (sampler_) gl_.DeleteSamplers(1, &sampler_);
    program_ = sampler_ = 0;
}
