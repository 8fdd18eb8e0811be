/*
 * Turns engine programs into OpenGL shaders by wrapping their text in fixed prologues and
 * epilogues, links vertex and pixel shaders in pairs, and pushes register constants into uniforms.
 * use is the entry point: it finds or builds the pair for a (vertex, pixel, alphaTest) key and
 * makes it current. While doing so it compiles each stage once into the program's native slots.
 * The upload methods act only on the current pair, so they belong after a successful use. release
 * and clear tear pairs down and reset current_ so it never points at a removed pair.
 */
#include "platform/graphics/pfGlProgramCache.h"

#include <stdio.h>

#include "platform/graphics/pfDeviceState.h"
#include "platform/graphics/pfProgram.h"
#include "platform/graphics/pfRenderState.h"

namespace {

// Names the attribute numbers for the program text. Renaming main to pfProgramMain lets the
// epilogue supply the real main, which calls it and then adjusts gl_Position.
const char* vertexPrologue = R"(#version 330 core
#define PF_VERTEX_PROGRAM 1
#define PF_ATTR_POSITION 0
#define PF_ATTR_BLENDWEIGHT 1
#define PF_ATTR_BLENDINDICES 2
#define PF_ATTR_NORMAL 3
#define PF_ATTR_COLOR0 4
#define PF_ATTR_COLOR1 5
#define PF_ATTR_TANGENT 6
#define PF_ATTR_BINORMAL 7
#define PF_ATTR_TEXCOORD0 8
#define PF_ATTR_TEXCOORD1 9
#define PF_ATTR_TEXCOORD2 10
#define PF_ATTR_TEXCOORD3 11
#define PF_ATTR_TEXCOORD4 12
#define PF_ATTR_TEXCOORD5 13
#define PF_ATTR_TEXCOORD6 14
#define PF_ATTR_TEXCOORD7 15
uniform vec2 pfHalfPixel;
#define main pfProgramMain
)";

// Pixel centres move from whole coordinates to half ones, rows run from the top of the target
// (which OpenGL stores first), and depth 0..1 becomes -1..1.
const char* vertexEpilogue = R"(
#undef main
void main() {
    pfProgramMain();
    gl_Position = vec4(gl_Position.x + gl_Position.w * pfHalfPixel.x,
                       -gl_Position.y + gl_Position.w * pfHalfPixel.y,
                       2.0 * gl_Position.z - gl_Position.w, gl_Position.w);
}
)";

// The four colour outputs sit at fixed locations 0 to 3, so the program text only assigns pfColor0
// to pfColor3.
const char* pixelPrologue = R"(#version 330 core
#define PF_PIXEL_PROGRAM 1
layout(location = 0) out vec4 pfColor0;
layout(location = 1) out vec4 pfColor1;
layout(location = 2) out vec4 pfColor2;
layout(location = 3) out vec4 pfColor3;
#define main pfProgramMain
)";

const char* pixelEpilogue = R"(
#undef main
void main() { pfProgramMain(); }
)";

// The alpha test compares the output alpha as a byte with the reference; the function is the
// device's comparison value, the set of outcomes that pass (less 1, equal 2, greater 4).
static_assert(pfCmp::less == 1 && pfCmp::equal == 2 && pfCmp::greater == 4);
// Worked example: alpha 0.5 gives int(127.5 + 0.5) = 128. With reference 128 the outcome is 2, so
// function 6 (equal or greater) keeps the pixel and function 1 (less) discards it. Only pfColor0's
// alpha is tested.
const char* alphaTestedPixelEpilogue = R"(
#undef main
uniform ivec2 pfAlphaTest;
void main() {
    pfProgramMain();
    int a = int(clamp(pfColor0.a, 0.0, 1.0) * 255.0 + 0.5);
    int outcome = a < pfAlphaTest.y ? 1 : a == pfAlphaTest.y ? 2 : 4;
    if ((pfAlphaTest.x & outcome) == 0) discard;
}
)";

// A constant's uniform carries its stage in its name, so that a vertex and a pixel constant of
// the same name stay two values, as two constant tables make them.
std::string uniformName(const pfProgramConstant& constant, bool vertex) {
    // A constant named world becomes pfVs_world in the vertex stage and pfPs_world in the pixel
    // stage. compileStage and link both call this, so their names agree.
    return (vertex ? "pfVs_" : "pfPs_") + constant.name;
}

}  // namespace

// Deletes only the linked programs. Compiled shaders stay in each program's native slots and
// uncompilable_ is kept, so the next use relinks from those shaders without compiling again.
void pfGlProgramCache::clear() {
    for (auto& entry : linked_) {
        if (entry.second.program) gl_.DeleteProgram(entry.second.program);
    }
    linked_.clear();
    current_ = nullptr;
}

