// Text layout of elUIFont: glyph quads, word wrap, alignment and the button glyphs.
#include <algorithm>
#include <cmath>

#include "engine/core/elStringTable.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/ui/elUIFont.h"

namespace {

using Child = elVisual2d::child;

// The string-table language for which wrapLines applies the Japanese break rules.
constexpr int32_t kJapanese = 12;
// While a chain is built, a glyph of the fallback font carries 2 on its u0.
constexpr float kFallbackMark = 2.0f;

// For a glyph inside its texture u0 lies below 1, so 2 or more can only be the mark added by
// layoutText; moveButtonGlyphs subtracts it again.
bool isFallback(const Child& c) { return c.uvRect[0] >= kFallbackMark; }

// Without a string table this is false, and wrapping breaks only at blanks.
bool isJapanese() {
    const elStringTable* table = elStringTable::getInstance();
    return table && table->currentLanguage() == kJapanese;
}

}  // namespace

// Resets the sprite to this font's texture and drops its child quads. The sprite's own frame shows
// the space glyph, and a font with colour 0 gets the glyph render mode.
void elUIFont::prepareSprite(elVisual2d& sprite) const {
    sprite.textureSet = textureSet;
    sprite.texture = texture;
    sprite.setChildren(nullptr);
    if (colour == 0) sprite.blendMode = kGlyphRenderMode;
    if (const elUIFontGlyph* space = spaceGlyph()) {
        sprite.setUVMin(space->u0, space->v0);
        sprite.setUVMax(space->u1, space->v1);
        sprite.frameSize = elVec2(space->width, space->height);
    }
}

void elUIFont::layoutText(elVec2& outSize, const char16_t* text, elVisual2d* textSprite,
                          elVisual2d* buttonSprite, const elVec2& position, int32_t hAlign,
                          int32_t vAlign, float wrapWidth, float lineSpacing, float buttonOffsetX,
                          float buttonOffsetY) const {
    // outSize is cleared first, so every early return reports (0, 0).
    outSize = elVec2(0.0f, 0.0f);
    if (!text || !textSprite) return;
    // Without a fallback font no glyph can come from it, so the button sprite is ignored entirely.
    if (!fallbackFont) buttonSprite = nullptr;
    prepareSprite(*textSprite);
    if (buttonSprite) fallbackFont->prepareSprite(*buttonSprite);
    textSprite->position = position;
    if (buttonSprite) buttonSprite->position = position;
    // A font with neither '?' nor a space has nothing to show for a missing character (a font
    // table that was missing from its script has no glyphs at all): nothing is laid out.
    if (!getDefaultGlyph()) return;

    const std::u16string reversed = reverseRTLRuns(text);
    Layout layout;
    // An empty result from reverseRTLRuns means no reversal was needed, so the text itself is
    // used. An empty text lays out a single space instead.
    layout.text = text[0] == 0       ? std::u16string_view(u" ")
                  : reversed.empty() ? std::u16string_view(text)
                                     : std::u16string_view(reversed);
    layout.lineHeight = lineSpacing >= 0.0f ? lineSpacing : lineHeight;
    layout.wrapWidth = wrapWidth;
    layout.buttons = buttonSprite != nullptr;
    layout.buttonOffset = elVec2(buttonOffsetX, buttonOffsetY);
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    // Condensed glyphs shrink only when a device exists and reports a wide screen.
    const bool wide = device && !device->isNarrowScreen(0);

    layout.entries.reserve(layout.text.size());
    elSSP<Child> head;
    Child* last = nullptr;
    float penX = 0.0f;
    float penY = 0.0f;
    float width = 0.0f;
    for (const char16_t character : layout.text) {
        bool fallback = false;
        const elUIFontGlyph* g = findGlyph(character, layout.buttons ? &fallback : nullptr);
        // g cannot be null here: the default glyph was checked above, and findGlyph ends with it.
        const float s = wide && g->condensed ? kCondensedScale : 1.0f;
        Child* c = new Child();
        // With the glyph pool and the heap exhausted nothing is laid out; the chain made so far
        // goes with its holder.
        if (c == nullptr) return;
        c->uvRect[0] = g->u0;
        c->uvRect[1] = g->v0;
        c->uvRect[2] = g->u1;
        c->uvRect[3] = g->v1;
        c->size = elVec2(g->width * s, g->height);
        // Offsets are relative to the previous quad in the chain. After a glyph with xOffset 1 and
        // advance 8, penX is 7, so this quad sits 7 plus its own xOffset to the right of that
        // quad.
        c->offset = elVec2(g->xOffset + penX, g->yOffset + penY);
        if (fallback) {
            c->offset = c->offset + layout.buttonOffset;
            c->uvRect[0] += kFallbackMark;
        }
        // The first child starts the line and becomes head; every later quad hangs off the
        // previous one's next link.
        if (!last) {
            c->newLine = 1;
            head = c;
        } else {
            last->next = c;
        }
        last = c;
        // A fallback glyph adds to the pen instead of restarting it, so the next quad's offset
        // spans back to the last regular glyph. The text chain therefore still lines up once
        // moveButtonGlyphs lifts the fallback quads out.
        if (fallback) {
            penX += (g->advance - g->xOffset) * s;
        } else {
            penX = (g->advance - g->xOffset) * s;
            penY = -g->yOffset;
        }
        // The unwrapped width in condensed advances, used as the block width when no wrap width is
        // given.
        width += g->advance * s;
        // Each entry keeps the texture width of the font its glyph came from, because glyph sizes
        // are normalised to it; wrapLines multiplies it back into texels.
        const float glyphTextureWidth = fallback ? fallbackFont->textureWidth : textureWidth;
        layout.entries.push_back(
            {c, g, character, uint8_t(fallback ? 1 : 0), s, glyphTextureWidth});
    }
    textSprite->setChildren(head.get());

    elVec2 block(width, layout.lineHeight);
    if (wrapWidth > 0.0f) block = wrapLines(layout);
    if (hAlign == kCentre || hAlign == kRight) alignLines(layout, hAlign);
    // Justify runs only when wrapping produced more than one line.
    if (hAlign == kJustify && layout.lineHeight < block.y) justifyLines(layout);
    if (vAlign == kMiddle || vAlign == kBottom) {
        // Only line-start children carry offsets from the sprite itself, so moving them moves
        // whole lines: half the block up for middle, all of it for bottom.
        const float rise = vAlign == kMiddle ? block.y * 0.5f : block.y;
        for (const Entry& e : layout.entries) {
            if (e.child->newLine) e.child->offset.y -= rise;
        }
    }
    if (buttonSprite) moveButtonGlyphs(layout, *textSprite, *buttonSprite);
    outSize = block;
}

