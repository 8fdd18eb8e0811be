// Debug output of the game and helper threads: lines, cell texts, world texts and panels, moved
// into each frame packet as it is built.
#include <cstring>

#include "engine/core/wsThreadProxy.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "platform/kernel/pfThread.h"

namespace {

// Glyph width in pixels for centring world texts: a text whose longest line has 5 characters is 40
// wide.
constexpr int32_t kGlyphWidth = 8;

// Characters of the longest line of a text.
int32_t longestLine(const char* text) {
    // Counts the characters since the last newline and keeps the largest count, so "ab\ncde" gives
    // 3. An empty text gives 0, and a trailing newline adds nothing.
    int32_t longest = 0, current = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            current = 0;
            continue;
        }
        if (++current > longest) longest = current;
    }
    return longest;
}

// Entries appended with their texts copied into the pool, up to the first text that no longer
// fits.
template <class Entry>
void appendWithCopiedTexts(const vectorfast<Entry>& from, vectorfast<Entry>& to,
                           wsDebugStringPool& pool) {
    // Stops at the first text the pool cannot take, dropping that entry and every later one.
    // Entries already appended stay.
    for (const Entry& entry : from) {
        const char* copy = pool.copy(entry.text);
        if (!copy) return;
        // Copies the whole entry so every other field is kept, and only the text pointer is moved
        // to the copy.
        Entry moved = entry;
        moved.text = copy;
        to.push_back(std::move(moved));
    }
}

}  // namespace

// Gives 1 for the helper thread, 0 for the game thread and -1 for any other thread; every caller
// drops output on -1. A helper id of 0 means no helper, and the helper test comes first.
int32_t wsGraphicsDevice::debugThreadIndex() const {
    const uint32_t self = pfCurrentThreadId();
    const uint32_t helper = g_helperThreadId.load();
    if (helper != 0 && self == helper) return 1;
    return self == gameThreadId_ ? 0 : -1;
}

// The helper writes into its own pool. The game thread writes into the current rotating pool,
// which submitFrame advances and empties.
wsDebugStringPool& wsGraphicsDevice::debugStringPool(int32_t thread) {
    return thread == 1 ? helperPool_ : stringPools_[stringPool_];
}

// Returns false, queueing nothing, when the thread is unknown, rendering is asynchronous, the list
// already holds kTextRoom texts, or the pool cannot hold the formatted text. Only true means an
// entry was added.
bool wsGraphicsDevice::queueDebugText(int32_t column, int32_t row, int32_t colour,
                                      const char* format, va_list arguments) {
    const int32_t thread = debugThreadIndex();
    if (thread < 0 || isAsyncRendering()) return false;
    wsDebugTextLists& lists = debugLists_[thread];
    if (lists.texts.size() >= wsDebugTextLists::kTextRoom) return false;
    const char* text = debugStringPool(thread).formatV(format, arguments);
    if (!text) return false;
    wsDebugTextEntry entry;
    entry.column = column;
    entry.row = row;
    entry.colour = colour;
    entry.text = text;
    lists.texts.push_back(entry);
    return true;
}

void wsGraphicsDevice::printAt(int32_t column, int32_t row, int32_t colour, const char* format,
                               ...) {
    va_list arguments;
    va_start(arguments, format);
    queueDebugText(column, row, colour, format, arguments);
    va_end(arguments);
}

void wsGraphicsDevice::printLine(const char* format, ...) {
    const int32_t thread = debugThreadIndex();
    if (thread < 0) return;
    va_list arguments;
    va_start(arguments, format);
    // The row advances only when the text was queued, so dropped lines leave no gaps. present,
    // flushDebugTexts and clearDebugText set it back to kDebugTextFirstRow.
    if (queueDebugText(1, debugLists_[thread].nextRow, kDebugTextWhiteOnBlack, format, arguments))
        ++debugLists_[thread].nextRow;
    va_end(arguments);
}

