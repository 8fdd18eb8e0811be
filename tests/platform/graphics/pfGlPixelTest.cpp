/*
 * Pixel-level tests for the GL device: each test sets render, sampler and stencil states on the
 * GlPixels fixture's device, draws quads or primitives, then reads the back buffer back as 32-bit
 * words and compares them against expected colours. The back buffer is treated as 8x8 (64 words,
 * row-major, top row first), and colours are words with alpha in the top byte followed by red,
 * green and blue. States persist from one draw to the next within a test, so each test's order of
 * state changes matters to every later draw in it. Objects a test creates are pushed onto the
 * fixture's owned list. Small helpers build expected regions (inside), texel payloads (repeat,
 * bytesOf) and tolerant comparisons (near).
 */
#include <cstring>

#include "platform/graphics/pfGlFunctions.h"
#include "platform/graphics/pfHalf.h"
#include "platform/graphics/pfTextureLoader.h"
#include "tests/platform/graphics/glTestDevice.h"
#include "tests/platform/graphics/imageBytes.h"

namespace {

// Same layout as the words readBackBuffer returns: 0xAARRGGBB, so red is 0xFFFF0000.
constexpr uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, black = 0xFF000000;
constexpr uint32_t white = 0xFFFFFFFF;

using GlPixels = GlTestDevice;

// Half-open rectangle test: x0 and y0 are inclusive, x1 and y1 exclusive. A viewport at (2, 1)
// sized 3x4 becomes inside(x, y, 2, 1, 5, 5), covering columns 2 to 4 and rows 1 to 4.
bool inside(uint32_t x, uint32_t y, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

TEST_F(GlPixels, ClearsStayInTheViewportUntilTheTargetIsSetAgain) {
    device->clear(0, nullptr, pfClearFlag::target, red, 1.0f, 0);
    // Viewport fields are x, y, width, height, then the depth range, so only the 3x4 block
    // starting at column 2, row 1 takes the next clear.
    device->setViewport(pfViewport{2, 1, 3, 4, 0.0f, 1.0f});
    device->clear(0, nullptr, pfClearFlag::target, blue, 1.0f, 0);
    std::vector<uint32_t> pixels = readBackBuffer();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            EXPECT_EQ(pixels[y * width + x], inside(x, y, 2, 1, 5, 5) ? blue : red) << x << y;
        }
    }
    // Setting the render target again resets the viewport to the whole target; the full-screen
    // green check at 35 depends on this.
    device->setRenderTarget(0, device->backBuffer());
    // Clears write whole pixels whatever the colour write mask says.
    device->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::alpha);
    device->clear(0, nullptr, pfClearFlag::target, green, 1.0f, 0);
    for (uint32_t p : readBackBuffer()) EXPECT_EQ(p, green);
    // The scissor rectangle limits them too while the scissor test is on.
    device->setRenderState(pfRenderState::scissorTestEnable, 1);
    // Rectangle fields are left, top, right and bottom, with right and bottom exclusive, matching
    // the inside() call at 43: columns 0 to 2, rows 2 to 7.
    device->setScissorRect(pfRect{0, 2, 3, 8});
    device->clear(0, nullptr, pfClearFlag::target, blue, 1.0f, 0);
    pixels = readBackBuffer();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            EXPECT_EQ(pixels[y * width + x], inside(x, y, 0, 2, 3, 8) ? blue : green) << x << y;
        }
    }
    // Present must still succeed with the scissor test on and a reduced colour mask in effect.
    EXPECT_EQ(device->present(), pfResults::ok);
}

TEST_F(GlPixels, TexelsMapOneToOneUnderTheHalfPixelRule) {
    std::vector<uint8_t> texels;
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 64; ++i) {
        // Builds a distinct colour for each of the 64 texels: red rises by 4, green falls by 4 and
        // blue steps by 37 modulo 256. For example, i = 1 gives 0xFF04FB25.
        uint32_t colour = 0xFF000000 | (i * 4) << 16 | (255 - i * 4) << 8 | (i * 37 & 0xFF);
        expected.push_back(colour);
        // Stores the word low byte first, so memory holds blue, green, red, alpha, which is the
        // byte order the a8r8g8b8 texture upload expects here.
        for (int b = 0; b < 4; ++b) texels.push_back(uint8_t(colour >> (8 * b)));
    }
    pfTexture* texture = makeTexture(8, 8, pfFormat::a8r8g8b8, texels);
    use(texturedPrograms());
    device->setTexture(0, texture);
    // Linear filtering blends neighbours unless every pixel hits a texel centre.
    device->setSamplerState(0, pfSamplerState::minFilter, uint32_t(pfTextureFilter::linear));
    device->setSamplerState(0, pfSamplerState::magFilter, uint32_t(pfTextureFilter::linear));
    // Clamping stops a sample that lands past the last texel from blending with the opposite edge.
    device->setSamplerState(0, pfSamplerState::addressU, pfAddress::clamp);
    device->setSamplerState(0, pfSamplerState::addressV, pfAddress::clamp);
    // Half a texel in normalised coordinates: 0.5 / 8 = 0.0625.
    float half = 0.5f / 8;
    // Under the half-pixel rule, pixel i's centre falls at position i of the 0..8 quad, so it
    // samples u = 0.0625 + i / 8 = (i + 0.5) / 8. That is exactly texel i's centre, and linear
    // filtering then returns texel i unblended.
    drawQuad(0, 0, 8, 8, 0, white, half, half, 1 + half, 1 + half);
    EXPECT_EQ(readBackBuffer(), expected);
}

