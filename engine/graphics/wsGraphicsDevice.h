#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elGraphicsDevicePC.h"
#include "engine/graphics/wsGraphicsDeviceAsync.h"
#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/scene/wsTextureSet.h"

class elViewport;
class elVisual;
class elVisualGeometry;
class wsModel;
struct wsViewportRenderData;

// The graphics device on the game thread's side: the one implementation of elGraphicsDevice,
// published as its instance while it lives. It never touches the graphics device stand-in: it
// builds one frame packet per game frame from the viewports and their visuals' render contexts,
// hands it to the renderer on the window thread, and sends the renderer its commands. One
// exists, made at start-up and never destroyed.
class wsGraphicsDevice : public elGraphicsDevice, public elGraphicsDevicePC {
public:
    static constexpr int32_t kLayers = 12;
    static constexpr uint32_t kStringPools = 3;
    static constexpr uint32_t kDrawPrimBuffers = 3;

    // Makes the device unless one exists; it publishes itself while it lives.
    static void create();
    static wsGraphicsDevice* get() { return s_device; }

    wsGraphicsDevice();
    ~wsGraphicsDevice() override;
    wsGraphicsDevice(const wsGraphicsDevice&) = delete;
    wsGraphicsDevice& operator=(const wsGraphicsDevice&) = delete;

    // Once, on the game thread at start-up: takes the chunks of the block pools of the scene's
    // objects now rather than during play, and reserves the resource caches.
    void initGameSide();
    // The main loop's start of the asynchronous loading render thread, after initGameSide; it
    // waits until a loading screen asks for it.
    bool startAsyncThread() { return async_.begin(); }
    bool isAsyncThreadRunning() const { return async_.isRunning(); }

    // --- Frames ------------------------------------------------------------------------------
    // One game frame: waits for a free packet, builds and hands it over. Returns the display
    // periods the renderer spent on the frame before (at least 1); 1 at once, touching nothing,
    // while the asynchronous loading render builds the frames.
    uint32_t present();
    // Waits until the next packet is free, gives its viewport records back to the free list
    // (their contexts let go) and makes it current; the periods its slot's last frame took.
    uint32_t beginFrame();
    // The viewports of the main list that this producer builds, then the header.
    void buildFrame(bool asynchronous);
    void buildViewport(elViewport& viewport);
    // Walks a visual list into a viewport record: contexts made, updated and referenced; the 3D
    // visuals met are counted whatever their layer mask.
    void collectVisuals(vectorfast<elSSP<elVisual>>& list, elViewport& viewport,
                        wsViewportRenderData& record, uint32_t& counter);
    // Particles and custom geometry, in viewports that draw either: the context's entry, and its
    // shadow proxy queued as a caster where the viewport draws shadows.
    void collectGeometry(elVisualGeometry& visual, elViewport& viewport,
                         wsViewportRenderData& record);
    // Hands the device's per-frame lists to the packet (exchanged, not copied).
    void flushDebugToFrame();
    void submitFrame(bool skipped);
    // A record from the free list, made when the list is empty.
    wsViewportRenderData* takeViewportRenderData();
    // Makes sure the renderer holds no frame: the asynchronous render (when it runs) stops,
    // both packets are submitted skipped and taken back, and the asynchronous render carries on
    // unless something restarted it meanwhile.
    void pauseAsync();
    // The last call of the game thread before the files shut down: ends the asynchronous render
    // thread, drains the renderer, releases the contexts of the listed visuals, lets go of held
    // texture sets and sends the renderer its quit command.
    void shutdown();

    // --- elGraphicsDevice ------------------------------------------------------------------
    int32_t getScreenCount() override;
    int32_t reservedScreenQuery(int32_t) override { return 0; }
    bool isNarrowScreen(int32_t screen) override;
    float* getScreenSize(float size[2], int32_t screen) override;
    float getDisplayPeriod() override;
    bool projectToScreen(const elCamera& camera, const elVec3& point, float& x, float& y,
                         const elViewport& viewport) override;
    bool unprojectFromScreen(const elCamera& camera, float x, float y, elVec3& nearPoint,
                             elVec3& farPoint, const elViewport& viewport) override;
    void setClearColour(const elVec4& colour, int32_t mode) override;
    void reserved9(int32_t) override {}

