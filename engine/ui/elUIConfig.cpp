#include "engine/ui/elUIConfig.h"

#include "engine/ui/elUIManager.h"

void elUIConfig::set(float a, float b, const float uv[16]) {
    textureA.setName("");
    textureB.setName("");
    valueA = a;
    valueB = b;
    flagA = 0;
    flagB = 0;
    index = -1;
    const bool hasSource = source[0] >= 0.0f;
    for (int32_t r = 0; r < 4; ++r) {
        const float* in = uv + r * 4;
        float* out = rectangles + r * 4;
        if (hasSource) {
            const float width = source[2] - source[0];
            const float height = source[3] - source[1];
            // Both corners scale with the source; offsetting the first corner by the raw UV
            // would move it out of place for any source that is not one unit wide.
            out[0] = source[0] + in[0] * width;
            out[1] = source[1] + in[1] * height;
            out[2] = source[0] + in[2] * width;
            out[3] = source[1] + in[3] * height;
        } else {
            for (int32_t k = 0; k < 4; ++k) out[k] = in[k];
        }
    }
}

void elUIConfig::load() {
    static constexpr float kUnitRectangles[16] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    set(0.0f, 0.0f, kUnitRectangles);

    elUIManager* ui = elUIManager::ensure();
    if (ui == nullptr) return;
    {
        const elResource script("config/ui");
        ui->load(elUIManager::kFontTableCount, script, this);
    }
    for (elVec2& hotspot : ui->pointerHotspots)
        hotspot = elVec2(kPointerHotspotX, kPointerHotspotY);

    // A plain link: the manager keeps every font for the whole run.
    elSSP<elUIFont> buttons = ui->getFont(kButtonFont);
    for (int32_t i = 0; i < kTextFonts; ++i) {
        elSSP<elUIFont> font = ui->getFont(i);
        if (font) font->setFallbackFont(buttons.get());
    }
}