// The text is formatted now but gets a screen position only in resolveWorldTexts while the frame
// is built. Unlike cell texts, there is no limit on the count.
void wsGraphicsDevice::drawText3d(elViewport* viewport, const elVec3& position, int32_t colour,
                                  const char* format, ...) {
    const int32_t thread = debugThreadIndex();
    if (thread < 0 || isAsyncRendering()) return;
    va_list arguments;
    va_start(arguments, format);
    const char* text = debugStringPool(thread).formatV(format, arguments);
    va_end(arguments);
    if (!text) return;
    wsWorldTextEntry entry;
    entry.viewport = viewport;
    entry.position = position;
    entry.colour = colour;
    entry.text = text;
    debugLists_[thread].worldTexts.push_back(std::move(entry));
}

void wsGraphicsDevice::addDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height,
                                         float r, float g, float b, float a) {
    const int32_t thread = debugThreadIndex();
    if (thread < 0 || isAsyncRendering()) return;
    debugLists_[thread].panels.push_back({.column = column,
                                          .row = row,
                                          .width = width,
                                          .height = height,
                                          .r = r,
                                          .g = g,
                                          .b = b,
                                          .a = a});
}

// Only the game thread may call this, yet queue picks list 0 or 1 of debugLists_. The text always
// goes into the game pool, and queues above 1 are ignored.
void wsGraphicsDevice::addDebugText(uint32_t queue, uint32_t columnOffset, const char* text,
                                    uint32_t duration) {
    if (queue > 1 || debugThreadIndex() != 0 || isAsyncRendering()) return;
    const char* copy = debugStringPool(0).copy(text);
    if (!copy) return;
    debugLists_[queue].queuedTexts.push_back({columnOffset, duration, copy});
}

// On the game thread, moves the helper's texts, panels and world texts into the game lists,
// copying their texts into the game pool. A nonzero skip leaves the helper output to build up.
// Queued texts of list 1 are not touched here.
void wsGraphicsDevice::flushDebugTexts(uint8_t skip) {
    if (skip || debugThreadIndex() != 0) return;
    wsDebugTextLists& game = debugLists_[0];
    wsDebugTextLists& helper = debugLists_[1];
    wsDebugStringPool& pool = debugStringPool(0);
    appendWithCopiedTexts(helper.texts, game.texts, pool);
    for (const wsDebugPanelEntry& entry : helper.panels) game.panels.push_back(entry);
    appendWithCopiedTexts(helper.worldTexts, game.worldTexts, pool);
    helper.texts.clear();
    helper.panels.clear();
    helper.worldTexts.clear();
    // Helper texts point into helperPool_, so the pool is emptied only after they have been copied
    // out above.
    helperPool_.used = 0;
    helper.nextRow = kDebugTextFirstRow;
}

// Only texts, panels and the row are reset; world texts and queued texts of the thread stay.
void wsGraphicsDevice::clearDebugText() {
    const int32_t thread = debugThreadIndex();
    if (thread < 0) return;
    wsDebugTextLists& lists = debugLists_[thread];
    lists.texts.clear();
    lists.panels.clear();
    lists.nextRow = kDebugTextFirstRow;
}

// Projects each world text through its viewport's camera and turns it into a pixel-placed cell
// text, centred on the point. For example, "hello" projected to x 200 is 40 wide and starts at x
// 180.
void wsGraphicsDevice::resolveWorldTexts() {
    wsDebugTextLists& game = debugLists_[0];
    for (const wsWorldTextEntry& entry : game.worldTexts) {
        elViewport* viewport = entry.viewport.get();
        // Entries with no viewport, no camera or a failed projection are dropped, because the list
        // is cleared below either way.
        if (!viewport || !viewport->camera) continue;
        float x = 0.0f, y = 0.0f;
        if (!projectToScreen(*viewport->camera, entry.position, x, y, *viewport)) continue;
        const float width = static_cast<float>(kGlyphWidth * longestLine(entry.text));
        wsDebugTextEntry text;
        text.colour = entry.colour;
        text.x = x - width / 2.0f;
        text.y = y;
        // The entry carries x and y; column and row are left unset.
        text.usePosition = 1;
        text.text = entry.text;
        game.texts.push_back(text);
    }
    game.worldTexts.clear();
}
