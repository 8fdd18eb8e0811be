#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"

class elViewport;
class elVisual2d;

// The game's image widget: every button, icon, ring, logo and HUD bar. It owns its sprites
// directly (it is no UI item), places them at one screen position scaled by the UI scale, and
// animates them with a press squash, a breathing highlight and a glitch in which the jitter
// sprite shakes and the flicker sprite flickers. Either one texture strip of four frames (base,
// jitter, flicker, unused) or any number of layers, each with its own texture and offset.
class gaUILayeredItem : public virtual elSSPBase {
public:
    // An empty item; sprites come through addLayer.
    explicit gaUILayeredItem(bool glitchEnabled);
    // A one-sprite item: base, jitter and flicker from the first three frames of the strip.
    gaUILayeredItem(const char* textureSet, const char* texture, bool glitchEnabled, int32_t depth);
    ~gaUILayeredItem() override;
    gaUILayeredItem(const gaUILayeredItem&) = delete;
    gaUILayeredItem& operator=(const gaUILayeredItem&) = delete;

    virtual void setVisible(bool visible);
    virtual void setAlpha(float alpha);
    virtual void setPosition(float x, float y);
    virtual void addToViewport(elViewport* view);
    virtual void removeFromViewport(elViewport* view);
    virtual void setShown(bool on);
    virtual void update();
    virtual void press(float time, float squash);
    virtual void startGlitch(float duration);
    virtual bool hasWideHitBox() const { return false; }
    virtual void setThumbPosition(float /*x*/, float /*y*/) {}
    virtual void setValue(float /*value*/) {}
    virtual float getValue() const { return 0.0f; }
    virtual void setHighlighted(bool on);

    // A centred sprite at the offset (reference units) from the item's position; not added to
    // any viewport.
    void addLayer(const char* textureSet, const char* texture, int32_t depth, float offsetX,
                  float offsetY);
    // The last added layer becomes the jitter (flicker) sprite, its offset the rest offset.
    void setJitterLayer();
    void setFlickerLayer();
    // The first layer, else the base sprite (which may be empty).
    elSSP<elVisual2d> getMainVisual() const;
    elVec2 getPosition() const;
    elSSP<elVisual2d> getJitterLayer() const { return jitter; }
    elSSP<elVisual2d> getFlickerLayer() const { return flicker; }
    void setScale(float x, float y);
    // Turns every sprite, and every layer's own vertex list by the change of angle.
    void setRotation(float angle);
    bool hitTest(float x, float y) const;
    void resetJitter();
    // A dial filled to the fraction, drawn as a fan in each of base, jitter and flicker.
    void setGaugeFill(float fraction);

    elSSP<elVisual2d> base;
    elSSP<elVisual2d> jitter;
    elSSP<elVisual2d> flicker;
    elVec2 jitterOffset;
    elVec2 flickerOffset;
    std::vector<elSSP<elVisual2d>> layers;
    std::vector<elVec2> layerOffsets;
    elVec2 scale{1.0f, 1.0f};
    elVec2 position;
    bool shown = true;
    int32_t id = -1;
    int32_t frameCount = 1;
    float squashMinimum = 0.6f;
    float hoverScale = 1.5f;
    float pressTime = 0.2f;
    float pressTimer = 0.0f;
    float burstTime = 0.0f;
    float burstDuration = 0.0f;
    float steadyGlitch = 0.0f;
    bool glitchEnabled;
    // Hover breathing; menus read it as "enabled".
    bool breathing = false;
    // Set and read by menus only ("focusable").
    bool menuFlag = false;
    elVec2 halfSize;
    elVec2 hitOffset;
    bool highlighted = false;
    float breathingPhase = 0.0f;
    float highlightBlend = 0.0f;

protected:
    void updateScale();
    void updateGlitch();

private:
    template <typename F>
    void forEachSprite(F&& f) const;
};
