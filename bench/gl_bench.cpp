// The graphics stand-in against plain OpenGL: 10,000 small textured quads a frame, drawn as 100
// indexed draws of 100 quads, each draw with its own texture binding and constant, at
// 1280x720 offscreen. The two take turns for several rounds and each keeps its best round, so
// that other work on the machine disturbs the comparison less. Prints frames per second of
// both and how much longer a stand-in frame takes. Processor time is printed as well: the
// stand-in spends more of it, mostly on turning the back buffer over into the window at each
// present, which its rows-from-the-top convention needs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/graphics/bench/pfPlainGlQuads.h"
#include "platform/graphics/pfConstantTable.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"

namespace {

constexpr int kFrames = 60;
constexpr int kRounds = 8;
// Each draw covers kQuads / kDraws = 100 quads, so makeScene gives each draw 600 indices and the
// frame loop 200 triangles per draw.
constexpr uint32_t kQuads = 10000;
constexpr uint32_t kDraws = 100;

// Positions arrive in pixels and are turned into clip space with y flipped, so rows count down
// from the top: pixel (0, 0) lands at (-1, 1) and (1280, 720) at (1, -1). The offset is added
// before the scaling, so it shifts by whole pixels.
const char* kVertexSource = R"(
uniform vec4 screenSize;
uniform vec4 offset;
layout(location = PF_ATTR_POSITION) in vec4 position;
layout(location = PF_ATTR_TEXCOORD0) in vec2 uv;
layout(location = PF_ATTR_COLOR0) in vec4 colour;
out vec2 vUv;
out vec4 vColour;
void main() {
    vec2 p = position.xy + offset.xy;
    gl_Position = vec4(p.x / screenSize.x * 2.0 - 1.0, 1.0 - p.y / screenSize.y * 2.0, 0.5, 1.0);
    vUv = uv;
    vColour = colour;
}
)";

const char* kPixelSource = R"(
uniform sampler2D tex0;
in vec2 vUv;
in vec4 vColour;
void main() { pfColor0 = texture(tex0, vUv) * vColour; }
)";

pfQuadScene makeScene() {
    pfQuadScene scene;
    scene.width = 1280;
    scene.height = 720;
    scene.draws = kDraws;
    scene.indicesPerDraw = kQuads / kDraws * 6;
    scene.vertexSource = kVertexSource;
    scene.pixelSource = kPixelSource;
    for (uint32_t q = 0; q < kQuads; ++q) {
        // The quads form a grid of 125 columns spaced 10.24 px apart (125 × 10.24 = 1280) and 80
        // rows spaced 9 px apart (80 × 9 = 720), so the 8 × 8 quads fill the back buffer.
        float x = float(q % 125) * 10.24f, y = float(q / 125) * 9.0f;
        // The masks keep alpha at 0xFF and each colour channel between 0x80 and 0xFF; the product
        // with q scatters the low bits so that neighbouring quads differ.
        uint32_t colour = 0xFF808080 | (q * 2654435761u & 0x007F7F7F);
        const float corners[4][4] = {
            {x, y, 0, 0}, {x + 8, y, 1, 0}, {x + 8, y + 8, 1, 1}, {x, y + 8, 0, 1}};
        for (const auto& c : corners) {
            // Each vertex is 24 bytes: three floats of position at offset 0, two of texture
            // coordinate at 12 and the packed colour at 20. This layout must match the declaration
            // elements and the stride of 24 given to setStreamSource.
            float v[5] = {c[0], c[1], 0.5f, c[2], c[3]};
            size_t at = scene.vertices.size();
            scene.vertices.resize(at + 24);
            std::memcpy(&scene.vertices[at], v, 20);
            std::memcpy(&scene.vertices[at + 20], &colour, 4);
        }
        // Two triangles, 0-1-3 and 1-2-3, share the diagonal 1-3. The indices are absolute vertex
        // numbers, which is why each draw can pass a base vertex of 0.
        for (uint32_t i : {0u, 1u, 3u, 1u, 2u, 3u}) scene.indices.push_back(q * 4 + i);
    }
    scene.textureSize = 16;
    // There are four 16 × 16 textures. The blue channel is t × 64 (0, 64, 128 and 192), so each
    // binding visibly differs; draws cycle through them by d % 4.
    for (uint32_t t = 0; t < 4; ++t) {
        std::vector<uint32_t> texels(16 * 16);
        for (uint32_t i = 0; i < texels.size(); ++i) {
            texels[i] = 0xFF000000 | ((i * 7 + t * 60) & 0xFF) << 16 | (i & 0xFF) << 8 | t * 64;
        }
        scene.textures.push_back(texels);
    }
    return scene;
}

