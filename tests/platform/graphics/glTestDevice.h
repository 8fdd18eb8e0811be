#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/pfConstantTable.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"

// A GL device on a small a8r8g8b8 back buffer with a d24s8 depth surface, drawing through
// Mesa's software rasteriser without a display, and helpers to draw and read pixels back.
class GlTestDevice : public ::testing::Test {
protected:
    // Position, texture coordinate and colour: the engine's common immediate-mode layout.
    struct Vertex {
        float x, y, z;
        float u, v;
        uint32_t colour;  // 0xAARRGGBB
    };
    struct Programs {
        pfVertexProgram* vertex = nullptr;
        pfPixelProgram* pixel = nullptr;
        pfConstantTable* vertexTable = nullptr;
        pfConstantTable* pixelTable = nullptr;
    };

    void SetUp() override;
    void TearDown() override;

    // Programs from GLSL; released with the device.
    Programs makePrograms(const std::string& vertexSource, const std::string& pixelSource);
    void use(const Programs& programs);
    // The screen-space vertex program (positions in pixels, rows from the top) with a pixel
    // program that multiplies texture 0 by the vertex colour, or uses the colour alone.
    const Programs& texturedPrograms();
    const Programs& colourPrograms();

    // Two triangles from user memory covering the pixel rectangle (x0, y0)-(x1, y1).
    void drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t colour, float u0 = 0,
                  float v0 = 0, float u1 = 1, float v1 = 1);
    // A render target's pixels as 0xAARRGGBB, row by row from the top.
    std::vector<uint32_t> readPixels(pfSurface* surface);
    std::vector<uint32_t> readBackBuffer() { return readPixels(device->backBuffer()); }
    pfTexture* makeTexture(uint32_t width, uint32_t height, pfFormat format,
                           const std::vector<uint8_t>& texels);

    uint32_t width = 8;
    uint32_t height = 8;
    pfGraphics* graphics = nullptr;
    pfDevice* device = nullptr;
    pfVertexDeclaration* declaration = nullptr;
    std::vector<pfUnknown*> owned;

private:
    Programs textured_;
    Programs coloured_;
};
