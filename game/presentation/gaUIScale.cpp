/*
 * Turns the live UI-space screen size into the layout scale, picks a font for each size class by
 * resolution, and gives the button glyph offset for each font index. Every call asks the UI
 * manager for the screen size again. With no manager the size reads as zero, so get() returns 0,
 * isHighRes is false and each class takes its low-resolution font. getTextOffset joins the two
 * tables: it maps a size class to a font index, then that font index to an offset.
 */
#include "game/presentation/gaUIScale.h"

#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIManager.h"

namespace {

// Heights up to 768 and widths up to 1024 count as low resolution. getVec2 and getFontIndex test
// only the height, while isHighRes can also test the width.
constexpr float kLowResHeight = 768.0f;
constexpr float kLowResWidth = 1024.0f;

struct SizeClass {
    int32_t lowRes;
    int32_t highRes;
};
// Indexed by size class, each entry gives the font index at low and at high resolution. Size class
// 2, for example, gives font 6 up to a height of 768 and font 10 above it.
constexpr SizeClass kSizeClassFonts[gaUIScale::kSizeClasses] = {
    {0, 2}, {4, 8}, {6, 10}, {4, 8}, {5, 9}, {4, 8}, {3, 7}, {4, 8}, {6, 10}, {5, 9}, {6, 10},
};
// Indexed by the UI manager's font index as (x, y). Font 8, for instance, moves button glyphs by
// (0, 17).
constexpr float kButtonOffsets[elUIManager::kFontTableCount][2] = {
    {0, 0},  {0, 0},  {0, 0},  {0, 0},   {0, -1},  {0, 0},   {0, 7},
    {0, 10}, {0, 17}, {0, 20}, {-3, 31}, {21, 33}, {10, 33},
};

elVec2 screenSize() {
    const elUIManager* ui = elUIManager::get();
    return ui != nullptr ? ui->getScreenSize() : elVec2(0.0f, 0.0f);
}

// Size classes outside 0-10 are a caller's fault; they take class 0 rather than read past the
// table.
const SizeClass& sizeClass(int32_t index) {
    if (index < 0 || index >= gaUIScale::kSizeClasses) index = 0;
    return kSizeClassFonts[index];
}

}  // namespace

namespace gaUIScale {

float get() {
    const elVec2 size = screenSize();
    // A 1920 x 1080 screen is landscape, so the scale is 1080 / 1536 = 0.703. A 768 x 1024
    // portrait screen gives 768 / 2048 = 0.375. A square screen takes the width branch.
    return size.y < size.x ? size.y / kReferenceHeight : size.x / kReferenceWidth;
}

float getLarger() {
    const elVec2 size = screenSize();
    const float byWidth = size.x / kReferenceWidth;
    const float byHeight = size.y / kReferenceHeight;
    return byWidth > byHeight ? byWidth : byHeight;
}

elVec2 getVec2() {
    // A 1024 x 768 screen scales by 768 / 1536 = 0.5, which is doubled to 1.0.
    const float scale = get() * (screenSize().y <= kLowResHeight ? 2.0f : 1.0f);
    return elVec2(scale, scale);
}

bool isHighRes(bool ignoreWidth) {
    const elVec2 size = screenSize();
    return (!ignoreWidth && size.x > kLowResWidth) || size.y > kLowResHeight;
}

int32_t getFontIndex(int32_t index) {
    const SizeClass& fonts = sizeClass(index);
    return screenSize().y > kLowResHeight ? fonts.highRes : fonts.lowRes;
}

elUIFont* getFont(int32_t index) {
    const elUIManager* ui = elUIManager::get();
    if (ui == nullptr) return nullptr;
    return ui->getFont(getFontIndex(index)).get();
}

elVec2 getTextOffset(int32_t index) {
    const SizeClass& fonts = sizeClass(index);
    // getFontIndex tests only the height, but this test counts the width too. A 1280 x 720 screen
    // therefore takes the high-resolution font's offset here but the low-resolution font in
    // getFontIndex.
    return getButtonOffset(isHighRes(false) ? fonts.highRes : fonts.lowRes);
}

elVec2 getButtonOffset(int32_t fontIndex) {
    if (fontIndex < 0 || fontIndex >= elUIManager::kFontTableCount) return elVec2(0.0f, 0.0f);
    return elVec2(kButtonOffsets[fontIndex][0], kButtonOffsets[fontIndex][1]);
}

}  // namespace gaUIScale
