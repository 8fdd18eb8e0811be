/*
 * Builds a slider or scroll bar from two layered items: the track, and a thumb that the track
 * holds. Visibility, alpha, viewport membership, updates and glitches go to both of them. The
 * travel rectangle is the track position plus or minus the half travel, and each setPosition
 * recomputes it. setThumbPosition and setValue clamp the thumb into that rectangle. getValue
 * divides the thumb's distance from the minimum by the travel span along the bar's axis.
 */
#include "game/presentation/gaUIScrollBar.h"

#include <algorithm>

#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaUIScale.h"

gaUIScrollBar::gaUIScrollBar(bool horizontalBar, float halfTravelX, float halfTravelY)
    : gaUILayeredItem(true), halfTravel(halfTravelX, halfTravelY), horizontal(horizontalBar) {
    const float s = gaUIScale::get();
    // The hit half-size is at least 130 reference units times the UI scale on each axis, and is
    // later stretched by a fifth along the bar's axis. At scale 0.5 with half travel (200, 10), a
    // horizontal bar gets (240, 65).
    halfSize = elVec2(std::max(130.0f * s, halfTravelX), std::max(130.0f * s, halfTravelY));
    thumb = new gaUILayeredItem(true);
    thumb->breathing = true;
    const char* set = horizontal ? "FE/Options/Buttons" : "Common/Scroll";
    addLayer(set, horizontal ? "SlideBG" : "ScrollBarBG", 10, 0.0f, 0.0f);
    addLayer(set, horizontal ? "SlideBGScanline" : "ScrollBGScanline", 9, 0.0f, 0.0f);
    // setJitterLayer takes the last added layer, so the scanline sprite is the one that shakes in
    // a glitch. This holds for the track here and for the thumb below.
    setJitterLayer();
    thumb->addLayer(set, horizontal ? "SlideBar" : "Scroll_Bar", 12, 0.0f, 0.0f);
    thumb->addLayer(set, horizontal ? "SliderBarScanline" : "ScrollBarScanline", 11, 0.0f, 0.0f);
    thumb->setJitterLayer();
    // These use the position the item was built with; setPosition recomputes both ends.
    travelMax = position + halfTravel;
    travelMin = position - halfTravel;
    if (horizontal) {
        halfSize.x *= 1.2f;
    } else {
        halfSize.y *= 1.2f;
    }
}

gaUIScrollBar::~gaUIScrollBar() { thumb.release(); }

void gaUIScrollBar::setVisible(bool visible) {
    gaUILayeredItem::setVisible(visible);
    if (thumb) thumb->setVisible(visible);
}

void gaUIScrollBar::setAlpha(float alpha) {
    gaUILayeredItem::setAlpha(alpha);
    if (thumb) thumb->setAlpha(alpha);
}

void gaUIScrollBar::setPosition(float x, float y) {
    gaUILayeredItem::setPosition(x, y);
    travelMax = elVec2(x + halfTravel.x, y + halfTravel.y);
    travelMin = elVec2(x - halfTravel.x, y - halfTravel.y);
    // Moving the track sends the thumb back to the minimum, so any value set earlier has to be set
    // again after a move.
    if (thumb) thumb->setPosition(travelMin.x, travelMin.y);
}

void gaUIScrollBar::addToViewport(elViewport* view) {
    gaUILayeredItem::addToViewport(view);
    if (thumb) thumb->addToViewport(view);
}

void gaUIScrollBar::removeFromViewport(elViewport* view) {
    gaUILayeredItem::removeFromViewport(view);
    if (thumb) thumb->removeFromViewport(view);
}

void gaUIScrollBar::update() {
    gaUILayeredItem::update();
    if (thumb) thumb->update();
}

void gaUIScrollBar::startGlitch(float duration) {
    gaUILayeredItem::startGlitch(duration);
    if (thumb) thumb->startGlitch(duration);
}

void gaUIScrollBar::setThumbPosition(float x, float y) {
    if (!thumb) return;
    thumb->setPosition(std::clamp(x, travelMin.x, travelMax.x),
                       std::clamp(y, travelMin.y, travelMax.y));
}

void gaUIScrollBar::setValue(float value) {
    if (!thumb) return;
    const float t = std::clamp(value, 0.0f, 1.0f);
    // The thumb moves linearly between the ends. A value of 0.25 with travel x from 100 to 300
    // puts the thumb at x 150, and y moves too wherever its span is nonzero.
    thumb->setPosition(travelMin.x + (travelMax.x - travelMin.x) * t,
                       travelMin.y + (travelMax.y - travelMin.y) * t);
}

float gaUIScrollBar::getValue() const {
    if (!thumb) return 0.0f;
    const elVec2 p = thumb->getPosition();
    // This is the inverse of setValue: a thumb at x 150 on travel 100 to 300 reads back 0.25.
    return horizontal ? (p.x - travelMin.x) / (travelMax.x - travelMin.x)
                      : (p.y - travelMin.y) / (travelMax.y - travelMin.y);
}

void gaUIScrollBar::setHighlighted(bool on) {
    // Only the thumb gets the highlight; the constructor made it the breathing item.
    if (thumb) thumb->setHighlighted(on);
}