TEST_F(GlPixels, DepthRunsFromZeroToOneAndOutsideIsClipped) {
    use(colourPrograms());
    // Clearing depth to 0.5 makes it the threshold the first two quads are tested against.
    device->clear(0, nullptr, pfClearFlag::target | pfClearFlag::zBuffer, black, 0.5f, 0);
    device->setRenderState(pfRenderState::zFunc, pfCmp::lessEqual);
    drawQuad(0, 0, 8, 2, 0.6f, red);    // behind the cleared depth
    drawQuad(0, 2, 8, 4, 0.4f, green);  // in front
    // Depth runs 0..1 here, not -1..1, so a depth of -0.1 lies outside the range and the quad is
    // clipped rather than drawn.
    drawQuad(0, 4, 8, 6, -0.1f, blue);  // in front of the near plane: clipped
    drawQuad(0, 6, 8, 8, 0.0f, white);  // on the near plane: drawn
    drawQuad(0, 2, 8, 4, 0.45f, red);   // behind what was drawn at 0.4
    std::vector<uint32_t> pixels = readBackBuffer();
    // Each quad covers two rows, so row y is checked against rows[y / 2], and only column 0 is
    // read.
    const uint32_t rows[4] = {black, green, black, white};
    for (uint32_t y = 0; y < height; ++y) EXPECT_EQ(pixels[y * width], rows[y / 2]) << y;
}

TEST_F(GlPixels, RenderTargetTexturesSampleTheRightWayUp) {
    pfTexture* target = nullptr;
    // One mip level, usable as a render target, so the same texture is both drawn into and later
    // sampled.
    ASSERT_EQ(device->createTexture(8, 8, 1, pfUsage::renderTarget, pfFormat::a8r8g8b8,
                                    pfPool::defaultPool, &target),
              pfResults::ok);
    owned.push_back(target);
    pfSurface* surface = nullptr;
    target->getSurfaceLevel(0, &surface);
    device->setRenderTarget(0, surface);
    surface->release();
    use(colourPrograms());
    device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
    // Red fills the top three rows, then green fills the left two columns over it. The top-left
    // pixel ends green, the top-right red, and the bottom-right untouched black.
    drawQuad(0, 0, 8, 3, 0, red);
    drawQuad(0, 0, 2, 8, 0, green);
    // Reads the texture's surface with the top row first. The three checks below pin the
    // orientation that the later comparisons rely on.
    std::vector<uint32_t> drawn = readPixels(surface);
    EXPECT_EQ(drawn[0], green);
    EXPECT_EQ(drawn[7], red);
    EXPECT_EQ(drawn[7 * 8 + 7], black);

    // Sampled one to one into the back buffer, the picture keeps its orientation.
    device->setRenderTarget(0, device->backBuffer());
    use(texturedPrograms());
    device->setTexture(0, target);
    // Texel-centre coordinates as in TexelsMapOneToOneUnderTheHalfPixelRule, so each back-buffer
    // pixel copies exactly one texel.
    drawQuad(0, 0, 8, 8, 0, white, 0.5f / 8, 0.5f / 8, 1 + 0.5f / 8, 1 + 0.5f / 8);
    EXPECT_EQ(readBackBuffer(), drawn);

    // A rectangle copy keeps it as well.
    pfRect from{0, 0, 4, 4}, to{4, 4, 8, 8};
    ASSERT_EQ(device->stretchRect(surface, &from, device->backBuffer(), &to, pfTextureFilter::none),
              pfResults::ok);
    std::vector<uint32_t> copied = readBackBuffer();
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // Destination pixel (x + 4, y + 4) must equal source pixel (x, y); a flipped copy
            // would pair rows 0..3 with the wrong source rows.
            EXPECT_EQ(copied[(y + 4) * 8 + x + 4], drawn[y * 8 + x]) << x << y;
        }
    }
}

// Present's copy draws with a program, texture, sampler and fixed states of its own. The window
// must show the back buffer the right way up, and the engine's own states must hold for the
// draws after it. SDL's offscreen driver keeps the window's pixels over the swap, so they can
// be read back after present.
TEST_F(GlPixels, PresentShowsThePictureUprightAndLeavesTheEnginesStatesAsTheyWere) {
    use(colourPrograms());
    device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
    // Red fills the top two rows and green a 3x2 block at the bottom left, giving the window an
    // asymmetric picture whose orientation can be checked.
    drawQuad(0, 0, 8, 2, 0, red);
    drawQuad(0, 6, 3, 8, 0, green);
    // What the draw after present is set up with: adding inside a scissor rectangle (states a
    // draw has already applied), a texture of a half-red and a half-blue texel, sampled with
    // the default wrapping.
    device->setRenderState(pfRenderState::alphaBlendEnable, 1);
    device->setRenderState(pfRenderState::srcBlend, pfBlend::one);
    device->setRenderState(pfRenderState::destBlend, pfBlend::one);
    device->setRenderState(pfRenderState::scissorTestEnable, 1);
    device->setScissorRect(pfRect{4, 0, 8, 8});
    // Adding black leaves the picture unchanged, but the draw applies the blend and scissor
    // states, which present's own copy then has to restore.
    drawQuad(0, 0, 8, 8, 0, black);
    const std::vector<uint32_t> shown = readBackBuffer();
    // Two texels: the first decodes to 0xFF800000 and the second to 0xFF000080, taking the bytes
    // in blue, green, red, alpha order.
    pfTexture* halves = makeTexture(2, 1, pfFormat::a8r8g8b8, {0, 0, 0x80, 0xFF, 0x80, 0, 0, 0xFF});
    use(texturedPrograms());
    device->setTexture(0, halves);
    ASSERT_EQ(device->present(), pfResults::ok);

    pfGlFunctions gl;
    ASSERT_TRUE(gl.load());
    std::vector<uint32_t> window(width * height);
    // Framebuffer 0 is the window. Reading it with raw GL bypasses the device's readback, so the
    // window is checked as GL itself sees it.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // With GL_BGRA and unsigned bytes, each pixel is stored as blue, green, red, alpha, which read
    // as a little-endian word matches the back buffer's 0xAARRGGBB layout.
    gl.ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, window.data());
    // The window's rows come bottom first.
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Window row height - 1 - y holds screen row y. OR-ing in 0xFF000000 ignores whatever
            // alpha the window keeps.
            EXPECT_EQ(window[(height - 1 - y) * width + x] | 0xFF000000u, shown[y * width + x])
                << x << "," << y;
        }
    }

    // Columns 4 and 5 fall on the red texel of the second repeat, 6 and 7 on the blue one;
    // the picture keeps no blue, so adding 0x80 to a channel sets its top bit or saturates.
    drawQuad(0, 0, 8, 8, 0, white, 0.125f, 0, 2.125f, 1);
    const std::vector<uint32_t> after = readBackBuffer();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t expected = shown[y * width + x];
            // Red 0x80 added to a red channel of 0xFF saturates and added to 0 gives 0x80, so
            // OR-ing the top bit models both cases. Columns 6 and 7 take the blue half instead.
            if (x >= 4) expected |= x < 6 ? 0x00800000u : 0x00000080u;
            EXPECT_EQ(after[y * width + x], expected) << x << "," << y;
        }
    }
}

