#pragma once

#include <cstdint>

// A display mode as the renderer lists it.
struct elDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t reserved = 0;
};

// The display settings the options screens show and apply.
struct elDisplaySettings {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t multiSampleType = 0;
};

// The graphics device's display-settings interface, for the options screens: display modes,
// resolution, fullscreen and anti-aliasing, post-effects, anisotropy, the half-rate frame cap
// and shadow quality, and saving them. Every change is a renderer command that blocks the game
// thread until the renderer has applied it; posting operations answer the renderer's result
// (false at once from a renderer that has stopped). Game thread only.
class elGraphicsDevicePC {
public:
    virtual uint32_t getDisplayModeCount() = 0;
    // No range check: callers stay below the count.
    virtual const elDisplayMode* getDisplayMode(uint32_t index) = 0;
    // The current settings and bytes; returns the FXAA byte.
    virtual uint8_t getDisplaySettings(elDisplaySettings& settings, uint8_t& fullscreen,
                                       uint8_t& fxaa) = 0;
    // Bit t set when multisample type t (2 to 16) is usable.
    virtual uint32_t getMultisampleMask() = 0;
    // With FXAA no multisampling is asked for, whatever the settings hold.
    virtual bool applyDisplaySettings(const elDisplaySettings& settings, uint8_t fxaa,
                                      uint8_t fullscreen) = 0;
    // The three set operations keep their value in one post-effect command, which each posts
    // when applyNow is set; without it their result means nothing.
    virtual bool setPostFxFlags(uint32_t flags, uint8_t applyNow) = 0;
    virtual uint32_t getPostFxFlags() = 0;
    // A value above the device's maximum (so -1) keeps the maximum.
    virtual bool setMaxAnisotropy(uint32_t value, uint8_t applyNow) = 0;
    virtual int32_t getMaxAnisotropy() = 0;
    virtual bool setHalfRate(uint8_t halfRate, uint8_t applyNow) = 0;
    virtual uint8_t getHalfRate() = 0;
    // Always posted, even for the quality in force.
    virtual bool setShadowQuality(int32_t quality) = 0;
    virtual int32_t getShadowQuality() = 0;
    // The renderer writes the display-settings file.
    virtual bool saveSettings() = 0;
    // Writes -1 to both and returns the first.
    virtual int32_t* reservedPC14(int32_t& a, int32_t& b) = 0;
    virtual ~elGraphicsDevicePC() = default;
};
