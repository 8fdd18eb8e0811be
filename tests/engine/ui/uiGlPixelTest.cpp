// Text laid out by the UI fonts and drawn through the real graphics stand-in (OpenGL through
// Mesa's software rasteriser). With KESTAVO_SCREENSHOTS set to a folder, each test also writes
// the frame it checked there as a PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/script/elScript.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/ui/elUIItemText.h"
#include "engine/ui/elUIManager.h"
#include "engine/ui/elUIScreen.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elFontRecipe.h"
#include "tools/elFontWriter.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;

struct GlUi : testing::Test {
    void SetUp() override {
        wsTextureSetCache::instance().purge();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;
        device = std::make_unique<wsGraphicsDevice>();
        device->setClearColour(elVec4(0, 0, 0, 1), 0);
    }
    void TearDown() override {
        view.release();
        if (elUIManager* ui = elUIManager::get()) ui->releaseViewport();
        elScriptManager::instance().purgeUnused();
        device.reset();
        wsTextureSetCache::instance().purge();
        renderer.shutdown();
    }

    // Draws frames (the first creates the textures) and reads the back buffer.
    std::vector<uint32_t> draw(const char* name) {
        for (int i = 0; i < 2; ++i) {
            device->present();
            renderer.renderFrame();
        }
        return readBackFrame(renderer, kWidth, kHeight, name);
    }
    static int red(const std::vector<uint32_t>& pixels, int x, int y) {
        return int(pixels[size_t(y) * kWidth + size_t(x)] >> 16 & 0xFF);
    }

    wsRenderer renderer;
    MemoryFileManager files;
    std::unique_ptr<wsGraphicsDevice> device;
    elSSP<elViewport> view{new elViewport(elInstance("ui"), 0, 16, 0, 0)};
};

TEST_F(GlUi, ALaidOutLineLandsItsGlyphsWhereTheMetricsSay) {
    // Solid glyphs: 'A' a 6 x 10 block drawn 1 right of the pen and 3 below the line top,
    // advancing 9; 'B' a 4 x 10 block advancing 6. The space is a clear texel.
    elPicture atlas(64, 32);
    auto block = [&atlas](uint32_t x0, uint32_t w) {
        for (uint32_t y = 2; y < 12; ++y)
            for (uint32_t x = x0; x < x0 + w; ++x) {
                uint8_t* p = atlas.pixel(x, y);
                p[0] = p[1] = p[2] = p[3] = 255;
            }
    };
    block(2, 6);
    block(10, 4);
    elTexturePackWriter pack;
    pack.addPicture("blocks", atlas, false);
    files.add("graphics/ui/blocks/batchTextures.brres", pack.write());
    const std::vector<elUIFontGlyphDescription> glyphs = {{' ', 0, 0, 1, 1, 0, 0, 5},
                                                          {'?', 2, 2, 6, 10, 1, 3, 9},
                                                          {'A', 2, 2, 6, 10, 1, 3, 9},
                                                          {'B', 10, 2, 4, 10, 0, 3, 6}};
    elSSP<elUIFont> font(
        new elUIFont(elTextureResource("ui/blocks"), elTextureResource("blocks"), glyphs, 0, 0));
    ASSERT_EQ(font->getTextureWidth(), 64.0f);

    elSSP<elVisual2d> sprite(new elVisual2d());
    elVec2 size;
    font->layoutText(size, u"ABA", sprite.get(), nullptr, elVec2(100, 50), 0, 0, 0, -1, 0, 0);
    EXPECT_EQ(size.x, 24.0f);
    // The same text centred on x = 300 and scaled twice from its anchor.
    elSSP<elVisual2d> centred(new elVisual2d());
    font->layoutText(size, u"AB", centred.get(), nullptr, elVec2(300, 150), 1, 0, 0, -1, 0, 0);
    centred->setScale(2, 2);
    view->addVisual(sprite.get());
    view->addVisual(centred.get());
    const std::vector<uint32_t> pixels = draw("text_blocks");

    // Line top at y 50: glyphs cover rows 53-62; pens at 100, 109 and 115.
    struct Span {
        int left, right;  // ink columns, inclusive
    } ink[] = {{101, 106}, {109, 112}, {116, 121}};
    for (const Span& s : ink) {
        for (const int x : {s.left, (s.left + s.right) / 2, s.right}) {
            EXPECT_EQ(red(pixels, x, 53), 255) << x;
            EXPECT_EQ(red(pixels, x, 62), 255) << x;
            EXPECT_EQ(red(pixels, x, 52), 0) << "above the glyph at " << x;
            EXPECT_EQ(red(pixels, x, 63), 0) << "below the glyph at " << x;
        }
        EXPECT_EQ(red(pixels, s.left - 1, 57), 0) << s.left;
        EXPECT_EQ(red(pixels, s.right + 1, 57), 0) << s.right;
    }
    // Centred: the first glyph moves left by half of what the line adds up to (its own offset
    // 1, B's offset 8 and B's width 4, less the half of 1 already taken): 5.75, and the scale
    // doubles every offset. A covers 288.5-300.5, B 304.5-312.5 (their last columns filter with
    // the clear texels beside them).
    EXPECT_EQ(red(pixels, 289, 160), 255);
    EXPECT_EQ(red(pixels, 287, 160), 0);
    EXPECT_EQ(red(pixels, 302, 160), 0) << "between the glyphs";
    EXPECT_EQ(red(pixels, 310, 160), 255);
    EXPECT_EQ(red(pixels, 313, 160), 0);
}

