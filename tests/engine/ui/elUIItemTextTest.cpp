/*
 * Checks text items. They are built from string keys or raw text with fonts the fixture loads
 * through a generated UI script, and the tests cover layout size, derived anchors, sprites, state
 * colours, the link transform, the scene-link text parameter and pointer hits. The fixture loads
 * only group 0 of a two-group string table, which gives keys that exist, keys that are missing and
 * keys in an unloaded group. TearDown releases the manager's viewport and purges unused scripts
 * before the base fixture tears down.
 */
#include <gtest/gtest.h>

#include "engine/core/elStringTable.h"
#include "engine/script/elScript.h"
#include "engine/ui/elUIItemText.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/tools/capturedSceneLink.h"
#include "tests/engine/ui/ownerLink.h"
#include "tests/engine/ui/uiFixture.h"
#include "tools/elStringTableWriter.h"

namespace {

struct TextItemTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        std::vector<elFontTable> tables;
        for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
            const char* name = elUIManager::kFontTables[i];
            // The first 11 tables are text fonts and the rest button fonts. The tests rely on this
            // split: they use font 0 for text and font 12 as the fallback that supplies button
            // glyphs.
            tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
        }
        files.add("scripts/config/ui.luac", elWriteFontScript(tables));
        ui = elUIManager::ensure();
        // Loads the font script just written as scripts/config/ui.luac.
        ui->load(13, elResource("config/ui"), nullptr);

        // Group 0 holds "Hello"; group 1 ("Later") is never loaded.
        elStringTableWriter writer;
        writer.addGroup("ui");
        writer.addGroup("later");
        writer.addText("ui", "gb", "Hello", u"AB");
        writer.addText("later", "gb", "Later", u"CD");
        std::map<std::string, std::string> built = writer.build();
        const std::string& index = built["tokens.dat"];
        const std::string& texts = built["ui/gb.str"];
        ASSERT_TRUE(
            strings.parseIndex(reinterpret_cast<const uint8_t*>(index.data()), index.size()));
        // Only group 0 ("ui") gets its texts. "Later" stays indexed but unloaded, which drives the
        // error case below.
        ASSERT_TRUE(strings.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(texts.data()),
                                           texts.size()));
    }
    void TearDown() override {
        ui->releaseViewport();
        elScriptManager::instance().purgeUnused();
        UiFixture::TearDown();
    }

    elUIManager* ui = nullptr;
    elStringTable strings;
    elSSP<elViewport> view{new elViewport(elInstance("texts"), 0, 16, 0, 0)};
};

