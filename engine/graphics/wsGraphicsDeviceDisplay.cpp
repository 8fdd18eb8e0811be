// The display-settings interface: the renderer's modes and settings, and the commands that
// change them.
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"

uint32_t wsGraphicsDevice::getDisplayModeCount() {
    // Counts the renderer's own list of modes.
    return static_cast<uint32_t>(wsRenderer::get()->displayModes.size());
}

const elDisplayMode* wsGraphicsDevice::getDisplayMode(uint32_t index) {
    // The index must be below getDisplayModeCount(); the pointer is into the renderer's list.
    return &wsRenderer::get()->displayModes[index];
}

// Reads the renderer's current values and does not check them against what was last applied. The
// return value equals the fxaa value just written.
uint8_t wsGraphicsDevice::getDisplaySettings(elDisplaySettings& settings, uint8_t& fullscreen,
                                             uint8_t& fxaa) {
    const wsRenderer* renderer = wsRenderer::get();
    settings.width = renderer->displayWidth;
    settings.height = renderer->displayHeight;
    settings.refreshRate = renderer->displayRefreshRate;
    settings.multiSampleType = renderer->displayMultiSample;
    fullscreen = renderer->fullscreen ? 1 : 0;
    fxaa = renderer->fxaa ? 1 : 0;
    return fxaa;
}

uint32_t wsGraphicsDevice::getMultisampleMask() { return wsRenderer::get()->multiSampleMask; }

// Posts a display-settings command and returns whether postCommand accepted it.
bool wsGraphicsDevice::applyDisplaySettings(const elDisplaySettings& settings, uint8_t fxaa,
                                            uint8_t fullscreen) {
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::displaySettings;
    command.word1 = settings.width;
    command.word2 = settings.height;
    command.word3 = settings.refreshRate;
    // With FXAA on, the multisample type is sent as 0.
    command.word4 = fxaa ? 0 : settings.multiSampleType;
    command.bytes[0] = fullscreen;
    command.bytes[1] = fxaa;
    return postCommand(command);
}

bool wsGraphicsDevice::setPostFxFlags(uint32_t flags, uint8_t applyNow) {
    // postEffectCommand_ is shared: flags go in word1, half rate in word2 and anisotropy in word3.
    // Each setter changes its word, and with applyNow it posts the whole command, so values set
    // earlier without applyNow go out with it. Without applyNow the result is false.
    postEffectCommand_.word1 = flags;
    return applyNow && postCommand(postEffectCommand_);
}

bool wsGraphicsDevice::setMaxAnisotropy(uint32_t value, uint8_t applyNow) {
    const uint32_t most = wsRenderer::get()->caps.maxAnisotropy;
    // Clamped to the renderer's capability, so 16 asked of a device with a maximum of 8 gives 8.
    postEffectCommand_.word3 = value > most ? most : value;
    return applyNow && postCommand(postEffectCommand_);
}

bool wsGraphicsDevice::setHalfRate(uint8_t halfRate, uint8_t applyNow) {
    postEffectCommand_.word2 = halfRate;
    return applyNow && postCommand(postEffectCommand_);
}

bool wsGraphicsDevice::setShadowQuality(int32_t quality) {
    // The value is kept even when posting fails.
    shadowQuality_ = quality;
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::shadowQuality;
    command.word1 = static_cast<uint32_t>(quality);
    return postCommand(command);
}

bool wsGraphicsDevice::saveSettings() { return wsRenderer::get()->saveSettings(); }
