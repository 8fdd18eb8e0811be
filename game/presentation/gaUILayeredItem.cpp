/*
 * Draws a screen item either as three sprites cut from one texture strip (base, jitter and
 * flicker, each showing its own quarter-wide column) or as a list of layers placed at scaled
 * offsets, and applies position, scale, alpha, visibility, rotation and viewport membership to all
 * of them. Once a step, update runs the glitch (a random shift of the jitter sprite and a random
 * walk of the flicker sprite's alpha) and then the scale animation (a press squash, or a breathing
 * pulse while highlighted). setJitterLayer and setFlickerLayer let the last added layer serve as
 * the jitter or flicker sprite, so that sprite then sits in both places. setGaugeFill rebuilds the
 * frame sprites as fans that show a swept part of the square.
 */
#include "game/presentation/gaUILayeredItem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elMath.h"
#include "engine/core/elRandom.h"
#include "engine/core/elToken.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/core/gaUtils.h"
#include "game/presentation/gaUIScale.h"

namespace {

using elMath::kPi;
constexpr float kDegrees = elMath::kDegreesToRadians;

elVisual2d* makeSprite(const char* textureSet, const char* texture, int32_t depth) {
    auto* sprite = new elVisual2d(elTextureResource(textureSet), elTextureResource(texture));
    sprite->anchor = 4;
    sprite->drawOrder = depth;
    return sprite;
}

// The width of game view 0's rectangle, else of the UI screen.
float viewWidth() {
    // Width counts both edge columns, so x0 = 0 and x1 = 1279 give 1280. With neither a view nor a
    // UI manager it is 0, which updateGlitch takes as no edge bias.
    if (const elViewport* view = gaMainView()) return static_cast<float>(view->x1 - view->x0 + 1);
    elUIManager* ui = elUIManager::get();
    return ui != nullptr ? ui->getScreenSize().x : 0.0f;
}

}  // namespace

// Visits base, jitter and flicker, then each layer, skipping empty slots; a layer chosen by
// setJitterLayer or setFlickerLayer is therefore visited twice.
template <typename F>
void gaUILayeredItem::forEachSprite(F&& f) const {
    if (base) f(base.get());
    if (jitter) f(jitter.get());
    if (flicker) f(flicker.get());
    for (const elSSP<elVisual2d>& layer : layers) {
        if (layer) f(layer.get());
    }
}

// halfSize is the hit half-extent: at UI scale 1.5 it is 192 by 192.
gaUILayeredItem::gaUILayeredItem(bool glitch) : glitchEnabled(glitch) {
    const float s = gaUIScale::get();
    halfSize = elVec2(128.0f * s, 128.0f * s);
}

// Each frame sprite shows one quarter-wide texture column (u starting at 0, 0.25 and 0.5), so its
// x scale is divided by frameCount = 4; jitter gets one drawOrder lower than base, flicker one
// higher.
gaUILayeredItem::gaUILayeredItem(const char* textureSet, const char* texture, bool glitch,
                                 int32_t depth)
    : gaUILayeredItem(glitch) {
    frameCount = 4;
    const float s = gaUIScale::get();
    struct Frame {
        elSSP<elVisual2d>* sprite;
        int32_t depth;
        float u0;
    };
    const Frame frames[3] = {
        {&base, depth, 0.0f}, {&jitter, depth - 1, 0.25f}, {&flicker, depth + 1, 0.5f}};
    for (const Frame& frame : frames) {
        elVisual2d* sprite = makeSprite(textureSet, texture, frame.depth);
        sprite->setScale(s / 4.0f, s);
        sprite->setUVMin(frame.u0, 0.0f);
        sprite->setUVMax(frame.u0 + 0.25f, 1.0f);
        *frame.sprite = sprite;
    }
}

gaUILayeredItem::~gaUILayeredItem() {
    base.release();
    jitter.release();
    flicker.release();
    layers.clear();
    layerOffsets.clear();
}

void gaUILayeredItem::setVisible(bool visible) {
    forEachSprite([visible](elVisual2d* sprite) { sprite->setVisible(visible); });
}