TEST_F(GlPixels, NewTexturesAndRenderTargetsReadAsZerosWhereNothingWasWritten) {
    // A texture written on one texel through a rectangle lock, one never written, and a render
    // target never drawn into: every texel but the written one samples as transparent black.
    pfTexture* partial = nullptr;
    pfTexture* unwritten = nullptr;
    pfTexture* target = nullptr;
    // The managed pool with one level. The rectangle lock below writes only one texel of it.
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, pfFormat::a8r8g8b8, pfPool::managed, &partial),
              pfResults::ok);
    owned.push_back(partial);
    // Two levels, never locked, so every texel of level 0 must still read as zero.
    ASSERT_EQ(device->createTexture(8, 8, 2, 0, pfFormat::a8r8g8b8, pfPool::managed, &unwritten),
              pfResults::ok);
    owned.push_back(unwritten);
    ASSERT_EQ(device->createTexture(8, 8, 1, pfUsage::renderTarget, pfFormat::a8r8g8b8,
                                    pfPool::defaultPool, &target),
              pfResults::ok);
    owned.push_back(target);
    // Column 5, row 2 only, so the lock covers a single texel and its pitch plays no part.
    const pfRect texel{5, 2, 6, 3};
    pfLockedRect locked;
    ASSERT_EQ(partial->lockRect(0, locked, &texel, 0), pfResults::ok);
    // Copies the 0xFFFFFFFF word into that single texel.
    std::memcpy(locked.bits, &white, sizeof white);
    partial->unlockRect(0);

    use(texturedPrograms());
    for (pfTexture* texture : {partial, unwritten, target}) {
        // The red clear means an undrawn pixel would read red rather than 0, so a zero result
        // proves the texel was sampled as transparent black.
        device->clear(0, nullptr, pfClearFlag::target, red, 1.0f, 0);
        device->setTexture(0, texture);
        drawQuad(0, 0, 8, 8, 0, white, 0.5f / 8, 0.5f / 8, 1 + 0.5f / 8, 1 + 0.5f / 8);
        const std::vector<uint32_t> pixels = readBackBuffer();
        for (uint32_t p = 0; p < pixels.size(); ++p) {
            // Index 2 * 8 + 5 = 21 is the written texel at column 5, row 2; every other pixel
            // expects 0 with alpha 0.
            const bool written = texture == partial && p == 2 * 8 + 5;
            EXPECT_EQ(pixels[p], written ? white : 0u) << p;
        }
    }
    // Unbinds the texture so no later draw samples one of these three.
    device->setTexture(0, nullptr);
}

TEST_F(GlPixels, CullModesFollowTheWindingOnTheScreen) {
    use(colourPrograms());
    // Top-left, top-right, bottom-left: clockwise as seen on the screen.
    Vertex clockwise[3] = {{0, 0, 0, 0, 0, green}, {8, 0, 0, 0, 0, green}, {0, 8, 0, 0, 0, green}};
    // Swapping the last two vertices reverses the winding while covering the same triangle, which
    // includes pixel 0.
    Vertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn;
        bool counterDrawn;
    } cases[] = {{pfCull::none, true, true}, {pfCull::cw, false, true}, {pfCull::ccw, true, false}};
    for (const Case& c : cases) {
        device->setRenderState(pfRenderState::cullMode, c.cull);
        device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
        device->drawPrimitiveUP(pfPrimitiveType::triangleList, 1, clockwise, sizeof(Vertex));
        EXPECT_EQ(readBackBuffer()[0], c.clockwiseDrawn ? green : black) << c.cull;
        device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
        device->drawPrimitiveUP(pfPrimitiveType::triangleList, 1, counter, sizeof(Vertex));
        EXPECT_EQ(readBackBuffer()[0], c.counterDrawn ? green : black) << c.cull;
    }
}

TEST_F(GlPixels, AlphaTestComparesTheOutputAlphaWithTheReference) {
    use(colourPrograms());
    device->setRenderState(pfRenderState::alphaTestEnable, 1);
    struct Case {
        uint32_t function, reference;
        bool drawn126, drawn127, drawn223;
    } cases[] = {
        {pfCmp::greaterEqual, 127, false, true, true},
        {pfCmp::greaterEqual, 223, false, false, true},
        {pfCmp::greaterEqual, 1, true, true, true},
        {pfCmp::greater, 127, false, false, true},
        {pfCmp::less, 127, true, false, false},
        {pfCmp::lessEqual, 127, true, true, false},
        {pfCmp::equal, 127, false, true, false},
        {pfCmp::notEqual, 127, true, false, true},
        {pfCmp::never, 127, false, false, false},
    };
    // Alphas 126 (0x7E), 127 (0x7F) and 223 (0xDF) sit just below, at and well above the typical
    // reference. Each case expects those rows to be drawn or skipped according to output alpha
    // compared with the reference.
    for (const Case& c : cases) {
        device->setRenderState(pfRenderState::alphaFunc, c.function);
        device->setRenderState(pfRenderState::alphaRef, c.reference);
        device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
        // The quads write rows 0-1, 2-3 and 4-5. Rows 0, 2 and 4 are sampled below and compared
        // with black to tell whether a draw landed.
        drawQuad(0, 0, 8, 2, 0, 0x7E00FF00);
        drawQuad(0, 2, 8, 4, 0, 0x7F00FF00);
        drawQuad(0, 4, 8, 6, 0, 0xDF00FF00);
        std::vector<uint32_t> p = readBackBuffer();
        EXPECT_EQ(p[0] != black, c.drawn126) << c.function << " " << c.reference;
        EXPECT_EQ(p[2 * 8] != black, c.drawn127) << c.function << " " << c.reference;
        EXPECT_EQ(p[4 * 8] != black, c.drawn223) << c.function << " " << c.reference;
    }
    // With the test off, even alpha 0 is written, and since blending is off the stored word keeps
    // alpha 0.
    device->setRenderState(pfRenderState::alphaTestEnable, 0);
    drawQuad(0, 6, 8, 8, 0, 0x0000FF00);
    EXPECT_EQ(readBackBuffer()[6 * 8], 0x0000FF00u);
}

