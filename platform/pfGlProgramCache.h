#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/pfGlFunctions.h"
#include "platform/pfProgramBlob.h"

class pfProgram;
struct pfDeviceState;

// GPU programs for the GL backend. Each program's text gets a fixed prologue and epilogue:
// - vertex programs write gl_Position in the engine's clip space (depth 0 to 1, pixel centres
//   at whole coordinates, rows from the top); the epilogue moves it into OpenGL's;
// - pixel programs write pfColor0 to pfColor3 (render targets 0 to 3); the epilogue applies
//   the alpha test, which OpenGL 3.3 core no longer has.
// Linked pairs are kept, and constants are uploaded from the device's registers.
class pfGlProgramCache {
public:
    explicit pfGlProgramCache(const pfGlFunctions& gl) : gl_(gl) {}

    // Deletes every linked pair; the context must be current.
    void clear();

    // Compiles a program's stage into program.native.name; false (log on stderr) on errors.
    bool compile(pfProgram& program);
    // Forgets linked pairs that use the program and deletes its shader.
    void release(pfProgram& program);

    // Makes the pair current; false when it cannot be linked. changed tells whether another
    // program was current before.
    bool use(const pfProgram& vertex, const pfProgram& pixel, bool& changed);
    // Uploads the constants of the current pair's stages from the registers.
    void uploadConstants(const pfDeviceState& state, bool vertexStage, bool pixelStage);
    void uploadHalfPixel(float x, float y);
    void uploadAlphaTest(int32_t function, int32_t reference);
    // Forgets which program is current (after something else used another).
    void invalidateCurrent() { current_ = nullptr; }

private:
    struct Uniform {
        int32_t location;
        const pfProgramConstant* constant;
        bool vertexStage;
    };
    struct Linked {
        uint32_t program = 0;  // 0 when the link failed
        std::vector<Uniform> uniforms;
        int32_t halfPixel = -1;
        int32_t alphaTest = -1;
    };
    Linked* link(const pfProgram& vertex, const pfProgram& pixel);

    const pfGlFunctions& gl_;
    std::map<std::pair<const pfProgram*, const pfProgram*>, Linked> linked_;
    Linked* current_ = nullptr;
    std::vector<float> scratch_;
    std::vector<int32_t> integers_;
};