TEST_F(GlUi, AScreenOfTextItemsInDejaVu) {
    std::map<std::string, std::string> built;
    std::string error;
    ASSERT_TRUE(
        elBuildFontRecipe("font_12 fonts/18pt font_12 text DejaVuSans.ttf 14 256\n"
                          "font_18 fonts/18pt font_18 text DejaVuSans.ttf 18 512\n"
                          "font_32 fonts/32pt font_32 text DejaVuSans.ttf 32 512\n"
                          "buttons_x360_sm fonts/buttons_x360 buttons_sm buttons "
                          "DejaVuSans-Bold.ttf 22\n",
                          built, error))
        << error;
    for (const auto& [path, bytes] : built) files.add(path, bytes);
    elUIManager* ui = elUIManager::ensure();
    ui->load(13, elResource("config/ui"), nullptr);
    for (int32_t i = 0; i <= 10; ++i) ui->getFont(i)->setFallbackFont(ui->getFont(12).get());

    elSSP<elUIScreen> screen(new elUIScreen(view.get(), 0));
    auto text = [&](const char16_t* t, float x, float y, int32_t font, int32_t h, float wrap) {
        elSSP<elUIItemText> item(
            new elUIItemText(t, x, y, ui->getFont(font).get(), h, 0, wrap, false, -1, false));
        screen->addItem(item.get());
        return item;
    };
    elSSP<elUIItemText> title = text(u"Kestavo", 240, 10, 6, 1, 0);
    title->setColour(elVec4(1.0f, 0.85f, 0.3f, 1));
    text(
        u"Fonts rasterised from DejaVu: left aligned and wrapped at 200 pixels, with "
        u"accents \u00e9\u00e8\u00fc\u00df\u00f1 and marks \u2026",
        20, 60, 3, 0, 200);
    text(u"Right aligned", 460, 60, 3, 2, 0);
    text(
        u"Justified text spreads its inner spaces over the whole width of each line but "
        u"the last.",
        250, 110, 1, 3, 210);
    elSSP<elUIItemText> prompt = text(u"Press \x04 to start, \x0C to go back", 240, 260, 3, 1, 0);
    ASSERT_NE(prompt->getButtonSprite(), nullptr);
    const std::vector<uint32_t> pixels = draw("text_items");

    // The title's ink lies inside its block, centred on x = 240.
    const elVec2 block = title->size;
    int left = kWidth, right = 0;
    for (int y = 10; y < 10 + int(block.y); ++y)
        for (int x = 0; x < int(kWidth); ++x)
            if (red(pixels, x, y) > 128) left = std::min(left, x), right = std::max(right, x);
    EXPECT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0f, 240.0f, 4.0f);
    EXPECT_LE(right - left + 1, int(block.x));
    // The pad buttons are drawn in their own colours: the A button's green.
    bool green = false;
    for (int y = 255; y < 290 && !green; ++y)
        for (int x = 150; x < 330 && !green; ++x) {
            const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
            green = (p >> 8 & 0xFF) > 140 && (p >> 16 & 0xFF) < 90;
        }
    EXPECT_TRUE(green);
}

}  // namespace
