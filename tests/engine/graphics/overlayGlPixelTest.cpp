// Debug text, debug panels and debug primitives drawn through the GL device and checked pixel by
// pixel: glyphs land texel for texel in their cells, and each kind of primitive covers its place.
#include <gtest/gtest.h>

#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsRenderFrame.h"
#include "tests/engine/graphics/glScene.h"

namespace {

struct GlOverlay : GlScene {
    void SetUp() override {
        GlScene::SetUp();
        renderer.debugTextLines = static_cast<int32_t>(kHeight) / 10 - 2;
    }
    wsDrawPrim prims;
};

// A pixel and the colour it should have, within a tolerance.
struct Expected {
    int x, y;
    Rgb colour;
    int tolerance;
};

void expectPixels(const std::vector<uint32_t>& pixels, std::initializer_list<Expected> expected) {
    for (const Expected& e : expected) {
        const Rgb c = GlScene::at(pixels, e.x, e.y);
        EXPECT_TRUE(near(c, e.colour.r, e.colour.g, e.colour.b, e.tolerance))
            << "(" << e.x << ", " << e.y << ") is " << c.r << " " << c.g << " " << c.b;
    }
}

}  // namespace

TEST_F(GlOverlay, GlyphsSitInTheirCellsTexelForTexel) {
    device->printAt(2, 3, 3, "Hi");
    device->printAt(10, 8, 14, "box");
    device->addDebugPrimitive(20, 12, 4, 2, 1.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<uint32_t> pixels = draw("debugText", 1);
    // 'H' from (16, 30): its columns at x 17 and 21, its bar on row 33; nothing between.
    for (int y = 30; y < 37; ++y) {
        EXPECT_TRUE(near(at(pixels, 17, y), 0, 255, 0, 0)) << y;
        EXPECT_TRUE(near(at(pixels, 21, y), 0, 255, 0, 0)) << y;
        EXPECT_TRUE(near(at(pixels, 16, y), 0, 0, 0, 0)) << y;
    }
    expectPixels(pixels, {
                             {19, 33, {0, 255, 0}, 0},
                             {19, 32, {0, 0, 0}, 0},
                             {17, 37, {0, 0, 0}, 0},
                             // 'i' in the next cell: its dot on row 30 at x 24 + 3.
                             {27, 30, {0, 255, 0}, 0},
                             {27, 31, {0, 0, 0}, 0},
                             // Yellow on a red background (alpha 0xE0 over black), with its
                             // margins.
                             {79, 80, {0xE0, 0x0F, 0x0F}, 2},
                             {77, 80, {0, 0, 0}, 0},
                             // The panel's centre, opaque red.
                             {176, 130, {255, 0, 0}, 0},
                         });
}

TEST_F(GlOverlay, EachKindOfPrimitiveCoversItsPlace) {
    prims.setColour(elVec4(0, 0, 1, 1));
    prims.drawRect2d(elVec2(200, 200), elVec2(240, 240));
    prims.setColour(elVec4(1, 1, 0, 1));
    prims.drawEllipse2d(elVec2(300, 100), 20, 10);
    prims.setColour(elVec4(0, 1, 0, 1));
    prims.drawLine2d(elVec2(10, 250), elVec2(100, 250));
    prims.drawTriangle2dColoured(elVec2(400, 200), elVec2(460, 200), elVec2(400, 260),
                                 elVec4(1, 0, 0, 1), elVec4(1, 0, 0, 1), elVec4(1, 0, 0, 1));
    // World space, in front of the camera at z = -5.
    prims.setColour(elVec4(1, 1, 1, 1));
    prims.drawTriangle(elVec3(-0.5f, -0.5f, 0), elVec3(0, 0.5f, 0), elVec3(0.5f, -0.5f, 0));
    prims.drawLine(elVec3(-2, 1.2f, 0), elVec3(2, 1.2f, 0));
    prims.drawBox(elMatrix34(elVec3(0.5f, 0, 0), elVec3(0, 0.5f, 0), elVec3(0, 0, 0.5f),
                             elVec3(-1.5f, -1.0f, 0)));
    const std::vector<uint32_t> pixels = draw("debugPrimitives", 1);
    expectPixels(pixels, {
                             {220, 220, {0, 0, 255}, 0},
                             {245, 220, {0, 0, 0}, 0},
                             {300, 100, {255, 255, 0}, 0},
                             {315, 100, {255, 255, 0}, 0},
                             {300, 115, {0, 0, 0}, 0},
                             {50, 250, {0, 255, 0}, 0},
                             {50, 252, {0, 0, 0}, 0},
                             {410, 210, {255, 0, 0}, 0},
                         });
    // The world-space shapes land around the screen's centre; their colour is the debug shader's
    // to give, so only their place is checked.
    const auto lit = [&](int x, int y) {
        const Rgb c = at(pixels, x, y);
        return c.r + c.g + c.b > 0;
    };
    EXPECT_TRUE(lit(kWidth / 2, kHeight / 2));
    EXPECT_FALSE(lit(kWidth / 2, kHeight / 2 - 60));
    int lineRows = 0;
    for (int y = 0; y < static_cast<int>(kHeight) / 2 - 40; ++y) lineRows += lit(kWidth / 2, y);
    EXPECT_GE(lineRows, 1);
    EXPECT_LE(lineRows, 2);
}
