/*
 * Gives GL tests a ready device: SetUp creates a GL graphics object and a width by height device,
 * sets a vertex declaration matching Vertex, turns off culling and depth rejection, and leaves a
 * scene begun. Tests draw screen-space quads with cached program pairs, read render targets back
 * as 32-bit pixels, and make textures. Every program, constant table and texture the helpers
 * create goes into owned. TearDown ends the scene and releases those objects, then the
 * declaration, the device and graphics.
 */
#include "tests/platform/graphics/glTestDevice.h"

#include <cstring>

namespace {

// Maps pixel positions to clip space with rows counted from the top. With screenSize 8 by 8, x = 4
// gives 4 / 8 * 2 - 1 = 0, and y = 0 gives 1 - 0 = 1, the top edge.
const char* screenVertexSource = R"(
uniform vec4 screenSize;
layout(location = PF_ATTR_POSITION) in vec4 position;
layout(location = PF_ATTR_TEXCOORD0) in vec2 uv;
layout(location = PF_ATTR_COLOR0) in vec4 colour;
out vec2 vUv;
out vec4 vColour;
void main() {
    gl_Position = vec4(position.x / screenSize.x * 2.0 - 1.0,
                       1.0 - position.y / screenSize.y * 2.0, position.z, 1.0);
    vUv = uv;
    vColour = colour;
}
)";

const char* texturedPixelSource = R"(
uniform sampler2D tex0;
in vec2 vUv;
in vec4 vColour;
void main() { pfColor0 = texture(tex0, vUv) * vColour; }
)";

const char* colourPixelSource = R"(
in vec2 vUv;
in vec4 vColour;
void main() { pfColor0 = vColour; }
)";

}  // namespace

void GlTestDevice::SetUp() {
    graphics = pfCreateGraphics(pfGraphicsBackend::gl);
    ASSERT_NE(graphics, nullptr);
    pfPresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = pfFormat::a8r8g8b8;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = pfFormat::d24s8;
    parameters.presentationInterval = pfPresentInterval::immediate;
    ASSERT_EQ(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                     pfCreate::hardwareVertexProcessing, parameters, &device),
              pfResults::ok);
    // Offsets 0, 12 and 20 follow Vertex: three floats take 12 bytes, two more end at 20, and the
    // colour ends the 24-byte stride that drawQuad passes.
    const pfVertexElement elements[] = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        {0, 12, pfDeclType::float2, pfDeclMethod::defaultMethod, pfDeclUsage::texCoord, 0},
        {0, 20, pfDeclType::color, pfDeclMethod::defaultMethod, pfDeclUsage::color, 0},
        pfDeclEnd};
    ASSERT_EQ(device->createVertexDeclaration(elements, &declaration), pfResults::ok);
    device->setVertexDeclaration(declaration);
    // Screen-space drawing: nothing culled, no depth test unless a test asks.
    device->setRenderState(pfRenderState::cullMode, pfCull::none);
    device->setRenderState(pfRenderState::zFunc, pfCmp::always);
    device->beginScene();
}

void GlTestDevice::TearDown() {
    // If SetUp stopped before a device existed, only graphics can need releasing.
    if (!device) {
        if (graphics) graphics->release();
        return;
    }
    device->endScene();
    // Owned objects go before the device, so the device's release can report zero remaining
    // references.
    for (pfUnknown* object : owned) object->release();
    declaration->release();
    EXPECT_EQ(device->release(), 0u);
    graphics->release();
}

GlTestDevice::Programs GlTestDevice::makePrograms(const std::string& vertexSource,
                                                  const std::string& pixelSource) {
    Programs p;
    std::vector<uint8_t> vertexBlob, pixelBlob;
    std::string error;
    // EXPECT instead of ASSERT lets the helper return even when a build fails, leaving the failed
    // members null.
    EXPECT_TRUE(pfBuildProgramBlob(pfProgramStage::vertex, vertexSource, vertexBlob, &error))
        << error;
    EXPECT_TRUE(pfBuildProgramBlob(pfProgramStage::pixel, pixelSource, pixelBlob, &error)) << error;
    EXPECT_EQ(device->createVertexProgram(vertexBlob.data(), vertexBlob.size(), &p.vertex),
              pfResults::ok);
    EXPECT_EQ(device->createPixelProgram(pixelBlob.data(), pixelBlob.size(), &p.pixel),
              pfResults::ok);
    pfGetProgramConstantTable(vertexBlob.data(), vertexBlob.size(), &p.vertexTable);
    pfGetProgramConstantTable(pixelBlob.data(), pixelBlob.size(), &p.pixelTable);
    // Only the objects actually made are recorded, so TearDown releases each one once and never
    // calls through a null pointer.
    for (pfUnknown* object :
         std::initializer_list<pfUnknown*>{p.vertex, p.pixel, p.vertexTable, p.pixelTable}) {
        if (object) owned.push_back(object);
    }
    return p;
}