void gaUILayeredItem::setAlpha(float alpha) {
    forEachSprite([alpha](elVisual2d* sprite) { sprite->colour.w = alpha; });
}

void gaUILayeredItem::setPosition(float x, float y) {
    const float s = gaUIScale::get();
    if (base) base->setPosition(x, y);
    if (jitter) jitter->setPosition(x, y);
    if (flicker) flicker->setPosition(x, y);
    // Layers add their offset times UI scale: offset (10, -5) at scale 2 and position (100, 100)
    // lands at (120, 90).
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]) {
            layers[i]->setPosition(x + s * layerOffsets[i].x, y + s * layerOffsets[i].y);
        }
    }
    position = elVec2(x, y);
}

// Empty sprite slots are left out: the viewport would keep an empty entry for each.
void gaUILayeredItem::addToViewport(elViewport* view) {
    if (view == nullptr) return;
    forEachSprite([view](elVisual2d* sprite) { view->addVisual(sprite); });
}

void gaUILayeredItem::removeFromViewport(elViewport* view) {
    if (view == nullptr) return;
    forEachSprite([view](elVisual2d* sprite) { view->removeVisual(sprite); });
}

void gaUILayeredItem::setShown(bool on) {
    // hitTest refuses every point while shown is false.
    shown = on;
    setVisible(on);
}

void gaUILayeredItem::update() {
    if (glitchEnabled) updateGlitch();
    updateScale();
}

void gaUILayeredItem::press(float time, float squash) {
    pressTime = time;
    pressTimer = time;
    squashMinimum = squash;
}

void gaUILayeredItem::startGlitch(float duration) {
    // A running burst is neither restarted nor extended; burstDuration returns to 0 only when
    // updateGlitch ends it.
    if (!glitchEnabled || burstDuration != 0.0f) return;
    burstDuration = duration;
    burstTime = 0.0f;
}

void gaUILayeredItem::setHighlighted(bool on) {
    // Only a rise from off to on restarts breathing at phase 0, so repeated calls while
    // highlighted keep the pulse going.
    if (on && !highlighted) breathingPhase = 0.0f;
    highlighted = on;
}

void gaUILayeredItem::addLayer(const char* textureSet, const char* texture, int32_t depth,
                               float offsetX, float offsetY) {
    const float s = gaUIScale::get();
    elVisual2d* sprite = makeSprite(textureSet, texture, depth);
    sprite->setScale(s, s);
    // Placed from the current position so a layer added after setPosition lines up with the
    // earlier ones.
    sprite->setPosition(position.x + s * offsetX, position.y + s * offsetY);
    layers.emplace_back(sprite);
    layerOffsets.emplace_back(offsetX, offsetY);
}

void gaUILayeredItem::setJitterLayer() {
    if (layers.empty()) return;
    // The jitter sprite becomes the last added layer, shared with layers; its unscaled offset is
    // what updateGlitch and resetJitter add to position.
    jitter = layers.back();
    jitterOffset = layerOffsets.back();
}

void gaUILayeredItem::setFlickerLayer() {
    if (layers.empty()) return;
    flicker = layers.back();
    flickerOffset = layerOffsets.back();
}

elSSP<elVisual2d> gaUILayeredItem::getMainVisual() const {
    // With any layers the first one stands for the item; otherwise base, which may be empty.
    return !layers.empty() ? layers.front() : base;
}

elVec2 gaUILayeredItem::getPosition() const {
    const elSSP<elVisual2d> main = getMainVisual();
    return main ? main->position : elVec2();
}

void gaUILayeredItem::setScale(float x, float y) {
    // scale is kept for updateScale, which multiplies it by the animation factor each step.
    scale = elVec2(x, y);
    const float s = gaUIScale::get();
    const float frames = static_cast<float>(frameCount);
    if (base) base->setScale(s * x / frames, s * y);
    if (jitter) jitter->setScale(s * x / frames, s * y);
    if (flicker) flicker->setScale(s * x / frames, s * y);
    for (const elSSP<elVisual2d>& layer : layers) {
        if (layer) layer->setScale(s * x, s * y);
    }
}

