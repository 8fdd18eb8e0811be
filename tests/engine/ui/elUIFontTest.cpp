#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/elUIFont.h"
#include "tests/engine/ui/uiFixture.h"
#include "tests/support/heapExhaustion.h"

namespace {

using Child = elVisual2d::child;

std::vector<Child*> chain(const elVisual2d& sprite) {
    std::vector<Child*> out;
    for (Child* c = sprite.children.get(); c; c = c->next.get()) out.push_back(c);
    return out;
}

struct FontTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        font = makeFont(fixtureTextFont());
        buttons = makeFont(fixtureButtonFont(), 12);
    }
    // Lays the text out in the fixture font; returns the block size.
    elVec2 layout(const char16_t* text, int32_t hAlign = 0, int32_t vAlign = 0,
                  float wrapWidth = 0.0f, elVisual2d* buttonSprite = nullptr,
                  float buttonOffsetX = 0.0f, float buttonOffsetY = 0.0f) {
        elVec2 size(-1.0f, -1.0f);
        font->layoutText(size, text, sprite.get(), buttonSprite, elVec2(100.0f, 50.0f), hAlign,
                         vAlign, wrapWidth, -1.0f, buttonOffsetX, buttonOffsetY);
        return size;
    }
    std::vector<Child*> children() { return chain(*sprite); }

    elSSP<elUIFont> font;
    elSSP<elUIFont> buttons;
    elSSP<elVisual2d> sprite{new elVisual2d()};
};

TEST_F(FontTest, GlyphsAreNormalisedToTheTextureAndTheLineSpansEveryGlyph) {
    EXPECT_EQ(font->getTextureWidth(), 512.0f);
    EXPECT_EQ(font->getTextureHeight(), 64.0f);
    const elUIFontGlyph* a = font->findGlyph(u'A', nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->u1 - a->u0, 10.0f / 512.0f);
    EXPECT_FLOAT_EQ(a->width, 10.0f / 512.0f);
    EXPECT_FLOAT_EQ(a->v1, 20.0f / 64.0f);
    EXPECT_EQ(font->getLineHeight(), 20.0f);
    // One taller glyph changes the whole font's line height: 2 above the top, 24 high.
    EXPECT_EQ(buttons->getLineHeight(), 24.0f);

    // A texture set the device cannot find is taken as 256 x 256.
    elFontTable lost = fixtureTextFont();
    lost.resource = "test/nowhere";
    elSSP<elUIFont> unsized = makeFont(lost);
    EXPECT_EQ(unsized->getTextureWidth(), 256.0f);
    EXPECT_EQ(unsized->getTextureHeight(), 256.0f);
}

TEST_F(FontTest, MissingCharactersShowTheLastQuestionMarkElseTheLastSpace) {
    EXPECT_EQ(font->findGlyph(u'~', nullptr)->code, u'?');
    EXPECT_EQ(font->findGlyph(u'\n', nullptr)->advance, 0.0f);
    EXPECT_EQ(font->findGlyph(u'\r', nullptr)->width, 0.0f);

    elFontTable table = fixtureTextFont();
    table.glyphs.erase(table.glyphs.begin() + 1);  // the '?'
    table.glyphs.push_back(glyph(' ', 300, 7, 20, 0, 9));
    elSSP<elUIFont> spaceOnly = makeFont(table);
    EXPECT_EQ(spaceOnly->findGlyph(u'~', nullptr)->advance, 9.0f) << "the last space";

    // The fallback font answers only when the caller asks for it.
    font->setFallbackFont(buttons.get());
    bool fallback = false;
    EXPECT_EQ(font->findGlyph(4, nullptr)->code, u'?');
    EXPECT_EQ(font->findGlyph(4, &fallback)->code, 4);
    EXPECT_TRUE(fallback);
    EXPECT_EQ(font->measureText(u"A\x04 "), 12.0f + 18.0f + 6.0f);
    EXPECT_EQ(font->measureText(nullptr), 0.0f);
}