TEST_F(GlPixels, StencilWritesAndTests) {
    use(colourPrograms());
    // Stencil starts at 0 everywhere.
    device->clear(0, nullptr, pfClearFlag::target | pfClearFlag::stencil, black, 1.0f, 0);
    // Writing pass: the left half takes reference 16, nothing coloured.
    device->setRenderState(pfRenderState::stencilEnable, 1);
    device->setRenderState(pfRenderState::stencilFunc, pfCmp::always);
    device->setRenderState(pfRenderState::stencilRef, 16);
    // 16 & 0x7F is still 16, so the write mask leaves the stored value unchanged.
    device->setRenderState(pfRenderState::stencilWriteMask, 0x7F);
    device->setRenderState(pfRenderState::stencilPass, pfStencilOp::replace);
    // The colour mask is 0, so only the stencil changes and the left half stays black.
    device->setRenderState(pfRenderState::colorWriteEnable, 0);
    drawQuad(0, 0, 4, 8, 0, red);
    // Testing pass as the renderer does it: greater, reference 16, mask 0x7F, keep.
    device->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::all);
    // The comparison is reference against stored value after masking: the pass needs 16 > stencil,
    // so only the unwritten right half (stencil 0) passes.
    device->setRenderState(pfRenderState::stencilFunc, pfCmp::greater);
    device->setRenderState(pfRenderState::stencilMask, 0x7F);
    device->setRenderState(pfRenderState::stencilPass, pfStencilOp::keep);
    drawQuad(0, 0, 8, 8, 0, green);
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_EQ(p[0], black);  // stencil 16: 16 > 16 fails
    EXPECT_EQ(p[7], green);  // stencil 0 passes
    // Only the alpha channel written.
    device->setRenderState(pfRenderState::stencilEnable, 0);
    device->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::alpha);
    // With only alpha writable, the green pixel keeps red, green and blue and takes alpha 0x40,
    // giving 0x4000FF00.
    drawQuad(0, 0, 8, 8, 0, 0x40FFFFFF);
    EXPECT_EQ(readBackBuffer()[7], 0x4000FF00u);
}

TEST_F(GlPixels, DepthAndStencilClearsKeepToTheirBuffersAndRectangle) {
    // Depth 0.2 and stencil 5 everywhere, then a clear of depth 0.5 and/or stencil 3 over the
    // whole target or the viewport (2, 1)-(5, 5). A quad at depth 0.3 shows where the depth was
    // cleared; one passing only where the stencil is 3 shows where the stencil was.
    struct Case {
        uint32_t flags;
        bool whole;
    };
    // The four cases cover both buffers at once, each buffer alone, and whole versus
    // viewport-limited clears; the viewport cases use (2, 1) sized 3x4.
    const Case cases[] = {
        {pfClearFlag::zBuffer | pfClearFlag::stencil, true},
        {pfClearFlag::zBuffer | pfClearFlag::stencil, false},
        {pfClearFlag::zBuffer, true},
        {pfClearFlag::stencil, false},
    };
    use(colourPrograms());
    for (const Case& c : cases) {
        // Each case starts from the full viewport, since the initial clear must reset every
        // pixel's colour, depth and stencil.
        const pfViewport all{0, 0, width, height, 0.0f, 1.0f};
        device->setViewport(all);
        device->clear(0, nullptr, pfClearFlag::target | pfClearFlag::zBuffer | pfClearFlag::stencil,
                      black, 1.0f, 0);
        device->setRenderState(pfRenderState::zFunc, pfCmp::lessEqual);
        device->setRenderState(pfRenderState::stencilEnable, 1);
        device->setRenderState(pfRenderState::stencilFunc, pfCmp::always);
        device->setRenderState(pfRenderState::stencilRef, 5);
        device->setRenderState(pfRenderState::stencilWriteMask, 0xFF);
        device->setRenderState(pfRenderState::stencilPass, pfStencilOp::replace);
        device->setRenderState(pfRenderState::colorWriteEnable, 0);
        // The quad passes lessEqual against the cleared depth of 1, leaving depth 0.2 and stencil
        // 5 everywhere while colour stays black.
        drawQuad(0, 0, 8, 8, 0.2f, red);
        device->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::all);
        device->setRenderState(pfRenderState::stencilEnable, 0);

        if (!c.whole) device->setViewport(pfViewport{2, 1, 3, 4, 0.0f, 1.0f});
        // The target flag is absent, so colour stays black. Only depth (to 0.5) and/or stencil (to
        // 3) change, within the viewport when the case is partial.
        device->clear(0, nullptr, c.flags, black, 0.5f, 3);
        device->setViewport(all);
        // At depth 0.3 the quad passes lessEqual only where depth was cleared to 0.5; against 0.2
        // it fails.
        drawQuad(0, 0, 8, 4, 0.3f, green);
        device->setRenderState(pfRenderState::stencilEnable, 1);
        device->setRenderState(pfRenderState::stencilFunc, pfCmp::equal);
        device->setRenderState(pfRenderState::stencilRef, 3);
        device->setRenderState(pfRenderState::stencilPass, pfStencilOp::keep);
        // Depth always passes here, so the blue quad's coverage reflects only the stencil.
        device->setRenderState(pfRenderState::zFunc, pfCmp::always);
        drawQuad(0, 4, 8, 8, 0.0f, blue);
        device->setRenderState(pfRenderState::stencilEnable, 0);

        const std::vector<uint32_t> pixels = readBackBuffer();
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // Cleared means any pixel for a whole clear, or one inside columns 2-4 and rows
                // 1-4 otherwise. The top half then shows depth and the bottom half shows stencil.
                const bool cleared = c.whole || inside(x, y, 2, 1, 5, 5);
                const bool depth = cleared && (c.flags & pfClearFlag::zBuffer);
                const bool stencil = cleared && (c.flags & pfClearFlag::stencil);
                const uint32_t expected =
                    y < 4 ? (depth ? green : black) : (stencil ? blue : black);
                EXPECT_EQ(pixels[y * width + x], expected)
                    << "flags " << c.flags << (c.whole ? " whole" : " part") << " at " << x << ","
                    << y;
            }
        }
    }
}