void gaUILayeredItem::setRotation(float angle) {
    const elSSP<elVisual2d> main = getMainVisual();
    if (!main) return;
    // The change is measured against the main sprite before its angle is overwritten below; when
    // it is zero the layer vertices stay as they are, otherwise each layer vertex turns by d about
    // the sprite's local origin.
    const float d = angle - main->angle;
    forEachSprite([angle](elVisual2d* sprite) { sprite->angle = angle; });
    if (d == 0.0f) return;
    const float c = std::cos(d);
    const float sn = std::sin(d);
    for (const elSSP<elVisual2d>& layer : layers) {
        if (!layer) continue;
        for (elVisual2dVertex& v : layer->vertices) {
            const float x = v.x;
            v.x = x * c - v.y * sn;
            v.y = x * sn + v.y * c;
        }
    }
}

bool gaUILayeredItem::hitTest(float x, float y) const {
    // An id of -1 disables hits. Bounds are strict: with halfSize 128 and position plus hitOffset
    // at (400, 300), x must lie strictly between 272 and 528; a wide hit box adds an unscaled 20
    // on every side.
    if (id == -1 || !shown) return false;
    elVec2 h = halfSize;
    if (hasWideHitBox()) h = h + elVec2(20.0f, 20.0f);
    const elVec2 c = position + hitOffset;
    return c.x - h.x < x && x < c.x + h.x && c.y - h.y < y && y < c.y + h.y;
}

void gaUILayeredItem::resetJitter() {
    if (jitter) jitter->setPosition(position.x + jitterOffset.x, position.y + jitterOffset.y);
    steadyGlitch = 0.0f;
}

void gaUILayeredItem::updateScale() {
    const float dt = gaGame::stepTime;
    float factor = 1.0f;
    if (pressTimer > 0.0f) {
        pressTimer = std::max(pressTimer - dt, 0.0f);
        // progress runs 0 to 1 over pressTime and m goes 1, 0, 1, so the factor dips to
        // squashMinimum halfway (0.8 for squash 0.8) and is back at 1 at the end; a zero pressTime
        // gives progress 1 and no squash.
        const float progress = pressTime > 0.0f ? 1.0f - pressTimer / pressTime : 1.0f;
        const float m = (std::cos(progress * 2.0f * kPi) + 1.0f) / 2.0f;
        factor = squashMinimum + (1.0f - squashMinimum) * m;
    } else if (!breathing || hoverScale == 1.0f) {
        return;
    } else {
        const float h = hoverScale;
        // highlightBlend eases toward 1 or 0 at 15 per second while the phase turns 5 radians per
        // second, wrapped into 0..2π.
        elMath::approach(highlightBlend, highlighted ? 1.0f : 0.0f, 15.0f * dt);
        breathingPhase += 5.0f * dt;
        if (breathingPhase > 2.0f * kPi) breathingPhase -= 2.0f * kPi;
        const float c = (1.0f + std::cos(breathingPhase)) / 2.0f;
        // wave swings between h and (h+1)/2, so h = 1.2 runs 1.2 to 1.1; unhighlighted, the blend
        // falls to 0 and the factor to 1.
        const float wave = h - (1.0f - c) * (h - 1.0f) / 2.0f;
        factor = 1.0f + highlightBlend * (wave - 1.0f);
    }
    const float s = gaUIScale::get();
    const float sx = scale.x * s * factor;
    const float sy = scale.y * s * factor;
    const float frames = static_cast<float>(frameCount);
    for (const elSSP<elVisual2d>& layer : layers) {
        if (layer) layer->setScale(sx, sy);
    }
    if (base) base->setScale(sx / frames, sy);
    if (jitter) jitter->setScale(sx / frames, sy);
    if (flicker) flicker->setScale(sx / frames, sy);
}