// Walks the entries measuring each line, and breaks when an LF comes or a glyph overflows. At a
// break it takes the next line's start from nextLineStart and turns that entry into a line start
// one lineHeight below the previous one. Entries and layout.text share indices, one entry per
// UTF-16 unit.
elVec2 elUIFont::wrapLines(Layout& layout) const {
    std::vector<Entry>& entries = layout.entries;
    const bool japanese = isJapanese();
    float width = 0.0f;
    float height = 0.0f;
    float lineWidth = 0.0f;
    uint32_t onLine = 0;
    size_t lineStart = 0;
    bool brokeAtEnd = false;
    size_t i = 0;
    while (i < entries.size()) {
        const Entry& e = entries[i];
        // The fit test uses the glyph's width in texels (normalised width times its font's texture
        // width, condensed), while the line then grows by the advance.
        const float glyphWidth = e.glyph->width * e.textureWidth * e.scale;
        const bool newline = e.character == u'\n';
        // A glyph that overflows an empty line (onLine 0) is still placed, so every line takes at
        // least one glyph and the loop always moves forward.
        if (!(newline || (lineWidth + glyphWidth > layout.wrapWidth && onLine > 0))) {
            width = std::max(width, lineWidth + glyphWidth);
            lineWidth += e.glyph->advance;
            ++onLine;
            ++i;
            continue;
        }
        // After an LF the search starts at the LF itself, which is blank, so the next line starts
        // after every blank that follows, further LFs included.
        const size_t next = newline ? nextLineStart(layout.text, i, i + 1, false)
                                    : nextLineStart(layout.text, lineStart, i, japanese);
        width = std::max(width, lineWidth);
        height += layout.lineHeight;
        // A text that ends in line breaks or blanks has no character to start another line.
        if (next >= entries.size()) {
            brokeAtEnd = true;
            break;
        }
        const Entry& previous = entries[lineStart];
        Entry& first = entries[next];
        first.child->newLine = 1;
        // The previous start's y minus its glyph yOffset is that line's top, and x restarts at 0.
        // A previous y of 3 with yOffset 3, a lineHeight of 20 and a yOffset of 2 gives 22.
        first.child->offset = elVec2(0.0f, previous.child->offset.y - previous.glyph->yOffset +
                                               layout.lineHeight + first.glyph->yOffset);
        // A fallback glyph that starts a line gets the button offset again on top of its reset
        // offset, and the entry after it has the same amount taken off.
        if (layout.buttons && first.fallback) {
            first.child->offset = first.child->offset + layout.buttonOffset;
            if (next + 1 < entries.size()) {
                Child* following = entries[next + 1].child;
                following->offset = following->offset - layout.buttonOffset;
            }
        }
        lineWidth = 0.0f;
        onLine = 0;
        lineStart = next;
        i = next;
    }
    // A text that ended at a break has already counted its last line.
    if (!brokeAtEnd) height += layout.lineHeight;
    return elVec2(width, height);
}