// Concatenates times copies of texel, e.g. 4 bytes repeated 16 times fill a 4x4 texture of one
// colour.
std::vector<uint8_t> repeat(const std::vector<uint8_t>& texel, size_t times) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), texel.begin(), texel.end());
    return out;
}

// Writes each 16-bit value low byte first, e.g. 0xF81F becomes 0x1F, 0xF8.
std::vector<uint8_t> bytesOf(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

// Copies each float's raw 4 bytes in host order.
std::vector<uint8_t> bytesOf(std::initializer_list<float> values) {
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

TEST_F(GlPixels, TextureFormatsReadAsTheEngineExpects) {
    const uint16_t one = pfFloatToHalf(1.0f);
    struct Case {
        pfFormat format;
        std::vector<uint8_t> texel;  // one texel, or the one 4x4 block
        uint32_t expected;
    } cases[] = {
        {pfFormat::a8r8g8b8, {0x10, 0x20, 0x30, 0x40}, 0x40302010},
        {pfFormat::x8r8g8b8, {0x10, 0x20, 0x30, 0x40}, 0xFF302010},
        {pfFormat::a8b8g8r8, {0x30, 0x20, 0x10, 0x40}, 0x40302010},
        {pfFormat::x8b8g8r8, {0x30, 0x20, 0x10, 0x00}, 0xFF302010},
        {pfFormat::r5g6b5, bytesOf({uint16_t(0xF81F)}), 0xFFFF00FF},
        {pfFormat::a1r5g5b5, bytesOf({uint16_t(0x801F)}), 0xFF0000FF},
        {pfFormat::x1r5g5b5, bytesOf({uint16_t(0x03E0)}), 0xFF00FF00},
        {pfFormat::a4r4g4b4, bytesOf({uint16_t(0x8F00)}), 0x88FF0000},
        {pfFormat::a2b10g10r10, {0xFF, 0x03, 0x00, 0xC0}, 0xFFFF0000},
        {pfFormat::a2r10g10b10, {0xFF, 0x03, 0x00, 0xC0}, 0xFF0000FF},
        {pfFormat::g16r16, bytesOf({uint16_t(0xFFFF), uint16_t(0)}), 0xFFFF00FF},
        {pfFormat::a16b16g16r16,
         bytesOf({uint16_t(0), uint16_t(0xFFFF), uint16_t(0), uint16_t(0xFFFF)}), 0xFF00FF00},
        {pfFormat::l8, {0x80}, 0xFF808080},
        {pfFormat::a8, {0x80}, 0x80000000},
        {pfFormat::a8l8, {0x40, 0x80}, 0x80404040},
        {pfFormat::l16, bytesOf({uint16_t(0x8080)}), 0xFF808080},
        {pfFormat::r16f, bytesOf({uint16_t(0)}), 0xFF00FFFF},
        {pfFormat::g16r16f, bytesOf({one, uint16_t(0)}), 0xFFFF00FF},
        {pfFormat::a16b16g16r16f, bytesOf({one, uint16_t(0), uint16_t(0), one}), 0xFFFF0000},
        {pfFormat::r32f, bytesOf({0.0f}), 0xFF00FFFF},
        {pfFormat::g32r32f, bytesOf({0.0f, 1.0f}), 0xFF00FFFF},
        {pfFormat::a32b32g32r32f, bytesOf({0.0f, 0.0f, 1.0f, 1.0f}), 0xFF0000FF},
        // Block formats: one 4x4 block of a single colour (and alpha).
        {pfFormat::dxt1, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}, 0xFFFF0000},
        {pfFormat::dxt3,
         {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0},
         0x880000FF},
        {pfFormat::dxt5,
         {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0},
         0x8000FF00},
    };
    use(texturedPrograms());
    for (const Case& c : cases) {
        bool block =
            c.format == pfFormat::dxt1 || c.format == pfFormat::dxt3 || c.format == pfFormat::dxt5;
        // Block formats get their single 16-texel block as is. Other formats get the texel
        // repeated 16 times, so every pixel samples the same colour.
        pfTexture* texture = makeTexture(4, 4, c.format, block ? c.texel : repeat(c.texel, 16));
        ASSERT_NE(texture, nullptr) << int(c.format);
        device->setTexture(0, texture);
        // Clears to 0 so a failed draw cannot leave the previous case's colour at the sampled
        // pixel.
        device->clear(0, nullptr, pfClearFlag::target, 0, 1.0f, 0);
        drawQuad(0, 0, 8, 8, 0, white);
        // Pixel 27 is column 3, row 3, inside the quad and away from any edge.
        EXPECT_EQ(readBackBuffer()[27], c.expected) << "format " << int(c.format);
    }
}

TEST_F(GlPixels, CubeMapsFromDdsFaceTheEngineWay) {
    // 2x2 faces; texel (0, 0) of face f has its own colour, the rest are black.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<uint8_t> payload;
    // Six faces of four 4-byte texels each, written face by face in the order the DDS payload
    // stores them.
    for (uint32_t face = 0; face < 6; ++face) {
        for (uint32_t t = 0; t < 4; ++t) {
            uint32_t c = t == 0 ? colours[face] : black;
            for (int b = 0; b < 4; ++b) payload.push_back(uint8_t(c >> (8 * b)));
        }
    }
    // Arguments are width, height, mip levels and whether the file is a cube map; the 1 and true
    // make a single-level cube.
    std::vector<uint8_t> file = ddsFile(2, 2, 1, true, ddsArgb32(), payload);
    pfCubeTexture* cube = nullptr;
    ASSERT_EQ(
        pfCreateCubeTextureFromFileInMemory(device, file.data(), uint32_t(file.size()), &cube),
        pfResults::ok);
    owned.push_back(cube);
    // Pixel x samples a direction towards the upper-left texel of face x.
    Programs programs = makePrograms(R"(
layout(location = PF_ATTR_POSITION) in vec4 position;
void main() { gl_Position = vec4(position.xyz, 1.0); }
)",
                                     R"(
uniform samplerCube cube;
const vec3 directions[6] = vec3[6](vec3(1, 0.5, 0.5), vec3(-1, 0.5, -0.5), vec3(-0.5, 1, -0.5),
                                   vec3(-0.5, -1, 0.5), vec3(-0.5, 0.5, 1), vec3(0.5, 0.5, -1));
void main() { pfColor0 = texture(cube, directions[min(int(gl_FragCoord.x), 5)]); }
)");
    use(programs);
    device->setTexture(0, cube);
    // The vertex program passes positions through unchanged, so -1..1 covers the whole screen.
    // Pixel x then picks directions[x], clamped at 5.
    drawQuad(-1, -1, 1, 1, 0, white);
    std::vector<uint32_t> p = readBackBuffer();
    // Only pixels 0 to 5 of the top row are checked, one per face, so a face swapped or flipped on
    // load shows up as a wrong colour.
    for (uint32_t face = 0; face < 6; ++face) EXPECT_EQ(p[face], colours[face]) << face;
    // A flat DDS is not a cube map.
    std::vector<uint8_t> flat = ddsFile(2, 2, 1, false, ddsArgb32(), std::vector<uint8_t>(16));
    pfCubeTexture* none = nullptr;
    // A valid file without the cube flag must be refused, with invalidCall, rather than loaded as
    // a flat texture.
    EXPECT_EQ(
        pfCreateCubeTextureFromFileInMemory(device, flat.data(), uint32_t(flat.size()), &none),
        pfResults::invalidCall);
}