TEST_F(FontTest, AnEmptyTextIsLaidOutAsOneSpaceAndTheSpriteTakesTheFont) {
    const elVec2 size = layout(u"");
    EXPECT_EQ(size.x, 6.0f);
    EXPECT_EQ(size.y, 20.0f);
    ASSERT_EQ(children().size(), 1u);
    EXPECT_EQ(std::string(sprite->textureSet.getString()), "test/fonts");
    EXPECT_EQ(std::string(sprite->texture.getString()), "text");
    EXPECT_EQ(sprite->blendMode, elUIFont::kGlyphRenderMode) << "no colour flag: alpha glyphs";
    EXPECT_FLOAT_EQ(sprite->frameSize.x, 4.0f / 512.0f) << "the sprite's own quad is the space";
    EXPECT_EQ(sprite->position.x, 100.0f);
    EXPECT_EQ(sprite->position.y, 50.0f);

    // A null text lays out nothing.
    elVec2 none(5.0f, 5.0f);
    font->layoutText(none, nullptr, sprite.get(), nullptr, elVec2(), 0, 0, 0, -1, 0, 0);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST_F(FontTest, EachGlyphSitsFromThePreviousOneByItsAdvance) {
    const elVec2 size = layout(u"AB C");
    EXPECT_EQ(size.x, 12.0f + 12.0f + 6.0f + 12.0f);
    const std::vector<Child*> c = children();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(c[0]->newLine);
    EXPECT_FALSE(c[1]->newLine);
    EXPECT_EQ(c[1]->offset.x, 12.0f);
    EXPECT_EQ(c[2]->offset.x, 12.0f);
    EXPECT_EQ(c[3]->offset.x, 6.0f);
    EXPECT_FLOAT_EQ(c[0]->size.x, 10.0f / 512.0f);
}

// Wrapping: which characters start lines, and the block's size.
struct WrapCase {
    const char16_t* text;
    float wrapWidth;
    std::vector<int> lineStarts;  // character indexes
    float width, height;
};

TEST_F(FontTest, WordWrapBreaksAtBlanksSplitsLongWordsAndAlwaysEnds) {
    const WrapCase cases[] = {
        // Blank lines after a break vanish: two lines, not three.
        {u"AB\n\nCD", 100, {0, 4}, 24, 40},
        // A word longer than the line breaks at the character that overflows.
        {u"ABCDEFGH", 50, {0, 4}, 48, 40},
        // The width counts the advances up to the overflowing character, those that move on to
        // the next line included: wider than either finished line.
        {u"AB CDEF", 60, {0, 3}, 54, 40},
        // The first character of a line always stays on it, however narrow the line.
        {u"ABC", 5, {0, 1, 2}, 12, 60},
        // Texts that end in a break, or hold nothing but breaks, end.
        {u"AB\n", 100, {0}, 24, 20},
        {u"\n\n\n", 100, {0}, 0, 20},
        {u"AB \n  ", 100, {0}, 30, 20},
    };
    for (const WrapCase& w : cases) {
        const std::u16string text(w.text);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        const elVec2 size = layout(w.text, 0, 0, w.wrapWidth);
        EXPECT_EQ(size.x, w.width);
        EXPECT_EQ(size.y, w.height);
        const std::vector<Child*> c = children();
        ASSERT_EQ(c.size(), text.size());
        std::vector<int> starts;
        for (size_t i = 0; i < c.size(); ++i) {
            if (c[i]->newLine) starts.push_back(int(i));
        }
        EXPECT_EQ(starts, w.lineStarts);
        for (size_t line = 1; line < starts.size(); ++line) {
            EXPECT_EQ(c[size_t(starts[line])]->offset.x, 0.0f);
            EXPECT_EQ(c[size_t(starts[line])]->offset.y, 20.0f * float(line));
        }
    }
}

TEST_F(FontTest, EveryMixOfBreaksBlanksAndButtonsLaysOutInEveryAlignment) {
    // Texts drawn from a small alphabet of letters, blanks, breaks, a missing character and a
    // button code, in every alignment and at widths down to less than one glyph: each lays out
    // one glyph per character (less the buttons moved away) and ends.
    font->setFallbackFont(buttons.get());
    elSSP<elVisual2d> buttonSprite(new elVisual2d());
    const char16_t alphabet[] = {u'A', u'W', u' ', u' ', u'\n', u'\t', u'\r', u'~', 4, 0x627};
    uint32_t state = 12345;
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        state = state * 1103515245u + 12345u;
        const size_t length = (state >> 16) % 24;
        size_t buttonCount = 0;
        for (size_t i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % std::size(alphabet)];
            buttonCount += text.back() == 4;
        }
        const float widths[] = {0.0f, 1.0f, 13.0f, 40.0f};
        const float wrap = widths[round % 4];
        const elVec2 size =
            layout(text.c_str(), round % 4, (round / 4) % 3, wrap, buttonSprite.get(), 1, 2);
        const size_t laidOut = text.empty() ? 1 : text.size();
        EXPECT_EQ(children().size() + chain(*buttonSprite).size(), laidOut);
        EXPECT_EQ(chain(*buttonSprite).size(), buttonCount);
        EXPECT_GE(size.y, 0.0f);
    }
}