uint32_t pfGlProgramCache::compileStage(const pfProgram& program, bool alphaTest) {
    bool vertex = program.stage() == pfProgramStage::vertex;
    std::string text = vertex ? vertexPrologue : pixelPrologue;
    for (const pfProgramConstant& c : program.info().constants)
        text += "#define " + c.name + " " + uniformName(c, vertex) + "\n";
    // Restarts line numbering so driver logs count from the program's own source rather than the
    // prologue.
    text += "#line 1\n";
    text += program.info().source;
    text += vertex ? vertexEpilogue : alphaTest ? alphaTestedPixelEpilogue : pixelEpilogue;
    return gl_.compileShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, text.c_str(),
                             vertex ? "graphics: vertex program does not compile"
                                    : "graphics: pixel program does not compile");
}

uint32_t pfGlProgramCache::compiled(pfProgram& program) {
    // Compiles at most once per program. A success is kept in native.name and a failure in
    // uncompilable_, so the log prints once and later calls return 0 straight away.
    if (!program.native.name && !uncompilable_.count(&program)) {
        program.native.name = compileStage(program, false);
        if (!program.native.name) uncompilable_.insert(&program);
    }
    return program.native.name;
}

void pfGlProgramCache::release(pfProgram& program) {
    for (auto it = linked_.begin(); it != linked_.end();) {
        if (it->first.vertex == &program || it->first.pixel == &program) {
            // The pair is about to be erased, so a current_ pointing at it is reset and the
            // program unbound before deletion.
            if (current_ == &it->second) {
                current_ = nullptr;
                currentKey_ = Key{nullptr, nullptr, false};
                gl_.UseProgram(0);
            }
            if (it->second.program) gl_.DeleteProgram(it->second.program);
            it = linked_.erase(it);
        } else {
            ++it;
        }
    }
    // Both the plain and the alpha-tested forms are deleted and native is reset, so a later use of
    // this program compiles it afresh.
    uncompilable_.erase(&program);
    if (program.native.name) gl_.DeleteShader(program.native.name);
    if (program.native.extra) gl_.DeleteShader(program.native.extra);
    program.native = pfNative{};
}

pfGlProgramCache::Linked* pfGlProgramCache::link(const Key& key, uint32_t vertexShader,
                                                 uint32_t pixelShader) {
    // The entry is inserted before linking, so a failed link is remembered as program 0; use then
    // finds it and returns false without linking again. Map nodes do not move on later inserts, so
    // the returned pointer holds until the entry is erased.
    Linked& made = linked_[key];
    GLuint program = gl_.CreateProgram();
    gl_.AttachShader(program, vertexShader);
    gl_.AttachShader(program, pixelShader);
    gl_.LinkProgram(program);
    GLint ok = 0;
    gl_.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl_.GetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        fprintf(stderr, "graphics: programs do not link:\n%s\n", log);
        gl_.DeleteProgram(program);
        return &made;
    }
    made.program = program;
    // The program must be in use for Uniform1i below. It is left bound, which use relies on when
    // it makes a fresh pair current.
    gl_.UseProgram(program);
    made.halfPixel = gl_.GetUniformLocation(program, "pfHalfPixel");
    made.alphaTest = gl_.GetUniformLocation(program, "pfAlphaTest");
    for (const pfProgram* p : {key.vertex, key.pixel}) {
        for (const pfProgramConstant& c : p->info().constants) {
            GLint location =
                gl_.GetUniformLocation(program, uniformName(c, p == key.vertex).c_str());
            // A location of -1 means the linked program has no such active uniform, so that
            // constant is never uploaded.
            if (location < 0) continue;
            // Samplers are fixed here once, to the texture unit given by their register; every
            // other constant is kept for uploadConstants.
            if (c.isSampler()) {
                gl_.Uniform1i(location, c.registerIndex);
            } else {
                made.uniforms.push_back({location, &c, p == key.vertex});
            }
        }
    }
    return &made;
}

bool pfGlProgramCache::use(pfProgram& vertex, pfProgram& pixel, bool alphaTest, bool& changed) {
    Key key{&vertex, &pixel, alphaTest};
    changed = false;
    // Same pair as last time: nothing is bound and changed stays false.
    if (current_ && key == currentKey_) return true;
    Linked* linked;
    auto found = linked_.find(key);
    if (found != linked_.end()) {
        linked = &found->second;
        if (linked->program) gl_.UseProgram(linked->program);
    } else {
        const uint32_t vertexShader = compiled(vertex);
        // compiled(pixel) runs even when the vertex stage failed, so both stages print their logs
        // on the first try.
        if (!compiled(pixel) || !vertexShader) return false;
        if (alphaTest && !pixel.native.extra) pixel.native.extra = compileStage(pixel, true);
        uint32_t pixelShader = alphaTest ? pixel.native.extra : pixel.native.name;
        if (!pixelShader) return false;
        linked = link(key, vertexShader, pixelShader);
    }
    // A failed link, cached or just made, leaves current_ and currentKey_ as they were.
    if (!linked->program) return false;
    current_ = linked;
    currentKey_ = key;
    changed = true;
    return true;
}

