#include <cmath>

#include "engine/core/elStringTable.h"
#include "engine/core/elWideFormat.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/core/gaState.h"
#include "game/core/gaStateLevel.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaShip.h"
#include "game/presentation/gaUIScale.h"

namespace {

constexpr int32_t kFontClass = 6;
constexpr int32_t kArcSegments = 10;
// Distances beyond the packet's radius, before the ship's scale: the arc, the tick's end and
// the label.
constexpr float kArcOut = 0.5f;
constexpr float kTickOut = 0.75f;
constexpr float kLabelOut = 1.1f;
// The label's text: the localised format takes the value.
constexpr uint32_t kLabelBytes = 24 * sizeof(char16_t);

// The point at heading h (from +y toward +x) at that distance from the centre.
elVec3 atHeading(const elVec3& centre, float h, float distance) {
    return centre + elVec3(std::sin(h), std::cos(h), 0.0f) * distance;
}

// The pause menu steps the world too: the label belongs to the level being played only. Before
// any state switch (a level driven on its own) nothing is over the level.
bool levelIsCurrent() {
    const gaState* current = gaStateManager::currentState();
    return current == nullptr || current == gaStateLevel::get();
}

bool objectDisplayOn() {
    const gaHUDManager* hud = gaHUDManager::get();
    return hud == nullptr || hud->getObjectDisplay();
}

}  // namespace

void gaObjectPlasma::updateOverlay() {
    gaShip* ship = gaShip::first();
    if (!active || plasmaState != kHeld || ship == nullptr || !levelIsCurrent() ||
        !objectDisplayOn()) {
        dropLabel();
        return;
    }
    const float s = ship->shipScale;
    const float r = getRadius();
    elVec3 n = ship->getPosition() - position;
    n = n.isZero() ? elVec3(0.0f, 0.0f, 1.0f) : n.normalisedSafe();
    const float a = std::atan2(-n.x, -n.y);

    if (wsDrawPrim* prim = wsDrawPrim::get()) {
        prim->setColour(elVec4(1.0f, 1.0f, 1.0f, 1.0f));
        const float arc = (r + kArcOut) * s;
        const float step = a / static_cast<float>(kArcSegments);
        for (int32_t i = 0; i < kArcSegments; ++i) {
            const float h = step * static_cast<float>(i);
            prim->drawLine(atHeading(position, h, arc), atHeading(position, h + step, arc));
        }
        prim->drawLine(atHeading(position, a, arc), atHeading(position, a, (r + kTickOut) * s));
    }

    elViewport* view = gaMainView();
    if (view == nullptr || !view->camera || wsGraphicsDevice::get() == nullptr) {
        dropLabel();
        return;
    }
    // A point behind the camera has no place on the screen: the label stays where it was.
    elVec2 at;
    const bool placed = gaProjectToMainView(atHeading(position, a, (r + kLabelOut) * s), at);
    if (placed && energyLabel) energyLabel->position = at;

    const float whole = std::trunc(energy);
    const int32_t value = std::isfinite(whole) && std::fabs(whole) < 1.0e9f
                              ? static_cast<int32_t>(whole)
                              : (whole < 0.0f ? -1000000000 : 1000000000);
    if (value == labelValue) return;
    dropLabel();
    labelValue = value;
    energyLabel = elSSP<elVisual2d>(new elVisual2d());
    energyLabel->scale = gaUIScale::getVec2() * s;
    energyLabel->position = at;
    if (const elUIFont* font = gaUIScale::getFont(kFontClass)) {
        const elStringTable* strings = elStringTable::getInstance();
        const char16_t* format =
            strings != nullptr ? strings->getText("ScoringXPercentage") : nullptr;
        char16_t text[kLabelBytes / sizeof(char16_t)];
        wideFormat(text, kLabelBytes, format != nullptr ? format : u"%d", value);
        elVec2 size;
        font->layoutText(size, text, energyLabel.get(), nullptr, at, elUIFont::kCentre,
                         elUIFont::kMiddle, 0.0f, -1.0f, 0.0f, 0.0f);
    }
    view->addVisual(energyLabel.get());
}

void gaObjectPlasma::dropLabel() {
    labelValue = -1;
    if (!energyLabel) return;
    if (elViewport* view = gaMainView()) view->removeVisual(energyLabel.get());
    energyLabel.release();
}