TEST_F(FontTest, CentredAndRightAlignedLinesMoveTheirFirstGlyphs) {
    layout(u"AB", elUIFont::kRight);
    EXPECT_EQ(children()[0]->offset.x, -22.0f);
    layout(u"AB", elUIFont::kCentre);
    EXPECT_EQ(children()[0]->offset.x, -11.0f);
    // Two lines: each line's start is moved by what its line adds up to.
    layout(u"AB\nCDE", elUIFont::kRight, 0, 100);
    const std::vector<Child*> c = children();
    EXPECT_EQ(c[0]->offset.x, -24.0f);
    EXPECT_EQ(c[3]->offset.x, -34.0f);
}

TEST_F(FontTest, JustifiedLinesSpreadTheirSpaceInWholeUnitsWithACarryButNotTheLastLine) {
    const elVec2 size = layout(u"A B C D E", elUIFont::kJustify, 0, 61);
    EXPECT_EQ(size.y, 40.0f);
    const std::vector<Child*> c = children();
    // 13 spare units over two inner spaces: 6 and 7.
    EXPECT_EQ(c[2]->offset.x, 12.0f);
    EXPECT_EQ(c[4]->offset.x, 13.0f);
    EXPECT_TRUE(c[6]->newLine);
    EXPECT_EQ(c[8]->offset.x, 6.0f) << "the last line keeps its spacing";

    // A single line is never stretched.
    layout(u"A B", elUIFont::kJustify, 0, 100);
    EXPECT_EQ(children()[2]->offset.x, 6.0f);
}

TEST_F(FontTest, VerticalAlignmentLiftsEveryLineByHalfOrAllOfTheBlock) {
    layout(u"AB\nCD", 0, elUIFont::kMiddle, 100);
    EXPECT_EQ(children()[0]->offset.y, -20.0f);
    EXPECT_EQ(children()[3]->offset.y, 0.0f);
    layout(u"AB", 0, elUIFont::kBottom);
    EXPECT_EQ(children()[0]->offset.y, -20.0f);
}

TEST_F(FontTest, FallbackGlyphsMoveUnderTheButtonSpriteWithTheButtonOffset) {
    font->setFallbackFont(buttons.get());
    elSSP<elVisual2d> buttonSprite(new elVisual2d());
    const elVec2 size = layout(
        u"A\x04"
        u"B",
        0, 0, 0.0f, buttonSprite.get(), 3.0f, 5.0f);
    EXPECT_EQ(size.x, 42.0f);
    const std::vector<Child*> text = children();
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[1]->offset.x, 30.0f) << "B keeps its place after the button's advance";
    const std::vector<Child*> moved = chain(*buttonSprite);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(moved[0]->newLine);
    EXPECT_EQ(moved[0]->offset.x, 15.0f);
    EXPECT_EQ(moved[0]->offset.y, 3.0f);
    EXPECT_FLOAT_EQ(moved[0]->uvRect[0], 32.0f / 256.0f) << "the mark is taken off";
    EXPECT_EQ(std::string(buttonSprite->texture.getString()), "buttons");
    EXPECT_NE(buttonSprite->blendMode, elUIFont::kGlyphRenderMode) << "a colour font";
    EXPECT_EQ(buttonSprite->position.x, 100.0f);

    // A button glyph that starts the text hands the line start to the glyph after it.
    layout(
        u"\x04"
        u"AB",
        0, 0, 0.0f, buttonSprite.get(), 3.0f, 5.0f);
    ASSERT_EQ(children().size(), 2u);
    EXPECT_TRUE(children()[0]->newLine);
    EXPECT_EQ(children()[0]->offset.x, 3.0f + 18.0f);
    EXPECT_EQ(chain(*buttonSprite)[0]->offset.x, 3.0f);

    // Without a button sprite the character is missing and shows '?'.
    layout(u"A\x04", 0, 0, 0.0f, nullptr);
    EXPECT_EQ(children().size(), 2u);
    EXPECT_FLOAT_EQ(children()[1]->uvRect[0], font->findGlyph(u'?', nullptr)->u0);
}

