// The render-layer settings, layer floats and fades the device keeps for the frames it builds,
// and the tyre-track points it hands on.
#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"

namespace {

elVec4 rgba(float r, float g, float b, float a) { return elVec4(r, g, b, a); }

}  // namespace

// Gives null for layers outside 0..kLayers-1, so every setter taking a layer does nothing for such
// a layer.
wsRenderLayerSettings* wsGraphicsDevice::layerOf(int32_t layer) {
    return layer >= 0 && layer < kLayers ? &layers_[layer] : nullptr;
}

void wsGraphicsDevice::setLayerEffect3(uint8_t on, float r, float g, float b, float a) {
    // Effect 3 and glow are stored on layer 0 only.
    layers_[0].switches[wsRenderLayerSettings::kEffect3] = on;
    layers_[0].effect3Colour = rgba(r, g, b, a);
}

void wsGraphicsDevice::setLayerEffect3Packed(uint8_t on, uint32_t colour) {
    layers_[0].switches[wsRenderLayerSettings::kEffect3] = on;
    layers_[0].effect3Colour = unpackColour(colour);
}

void wsGraphicsDevice::setGlowColour(uint8_t on, uint32_t colour) {
    uint8_t& glow = layers_[0].switches[wsRenderLayerSettings::kGlow];
    // When the switch is unchanged, the call returns here and the colour is not updated either.
    if (on == glow) return;
    // The packet built next must be free before the switch changes.
    wsRenderer* renderer = wsRenderer::get();
    // There is no wait during asynchronous rendering.
    if (renderer && !isAsyncRendering()) renderer->waitForFreePacket(packetIndex_);
    glow = on;
    layers_[0].glowColour = unpackColour(colour);
}

void wsGraphicsDevice::setLayerDepthOfField(uint8_t on, float d1, float d2, float d3, float d4,
                                            float d5, float d6, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kDepthOfField] = on;
    const float values[6] = {d1, d2, d3, d4, d5, d6};
    for (int i = 0; i < 6; ++i) s->depthOfField[i] = values[i];
}

// The float argument is not used.
void wsGraphicsDevice::enableLayerDepthOfField(uint8_t on, float /*ignored*/, int32_t layer) {
    if (wsRenderLayerSettings* s = layerOf(layer))
        s->switches[wsRenderLayerSettings::kDepthOfField] = on;
}

void wsGraphicsDevice::setLayerEffect0(uint8_t on, const elVec3& vector, const float values[6],
                                       int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kEffect0] = on;
    s->effect0Vector = vector;
    for (int i = 0; i < 6; ++i) s->effect0Values[i] = values[i];
}

void wsGraphicsDevice::setLayerEffect1(uint8_t on, int32_t integer, const elVec3& vector,
                                       uint8_t byte, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kEffect1] = on;
    s->effect1Integer = integer;
    s->effect1Vector = vector;
    s->effect1Byte = byte;
}

void wsGraphicsDevice::setGodRayBlur(uint8_t on, const elVec4& colour, const elVec3& light,
                                     float s1, float s2, float s3, int32_t layer, int32_t mode) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kGodRayBlur] = on;
    // Switching off keeps the earlier parameters, so switching on again without new values is not
    // possible here. The wrappers pass mode 0 or 1.
    if (!on) return;
    s->godRayBlurColour = colour;
    s->godRayBlurLight = light;
    s->godRayBlurScalars[0] = s1;
    s->godRayBlurScalars[1] = s2;
    s->godRayBlurScalars[2] = s3;
    s->godRayBlurMode = mode;
}

void wsGraphicsDevice::setLayerGodRayBlur(uint8_t on, float r, float g, float b, float a,
                                          const elVec3& light, float s1, float s2, float s3,
                                          int32_t layer) {
    setGodRayBlur(on, rgba(r, g, b, a), light, s1, s2, s3, layer, 0);
}

void wsGraphicsDevice::setLayerGodRayBlurAlt(uint8_t on, float r, float g, float b, float a,
                                             const elVec3& light, float s1, float s2, float s3,
                                             int32_t layer) {
    setGodRayBlur(on, rgba(r, g, b, a), light, s1, s2, s3, layer, 1);
}

void wsGraphicsDevice::setLayerGodRays(uint8_t on, float r, float g, float b, float a, float q1,
                                       float q2, float q3, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kGodRays] = on;
    s->godRayColour = rgba(r, g, b, a);
    s->godRayParameters[0] = q1;
    s->godRayParameters[1] = q2;
    s->godRayParameters[2] = q3;
}

void wsGraphicsDevice::setLayerGodRayBloom(uint8_t on, float r, float g, float b, float a,
                                           float threshold, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kGodRayBloom] = on;
    s->godRayBloomColour = rgba(r, g, b, a);
    s->godRayBloomThreshold = threshold;
}

