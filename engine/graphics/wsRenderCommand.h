#pragma once

#include <cstdint>

struct wsCaptureRequest;

// What a renderer command asks for.
namespace wsRenderCommandKind {
constexpr uint32_t levelSetup = 0;
constexpr uint32_t levelRelease = 1;
constexpr uint32_t displaySettings = 2;
constexpr uint32_t postEffectSettings = 3;
constexpr uint32_t shadowQuality = 4;
constexpr uint32_t quit = 5;
}  // namespace wsRenderCommandKind

// A synchronous request from the game thread to the renderer. The fields mean, per kind:
//
// | field   | 0 level set-up                  | 1 level release        | 2 display settings |
// |---------|---------------------------------|------------------------|--------------------|
// | word1   | post-processing level parameter | three release bytes    | width              |
// | word2   | byte: level rendering active    |                        | height             |
// | word3   | shadow-map count                |                        | refresh rate (Hz)  |
// | word4   | tyre-track count                |                        | multisample type   |
// | bytes   | 2 unread, 2 post-processing     |                        | fullscreen, FXAA   |
// |         | flags, depth-and-normal pass    |                        |                    |
// | word5/6 | post-processing parameters      |                        |                    |
//
// Kind 3 (post-effect settings): word1 effect flags, word2 half-rate byte, word3 maximum
// anisotropy (-1: the device's maximum). Kind 4: word1 shadow quality 0-4. Kind 5 (quit) has no
// fields. The sender owns the record; it lives until the post returns.
struct wsRenderCommand {
    uint32_t kind = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
    uint32_t word4 = 0;
    uint8_t bytes[5] = {};
    uint32_t word5 = 0;
    uint32_t word6 = 0;
    // Kind 0: the level's capture requests, word6 of them. A 64-bit pointer does not fit in
    // word5, which is kept beside it.
    const wsCaptureRequest* captures = nullptr;
};
