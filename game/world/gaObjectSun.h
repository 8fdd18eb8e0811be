#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/elVec4.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaSunWave.h"

// The settings of one of a sun's three events: flare, nova and super-nova.
struct gaSunEventSettings {
    float maxDistance = 0.0f;
    float duration = 0.0f;
    float minForce = 0.0f;
    float maxForce = 0.0f;
    float bandWidth = 3.0f;
    float autoFlareTimer = 0.0f;
    float autoFlareDelay = -1.0f;
    float initialDelay = -1.0f;
};

// A sun: it must be brought to its target energy, 100, by the plasma fired into it. Below the
// target it burns down, above it it cools back toward it; at 0 it dies and at 200 (with an upper
// limit) it explodes, and either ends the level.
class gaObjectSun : public gaLevelObject {
public:
    static constexpr float kTargetEnergy = 100.0f;
    enum EnergyState : int32_t { kBelow = 0, kAbove = 1, kBalanced = 2, kMini = 3, kEnded = 4 };
    enum Event : int32_t { kFlare = 0, kNova = 1, kSuperNova = 2 };
    // How long a wave's start shakes the HUD.
    static constexpr float kWaveGlitchSeconds = 1.2f;

    gaObjectSun() { type = kSun; }
    // The common keys and the sun's own; bad values are reported through the reader.
    void readSun(const elScriptValue& entry, gaLevelReader& reader, int32_t worldIndex,
                 float worldShieldMin, float worldShieldMax);

    void update() override;
    void reset() override;
    void setActive(bool on) override;
    // Shows or hides the energy readout; a balanced or ended sun is not shown again, and a mini
    // sun or a HUD that hides the objects' own parts shows none.
    void setVisible(bool show) override;
    // A level script's flare: refused while the sun shows kMaxScriptWaves waves, so that a script
    // cannot pile up waves (each with its models) faster than they end.
    static constexpr size_t kMaxScriptWaves = 8;
    void triggerFlare(int32_t kind) override {
        if (waves.size() < kMaxScriptWaves) startEvent(kind);
    }
    void absorbPlasma(gaLevelObject* object) override;
    bool isSun() const override { return true; }
    bool isStatic() const override { return true; }
    bool isAttached() const override { return false; }

    // Starts an event of the kind (flare, nova or super-nova) with its shock wave.
    void startEvent(int32_t kind);
    void clearWaves() override { waves.clear(); }
    // Steps every wave and drops the finished ones.
    void updateWaves();
    bool hasLiveWave() const;
    // No active body stands between the sun and the ship at shipPosition.
    void updateExposure(const elVec3& shipPosition);
    // The whole energy a readout shows: the ceiling, held to what a readout can show.
    static int32_t readoutValue(float energy);

    float expendRate = 0.0f;
    float shieldMinDecrement = 0.0f;
    float shieldMaxDecrement = 0.0f;
    float heatRadius = 0.0f;
    float lightRadius = 0.0f;
    float backlightRadius = 0.0f;
    float baseHeatRadius = 0.0f;
    float baseLightRadius = 0.0f;
    float baseBacklightRadius = 0.0f;
    // The light the sun throws on the bodies round it, and the fainter fill light from behind
    // them, already multiplied by the level's diffuse and specular multipliers.
    elVec4 lightDiffuse;
    elVec4 lightSpecular;
    elVec4 backlightDiffuse;
    elVec4 backlightSpecular;
    gaSunEventSettings events[3];
    int32_t energyState = kBelow;
    int32_t startEnergyState = kBelow;
    int32_t colour = 0;
    float displayedEnergy = kTargetEnergy;
    bool hasUpperEnergyLimit = true;
    bool miniSun = false;
    // The events started since the level began, by kind, and the last kind (-1 for none).
    int32_t eventCounts[3] = {0, 0, 0};
    int32_t lastEvent = -1;
    std::vector<std::unique_ptr<gaSunWave>> waves;
    bool exposed = true;
    // The value on the energy readout; -1 for none yet.
    int32_t shownEnergy = -1;
    // The readout's arc, text and arrows are on (a level script may hide them).
    bool readoutShown = true;
    // The danger warning sounds, and the time since its last sound.
    bool warningOn = false;
    float warningTime = 0.0f;

private:
    void readEvent(const elScriptValue& entry, gaLevelReader& reader, const char* key,
                   gaSunEventSettings& settings);
    void readLightColours(const elScriptValue& entry, gaLevelReader& reader);
    // The sun has died (reason 1) or exploded (reason 2): the level ends, the readout goes and
    // the save game counts a lost sun.
    void lose(int32_t reason);
    void explode();
    void updateRadii();
    // One step of the danger warning of a drifting sun: it turns on beyond the first threshold
    // and off once the energy is back beyond the second.
    void stepWarning(float on, float off, int32_t sound);
    // The ship's target sun is dropped when it is this one (unless always is false and the
    // ship still holds plasma).
    void dropShipTarget(bool always);
    // Plasma (with its chain) goes into the sun: counted as delivered, absorbed, queued to come
    // back when it may, and told to the level script.
    void deliver(gaLevelObject& plasma);
    // The cold flare of cold plasma, turned toward it, and its sound.
    void startColdFlare(const gaLevelObject& toward);
};