void wsGraphicsDevice::setLayerEffect11(uint8_t on, const float scale[2], float strength,
                                        int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kScanLines] = on;
    s->scanLineScale[0] = scale[0];
    s->scanLineScale[1] = scale[1];
    s->scanLineStrength = strength;
}

void wsGraphicsDevice::setLayerTonemap(uint8_t on, float rate, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kToneMap] = on;
    s->toneMapRate = rate;
}

void wsGraphicsDevice::setLayerColourGrading(float value, const elVec3& mid, const elVec3& low,
                                             const elVec3& high, const elVec3& shadowGamma,
                                             const elVec3& highlightGamma, const elVec3& shadowTint,
                                             const elVec3& highlightTint, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    // No switch is set here. colourGradingChanged_ is copied into the layer's switches when
    // viewports are built and is cleared after submission.
    s->gradingValue = value;
    const elVec3 grading[7] = {mid,        low,          high, shadowGamma, highlightGamma,
                               shadowTint, highlightTint};
    for (int i = 0; i < 7; ++i) s->grading[i] = grading[i];
    colourGradingChanged_ = 1;
}

void wsGraphicsDevice::setLayerColourOffsets(uint8_t on, const elVec4 colours[3],
                                             const elVec3& power, const elVec2 offsets[3],
                                             float alpha, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kColourOffsets] = on;
    for (int i = 0; i < 3; ++i) {
        s->colourOffsetColours[i] = colours[i];
        // Offsets are stored as x, y pairs, so offsets[1] goes to entries 2 and 3.
        s->colourOffsetUv[2 * i] = offsets[i].x;
        s->colourOffsetUv[2 * i + 1] = offsets[i].y;
    }
    s->colourOffsetPower = power;
    s->colourOffsetAlpha = alpha;
}

void wsGraphicsDevice::setLayerMotionBlur(uint8_t on, float m1, float m2, float m3, int32_t layer,
                                          int32_t captureIndex) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kMotionBlur] = on;
    // Kept second, first, third; the shader takes them back in the setter's order.
    s->motionBlur[0] = m2;
    s->motionBlur[1] = m1;
    s->motionBlur[2] = m3;
    // The capture index is stored even when the blur is switched off.
    s->motionBlurCapture = captureIndex;
}

void wsGraphicsDevice::setLayerEffect8(uint8_t on, float v1, float v2, float v3, float v4,
                                       int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kAmbientOcclusion] = on;
    const float values[4] = {v1, v2, v3, v4};
    for (int i = 0; i < 4; ++i) s->ambientOcclusion[i] = values[i];
}

void wsGraphicsDevice::setLayerEffect14(uint8_t on, float pixelSize, int32_t layer) {
    wsRenderLayerSettings* s = layerOf(layer);
    if (!s) return;
    s->switches[wsRenderLayerSettings::kPixelation] = on;
    s->pixelSize = pixelSize;
}

void wsGraphicsDevice::enableLayerEffect15(uint8_t on, int32_t layer) {
    if (wsRenderLayerSettings* s = layerOf(layer))
        s->switches[wsRenderLayerSettings::kVerticalSmear] = on;
}

void wsGraphicsDevice::setLayerFloat(int32_t layer, float value) {
    // layerOf serves only as a range check here.
    if (layerOf(layer)) layerFloats_[layer] = value;
}

void wsGraphicsDevice::setLayerFade(float value, int32_t channel, int32_t layer, int32_t screen) {
    // One set of fades: screens 0 and 2 share it, other screens are ignored.
    if ((screen != 0 && screen != 2) || channel < 0 || channel > 1 || !layerOf(layer)) return;
    layerFades_[channel][layer] = value;
}

void wsGraphicsDevice::addTyreTrackPoint(int32_t track, uint8_t touching, const elVec3& position,
                                         const elVec3& normal, const elVec2& u, float halfWidth,
                                         float vScale, const elVec4& colour) {
    // Points build up until the next synchronous frame takes them. The colour is packed as ARGB.
    tyreTrackInputs_.push_back({.track = track,
                                .touching = touching,
                                .position = position,
                                .normal = normal,
                                .u = u,
                                .halfWidth = halfWidth,
                                .vScale = vScale,
                                .colour = packColourARGB(colour)});
}

// Drops pending points and leaves one entry whose track is -1. Points added afterwards follow it
// into the same packet.
void wsGraphicsDevice::resetTyreTracks() {
    tyreTrackInputs_.clear();
    wsTyreTrackInput reset;
    reset.track = -1;
    tyreTrackInputs_.push_back(reset);
}