void GlTestDevice::use(const Programs& programs) {
    device->setVertexProgram(programs.vertex);
    device->setPixelProgram(programs.pixel);
    // A zero handle means the vertex program declares no screenSize, and then nothing is set.
    pfConstantHandle size =
        programs.vertexTable ? programs.vertexTable->getConstantByName(0, "screenSize") : 0;
    pfVector4 screen{float(width), float(height), 0, 0};
    if (size) programs.vertexTable->setVector(device, size, &screen);
}

const GlTestDevice::Programs& GlTestDevice::texturedPrograms() {
    // The pair is built on first use and kept. If building failed, vertex stays null and the next
    // call tries again.
    if (!textured_.vertex) textured_ = makePrograms(screenVertexSource, texturedPixelSource);
    return textured_;
}

const GlTestDevice::Programs& GlTestDevice::colourPrograms() {
    if (!coloured_.vertex) coloured_ = makePrograms(screenVertexSource, colourPixelSource);
    return coloured_;
}

void GlTestDevice::drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t colour,
                            float u0, float v0, float u1, float v1) {
    // Two triangles share the diagonal from (x1, y0) to (x0, y1) and together cover the whole
    // rectangle.
    Vertex quad[6] = {
        {x0, y0, z, u0, v0, colour}, {x1, y0, z, u1, v0, colour}, {x0, y1, z, u0, v1, colour},
        {x1, y0, z, u1, v0, colour}, {x1, y1, z, u1, v1, colour}, {x0, y1, z, u0, v1, colour},
    };
    // The declaration is set again on each draw so that a test which switched declarations still
    // draws with the Vertex layout.
    device->setVertexDeclaration(declaration);
    EXPECT_EQ(device->drawPrimitiveUP(pfPrimitiveType::triangleList, 2, quad, sizeof(Vertex)),
              pfResults::ok);
}

std::vector<uint32_t> GlTestDevice::readPixels(pfSurface* surface) {
    const pfSurfaceDesc& desc = surface->desc();
    pfSurface* copy = nullptr;
    // Render targets are read through a system-memory copy of the same size and format made by
    // getRenderTargetData.
    EXPECT_EQ(device->createOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                                  pfPool::systemMem, &copy),
              pfResults::ok);
    EXPECT_EQ(device->getRenderTargetData(surface, copy), pfResults::ok);
    pfLockedRect locked;
    EXPECT_EQ(copy->lockRect(locked, nullptr, pfLock::readOnly), pfResults::ok);
    std::vector<uint32_t> pixels(size_t(desc.width) * desc.height);
    // Rows are copied one at a time because the locked pitch may be wider than width * 4. An
    // 8-pixel row, for example, copies 32 bytes from each pitch-spaced start.
    for (uint32_t y = 0; y < desc.height; ++y) {
        std::memcpy(&pixels[size_t(y) * desc.width],
                    static_cast<uint8_t*>(locked.bits) + size_t(y) * uint32_t(locked.pitch),
                    desc.width * 4);
    }
    copy->unlockRect();
    copy->release();
    return pixels;
}

pfTexture* GlTestDevice::makeTexture(uint32_t w, uint32_t h, pfFormat format,
                                     const std::vector<uint8_t>& texels) {
    pfTexture* texture = nullptr;
    EXPECT_EQ(device->createTexture(w, h, 1, 0, format, pfPool::managed, &texture), pfResults::ok);
    if (!texture) return nullptr;
    pfLockedRect locked;
    EXPECT_EQ(texture->lockRect(0, locked, nullptr, 0), pfResults::ok);
    // The texels are copied as one block from the start of level 0 without using locked.pitch, so
    // they must already be laid out as the locked level expects.
    std::memcpy(locked.bits, texels.data(), texels.size());
    texture->unlockRect(0);
    owned.push_back(texture);
    return texture;
}
