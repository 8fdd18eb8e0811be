/*
 * Draws one HUD string as a pair of sprites: the text, and a black shadow offset by shadowOffset
 * in both axes. Every move, layer, visibility and alpha change is applied to both sprites, so they
 * stay together. The sprites exist from construction on. release swaps in fresh empty ones, so the
 * same object can be laid out and added again after its glyphs are dropped.
 */
#include "game/presentation/gaHUDText.h"

#include "engine/graphics/elViewport.h"
#include "engine/ui/elUIFont.h"
#include "game/presentation/gaUIScale.h"

gaHUDText::gaHUDText() { makeSprites(); }

void gaHUDText::makeSprites() {
    text = new elVisual2d();
    shadow = new elVisual2d();
    shadow->setColour(0.0f, 0.0f, 0.0f, 1.0f);
}

void gaHUDText::addTo(elViewport* view) {
    if (view == nullptr) return;
    view->addVisual(text.get());
    view->addVisual(shadow.get());
}

void gaHUDText::removeFrom(elViewport* view) {
    if (view == nullptr) return;
    view->removeVisual(text.get());
    view->removeVisual(shadow.get());
}

void gaHUDText::release(elViewport* view) {
    removeFrom(view);
    // New sprites are made right after removal, so text and shadow are never empty, and a later
    // layout and addTo work as they do on a new object.
    makeSprites();
    size = elVec2(0.0f, 0.0f);
}

void gaHUDText::layout(const elUIFont* font, const char16_t* string, const elVec2& point,
                       int32_t hAlign, int32_t vAlign, float wrapWidth) {
    if (font == nullptr) return;
    const elVec2 scale = gaUIScale::getVec2();
    text->scale = scale;
    shadow->scale = scale;
    // Only the text's layout writes size. The shadow's size goes to a throwaway, since both use
    // the same string, font, alignment and wrap.
    font->layoutText(size, string, text.get(), nullptr, point, hAlign, vAlign, wrapWidth, -1.0f,
                     0.0f, 0.0f);
    elVec2 unused;
    font->layoutText(unused, string, shadow.get(), nullptr,
                     elVec2(point.x + shadowOffset, point.y + shadowOffset), hAlign, vAlign,
                     wrapWidth, -1.0f, 0.0f, 0.0f);
}

void gaHUDText::moveTo(const elVec2& point) {
    text->position = point;
    shadow->position = elVec2(point.x + shadowOffset, point.y + shadowOffset);
}

void gaHUDText::setLayers(int32_t textLayer, int32_t shadowLayer) {
    text->drawOrder = textLayer;
    shadow->drawOrder = shadowLayer;
}

void gaHUDText::setVisible(bool visible) {
    text->setVisible(visible);
    shadow->setVisible(visible);
}

void gaHUDText::setAlpha(float alpha) {
    text->colour.w = alpha;
    shadow->colour.w = alpha;
}
