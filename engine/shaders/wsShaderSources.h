#pragma once

#include <cstdint>

class pfBaseTexture;
class pfTexture;

// What the shader classes read from the render-thread managers that own frame-wide textures:
// the post-processing manager (layer captures, effect textures, the effect target size) and
// the shadow manager (its maps and the stamp of its current pass). Each manager registers
// itself while it exists; without one, every texture is none and the size unknown.
class wsShaderSources {
public:
    static wsShaderSources* get() { return s_sources; }
    // Null to unregister.
    static void set(wsShaderSources* sources) { s_sources = sources; }

    virtual ~wsShaderSources() = default;
    // The capture texture of a render layer; null for layer 12 and above or a layer without one.
    virtual pfBaseTexture* captureTexture(int32_t layer) = 0;
    // A post-processing effect texture, without taking a reference (callers that keep it take
    // their own); null when none.
    virtual pfTexture* effectTexture(uint32_t index) = 0;
    // The effect target's size in pixels; false before the first level set-up.
    virtual bool effectTargetSize(float& width, float& height) = 0;
    // The stamp of the shadow pass being drawn; a caster's map index counts only with it.
    virtual int32_t shadowStamp() = 0;
    // The shadow map of that index; null past the map count.
    virtual pfBaseTexture* shadowMap(int32_t index) = 0;

private:
    static inline wsShaderSources* s_sources = nullptr;
};