    void loadModel(const elModelResource& model, uint8_t asynchronous) override;
    // False for a model never requested; nothing is created.
    bool isModelLoaded(const elModelResource& model) override;
    // Frees the group's models, the group and the model of the name, and with alsoTextures the
    // texture pack of the name's folder.
    void unloadModelGroup(const elModelResource& model, uint8_t alsoTextures) override;
    // Frees every unused model and model group, and with alsoTextures every unused texture set.
    void purgeModels(uint8_t alsoTextures) override;
    bool modelExists(const elModelResource& model) override;
    // Loads every model of the group of that name; false when there is no such group.
    bool loadGroupModels(const elModelResource& model) override;
    bool getModelBounds(const elModelResource& model, elVec3& size, elVec3& centre,
                        uint8_t sync) override;
    bool findModelMesh(const elModelResource& model, const char* mesh, elVec3& position,
                       elVec3& first, elVec3& second, uint8_t sync) override;
    bool reserved18(int32_t, uint32_t& out, int32_t) override {
        out = 0;
        return false;
    }
    float getModelAnimationLength(const elModelResource& model) override;
    void listModelGroupMeshes(const elModelResource& group,
                              vectorfast<wsModelMeshRecord>& list) override;
    void listModelMeshes(const elModelResource& model,
                         vectorfast<wsModelMeshRecord>& list) override;
    void setGroupMeshVisible(const elModelResource& group, int32_t modelIndex, uint32_t mesh,
                             uint8_t visible) override;
    void reserved23(int32_t, int32_t) override {}
    void reserved24(int32_t) override {}

    // Texture sets are named by their folder under "graphics/".
    void loadTextureSet(const elTextureResource& set, uint8_t asynchronous) override;
    void unloadTextureSet(const elTextureResource& set) override;
    void reserved27(int32_t) override {}
    // Keeps the set loaded (one more use) until releaseHeldTextureSets.
    void holdTextureSet(const elTextureResource& set) override;
    void releaseHeldTextureSets() override;
    // The size of the named texture of the set (the first one for no name); false for sets
    // under "movies/", which are never loaded.
    bool getTextureSize(const elTextureResource& set, const char* texture, float& width,
                        float& height) override;
    void reserved31() override {}
    void loadAnimation(const elAnimationResource& animation, uint8_t asynchronous) override;
    void unloadAnimation(const elAnimationResource& animation) override;
    void purgeAnimations() override;
    bool animationExists(const elAnimationResource& animation) override;
    // Frames at 30 a second (rounded) and seconds of the animation, and its channel names when
    // names is given; false when it has not loaded.
    bool getAnimationInfo(const elAnimationResource& animation, int32_t& frames, float& duration,
                          vectorfast<std::string>* names, uint8_t sync) override;
    bool sampleAnimation(const elAnimationResource& animation, int32_t channel, float frame,
                         uint8_t loop, elMatrix34& pose) override;
    bool movieExists(const elTextureResource& texture) override;

    void setupLevelRendering(const wsLevelRenderingOptions& options) override;
    void releaseLevelRendering(uint8_t shaders, uint8_t shadows, uint8_t tyreTracks) override;
    // By type code: a 3D model's context is made again when the model token changes, a 2D
    // sprite's when its texture set or texture does; particles, decals and flares when their
    // texture pack does; custom geometry and lights keep their first context; built geometry
    // gets its shadow proxy once. A group's children each get theirs.
    void createVisualContext(elVisual* visual, int32_t layer) override;

