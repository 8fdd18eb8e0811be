/*
 * Tests the UTF-16 text helpers and the typed formatter wideFormat. The helpers covered are case
 * mapping, UTF-8 conversion both ways, bounded copying and ellipsis, digit grouping, @-escape
 * replacement and line-break rules. wideCopy and wideFormat take their capacity in bytes rather
 * than char16_t units. The tests therefore fill buffers beforehand and check that units past the
 * capacity keep their fill. Malformed or unsupported input is expected to turn into '?' or into
 * nothing, never into a failure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/elWideFormat.h"
#include "engine/core/elWideText.h"

namespace {

TEST(wideToUpper, MapsLettersAndTheFontsAccents) {
    std::u16string text = u"abz AZ 09";
    text += char16_t(0x9C);
    for (char16_t c : {0xE0, 0xE2, 0xE3, 0xE4, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xFC,
                       0xFD, 0xFF}) {
        text += c;
    }
    wideToUpper(text.data());
    std::u16string expected = u"ABZ AZ 09";
    expected += char16_t(0x8C);
    // Only some of the high codes change: 0xE3, 0xF0, 0xF5, 0xF7, 0xFD and 0xFF come back as they
    // went in. The mapping is therefore a fixed list of pairs, not a blanket subtraction.
    for (char16_t c : {0xC0, 0xC2, 0xE3, 0xC4, 0xCF, 0xF0, 0xD1, 0xD4, 0xF5, 0xD6, 0xF7, 0xD8, 0xDC,
                       0xFD, 0xFF}) {
        expected += c;
    }
    EXPECT_EQ(text, expected);
}

TEST(utf8, RoundTripsAndCutsWholeCharacters) {
    const std::u16string text = u"A\u00C9\u3042\U0001F600";
    char buffer[16];
    // The four characters take 1, 2, 3 and 4 bytes, 10 in all, and with the terminator they fit
    // into 16.
    wideToUtf8(text, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "A\xC3\x89\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8ToWide(buffer, sizeof buffer), text);
    // Room for A and the two-byte letter but not the whole of the three-byte one.
    wideToUtf8(text, buffer, 5);
    // A capacity of 5 leaves 4 bytes for text. A and the two-byte letter use 3 of them, and the
    // next character needs 3 more, so it is dropped whole rather than split.
    EXPECT_STREQ(buffer, "A\xC3\x89");
    // Each unpaired surrogate becomes a single '?', and the ordinary unit between them passes
    // through unchanged.
    wideToUtf8(u"\xD800x\xDC00", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "?x?") << "lone surrogates";
    buffer[0] = 'z';
    // A capacity of 0 writes nothing at all, not even a terminator.
    wideToUtf8(text, buffer, 0);
    EXPECT_EQ(buffer[0], 'z');
}

TEST(utf8, EveryByteOfAMalformedSequenceBecomesAQuestionMark) {
    // Each case gives the bytes, how many of them may be read, and the expected text. A NUL within
    // the length ends the text, and every byte of a rejected sequence gives its own '?'.
    const struct {
        const char* bytes;
        size_t length;
        std::u16string wide;
    } cases[] = {
        {"ab\0cd", 5, u"ab"},
        {"abc", 2, u"ab"},
        {"\xC3", 1, u"?"},                 // cut short
        {"\xC3\x89", 1, u"?"},             // cut short by the length
        {"\xC0\xAF", 2, u"??"},            // overlong
        {"\xE0\x80\xAF", 3, u"???"},       // overlong
        {"\xED\xA0\x80", 3, u"???"},       // a surrogate
        {"\xF4\x90\x80\x80", 4, u"????"},  // past U+10FFFF
        {"\xF5\x80", 2, u"??"},
        {"\x80x", 2, u"?x"},  // a lone continuation byte
        {"\xE3\x81x", 3, u"??x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8ToWide(c.bytes, c.length), c.wide);
    }
}

TEST(wideCopy, StaysInsideTheCapacity) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    wideCopy(u"abcdefghij", buffer, 8);  // 4 units: 3 copied and the terminator
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // Unit 4 lies past the 4-unit capacity, so it must keep its fill.
    EXPECT_EQ(buffer[4], u'x');
    wideCopy(u"abc", buffer, 1);
    EXPECT_EQ(buffer[0], u'a') << "no room for anything";
}

TEST(wideAppendEllipsis, FillsWhatTheBufferHolds) {
    char16_t buffer[128];
    struct Case {
        size_t length;
        size_t dots;
    };
    // The buffer holds 128 units. At length 124, three dots and the terminator fill it exactly,
    // and each further unit of text costs one dot, until 127 leaves room for none.
    for (const Case& c : {Case{0, 3}, Case{124, 3}, Case{125, 2}, Case{126, 1}, Case{127, 0}}) {
        std::u16string text(c.length, u'a');
        std::copy(text.begin(), text.end(), buffer);
        // The copy brings no terminator and the buffer is reused from case to case, so the end is
        // marked by hand.
        buffer[c.length] = 0;
        wideAppendEllipsis(buffer);
        EXPECT_EQ(std::u16string(buffer), text + std::u16string(c.dots, u'.')) << c.length;
    }
}

TEST(wideFormatThousands, GroupsDigitsAfterTheSign) {
    struct Case {
        int32_t value;
        const char16_t* text;
    };
    // INT_MIN has no positive counterpart in int32_t, so its case shows that the magnitude at the
    // end of the range is still grouped correctly.
    const Case cases[] = {{0, u"0"},
                          {999, u"999"},
                          {-999, u"-999"},
                          {1000, u"1,000"},
                          {-1000, u"-1,000"},
                          {123456, u"123,456"},
                          {1234567, u"1,234,567"},
                          {INT_MIN, u"-2,147,483,648"}};
    for (const Case& c : cases) {
        char16_t buffer[64];
        wideFormatThousands(c.value, buffer);
        EXPECT_EQ(std::u16string(buffer), c.text) << c.value;
    }
}

TEST(replaceButtonCodes, TurnsEscapesIntoGlyphs) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // An @ never survives as a literal. '@@A' gives the same glyph as '@A' and '@@' gives nothing.
    // An @ before an unlisted letter such as Q vanishes and leaves the letter, and a trailing @ is
    // dropped.
    const Case cases[] = {
        {u"@A", u"\x04"},
        {u"@@A", u"\x04"},
        {u"Press @A or @B", u"Press \x04 or \x0C"},
        {u"@L@R@S@X@Y@l@m@n@r@s@u", u"\x06\x01\x02\x05\x03\x07\x0B\x09\x08\x13\x0E"},
        {u"@Q stays", u"Q stays"},
        {u"at end @", u"at end "},
        {u"@@", u""},
        {u"mail@@home", u"mailhome"},
    };
    for (const Case& c : cases) {
        // The buffer is zero-filled so that the copied text is terminated.
        char16_t buffer[256] = {};
        std::copy(c.text.begin(), c.text.end(), buffer);
        replaceButtonCodes(buffer);
        EXPECT_EQ(std::u16string(buffer), c.expected);
    }
    // An unterminated buffer is not read past its 256 units.
    char16_t full[256];
    std::fill(std::begin(full), std::end(full), u'@');
    full[255] = u'A';
    // With the default limit of 256 units and no terminator, the 255 @ signs collapse into nothing
    // and the final A becomes its glyph. That leaves the glyph followed by a terminator at the
    // front.
    replaceButtonCodes(full);
    EXPECT_EQ(full[0], 4);
    EXPECT_EQ(full[1], 0);

    // A longer buffer is worked on whole: escapes beyond the 256th unit are replaced and the
    // text is not cut there.
    std::u16string longText(300, u'x');
    longText += u"@A end";
    std::vector<char16_t> wide(512, 0);
    std::copy(longText.begin(), longText.end(), wide.begin());
    // Passing the length explicitly replaces the 256-unit limit, so the escape at unit 300 is
    // still reached.
    replaceButtonCodes(wide.data(), static_cast<uint32_t>(wide.size()));
    EXPECT_EQ(std::u16string(wide.data()), std::u16string(300, u'x') + u"\x04 end");
}

TEST(lineBreaking, KnowsWhereLinesMayNotEndOrStart) {
    // ASCII opening brackets may not end a line, while closing ones may. The start-of-line lists
    // probe the edges of a range: 0x31EF is allowed there, but 0x31F0 and 0x31FF are not. 0x3002
    // may end a line but may not start one.
    for (char16_t c : {0x28, 0x5B, 0x300C, 0xFF08, 0x6F22}) EXPECT_FALSE(mayEndLine(c)) << int(c);
    for (char16_t c : {0x29, 0x41, 0x3002}) EXPECT_TRUE(mayEndLine(c)) << int(c);
    for (char16_t c : {0x21, 0x30, 0x39, 0x3002, 0x30FC, 0x31F0, 0x31FF, 0xFF60}) {
        EXPECT_FALSE(mayStartLine(c)) << int(c);
    }
    for (char16_t c : {0x28, 0x41, 0x3042, 0x31EF}) EXPECT_TRUE(mayStartLine(c)) << int(c);
}

TEST(wideFormat, FormatsEachArgumentByItsKind) {
    char16_t out[64];
    struct Case {
        std::u16string result;
        const char16_t* expected;
    };
    // Each result is kept as a std::u16string at once, so reusing out does not disturb earlier
    // cases. %s and %ls both take UTF-16 text, and a width pads but never cuts. Length modifiers
    // do not change how the int arguments are read. A double given to %d drops its fraction, so
    // 2.9 gives 2. %f accepts the int 3 and prints 3.00. A lone % at the end is dropped.
    const Case cases[] = {
        {wideFormat(out, sizeof out, u"%s and %ls", u"one", u"two"), u"one and two"},
        {wideFormat(out, sizeof out, u"[%6s]", u"ab"), u"[    ab]"},
        {wideFormat(out, sizeof out, u"[%2s]", u"long"), u"[long]"},
        {wideFormat(out, sizeof out, u"%d%% of %u", 50, 7u), u"50% of 7"},
        {wideFormat(out, sizeof out, u"%05.1f|%x|%c", 3.14159, 255, 65), u"003.1|ff|A"},
        {wideFormat(out, sizeof out, u"%ld %lld %hd", 1, 2, 3), u"1 2 3"},
        {wideFormat(out, sizeof out, u"%d", 2.9), u"2"},
        // Reals beyond the integer range are held at its ends; NaN gives 0.
        {wideFormat(out, sizeof out, u"%d|%i|%d", 1e20, -1e20, std::nan("")),
         u"2147483647|-2147483648|0"},
        {wideFormat(out, sizeof out, u"%.2f", 3), u"3.00"},
        // Arguments of the wrong kind, missing ones and unsafe conversions write nothing.
        {wideFormat(out, sizeof out, u"[%d][%s]", u"text", 5), u"[][]"},
        {wideFormat(out, sizeof out, u"[%s][%d]"), u"[][]"},
        {wideFormat(out, sizeof out, u"[%n][%p][%*d]", 1, 2, 3), u"[][][]"},
        {wideFormat(out, sizeof out, u"end %"), u"end "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(wideFormat, StopsAtTheCapacity) {
    char16_t out[8];
    std::fill(std::begin(out), std::end(out), u'x');
    wideFormat(out, 10, u"%s-%d", u"abcdef", 12345);  // 5 units: 4 and the terminator
    EXPECT_EQ(std::u16string(out), u"abcd");
    // out[4] holds the terminator, and out[5] lies past the 5-unit capacity, so it keeps its fill.
    EXPECT_EQ(out[5], u'x');
    // The huge width is cut down to the capacity, so 7 spaces and the terminator fill the 8 units.
    wideFormat(out, sizeof out, u"%99999d", 1);
    EXPECT_EQ(std::u16string(out), u"       ");
    // The capacity's last unit is 0 even when the text ends well before it.
    std::fill(std::begin(out), std::end(out), u'x');
    wideFormat(out, sizeof out, u"ab");
    // 'ab' and its terminator occupy units 0 to 2. Units 3 to 6 keep their fill, while unit 7 is
    // still set to 0.
    EXPECT_EQ(out[3], u'x');
    EXPECT_EQ(out[7], 0);
    out[0] = u'x';
    wideFormat(out, 1, u"abc");
    EXPECT_EQ(out[0], u'x') << "no room for anything";
}

}  // namespace