void pfGlProgramCache::uploadConstants(const pfDeviceState& state, bool vertexStage,
                                       bool pixelStage) {
    if (!current_) return;
    for (const Uniform& u : current_->uniforms) {
        if (u.vertexStage ? !vertexStage : !pixelStage) continue;
        const pfProgramConstant& c = *u.constant;
        const float(*registers)[4] = u.vertexStage ? state.vertexConstants : state.pixelConstants;
        const float(*first)[4] = registers + c.registerIndex;
        uint32_t rows = c.rows, columns = c.columns, elements = c.elements;
        // Integer and bool constants take the first columns components of one register per
        // element. With columns 2 and elements 3, six ints come from registers 0 to 2. A bool
        // becomes 1 for any non-zero float.
        if (c.type != pfConstantType::floatType) {
            integers_.resize(size_t(elements) * columns);
            for (uint32_t e = 0; e < elements; ++e) {
                for (uint32_t i = 0; i < columns; ++i) {
                    float value = first[e][i];
                    integers_[e * columns + i] =
                        c.type == pfConstantType::boolType ? value != 0.0f : int32_t(value);
                }
            }
            const GLint* v = integers_.data();
            switch (columns) {
                case 1: gl_.Uniform1iv(u.location, elements, v); break;
                case 2: gl_.Uniform2iv(u.location, elements, v); break;
                case 3: gl_.Uniform3iv(u.location, elements, v); break;
                default: gl_.Uniform4iv(u.location, elements, v); break;
            }
            continue;
        }
        // A 1x4 array matches the register layout, so the registers are passed up without copying.
        if (rows == 1 && columns == 4) {
            gl_.Uniform4fv(u.location, elements, first[0]);
            continue;
        }
        // Registers hold one vector, or one matrix column, each: gather the components in.
        uint32_t perElement = rows * columns;
        // Each element gets registersPerElement times components floats, which must equal rows
        // times columns for this buffer to be filled exactly.
        scratch_.resize(size_t(elements) * perElement);
        float* out = scratch_.data();
        uint32_t registersPerElement = c.registersPerElement();
        for (uint32_t e = 0; e < elements; ++e) {
            for (uint32_t r = 0; r < registersPerElement; ++r) {
                uint32_t components = rows == 1 ? columns : rows;
                for (uint32_t i = 0; i < components; ++i) {
                    *out++ = first[e * registersPerElement + r][i];
                }
            }
        }
        const GLfloat* v = scratch_.data();
        if (rows == 1) {
            switch (columns) {
                case 1: gl_.Uniform1fv(u.location, elements, v); break;
                case 2: gl_.Uniform2fv(u.location, elements, v); break;
                default: gl_.Uniform3fv(u.location, elements, v); break;
            }
            continue;
        }
        // The key puts columns first, as OpenGL's names do: columns 4 and rows 3 give 43 and
        // UniformMatrix4x3fv. GL_FALSE reads the gathered data column by column.
        switch (columns * 10 + rows) {
            case 22: gl_.UniformMatrix2fv(u.location, elements, GL_FALSE, v); break;
            case 23: gl_.UniformMatrix2x3fv(u.location, elements, GL_FALSE, v); break;
            case 24: gl_.UniformMatrix2x4fv(u.location, elements, GL_FALSE, v); break;
            case 32: gl_.UniformMatrix3x2fv(u.location, elements, GL_FALSE, v); break;
            case 33: gl_.UniformMatrix3fv(u.location, elements, GL_FALSE, v); break;
            case 34: gl_.UniformMatrix3x4fv(u.location, elements, GL_FALSE, v); break;
            case 42: gl_.UniformMatrix4x2fv(u.location, elements, GL_FALSE, v); break;
            case 43: gl_.UniformMatrix4x3fv(u.location, elements, GL_FALSE, v); break;
            default: gl_.UniformMatrix4fv(u.location, elements, GL_FALSE, v); break;
        }
    }
}

void pfGlProgramCache::uploadHalfPixel(float x, float y) {
    // Acts only on the current pair, and only if its program kept pfHalfPixel. The value goes to
    // the bound program, so this must follow use.
    if (current_ && current_->halfPixel >= 0) {
        GLfloat v[2] = {x, y};
        gl_.Uniform2fv(current_->halfPixel, 1, v);
    }
}

void pfGlProgramCache::uploadAlphaTest(int32_t function, int32_t reference) {
    // Plain pixel forms declare no pfAlphaTest, so their location is -1 and nothing is sent.
    if (current_ && current_->alphaTest >= 0) {
        GLint v[2] = {function, reference};
        gl_.Uniform2iv(current_->alphaTest, 1, v);
    }
}