TEST_F(GlPixels, CompressedDdsMipChainsLoadEveryLevel) {
    // 8x8 DXT5: level 0 red, level 1 green; level 2 is not loaded (one level asked less).
    std::vector<uint8_t> payload;
    // Appends one 16-byte DXT5 block: 8 alpha bytes, then the 16-bit colour low byte first, then 6
    // zero bytes.
    auto block = [&](uint16_t colour) {
        const uint8_t alpha[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
        payload.insert(payload.end(), alpha, alpha + 8);
        payload.push_back(uint8_t(colour));
        payload.push_back(uint8_t(colour >> 8));
        payload.insert(payload.end(), 6, 0);
    };
    // The 8x8 level 0 needs 2x2 blocks, so four red ones. Level 1 (4x4) and level 2 (2x2) need one
    // block each, green and blue.
    for (int i = 0; i < 4; ++i) block(0xF800);
    block(0x07E0);
    block(0x001F);
    std::vector<uint8_t> file = ddsFile(8, 8, 3, false, ddsFourCC("DXT5"), payload);
    pfTexture* texture = nullptr;
    pfImageInfo info;
    // Asks for 2 mip levels out of the file's 3. info still reports the file's count, while the
    // texture holds only 2.
    ASSERT_EQ(pfCreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()),
                                                pfFileSize, pfFileSize, 2, 0, pfFormat::unknown,
                                                pfPool::managed, 0, 0, 0, &info, &texture),
              pfResults::ok);
    owned.push_back(texture);
    EXPECT_EQ(info.mipLevels, 3u);
    EXPECT_EQ(texture->levelCount(), 2u);
    use(texturedPrograms());
    device->setTexture(0, texture);
    // Point mip filtering picks one whole level, so the sampled colour shows which level was
    // chosen.
    device->setSamplerState(0, pfSamplerState::mipFilter, uint32_t(pfTextureFilter::point));
    drawQuad(0, 0, 8, 8, 0, white);  // one texel a pixel: level 0
    EXPECT_EQ(readBackBuffer()[0], red);
    // The 8-texel texture across 4 pixels is two texels per pixel, which selects level 1 (green).
    drawQuad(0, 0, 4, 4, 0, white);  // two texels a pixel: level 1
    EXPECT_EQ(readBackBuffer()[0], green);
    // Damaged files fail cleanly.
    file.resize(file.size() - 1);
    pfTexture* none = nullptr;
    EXPECT_EQ(pfCreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()),
                                                pfFileSize, pfFileSize, 2, 0, pfFormat::unknown,
                                                pfPool::managed, 0, 0, 0, nullptr, &none),
              pfResults::invalidCall);
}

// Each of the four bytes may differ by at most 1, so 0xFF33FF00 matches 0xFF32FF00 but not
// 0xFF31FF00. This allows for rounding when 0.2 passes through a half float to an 8-bit channel.
bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