// This reports the failing step by name and returns whether the result succeeded, so callers can
// bail out inline.
bool check(pfResult result, const char* what) {
    if (pfFailed(result)) fprintf(stderr, "gl_bench: %s failed: %s\n", what, pfResultName(result));
    return !pfFailed(result);
}

// Frame times through the stand-in; zeros when it cannot start.
pfFrameTimes standInFrameTimes(const pfQuadScene& scene) {
    pfGraphics* graphics = pfCreateGraphics(pfGraphicsBackend::gl);
    if (!graphics) return {};
    pfPresentParameters parameters;
    parameters.backBufferWidth = scene.width;
    parameters.backBufferHeight = scene.height;
    parameters.backBufferFormat = pfFormat::x8r8g8b8;
    parameters.presentationInterval = pfPresentInterval::immediate;
    pfDevice* device = nullptr;
    if (!check(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                      pfCreate::hardwareVertexProcessing, parameters, &device),
               "device creation")) {
        graphics->release();
        return {};
    }

    const pfVertexElement elements[] = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        {0, 12, pfDeclType::float2, pfDeclMethod::defaultMethod, pfDeclUsage::texCoord, 0},
        {0, 20, pfDeclType::color, pfDeclMethod::defaultMethod, pfDeclUsage::color, 0},
        pfDeclEnd};
    pfVertexDeclaration* declaration = nullptr;
    pfVertexBuffer* vertices = nullptr;
    pfIndexBuffer* indices = nullptr;
    device->createVertexDeclaration(elements, &declaration);
    // The vertex buffer is sized in bytes straight from the byte vector. The index buffer is sized
    // as index count × 4 because the indices are 32-bit.
    device->createVertexBuffer(uint32_t(scene.vertices.size()), pfUsage::writeOnly, 0,
                               pfPool::managed, &vertices);
    device->createIndexBuffer(uint32_t(scene.indices.size() * 4), pfUsage::writeOnly,
                              pfFormat::index32, pfPool::managed, &indices);
    void* data = nullptr;
    vertices->lock(0, 0, &data, 0);
    std::memcpy(data, scene.vertices.data(), scene.vertices.size());
    vertices->unlock();
    indices->lock(0, 0, &data, 0);
    std::memcpy(data, scene.indices.data(), scene.indices.size() * 4);
    indices->unlock();

    std::vector<pfTexture*> textures;
    for (const auto& texels : scene.textures) {
        pfTexture* texture = nullptr;
        device->createTexture(scene.textureSize, scene.textureSize, 1, 0, pfFormat::a8r8g8b8,
                              pfPool::managed, &texture);
        pfLockedRect locked;
        texture->lockRect(0, locked, nullptr, 0);
        std::memcpy(locked.bits, texels.data(), texels.size() * 4);
        texture->unlockRect(0);
        textures.push_back(texture);
    }

    std::vector<uint8_t> vertexBlob, pixelBlob;
    pfBuildProgramBlob(pfProgramStage::vertex, scene.vertexSource, vertexBlob);
    pfBuildProgramBlob(pfProgramStage::pixel, scene.pixelSource, pixelBlob);
    pfVertexProgram* vertexProgram = nullptr;
    pfPixelProgram* pixelProgram = nullptr;
    pfConstantTable* table = nullptr;
    device->createVertexProgram(vertexBlob.data(), vertexBlob.size(), &vertexProgram);
    device->createPixelProgram(pixelBlob.data(), pixelBlob.size(), &pixelProgram);
    // The constant table comes from the vertex blob, since both uniforms live in the vertex stage.
    // screenSize is set once here, because only offset changes per draw.
    pfGetProgramConstantTable(vertexBlob.data(), vertexBlob.size(), &table);
    pfConstantHandle offset = table->getConstantByName(0, "offset");
    pfVector4 screen{float(scene.width), float(scene.height), 0, 0};
    table->setVector(device, table->getConstantByName(0, "screenSize"), &screen);

    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, vertices, 0, 24);
    device->setIndices(indices);
    device->setVertexProgram(vertexProgram);
    device->setPixelProgram(pixelProgram);
    // Every vertex sits at depth 0.5 and the quads do not overlap, so depth testing is off. With
    // culling off, triangle winding plays no part after the y flip.
    device->setRenderState(pfRenderState::zEnable, 0);
    device->setRenderState(pfRenderState::cullMode, pfCull::none);

    // 600 / 6 = 100 quads, that is 400 vertices per draw.
    uint32_t quadsPerDraw = scene.indicesPerDraw / 6;
    auto frame = [&] {
        device->clear(0, nullptr, pfClearFlag::target, 0xFF1A1A33, 1.0f, 0);
        device->beginScene();
        for (uint32_t d = 0; d < scene.draws; ++d) {
            device->setTexture(0, textures[d % textures.size()]);
            // The shift changes the offset constant on every draw, so each draw pays for a
            // constant upload as well as a texture binding.
            pfVector4 shift{float(d % 4), float(d % 3), 0, 0};
            table->setVector(device, offset, &shift);
            // Draw d uses vertices d × 400 to d × 400 + 399 and starts at index d × 600, drawing
            // 200 triangles. For example, d = 2 covers vertices 800 to 1199 from index 1200.
            device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0, d * quadsPerDraw * 4,
                                         quadsPerDraw * 4, d * scene.indicesPerDraw,
                                         quadsPerDraw * 2);
        }
        device->endScene();
        device->present();
    };
    // A timestamp query is ready only once the device has done everything before it.
    pfQuery* done = nullptr;
    device->createQuery(pfQueryType::timestamp, &done);
    auto finish = [&] {
        done->issue(pfIssue::end);
        uint64_t stamp;
        // Polled with pauses, so that waiting costs no more processor time than glFinish does.
        while (done->getData(&stamp, 8, pfGetData::flush) == pfResults::notReady) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    // Ten untimed frames warm the device, and the wait that follows makes the timed frames start
    // from an idle device.
    for (int i = 0; i < 10; ++i) frame();
    finish();
    auto start = std::chrono::steady_clock::now();
    std::clock_t processorStart = std::clock();
    for (int i = 0; i < kFrames; ++i) frame();
    // Waiting here puts all queued device work inside the wall time, not just the time to submit
    // it.
    finish();
    pfFrameTimes times;
    // std::clock measures the process's processor time across all its threads, which covers the
    // driver's worker threads as well.
    times.processor = double(std::clock() - processorStart) / CLOCKS_PER_SEC / kFrames;
    times.wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;

    done->release();
    table->release();
    vertexProgram->release();
    pixelProgram->release();
    for (pfTexture* texture : textures) texture->release();
    declaration->release();
    vertices->release();
    indices->release();
    device->release();
    graphics->release();
    return times;
}

}  // namespace