void gaUILayeredItem::updateGlitch() {
    if (!jitter) return;
    const float dt = gaGame::stepTime;
    float intensity = 0.0f;
    if (burstDuration != 0.0f) {
        burstTime = std::clamp(burstTime + dt, 0.0f, burstDuration);
        // The sine rises from 0 to 1 at the middle of the burst and back to 0; steadyGlitch sets a
        // floor under it.
        intensity = std::sin(burstTime / burstDuration * kPi);
    }
    intensity = std::max(intensity, steadyGlitch);
    if (intensity != 0.0f || burstDuration != 0.0f) {
        const float a = 128.0f * gaUIScale::get() / 7.0f;
        const float w = viewWidth();
        // e is the place from screen centre, clamped to -1..1: at width 1280, x = 960 gives e = 1
        // and dx in 0..2a, the centre gives -a..a, and x = 320 gives -2a..0.
        const float e =
            w > 0.0f ? std::clamp(2.0f * (position.x - w / 2.0f) / (w / 2.0f), -1.0f, 1.0f) : 0.0f;
        int32_t& state = gameRandomState();
        const float dx = randomFloat(state, intensity * (e * a - a), intensity * (a + e * a));
        // dy is never negative and reaches at most 0.3a times intensity.
        const float dy = randomFloat(state, 0.0f, 0.3f * a * intensity);
        jitter->setPosition(position.x + jitterOffset.x + dx, position.y + jitterOffset.y + dy);
    }
    if (flicker) {
        // The flicker alpha moves by at most 0.05 per update and is held within 0.5..1.
        const float alpha = flicker->colour.w + randomFloat(gameRandomState(), -0.05f, 0.05f);
        flicker->colour.w = std::clamp(alpha, 0.5f, 1.0f);
    }
    // Ending the burst here lets startGlitch accept a new one.
    if (burstDuration != 0.0f && burstTime >= burstDuration) {
        burstTime = 0.0f;
        burstDuration = 0.0f;
    }
}

void gaUILayeredItem::setGaugeFill(float fraction) {
    // Fill angle in degrees: fraction 0 gives -115, 0.5 gives -47, and 1 gives 21.
    const float a = 136.0f * fraction - 115.0f;
    const float r = 128.0f * gaUIScale::get();
    // mirror follows the sign of scale.x and is 0 when scale.x is 0, folding every x to 0.
    const float mirror = scale.x > 0.0f ? 1.0f : (scale.x < 0.0f ? -1.0f : 0.0f);
    const float tanA = std::tan(a * kDegrees);
    elVisual2d* sprites[3] = {base.get(), jitter.get(), flicker.get()};
    for (int32_t i = 0; i < 3; ++i) {
        elVisual2d* sprite = sprites[i];
        if (sprite == nullptr) continue;
        // q picks this sprite's quarter column; u maps x from -r..r onto q..q+0.25 and v maps y
        // from -r..r onto 0..1.
        const float q = 0.25f * static_cast<float>(i);
        sprite->primitiveMode = elVisual2d::kFan;
        sprite->vertices.clear();
        // The UV follows the unmirrored x: the texture itself is never mirrored.
        auto corner = [&](float x, float y) {
            sprite->vertices.push_back(
                {mirror * x, y, 0xFFFFFFFFu, q + 0.125f + 0.125f * x / r, 0.5f + 0.5f * y / r});
        };
        // The fan starts at the centre and (r, r), then adds the points at (r, 0), (r, -r) and (0,
        // -r) that the angle has passed.
        corner(0.0f, 0.0f);
        corner(r, r);
        if (a >= -90.0f) corner(r, 0.0f);
        if (a >= -45.0f) corner(r, -r);
        if (a >= 0.0f) corner(0.0f, -r);
        // The closing point lies on the edge y = -r once a is -45 or more (a = 21 puts it at about
        // x = -0.38r), else on the edge x = r at y = r/tanA (a = -115 gives about 0.47r).
        if (a >= -45.0f) {
            sprite->vertices.push_back(
                {-mirror * r * tanA, -r, 0xFFFFFFFFu, q + 0.125f - 0.125f * tanA, 0.0f});
        } else {
            sprite->vertices.push_back(
                {mirror * r, r / tanA, 0xFFFFFFFFu, q + 0.25f, 0.5f + 0.5f / tanA});
        }
    }
}