TEST_F(GlPixels, VertexColoursHalfFloatsAndByteIndicesReachTheProgram) {
    // Field offsets 0, 12, 16 and 20 match the element table below: three floats, a colour word,
    // two halves, then four bytes.
    struct Packed {
        float x, y, z;
        uint32_t colour;
        uint16_t half[2];
        uint8_t indices[4];
    };
    const pfVertexElement elements[] = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        {0, 12, pfDeclType::color, pfDeclMethod::defaultMethod, pfDeclUsage::color, 0},
        {0, 16, pfDeclType::float16_2, pfDeclMethod::defaultMethod, pfDeclUsage::texCoord, 0},
        {0, 20, pfDeclType::ubyte4, pfDeclMethod::defaultMethod, pfDeclUsage::blendIndices, 0},
        pfDeclEnd};
    pfVertexDeclaration* packed = nullptr;
    ASSERT_EQ(device->createVertexDeclaration(elements, &packed), pfResults::ok);
    owned.push_back(packed);
    Programs programs = makePrograms(R"(
uniform int mode;
layout(location = PF_ATTR_POSITION) in vec4 position;
layout(location = PF_ATTR_COLOR0) in vec4 colour;
layout(location = PF_ATTR_TEXCOORD0) in vec4 halves;
layout(location = PF_ATTR_BLENDINDICES) in vec4 indices;
out vec4 vColour;
void main() {
    gl_Position = position;
    vColour = mode == 0 ? colour : mode == 1 ? halves : indices / 255.0;
}
)",
                                     "in vec4 vColour;\nvoid main() { pfColor0 = vColour; }\n");
    use(programs);
    // 0.2 maps to 51 (0x33) and 1.0 to 255. The index bytes (255, 0, 51, 255) divided by 255 in
    // the program give the same two levels.
    Packed v{0, 0, 0, 0xFF102030, {pfFloatToHalf(0.2f), pfFloatToHalf(1.0f)}, {255, 0, 51, 255}};
    Packed quad[4] = {v, v, v, v};
    // Corners in strip order: top-left, top-right, bottom-left, bottom-right in clip space,
    // covering the whole screen.
    quad[0].x = quad[2].x = -1;
    quad[1].x = quad[3].x = 1;
    quad[0].y = quad[1].y = 1;
    quad[2].y = quad[3].y = -1;
    device->setVertexDeclaration(packed);
    pfConstantHandle mode = programs.vertexTable->getConstantByName(0, "mode");
    // Mode 0 passes the colour word through. Mode 1 reads the halves as (0.2, 1) with z defaulting
    // to 0 and w to 1, giving 0xFF33FF00. Mode 2 maps the bytes to red 0xFF, green 0, blue 0x33
    // and alpha 0xFF.
    const uint32_t expected[3] = {0xFF102030, 0xFF33FF00, 0xFFFF0033};
    for (int m = 0; m < 3; ++m) {
        programs.vertexTable->setInt(device, mode, m);
        device->drawPrimitiveUP(pfPrimitiveType::triangleStrip, 2, quad, sizeof(Packed));
        // Pixel 9 is column 1, row 1, inside the full-screen quad.
        EXPECT_TRUE(near(readBackBuffer()[9], expected[m]))
            << m << " " << std::hex << readBackBuffer()[9];
    }
}

TEST_F(GlPixels, DynamicBuffersKeepDrawnDataAcrossDiscardAndNoOverwrite) {
    pfVertexBuffer* ring = nullptr;
    pfIndexBuffer* indices = nullptr;
    // Room for 12 vertices, three quads of four, so the fourth quad has to wrap to offset 0.
    ASSERT_EQ(device->createVertexBuffer(12 * sizeof(Vertex), pfUsage::dynamic | pfUsage::writeOnly,
                                         0, pfPool::defaultPool, &ring),
              pfResults::ok);
    // 18 32-bit indices: six for each of the three quads the ring holds.
    ASSERT_EQ(device->createIndexBuffer(18 * 4, pfUsage::dynamic | pfUsage::writeOnly,
                                        pfFormat::index32, pfPool::defaultPool, &indices),
              pfResults::ok);
    owned.push_back(ring);
    owned.push_back(indices);
    use(colourPrograms());
    device->setStreamSource(0, ring, 0, sizeof(Vertex));
    device->setIndices(indices);
    device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
    // Each quad: four vertices at the ring's cursor, six indices naming them absolutely.
    auto quad = [&](uint32_t first, uint32_t flags, float y0, uint32_t colour) {
        Vertex* v = nullptr;
        ASSERT_EQ(ring->lock(first * sizeof(Vertex), 4 * sizeof(Vertex),
                             reinterpret_cast<void**>(&v), flags),
                  pfResults::ok);
        v[0] = {0, y0, 0, 0, 0, colour};
        v[1] = {8, y0, 0, 0, 0, colour};
        v[2] = {8, y0 + 2, 0, 0, 0, colour};
        v[3] = {0, y0 + 2, 0, 0, 0, colour};
        ring->unlock();
        uint32_t* i = nullptr;
        // Index slots run six per quad, so first = 8 gives firstIndex 12, a byte offset of 48 and
        // 24 bytes (six indices) locked.
        uint32_t firstIndex = first / 4 * 6;
        ASSERT_EQ(indices->lock(firstIndex * 4, 24, reinterpret_cast<void**>(&i), flags),
                  pfResults::ok);
        const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
        // Indices name vertices absolutely (first + 0..3), so the draw passes base vertex 0 with
        // first as the minimum index.
        for (int k = 0; k < 6; ++k) i[k] = first + order[k];
        indices->unlock();
        EXPECT_EQ(
            device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0, first, 4, firstIndex, 2),
            pfResults::ok);
    };
    quad(0, pfLock::discard, 0, red);
    quad(4, pfLock::noOverwrite, 2, green);
    quad(8, pfLock::noOverwrite, 4, blue);
    // Discard on the wrap-around must not change vertex or index data that the earlier draws
    // already used. Rows 0-5 must keep red, green and blue.
    quad(0, pfLock::discard, 6, white);  // wrapped: the first three must stay as drawn
    std::vector<uint32_t> p = readBackBuffer();
    const uint32_t rows[4] = {red, green, blue, white};
    // Column 3 of each row, with rows grouped in pairs as the quads cover them.
    for (uint32_t y = 0; y < 8; ++y) EXPECT_EQ(p[y * 8 + 3], rows[y / 2]) << y;
}

TEST_F(GlPixels, ConstantsSetByNameThroughBothMatrixSetters) {
    Programs programs = makePrograms(R"(
uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform int mode;
layout(location = PF_ATTR_POSITION) in vec4 position;
void main() {
    vec4 p = vec4(position.xyz, 1.0);
    gl_Position = mode == 0 ? p * matWorldViewProj : matWorld * p;
}
)",
                                     R"(
uniform vec4 tint[2];
void main() { pfColor0 = tint[1]; }
)");
    use(programs);
    pfMatrix move;
    pfMatrixIdentity(&move);
    // Setting element [3][0] gives a translation of +1 in x.
    move.m[3][0] = 1.0f;  // row vectors: the translation is the last row
    pfConstantTable* vt = programs.vertexTable;
    // The first matrix is applied as p * M, so the row-vector matrix is set as it is. The second
    // is applied as M * p and is set through the transposing setter. Both should move x by +1.
    ASSERT_EQ(vt->setMatrix(device, vt->getConstantByName(0, "matWorldViewProj"), &move),
              pfResults::ok);
    ASSERT_EQ(vt->setMatrixTranspose(device, vt->getConstantByName(0, "matWorld"), &move),
              pfResults::ok);
    pfVector4 tints[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    // Sets both array elements, while the pixel program reads only tint[1]: green at the moved
    // pixel shows the second element reached its slot.
    programs.pixelTable->setVectorArray(device, programs.pixelTable->getConstantByName(0, "tint"),
                                        tints, 2);
    for (int mode = 0; mode < 2; ++mode) {
        vt->setInt(device, vt->getConstantByName(0, "mode"), mode);
        device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
        // Under this vertex program positions are clip coordinates, so this is the left half,
        // which the +1 translation moves onto the right half.
        drawQuad(-1, -1, 0, 1, 0, white);  // the left half, moved right by the matrix
        std::vector<uint32_t> p = readBackBuffer();
        // Pixel (2, 3) lies in the vacated left half and pixel (6, 3) in the moved quad, for both
        // modes.
        EXPECT_EQ(p[3 * 8 + 2], black) << mode;
        EXPECT_EQ(p[3 * 8 + 6], green) << mode;
    }
}