// Sums the x offsets of the regular quads (fallback quads are skipped). At each line start, and at
// the last child (adding its width in texels), it writes the negated sum into the child that began
// the span, halved for centre. That child then begins the next span.
void elUIFont::alignLines(Layout& layout, int32_t hAlign) const {
    std::vector<Entry>& entries = layout.entries;
    float acc = 0.0f;
    Child* start = entries.front().child;
    for (size_t i = 0; i < entries.size(); ++i) {
        Child* c = entries[i].child;
        if (!isFallback(*c)) acc += c->offset.x;
        const bool lastChild = i + 1 == entries.size();
        if (!c->newLine && !lastChild) continue;
        if (lastChild) acc += c->size.x * textureWidth;
        start->offset.x = hAlign == kRight ? -acc : -acc * 0.5f;
        start = c;
        acc = c->offset.x;
    }
}

// Stretches each wrapped line to the wrap width by spreading the leftover texels over its blanks.
// An LF clears the count, so a line ending in an LF is never stretched.
void elUIFont::justifyLines(Layout& layout) const {
    std::vector<Entry>& entries = layout.entries;
    auto stretchable = [](char16_t c) {
        return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
    };
    float acc = 0.0f;
    int32_t spaces = 0;
    size_t lineFirst = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        Child* c = entries[i].child;
        const char16_t character = entries[i].character;
        if (!isFallback(*c)) acc += c->offset.x;
        if (character == u'\n') {
            acc = 0.0f;
            spaces = 0;
            lineFirst = i + 1;
            continue;
        }
        // Inside a line only blanks are counted. A line start with no blanks counted is passed
        // over, so a line without blanks stays as it is.
        if (!c->newLine || spaces == 0) {
            if (character == u' ' || character == u'\t' || character == u'\r') ++spaces;
            continue;
        }
        // c starts a new line: the previous line is stretched over its inner blanks.
        if (i + 1 == entries.size()) {
            acc += c->size.x * textureWidth;
        } else {
            --spaces;
        }
        if (spaces > 0) {
            // For example, wrapWidth 200, acc 185 and 4 blanks give an extra of 3.75. Each of the
            // 4 moves 3 and the carry adds 1 on three of them, 15 in all; the 0.999999 threshold
            // absorbs rounding.
            const float extra = (layout.wrapWidth - acc) / static_cast<float>(spaces);
            const float whole = std::floor(extra);
            float carry = 0.0f;
            for (size_t p = lineFirst; p < i; ++p) {
                // Offsets are relative, so moving the glyph after a blank moves the rest of its
                // line. A blank that is last, or is followed by a line start, moves nothing.
                if (!stretchable(entries[p].character) || p + 1 >= entries.size()) continue;
                Child* next = entries[p + 1].child;
                if (next->newLine) continue;
                next->offset.x += whole;
                carry += extra - whole;
                if (carry >= 0.999999f) {
                    next->offset.x += 1.0f;
                    carry -= 1.0f;
                }
            }
        }
        lineFirst = i;
        acc = c->offset.x;
        spaces = 0;
    }
}

// Lifts every fallback quad out of the text chain into the button sprite's chain, clearing its
// mark. Each lifted quad becomes its own line start at the position tracked along the text chain.
void elUIFont::moveButtonGlyphs(Layout& layout, elVisual2d& textSprite, elVisual2d& buttonSprite) {
    Child* kept = nullptr;  // the last child left in the text chain
    Child* buttonLast = nullptr;
    elVec2 tracked;
    for (const Entry& e : layout.entries) {
        Child* c = e.child;
        // tracked is the running position from the sprite: it resets at each line start and adds
        // each relative offset otherwise.
        tracked = c->newLine ? c->offset : tracked + c->offset;
        if (!isFallback(*c)) {
            kept = c;
            continue;
        }
        const elSSP<Child> moved(c);
        const elSSP<Child> following = c->next;
        // The quad is unlinked by pointing its predecessor, or the sprite's head, at its
        // successor.
        if (kept) {
            kept->next = following;
        } else {
            textSprite.children = following;
        }
        c->next.release();
        const elVec2 relative = c->offset;
        // A lifted quad that began a line hands its line start and its offset to the next quad, so
        // that quad lands where the line began.
        if (c->newLine && following) {
            following->newLine = 1;
            following->offset = following->offset + relative;
        }
        c->uvRect[0] -= kFallbackMark;
        c->newLine = 1;
        c->offset = tracked;
        if (buttonLast) {
            buttonLast->next = moved;
        } else {
            buttonSprite.children = moved;
        }
        buttonLast = c;
        // tracked drops the lifted quad's offset, so the next text quad is measured from the last
        // regular quad, as layoutText built it.
        tracked = tracked - relative;
    }
}
