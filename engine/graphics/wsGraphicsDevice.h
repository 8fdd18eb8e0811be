#pragma once

#include <cstdint>

#include "engine/core/elToken.h"
#include "engine/core/elVec4.h"
#include "engine/graphics/wsRenderFrame.h"

// What the game's level loading asks of the renderer for a level. Only some fields travel in
// the set-up command; the others are the caller's own.
struct wsLevelRenderingOptions {
    uint32_t postProcessingParameter = 0;
    uint32_t shadowMapCount = 0;
    uint32_t tyreTrackCount = 0;
    float unused[3] = {};
    uint8_t unusedByte = 0;
    // Level rendering active, two bytes the renderer does not read, two post-processing
    // flags, depth-and-normal pass wanted.
    uint8_t bytes[6] = {};
    uint32_t postProcessingWords[2] = {};
};

// The graphics device on the game thread's side: it never touches the graphics device stand-in.
// It builds one frame packet per game frame and hands it to the renderer on the window thread,
// and sends the renderer its commands. One exists, made at start-up and never destroyed.
class wsGraphicsDevice {
public:
    // Makes the device unless one exists; it publishes itself while it lives.
    static void create();
    static wsGraphicsDevice* get() { return s_device; }

    wsGraphicsDevice();
    ~wsGraphicsDevice();
    wsGraphicsDevice(const wsGraphicsDevice&) = delete;
    wsGraphicsDevice& operator=(const wsGraphicsDevice&) = delete;

    // --- Frames ------------------------------------------------------------------------------
    // One game frame: waits for a free packet, builds and hands it over. Returns the display
    // periods the renderer spent on the frame before (at least 1).
    uint32_t present();
    // Waits until the next packet is free and makes it current; the periods its slot's last
    // frame took.
    uint32_t beginFrame();
    void buildFrame(bool asynchronous);
    void submitFrame(bool skipped);
    // Makes sure the renderer holds no frame: both packets are submitted skipped and taken
    // back.
    void pauseAsync();
    // The last call of the game thread before the files shut down: drains the renderer and
    // sends it the quit command.
    void shutdown();

    // --- Screens and display -------------------------------------------------------------
    int32_t getScreenCount();
    // Width / height of the screen at most 14/9.
    bool isNarrowScreen(int32_t screen);
    // Width and height of the screen in pixels; zero for a screen that does not exist.
    float* getScreenSize(float size[2], int32_t screen);
    // The renderer's display period in seconds.
    float getDisplayPeriod();
    // Unless mode is 1: the colour the renderer clears each frame to.
    void setClearColour(const elVec4& colour, int32_t mode);
    bool isWindowForeground();

    // --- Files ---------------------------------------------------------------------------
    // "graphics/<name>.p", else "graphics/<name>.bdae".
    bool modelExists(const elModelResource& model);
    // "graphics/<name>.anim.bdae".
    bool animationExists(const elAnimationResource& animation);
    // "raw:movies/<name>.bik"; no movie is ever played.
    bool movieExists(const elTextureResource& texture);

    // --- Level rendering -----------------------------------------------------------------
    void setupLevelRendering(const wsLevelRenderingOptions& options);
    // The three release bytes: shader level resources, shadow maps, tyre tracks.
    void releaseLevelRendering(uint8_t shaders, uint8_t shadows, uint8_t tyreTracks);

    uint32_t getFrameNumber() const { return frameNumber_; }
    uint32_t getTicks() const { return ticks_; }
    uint32_t getClearColour() const { return clearColour_; }
    uint32_t getPacketIndex() const { return packetIndex_; }

private:
    static inline wsGraphicsDevice* s_device = nullptr;

    uint32_t clearColour_ = 0;
    uint32_t ticks_ = 1;
    uint32_t frameNumber_ = 0;
    uint32_t lastPresentTime_ = 0;
    float frameTime_ = 0.0f;
    wsRenderFrame packets_[2];
    wsRenderFrame* current_ = nullptr;
    uint32_t packetIndex_ = 0;
};
