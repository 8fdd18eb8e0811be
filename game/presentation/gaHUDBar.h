#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual2d.h"
#include "game/presentation/gaHUDItem.h"
#include "game/presentation/gaUILayeredItem.h"

class gaShipStatus;

// The colour 0xRRGGBBAA of four channels 0 to 1 (r in the top byte); a channel that is not a
// number counts as 0, one outside 0..1 as the nearer end.
uint32_t packColour(float r, float g, float b, float a);

// A bar of the HUD: an icon over a circular dial (the fill over its dim base) showing the ship's
// fuel or shield as a filled sector, with the percentage below the icon, or an infinity sign in a
// tutorial mission. A drop of the value flashes the dial red for a second; while the ship's
// low-value warning is on the dial keeps flashing and the bar shakes.
class gaHUDBar : public gaHUDItem {
public:
    // What differs between the two bars.
    struct Style {
        const char* iconSet;
        const char* icon;
        // The bottom-right corner with a mirrored dial, else the bottom-left one.
        bool rightCorner;
    };

    ~gaHUDBar() override;

    void reset() override;
    void update() override;
    void setVisible(bool visible) override;
    void layout() override;
    void glitch(float seconds) override;

    // The percentage (or the infinity sign's place) for the fraction.
    void updateText(float value);
    // Advances a running flash by the step and paints the dial in its colour.
    void updateFlash();
    void setSteadyGlitch(float level);

    // The value the bar shows (0 to 1) and whether the ship warns of it.
    virtual float readValue(const gaShipStatus& ship) const = 0;
    virtual bool readWarning(const gaShipStatus& ship) const = 0;

    elSSP<elVisual2d> valueSprite;
    float shownValue = 0.0f;
    float uiScale = 1.0f;
    elSSP<gaUILayeredItem> icon;
    elSSP<gaUILayeredItem> fill;
    elSSP<gaUILayeredItem> fillBase;
    float steadyGlitch = 0.0f;
    float flashTimer = 0.0f;
    bool tutorialMission = false;

protected:
    explicit gaHUDBar(const Style& style);

private:
    void place();

    Style style;
};

// Fuel, at the bottom left.
class gaHUDItemFuel : public gaHUDBar {
public:
    explicit gaHUDItemFuel(float viewWidth);
    int32_t getType() const override { return 0; }
    float readValue(const gaShipStatus& ship) const override;
    bool readWarning(const gaShipStatus& ship) const override;
};

// Shield, at the bottom right with its dial mirrored; a shield above 100 shows full.
class gaHUDItemShieldBar : public gaHUDBar {
public:
    explicit gaHUDItemShieldBar(float viewWidth);
    int32_t getType() const override { return 2; }
    float readValue(const gaShipStatus& ship) const override;
    bool readWarning(const gaShipStatus& ship) const override;
};