TEST_F(TextItemTest, TextsFromKeysShowTheTableTheFallbackOrTheError) {
    struct Case {
        const char* key;
        const char16_t* text;
    } cases[] = {{"", u""}, {"Hello", u"AB"}, {"Missing", u" "}, {"Later", u"(ERROR)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        elSSP<elUIItemText> item = elUIItemText::createFromKey(c.key, 100, 40, 0, 0.0f, -1.0f);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->getText(), std::u16string(c.text));
        EXPECT_EQ(item->getKey(), c.key);
        EXPECT_EQ(item->getFont().get(), ui->getFont(1).get());
        EXPECT_EQ(item->getAnchor(), 1) << "centred at the top";
        EXPECT_FALSE(item->isFocusable());
        EXPECT_EQ(item->playerMask, 0);
    }
    // The empty text is the size of one space.
    elSSP<elUIItemText> empty = elUIItemText::createFromKey("", 0, 0, 0, 0.0f, -1.0f);
    // The empty text still measures one space, 6 by 20, and keeps a glyph child.
    EXPECT_EQ(empty->size.x, 6.0f);
    EXPECT_EQ(empty->size.y, 20.0f);
    EXPECT_TRUE(empty->getTextSprite()->children);
}

TEST_F(TextItemTest, TheAnchorFollowsTheAlignment) {
    struct Case {
        int32_t hAlign, vAlign, anchor;
    } cases[] = {{2, 1, 5}, {3, 1, 0}, {1, 2, 7}, {0, 0, 0}};
    for (const Case& c : cases) {
        elSSP<elUIItemText> item(new elUIItemText(u"A", 0, 0, ui->getFont(0).get(), c.hAlign,
                                                  c.vAlign, 0, false, -1, false));
        EXPECT_EQ(item->getAnchor(), c.anchor);
        EXPECT_EQ(item->anchor, 0);
    }
}

TEST_F(TextItemTest, GlyphsSurviveDetachingAndTheButtonSpriteDrawsTheButtons) {
    // The fallback is set only while the item is built. That is enough for "\x04" to resolve as a
    // button glyph and create the button sprite, which outlives the reset on the next line.
    ui->getFont(0)->setFallbackFont(ui->getFont(12).get());
    elSSP<elUIItemText> item(
        new elUIItemText(u"A\x04", 50, 60, ui->getFont(0).get(), 0, 0, 0, false, -1, false));
    ui->getFont(0)->setFallbackFont(nullptr);
    ASSERT_NE(item->getButtonSprite(), nullptr);
    item->depth = 3;
    item->attach(view.get());
    // Two visuals are drawn, the text sprite and the button sprite. The text sprite's draw order
    // equals the depth, 3.
    EXPECT_EQ(view->visuals.size(), 2u);
    EXPECT_EQ(item->getTextSprite()->drawOrder, 3);
    EXPECT_EQ(item->getTextSprite()->position.x, 50.0f);
    elVisual2d::child* glyphs = item->getTextSprite()->children.get();
    item->detach();
    EXPECT_TRUE(view->visuals.empty());
    item->attach(view.get());
    // Reattaching reuses the same glyph children instead of laying the text out again.
    EXPECT_EQ(item->getTextSprite()->children.get(), glyphs) << "not laid out again";
    EXPECT_TRUE(item->getButtonSprite()->children);
    item->detach();
}

TEST_F(TextItemTest, StateColoursAndTheDisabledColour) {
    elSSP<elUIItemText> item(
        new elUIItemText(u"AB", 0, 0, ui->getFont(0).get(), 0, 0, 0, true, -1, true));
    // Flipped glyphs swap their v coordinates.
    const elUIFontGlyph* a = ui->getFont(0)->findGlyph(u'A', nullptr);
    // With flipping on, the first glyph's second uv value is the font glyph's v1.
    EXPECT_EQ(item->getTextSprite()->children->uvRect[1], a->v1);

    const elVec4 grey(0.5f, 0.5f, 0.5f, 1), red(1, 0, 0, 1), gold(1, 0.8f, 0, 1);
    item->setHighlightColour(grey);
    item->setFocusColour(gold);
    item->setState(kUIStateFocused, -1);
    EXPECT_EQ(item->getTextSprite()->colour.y, 0.8f);
    item->setDisabled(true);
    // While disabled the sprite shows the highlight colour, grey 0.5, in place of the focus gold.
    EXPECT_EQ(item->getTextSprite()->colour.x, 0.5f);
    item->setColour(red);
    EXPECT_EQ(item->getTextSprite()->colour.x, 0.5f) << "a disabled text keeps its colour";
    EXPECT_EQ(item->colour.y, 0.0f);
    item->setDisabled(false);
    EXPECT_EQ(item->getTextSprite()->colour.y, 0.0f) << "the kept colour comes back";
}

TEST_F(TextItemTest, TheLinkTransformMovesTheTextWithYUp) {
    elSSP<elUIItemText> item(
        new elUIItemText(u"AB", 0, 0, ui->getFont(0).get(), 0, 0, 0, false, -1, false));
    elMatrix34 transform;
    // Translation row (10,20,0) lands at local (10,-20). The y axis is flipped, any running move
    // is stopped, and the same flipped value is reported back with z 0.
    transform.rows[3] = elVec3(10, 20, 0);
    item->moveSpeed = elVec2(5, 5);
    item->setLinkTransform(transform);
    EXPECT_EQ(item->localPosition.x, 10.0f);
    EXPECT_EQ(item->localPosition.y, -20.0f);
    EXPECT_EQ(item->moveSpeed.x, 0.0f);
    EXPECT_EQ(item->getTextSprite()->position.y, -20.0f);
    elMatrix34 out;
    item->getLinkTransform(out);
    EXPECT_EQ(out.rows[3].y, -20.0f);
    EXPECT_EQ(out.rows[3].z, 0.0f);
    EXPECT_STREQ(item->getLinkFactoryName(), "FixME");
}

// The text is the parameter "Text" of the link its owner gave it, in UTF-8 both ways; an item
// that goes takes the parameter off the link.
TEST_F(TextItemTest, TheLinkShowsAndChangesTheTextUntilTheItemGoes) {
    CapturedSceneLink scene;
    elSSP<OwnerLink<elUIItemText>> link(new OwnerLink<elUIItemText>("title"));
    elSSP<elUIItemText> item(new elUIItemText(u"A\u00C9", 0, 0, ui->getFont(0).get(), 0, 0, 0,
                                              false, -1, false, link.get()));
    link->owner = item.get();
    EXPECT_TRUE(scene.handleLine("GET title Text"));
    // The text "A" with U+00C9 comes back encoded as UTF-8, followed by the ":OK" reply.
    EXPECT_EQ(scene.take(), "A\xC3\x89\r\n:OK\r\n;");
    EXPECT_TRUE(scene.handleLine("SET title Text AB\xC3\x89"));
    EXPECT_EQ(scene.take(), "OK\r\n;");
    EXPECT_EQ(item->getText(), u"AB\u00C9");
    scene.handleLine("SET title Text ABC");
    EXPECT_EQ(item->getText(), u"ABC");
    // Three glyphs give a width of 36, the same 12 per glyph as the 48 for four glyphs later.
    EXPECT_EQ(item->size.x, 36.0f) << "laid out again";
    item->setText(u"AB");
    scene.take();
    scene.handleLine("GET title Text");
    EXPECT_EQ(scene.take(), "AB\r\n:OK\r\n;");

    // The owner is cleared and the item released. After that the parameter is gone, and a SET gets
    // "Param not found."
    link->owner = nullptr;
    item.release();
    EXPECT_TRUE(link->parameters.empty());
    scene.handleLine("SET title Text gone");
    EXPECT_EQ(scene.take(), "Param not found.\r\n;");
}

TEST_F(TextItemTest, APointerHitsACentredTextAroundItsAnchorPoint) {
    elSSP<elUIItemText> item(
        new elUIItemText(u"ABCD", 100, 100, ui->getFont(0).get(), 1, 1, 0, false, -1, true));
    item->playerMask = 1;
    EXPECT_EQ(item->size.x, 48.0f);
    // "ABCD" is 48 wide and centred on x 100, so it spans 76 to 124. 80 is inside and 130 outside.
    EXPECT_TRUE(item->isUnder(elVec2(80, 95)));
    EXPECT_FALSE(item->isUnder(elVec2(130, 95)));
    item->setRotationDegrees(90.0f);
    // Turned 90 degrees about its anchor point, the long side runs along y, so (95,120), 20 below
    // the anchor, is hit.
    EXPECT_TRUE(item->isUnder(elVec2(95, 120)));
    EXPECT_NEAR(item->getRotationDegrees(), 90.0f, 1e-3f);
}

}  // namespace