int main() {
    pfQuadScene scene = makeScene();
    pfFrameTimes plain, standIn;
    for (int round = 0; round < kRounds; ++round) {
        pfFrameTimes p = pfPlainGlFrameTimes(scene, kFrames);
        pfFrameTimes s = standInFrameTimes(scene);
        if (p.wall <= 0.0 || s.wall <= 0.0) {
            fprintf(stderr, "gl_bench: OpenGL did not start\n");
            return 1;
        }
        // The first round seeds the bests. Wall and processor minima are then kept separately, so
        // they may come from different rounds.
        if (round == 0) {
            plain = p;
            standIn = s;
        }
        plain.wall = std::min(plain.wall, p.wall);
        plain.processor = std::min(plain.processor, p.processor);
        standIn.wall = std::min(standIn.wall, s.wall);
        standIn.processor = std::min(standIn.processor, s.processor);
    }
    printf("%u quads in %u draws a frame at %ux%u, best of %d rounds of %d frames\n", kQuads,
           kDraws, scene.width, scene.height, kRounds, kFrames);
    // Frames per second is the reciprocal of the best wall time; for example, 0.004 s a frame
    // prints 250.0.
    printf("plain OpenGL: %7.1f frames/s, %6.2f ms of processor time a frame\n", 1.0 / plain.wall,
           plain.processor * 1000.0);
    printf("stand-in:     %7.1f frames/s, %6.2f ms of processor time a frame\n", 1.0 / standIn.wall,
           standIn.processor * 1000.0);
    printf("stand-in / plain: frame time %.3f (target at most 1.25), processor time %.3f\n",
           standIn.wall / plain.wall, standIn.processor / plain.processor);
    return 0;
}