TEST_F(FontTest, AFontWithoutGlyphsLaysOutNothing) {
    elSSP<elUIFont> empty(new elUIFont({}, {}, {}, 0, 3));
    elVec2 size(1.0f, 1.0f);
    sprite->setChildren(new Child());
    empty->layoutText(size, u"AB", sprite.get(), nullptr, elVec2(), 1, 1, 10.0f, -1, 0, 0);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
    EXPECT_TRUE(children().empty());
}

// With the glyphs' pool and the heap exhausted a text is laid out as nothing; once memory is back
// it lays out whole.
TEST_F(FontTest, ATextWithoutMemoryForItsGlyphsLaysOutNothing) {
    {
        HeapExhaustion full;
        full.drainPool<Child>();
        EXPECT_EQ(layout(u"ABC").x, 0.0f);
        EXPECT_TRUE(children().empty());
    }
    EXPECT_GT(layout(u"ABC").x, 0.0f);
    EXPECT_EQ(children().size(), 3u);
}

TEST(FontRTL, RightToLeftRunsAreReversedInPlaceWithTheirInnerSpaces) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;  // null: left as it is
    } cases[] = {
        {u"\u0627", nullptr},
        {u"abc", nullptr},
        {u"\u0627\u0628 \u062A", u"\u062A \u0628\u0627"},
        {u"ab \u0627\u0628 cd", u"ab \u0628\u0627 cd"},
        {u"\u0627 ", u"\u0627 "},
    };
    for (const Case& c : cases) {
        const std::u16string out = elUIFont::reverseRTLRuns(c.text);
        if (!c.expected) {
            EXPECT_TRUE(out.empty());
        } else {
            EXPECT_EQ(out, std::u16string(c.expected));
        }
    }
}

TEST(FontLineBreaks, JapaneseRulesAllowBreaksBetweenCharactersBlanksEverywhere) {
    const std::u16string_view kana = u"\u3042\u3044\u3002";
    // A line may break before U+3044 but not before the full stop.
    EXPECT_EQ(elUIFont::nextLineStart(kana, 0, 3, true), 1u);
    EXPECT_EQ(elUIFont::nextLineStart(kana, 0, 2, true), 1u);
    // Other languages find no place and split at the overflow.
    EXPECT_EQ(elUIFont::nextLineStart(kana, 0, 2, false), 2u);
    // A place at the line start itself would start the same line again.
    EXPECT_EQ(elUIFont::nextLineStart(kana, 1, 2, true), 2u);
    // Blanks: the next line starts after all of them.
    EXPECT_EQ(elUIFont::nextLineStart(u"ab \t\r\ncd", 0, 7, false), 6u);
}

struct WideScreenFont : UiFixture {};
struct NarrowScreenFont : UiFixture {
    NarrowScreenFont() : UiFixture("-ipad") {}
};

TEST_F(WideScreenFont, CondensedGlyphsAreNarrowerOnScreensWiderThan14By9) {
    elSSP<elUIFont> font = makeFont(fixtureTextFont());
    elSSP<elVisual2d> sprite(new elVisual2d());
    elVec2 size;
    font->layoutText(size, u"WA", sprite.get(), nullptr, elVec2(), 0, 0, 0, -1, 0, 0);
    EXPECT_FLOAT_EQ(size.x, 12.0f * 0.85f + 12.0f);
    EXPECT_FLOAT_EQ(sprite->children->size.x, 10.0f / 512.0f * 0.85f);
}

TEST_F(NarrowScreenFont, CondensedGlyphsKeepTheirWidthOn4By3) {
    elSSP<elUIFont> font = makeFont(fixtureTextFont());
    elSSP<elVisual2d> sprite(new elVisual2d());
    elVec2 size;
    font->layoutText(size, u"WA", sprite.get(), nullptr, elVec2(), 0, 0, 0, -1, 0, 0);
    EXPECT_FLOAT_EQ(size.x, 24.0f);
}

}  // namespace