TEST_F(GlPixels, AConstantNamedInBothStagesIsTwoValues) {
    // Each stage declares its own "shade": the vertex one reaches the pixel through a varying.
    Programs programs = makePrograms(R"(
uniform vec4 shade;
layout(location = PF_ATTR_POSITION) in vec4 position;
out vec4 vShade;
void main() {
    gl_Position = vec4(position.x / 4.0 - 1.0, 1.0 - position.y / 4.0, 0.0, 1.0);
    vShade = shade;
}
)",
                                     R"(
uniform vec4 shade;
in vec4 vShade;
void main() { pfColor0 = vec4(vShade.r, shade.g, 0.0, 1.0); }
)");
    use(programs);
    const pfVector4 vertexShade{1, 0, 0, 0};
    const pfVector4 pixelShade{0, 1, 0, 0};
    // Each stage's table is set separately. If the values shared one slot, the pixel would come
    // out red or green only.
    programs.vertexTable->setVector(device, programs.vertexTable->getConstantByName(0, "shade"),
                                    &vertexShade);
    programs.pixelTable->setVector(device, programs.pixelTable->getConstantByName(0, "shade"),
                                   &pixelShade);
    device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
    drawQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0, white);
    // Red from the vertex value and green from the pixel one: yellow, not one of them twice.
    EXPECT_EQ(readBackBuffer()[3 * 8 + 3], 0xFFFFFF00u);
}

TEST_F(GlPixels, AProgramIsCompiledWhenFirstPairedAndABrokenOneFailsOnlyItsOwnDraws) {
    // Creation reads the text only: the driver sees it when a link or a draw first pairs it.
    const Programs broken = makePrograms(R"(
layout(location = PF_ATTR_POSITION) in vec4 position;
void main() { gl_Position = vec4(position.x / 4.0 - 1.0, 1.0 - position.y / 4.0, 0.0, 1.0); }
)",
                                         "void main() { pfColor0 = notDeclared; }\n");
    // Creation succeeds even for the program with an undeclared name, so these handles are
    // non-null.
    ASSERT_NE(broken.vertex, nullptr);
    ASSERT_NE(broken.pixel, nullptr);
    const Programs& coloured = colourPrograms();
    // Runs twice so a failed link is reported again rather than treated as done. The broken vertex
    // program paired with a working pixel program must still link.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(device->linkPrograms(broken.vertex, broken.pixel), pfResults::invalidCall);
        EXPECT_EQ(device->linkPrograms(broken.vertex, coloured.pixel), pfResults::ok);
    }
    device->clear(0, nullptr, pfClearFlag::target, black, 1.0f, 0);
    use(broken);
    // The broken pair is selected and drawn, and pixel (3, 3) must stay black from the clear.
    drawQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0, white);
    EXPECT_EQ(readBackBuffer()[3 * 8 + 3], black) << "the broken pair draws nothing";
    use(coloured);
    drawQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0, white);
    EXPECT_EQ(readBackBuffer()[3 * 8 + 3], white);
}

TEST_F(GlPixels, QueriesCountSamplesAndTakeTimes) {
    pfQuery* occlusion = nullptr;
    pfQuery* start = nullptr;
    pfQuery* end = nullptr;
    pfQuery* frequency = nullptr;
    // Occlusion counts samples between begin and end. Timestamps and frequency are issued only at
    // end.
    ASSERT_EQ(device->createQuery(pfQueryType::occlusion, &occlusion), pfResults::ok);
    ASSERT_EQ(device->createQuery(pfQueryType::timestamp, &start), pfResults::ok);
    ASSERT_EQ(device->createQuery(pfQueryType::timestamp, &end), pfResults::ok);
    ASSERT_EQ(device->createQuery(pfQueryType::timestampFreq, &frequency), pfResults::ok);
    for (pfQuery* q : {occlusion, start, end, frequency}) owned.push_back(q);
    use(colourPrograms());
    start->issue(pfIssue::end);
    frequency->issue(pfIssue::end);
    occlusion->issue(pfIssue::begin);
    // Covers columns 1-4 and rows 1-2, 4 x 2 = 8 samples.
    drawQuad(1, 1, 5, 3, 0, red);
    occlusion->issue(pfIssue::end);
    end->issue(pfIssue::end);
    uint32_t samples = 0;
    pfResult result;
    // Spins with flush until the result is ready; any answer other than notReady ends the loop and
    // is then checked to be ok.
    while ((result = occlusion->getData(&samples, 4, pfGetData::flush)) == pfResults::notReady) {
    }
    EXPECT_EQ(result, pfResults::ok);
    EXPECT_EQ(samples, 8u);
    uint64_t t0 = 0, t1 = 0, hz = 0;
    while (end->getData(&t1, 8, pfGetData::flush) == pfResults::notReady) {
    }
    // start was issued before end, so once end is ready start is read without flushing and must
    // already be available.
    EXPECT_EQ(start->getData(&t0, 8, 0), pfResults::ok);
    EXPECT_EQ(frequency->getData(&hz, 8, 0), pfResults::ok);
    EXPECT_LE(t0, t1);
    // A frequency of 1e9 means the timestamps count nanoseconds.
    EXPECT_EQ(hz, 1000000000u);
}

}  // namespace
