/*
 * Shows the level time at the top left, beside a clock icon. The time is drawn as two rows of
 * eight single-character sprites: a main row, and a black shadow row offset by two pixels.
 * buildDigits lays each cell out from the icon's position, so placeIcon must run first. update
 * clamps the level time and rewrites only the six digit cells, and only when the time changed.
 * layout throws the rows away and rebuilds them for the current UI scale and font.
 */
#include "game/presentation/gaHUDItemTimer.h"

#include <algorithm>

#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaMainView.h"
#include "game/presentation/gaHUDLevel.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr int32_t kDepth = 10;
constexpr int32_t kTextLayer = 11;
constexpr int32_t kShadowLayer = 10;
constexpr int32_t kTextClass = 2;
constexpr float kTextGap = 64.0f;
constexpr float kShadowOffset = 2.0f;
// The cells that hold digits; 2 is the colon and 5 the point.
constexpr int32_t kDigitCells[6] = {0, 1, 3, 4, 6, 7};

// Lays the text left-aligned and vertically centred at point into the given sprite, then scales it
// by the UI scale. Without a font the sprite is left untouched.
void layoutCell(const elUIFont* font, elVisual2d& sprite, const char16_t* text,
                const elVec2& point) {
    if (font == nullptr) return;
    elVec2 size;
    font->layoutText(size, text, &sprite, nullptr, point, elUIFont::kLeft, elUIFont::kMiddle, 0.0f,
                     -1.0f, 0.0f, 0.0f);
    sprite.scale = gaUIScale::getVec2();
}

}  // namespace

gaHUDItemTimer::gaHUDItemTimer(float /*viewWidth*/) {
    uiScale = gaUIScale::get();
    icon = new gaUILayeredItem("BE/HUD/TimeIcon", "TimeIcon", true, kDepth);
    placeIcon();
    icon->addToViewport(gaMainView());
    buildDigits(mainRow, false);
    buildDigits(shadowRow, true);
}

gaHUDItemTimer::~gaHUDItemTimer() {
    removeDigits();
    icon->removeFromViewport(gaMainView());
}

void gaHUDItemTimer::placeIcon() {
    if (const elViewport* view = gaMainView()) {
        anchor = elVec2(static_cast<float>(view->x0) + kCornerInset * uiScale,
                        static_cast<float>(view->y0) + kCornerInset * uiScale);
    }
    icon->setPosition(anchor.x, anchor.y);
    icon->setScale(1.0f, 1.0f);
}

void gaHUDItemTimer::removeDigits() {
    elViewport* view = gaMainView();
    for (gaHUDDigitRow* row : {&mainRow, &shadowRow}) {
        for (elSSP<elVisual2d>& cell : row->cells) {
            if (view != nullptr && cell) view->removeVisual(cell.get());
            // Each cell is taken out of the view before it is released. This runs before
            // rebuilding, so old sprites never linger.
            cell.release();
        }
    }
}

void gaHUDItemTimer::buildDigits(gaHUDDigitRow& row, bool shadow) {
    font = gaUIScale::getFont(kTextClass);
    elVec2 point = icon->getMainVisual()->position;
    point.x += kTextGap * uiScale;
    if (shadow) {
        // The shadow offset is in pixels and is not multiplied by the UI scale.
        point.x += kShadowOffset;
        point.y += kShadowOffset;
    }
    const float scaleX = gaUIScale::getVec2().x;
    // Every digit cell gets the width of "0", so digits stay in fixed columns. For example, a
    // width of 20 at x scale 1.5 gives 30 per cell.
    const float digit = font != nullptr ? font->measureText(u"0") * scaleX : 0.0f;
    const float colon = font != nullptr ? font->measureText(u":") * scaleX : 0.0f;
    const float stop = font != nullptr ? font->measureText(u".") * scaleX : 0.0f;
    static const char16_t* const kStart[gaHUDDigitRow::kCells] = {u"0", u"0", u":", u"0",
                                                                  u"0", u".", u"0", u"0"};
    elViewport* view = gaMainView();
    for (int32_t i = 0; i < gaHUDDigitRow::kCells; ++i) {
        row.cells[i] = new elVisual2d();
        layoutCell(font, *row.cells[i], kStart[i], point);
        row.positions[i] = point;
        // The position is recorded before advancing: by the colon's width after cell 2, the
        // point's width after cell 5, and a digit's width otherwise.
        point.x += i == 2 ? colon : (i == 5 ? stop : digit);
        row.cells[i]->drawOrder = shadow ? kShadowLayer : kTextLayer;
        if (shadow) row.cells[i]->setColour(0.0f, 0.0f, 0.0f, 1.0f);
        if (view != nullptr) view->addVisual(row.cells[i].get());
    }
}

void gaHUDItemTimer::setDigits(gaHUDDigitRow& row, float seconds) {
    // A time that is no number, or lies before the start, shows as the start.
    const float t = gaClampFinite(seconds, 0.0f, kLongestTime);
    const int32_t secs = static_cast<int32_t>(t);
    // Adding 0.005 rounds to the nearest hundredth. For example, 61.996 gives hun = 100.
    const int32_t hun = static_cast<int32_t>((t + 0.005f - static_cast<float>(secs)) * 100.0f);
    int32_t hundredthTens = hun / 10;
    int32_t hundredthUnits = hun % 10;
    // The rounding can reach 100 hundredths. Such a time shows .99 instead of rolling the seconds,
    // so 61.996 reads "01:01.99".
    if (hundredthTens == 10) hundredthTens = hundredthUnits = 9;
    // For example, secs = 754 gives minute digits 1 and 2 and second digits 3 and 4, which read
    // "12:34".
    const int32_t digits[6] = {secs / 600,     secs / 60 - 10 * (secs / 600),
                               secs % 60 / 10, secs % 60 % 10,
                               hundredthTens,  hundredthUnits};
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t cell = kDigitCells[i];
        char16_t text[4] = {};
        wideFormat(text, sizeof text, u"%i", digits[i]);
        // Only the digit cells are relaid; the colon and the point keep the text they were built
        // with.
        layoutCell(font, *row.cells[cell], text, row.positions[cell]);
    }
}

void gaHUDItemTimer::update() {
    icon->update();
    const float t = std::min(gaCurrentLevelTime(), kLongestTime);
    // An exact comparison, so layout and reset force a redraw by setting shownTime to -1, which no
    // clamped time equals.
    if (t == shownTime) return;
    shownTime = t;
    setDigits(mainRow, t);
    setDigits(shadowRow, t);
}

void gaHUDItemTimer::reset() {
    shownTime = -1.0f;
    setDigits(mainRow, 0.0f);
    setDigits(shadowRow, 0.0f);
}

void gaHUDItemTimer::layout() {
    removeDigits();
    uiScale = gaUIScale::get();
    placeIcon();
    buildDigits(mainRow, false);
    buildDigits(shadowRow, true);
    // Applies the stored visibility to the freshly built sprites.
    setVisible(visible);
    shownTime = -1.0f;
    // The new cells hold "00:00.00", so the current time is drawn at once.
    update();
}

void gaHUDItemTimer::setVisible(bool shown) {
    visible = shown;
    icon->setVisible(shown);
    for (gaHUDDigitRow* row : {&mainRow, &shadowRow}) {
        for (const elSSP<elVisual2d>& cell : row->cells) cell->setVisible(shown);
    }
}

void gaHUDItemTimer::glitch(float seconds) { icon->startGlitch(seconds); }
