#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"

class elUIFont;
class elViewport;

// A text of the HUD drawn twice: the text, and an opaque black copy a few pixels right and down
// on the sprite layer below it, both scaled by the UI scale's text vector.
class gaHUDText {
public:
    gaHUDText();
    gaHUDText(const gaHUDText&) = delete;
    gaHUDText& operator=(const gaHUDText&) = delete;

    void addTo(elViewport* view);
    void removeFrom(elViewport* view);
    // Takes both sprites out of the view and lets them go with their glyphs, and with them the
    // render contexts that hold the font's texture set; empty sprites take their place.
    void release(elViewport* view);
    // Lays the text out at the point, the shadow at the point plus the shadow offset in both
    // axes. A null font leaves both sprites as they are.
    void layout(const elUIFont* font, const char16_t* text, const elVec2& point, int32_t hAlign,
                int32_t vAlign, float wrapWidth = 0.0f);
    void moveTo(const elVec2& point);
    void setLayers(int32_t textLayer, int32_t shadowLayer);
    void setVisible(bool visible);
    bool isVisible() const { return text->visible != 0; }
    void setAlpha(float alpha);

    elSSP<elVisual2d> text;
    elSSP<elVisual2d> shadow;
    float shadowOffset = 2.0f;
    // The size of the last layout, in texels.
    elVec2 size;

private:
    void makeSprites();
};
