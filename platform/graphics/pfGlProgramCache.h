#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/graphics/pfGlFunctions.h"
#include "platform/graphics/pfProgramBlob.h"

class pfProgram;
struct pfDeviceState;

// GPU programs for the GL backend. Each program's text gets a fixed prologue and epilogue:
// - vertex programs write gl_Position in the engine's clip space (depth 0 to 1, pixel centres
//   at whole coordinates, rows from the top); the epilogue moves it into OpenGL's;
// - pixel programs write pfColor0 to pfColor3 (render targets 0 to 3). OpenGL 3.3 core has no
//   alpha test: a second form of each pixel program applies it in its epilogue, made when a
//   draw first needs it, so that programs drawn without the test carry no discard (which
//   costs rasterisers their early depth test).
// A program's stage is compiled when a pair first needs it, not when the program is created:
// a start-up that creates every program slot pays only for the ones its frames draw with.
// Linked pairs are kept, and constants are uploaded from the device's registers.
class pfGlProgramCache {
public:
    explicit pfGlProgramCache(const pfGlFunctions& gl) : gl_(gl) {}

    // Deletes every linked pair; the context must be current.
    void clear();

    // Forgets linked pairs that use the program and deletes its shaders.
    void release(pfProgram& program);

    // Makes the pair current, the pixel program's alpha-tested form when alphaTest is set;
    // false when it cannot be linked. changed tells whether another program was current
    // before.
    bool use(pfProgram& vertex, pfProgram& pixel, bool alphaTest, bool& changed);
    // The next use makes its pair current again, whichever was current.
    void forgetCurrent() {
        current_ = nullptr;
        currentKey_ = Key{nullptr, nullptr, false};
    }
    // Uploads the constants of the current pair's stages from the registers.
    void uploadConstants(const pfDeviceState& state, bool vertexStage, bool pixelStage);
    void uploadHalfPixel(float x, float y);
    void uploadAlphaTest(int32_t function, int32_t reference);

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
    struct Key {
        const pfProgram* vertex;
        const pfProgram* pixel;
        bool alphaTest;
        bool operator<(const Key& other) const {
            return std::tie(vertex, pixel, alphaTest) <
                   std::tie(other.vertex, other.pixel, other.alphaTest);
        }
        bool operator==(const Key& other) const {
            return vertex == other.vertex && pixel == other.pixel && alphaTest == other.alphaTest;
        }
    };
    uint32_t compileStage(const pfProgram& program, bool alphaTest);
    // The program's plain form, compiled on its first use; 0 when it does not compile (its
    // log is printed once).
    uint32_t compiled(pfProgram& program);
    Linked* link(const Key& key, uint32_t vertexShader, uint32_t pixelShader);

    const pfGlFunctions& gl_;
    std::map<Key, Linked> linked_;
    std::set<const pfProgram*> uncompilable_;
    Linked* current_ = nullptr;
    Key currentKey_{nullptr, nullptr, false};
    std::vector<float> scratch_;
    std::vector<int32_t> integers_;
};