    // Debug output of the game thread (its own lists and the frame's string pool) and of the
    // helper thread (lists and pool of its own). Calls from any other thread, and every call
    // while the asynchronous loading render builds the frames, are ignored. Formats are the
    // caller's; text arguments are copied, never read as formats.
    void drawText3d(elViewport* viewport, const elVec3& position, int32_t colour,
                    const char* format, ...) override;
    void printLine(const char* format, ...) override;
    // A full text list (512 entries) drops the call.
    void printAt(int32_t column, int32_t row, int32_t colour, const char* format, ...) override;
    void reserved45() override {}
    void addDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height, float r,
                           float g, float b, float a) override;
    void flushDebugTexts(uint8_t skip) override;
    void clearDebugText() override;
    void reserved49(int32_t, int32_t, int32_t, int32_t) override {}

    void setLayerEffect3(uint8_t on, float r, float g, float b, float a) override;
    void setLayerEffect3Packed(uint8_t on, uint32_t colour) override;
    void setGlowColour(uint8_t on, uint32_t colour) override;
    void setLayerDepthOfField(uint8_t on, float d1, float d2, float d3, float d4, float d5,
                              float d6, int32_t layer) override;
    void enableLayerDepthOfField(uint8_t on, float ignored, int32_t layer) override;
    void reserved55(int32_t, int32_t) override {}
    void reserved56(int32_t, int32_t) override {}
    void setLayerEffect0(uint8_t on, const elVec3& vector, const float values[6],
                         int32_t layer) override;
    void setLayerEffect1(uint8_t on, int32_t integer, const elVec3& vector, uint8_t byte,
                         int32_t layer) override;
    void setLayerGodRayBlur(uint8_t on, float r, float g, float b, float a, const elVec3& light,
                            float s1, float s2, float s3, int32_t layer) override;
    void reserved60(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void setLayerGodRayBlurAlt(uint8_t on, float r, float g, float b, float a, const elVec3& light,
                               float s1, float s2, float s3, int32_t layer) override;
    void reserved62(const float*) override {}
    void setLayerGodRays(uint8_t on, float r, float g, float b, float a, float q1, float q2,
                         float q3, int32_t layer) override;
    void setLayerGodRayBloom(uint8_t on, float r, float g, float b, float a, float threshold,
                             int32_t layer) override;
    void setLayerEffect11(uint8_t on, const float scale[2], float strength, int32_t layer) override;
    void setLayerTonemap(uint8_t on, float rate, int32_t layer) override;
    void setLayerColourGrading(float value, const elVec3& mid, const elVec3& low,
                               const elVec3& high, const elVec3& shadowGamma,
                               const elVec3& highlightGamma, const elVec3& shadowTint,
                               const elVec3& highlightTint, int32_t layer) override;
    void setLayerColourOffsets(uint8_t on, const elVec4 colours[3], const elVec3& power,
                               const elVec2 offsets[3], float alpha, int32_t layer) override;
    void setLayerMotionBlur(uint8_t on, float m1, float m2, float m3, int32_t layer,
                            int32_t captureIndex) override;
    void setLayerEffect8(uint8_t on, float v1, float v2, float v3, float v4,
                         int32_t layer) override;
    void setLayerEffect14(uint8_t on, float pixelSize, int32_t layer) override;
    void enableLayerEffect15(uint8_t on, int32_t layer) override;
    void setLayerFloat(int32_t layer, float value) override;
    void setLayerFade(float value, int32_t channel, int32_t layer, int32_t screen) override;

    void addTyreTrackPoint(int32_t track, uint8_t touching, const elVec3& position,
                           const elVec3& normal, const elVec2& u, float halfWidth, float vScale,
                           const elVec4& colour) override;
    void resetTyreTracks() override;
    void reserved77(const int32_t*) override {}
    void reserved78() override {}
    uint32_t* reserved79(uint32_t& out, int32_t) override {
        out = 0;
        return &out;
    }

    // Hands frame building to the asynchronous thread, which animates with the callback: one
    // packet goes over skipped and one built from the asynchronous viewports, then the thread
    // takes over. Nothing when it runs already.
    void startAsyncRendering(asyncRenderCallback* callback) override;
    // Takes frame building back once the thread is idle, and merges the viewports added
    // meanwhile into the main list.
    void stopAsyncRendering() override;
    bool isAsyncRendering() override { return async_.active.load() != 0; }
    void* reserved83() override { return nullptr; }
    void* reserved84() override { return nullptr; }
    void* reserved85() override { return nullptr; }
    void* reserved86() override { return nullptr; }
    elGraphicsDevicePC* getPC() override { return this; }
    void* reserved88() override { return nullptr; }
    void* reserved89() override { return nullptr; }
    void* reserved90() override { return nullptr; }
    void* reserved91() override { return nullptr; }

    ModelCache* getModelCache(int32_t) override;
    TextureSetCache* getTextureSetCache(int32_t) override;
    AnimationCache* getAnimationCache(int32_t) override;
    void* touchModelCache() override;
    void* touchTextureSetCache() override;
    void* touchAnimationCache() override;
    void* reserved98() override { return nullptr; }
    void reserved99() override {}
    void* reserved100() override { return nullptr; }
    void setModelsMipBias(const char* material, float bias) override;
    bool isWindowForeground() override;

    // --- elGraphicsDevicePC ----------------------------------------------------------------
    uint32_t getDisplayModeCount() override;
    const elDisplayMode* getDisplayMode(uint32_t index) override;
    uint8_t getDisplaySettings(elDisplaySettings& settings, uint8_t& fullscreen,
                               uint8_t& fxaa) override;
    uint32_t getMultisampleMask() override;
    bool applyDisplaySettings(const elDisplaySettings& settings, uint8_t fxaa,
                              uint8_t fullscreen) override;
    bool setPostFxFlags(uint32_t flags, uint8_t applyNow) override;
    uint32_t getPostFxFlags() override { return postEffectCommand_.word1; }
    bool setMaxAnisotropy(uint32_t value, uint8_t applyNow) override;
    int32_t getMaxAnisotropy() override { return static_cast<int32_t>(postEffectCommand_.word3); }
    bool setHalfRate(uint8_t halfRate, uint8_t applyNow) override;
    uint8_t getHalfRate() override { return static_cast<uint8_t>(postEffectCommand_.word2); }
    bool setShadowQuality(int32_t quality) override;
    int32_t getShadowQuality() override { return shadowQuality_; }
    bool saveSettings() override;
    int32_t* reservedPC14(int32_t& a, int32_t& b) override {
        a = b = -1;
        return &a;
    }

    // --- Values ------------------------------------------------------------------------------
    bool isPurging() const { return purging_ != 0; }
    uint32_t getFrameNumber() const { return frameNumber_; }
    // Display periods the last frame took (at least 1).
    uint32_t getTicks() const { return ticks_; }
    uint32_t getClearColour() const { return clearColour_; }
    uint32_t getPacketIndex() const { return packetIndex_; }
    uint32_t getDrawPrimBuffer() const { return drawPrimBuffer_; }
    // Milliseconds the last game frame took without its wait for a packet; the next packet
    // carries it.
    float getFrameTime() const { return frameTime_; }
    const wsDebugStringPool& stringPool(uint32_t index) const { return stringPools_[index]; }

    // --- Debug text --------------------------------------------------------------------------
    // The producing thread of the caller: 0 the game thread (the one that made the device), 1
    // the helper thread, -1 any other.
    int32_t debugThreadIndex() const;
    // The helper pool for 1, the frame's current pool for 0.
    wsDebugStringPool& debugStringPool(int32_t thread);
    const wsDebugTextLists& debugLists(int32_t thread) const { return debugLists_[thread]; }
    // A line of the game's timing profile for queued-text list 0 (game) or 1 (helper).
    void addDebugText(uint32_t queue, uint32_t columnOffset, const char* text, uint32_t duration);
    // The game thread's world texts, placed on screen as text entries; those off screen go.
    void resolveWorldTexts();
    // A text entry of the calling thread; false when the call is dropped.
    bool queueDebugText(int32_t column, int32_t row, int32_t colour, const char* format,
                        va_list arguments);
    // Refreshes a second: read from the renderer's current period, so that a display change
    // never leaves animation running at the old rate (60 before it is measured).
    float getDisplayRate();
    const wsRenderLayerSettings& layerSettings(int32_t layer) const { return layers_[layer]; }
    float layerFloat(int32_t layer) const { return layerFloats_[layer]; }
    float layerFade(int32_t channel, int32_t layer) const { return layerFades_[channel][layer]; }
    const vectorfast<wsTyreTrackInput>& tyreTrackInputs() const { return tyreTrackInputs_; }
    const wsRenderFrame& packet(uint32_t index) const { return packets_[index]; }
    uint32_t freeViewportRecords() const { return static_cast<uint32_t>(freeRecords_.size()); }

    // Multiplies the step of the 2D frame animations and of the 3D animation clock; while
    // paused neither advances.
    float animationRate = 1.0f;
    uint8_t animationPaused = 0;
    // Statistics overlay switches, passed in every packet: frame rates 0x1, the timing bars 0x2,
    // the draw-call table 0x4, debug text and timing lines 0x8, heap use 0x10.
    static constexpr uint32_t kDebugFlagFrameRates = 0x1;
    static constexpr uint32_t kDebugFlagBars = 0x2;
    static constexpr uint32_t kDebugFlagDrawCalls = 0x4;
    static constexpr uint32_t kDebugFlagText = 0x8;
    static constexpr uint32_t kDebugFlagMemory = 0x10;
    uint32_t debugFlags = 0;

private:
    friend class wsGraphicsDeviceAsync;
    static constexpr uint32_t kModelGroupSlots = 1536;
    static constexpr uint32_t kModelSlots = 1536;
    static constexpr uint32_t kTextureSetSlots = 1536;
    static constexpr uint32_t kAnimationSlots = 512;
    static constexpr uint32_t kViewportRecords = 16;

    // One frame of the asynchronous thread; the periods of the packet it took.
    uint32_t buildAsyncFrame();
    // The stop half of stopAsyncRendering (without the merge); the callback that was running,
    // or null when nothing ran.
    asyncRenderCallback* suspendAsync();
    // Starts the asynchronous render again with the callback, unless it runs already.
    void resumeAsync(asyncRenderCallback* callback);
    // With the asynchronous render stopped: both packets go over skipped and come back, so the
    // renderer holds no frame; decals rebuild, and the game thread's pending texts, which point
    // into string pools the skipped packets moved past, are dropped.
    void drainRenderer();
    // Posts a renderer command with the asynchronous render stopped around it; its result.
    bool postCommand(wsRenderCommand& command);
    // Shutdown: every listed visual of the top viewports lets go of its context.
    void releaseVisualContexts();
    static std::string texturePackPath(const elTextureResource& set);
    void appendMeshes(const wsModel& model, int32_t modelIndex,
                      vectorfast<wsModelMeshRecord>& list);
    // The layer's settings, or null for a layer out of range.
    wsRenderLayerSettings* layerOf(int32_t layer);
    void setGodRayBlur(uint8_t on, const elVec4& colour, const elVec3& light, float s1, float s2,
                       float s3, int32_t layer, int32_t mode);

    static inline wsGraphicsDevice* s_device = nullptr;

    wsGraphicsDeviceAsync async_{*this};
    vectorfast<wsTextureSetHandle> heldTextureSets_;
    uint8_t purging_ = 0;

    uint32_t clearColour_ = 0;
    uint32_t ticks_ = 1;
    uint32_t frameNumber_ = 0;
    uint32_t lastPresentTime_ = 0;
    float frameTime_ = 0.0f;
    vectorfast<wsTyreTrackInput> tyreTrackInputs_;
    uint32_t gameThreadId_ = 0;
    // The post-effect settings as last set, posted whole whenever one is applied.
    wsRenderCommand postEffectCommand_;
    int32_t shadowQuality_ = 2;
    wsDebugTextLists debugLists_[2];
    wsDebugStringPool helperPool_;
    float layerFloats_[kLayers];
    wsRenderLayerSettings layers_[kLayers];
    float layerFades_[2][kLayers] = {};
    uint8_t colourGradingChanged_ = 0;
    // Every record ever made; the free list and the packets point into it.
    std::vector<std::unique_ptr<wsViewportRenderData>> records_;
    vectorfast<wsViewportRenderData*> freeRecords_;
    wsRenderFrame packets_[2];
    wsDebugStringPool stringPools_[kStringPools];
    wsRenderFrame* current_ = nullptr;
    uint32_t packetIndex_ = 0;
    uint32_t drawPrimBuffer_ = 0;
    uint32_t stringPool_ = 0;
};
