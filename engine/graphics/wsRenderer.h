#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/vectorfast.h"
#include "engine/graphics/elGraphicsDevicePC.h"
#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/graphics/wsFramePacer.h"
#include "engine/graphics/wsRendererPassTimes.h"
#include "engine/graphics/wsTextureQueue.h"
#include "engine/graphics/wsTextureTable.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsDrawEntry.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"
#include "platform/kernel/pfEvent.h"
#include "platform/kernel/pfHeapWarmup.h"
#include "platform/kernel/pfLock.h"
#include "platform/window/pfWindow.h"

class wsLostDeviceCallback;
class wsShader;
struct wsDebugTextEntry;
struct wsDrawEntry;
struct wsRenderCommand;
struct wsRenderFrame;
struct wsViewportRenderData;

// The device states the renderer last sent, so that a state is sent only when it changes. Valid
// only while nothing else changes those states; set to the device's defaults after creation and
// every reset. Render thread only.
struct wsRenderStateCache {
    struct Target {
        pfSurface* colour = nullptr;
        pfSurface* depth = nullptr;
    };

    uint32_t renderStates[pfRenderStateLimit] = {};
    uint32_t minFilter[pfSamplerCount] = {};
    uint32_t magFilter[pfSamplerCount] = {};
    uint32_t mipFilter[pfSamplerCount] = {};
    uint32_t addressU[pfSamplerCount] = {};
    // Address W is always sent with V and has no value of its own.
    uint32_t addressV[pfSamplerCount] = {};
    uint32_t maxAnisotropy[pfSamplerCount] = {};
    float mipBias[pfSamplerCount] = {};
    // Not counted: the device keeps bound textures alive.
    pfBaseTexture* textures[pfSamplerCount] = {};
    int32_t declaration = -1;
    uint32_t streamStride = 0;
    pfVertexBuffer* streamBuffer = nullptr;
    pfIndexBuffer* indexBuffer = nullptr;
    // Targets saved by a push, each holding one reference to each surface that is not null.
    vectorfast<Target> targetStack;
};

// The renderer: owns the window, the graphics device and every device object for the life of
// the process, and does all drawing, on the window thread. The game thread reaches it only
// through the frame hand-off (two packets, each with a ready and a free event), synchronous
// renderer commands, and a few values it reads (display period, screens, anisotropy).
//
// The plain fields below belong to the window thread. The game thread reads some of them
// (screens, maximum anisotropy, FXAA, half rate) only while they cannot change: they are
// written during start-up, before the game thread exists, or inside a command, while the game
// thread waits for it. The present parameters also change in the fullscreen toggle between two
// steps; their writes and the game thread's reads go through displayLock.
class wsRenderer {
public:
    using DisplayMode = elDisplayMode;
    struct ScreenSize {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    struct ScreenOrigin {
        int32_t x = 0;
        int32_t y = 0;
    };

    // No position asked for: the system places the window.
    static constexpr int32_t kDefaultWindowPosition = INT32_MIN;
    // The shared dynamic geometry ring.
    static constexpr uint32_t kRingVertexBytes = 8388608;
    static constexpr uint32_t kRingIndexCount = 393216;

    // Makes the renderer unless one exists. The renderer publishes itself while it lives.
    static void create();
    static wsRenderer* get() { return s_renderer.load(); }

    wsRenderer();
    // Only tests destroy renderers; the program's lives until the process ends.
    ~wsRenderer();
    wsRenderer(const wsRenderer&) = delete;
    wsRenderer& operator=(const wsRenderer&) = delete;

    // Start-up: frame events, display switches, window, display settings, device, display
    // period. False after a message box that tells why; the program then ends.
    bool startup(const char* commandLine, pfShowCommand show);
    // Releases the device objects, the device, the window and the events. Once, after the game
    // thread has ended.
    void shutdown();

    // --- Frame hand-off and commands -----------------------------------------------------
    // One renderer step: waits for the next packet or command and draws or runs it. Returns at
    // once once stopped, and when the watched game thread has ended instead of handing over.
    void renderFrame();
    // Game thread: runs a command on the renderer and returns its result; false at once when
    // the renderer has stopped (also when it stops while the command waits). On the thread that
    // runs the steps, the packets handed over are drawn first and the command runs in place.
    bool postCommand(wsRenderCommand& command);
    bool executeCommand(const wsRenderCommand& command);
    // The renderer stops: renderFrame and postCommand return at once, and a game thread waiting
    // for a free packet wakes up.
    void stop();
    bool isStopped() const { return quit_.load() != 0; }
    // The game thread's end, which a renderer step waits on beside the packet.
    void watchProducer(pfEvent* ended) { producerEnded_ = ended; }

    // The producer's side (the graphics device): the free wait, the periods the slot's last
    // frame took (0 before any), and the submit of a packet into a slot. A producer on the thread
    // that runs the renderer's steps never waits on itself: it takes the step that frees the
    // packet.
    void waitForFreePacket(uint32_t slot);
    uint32_t getPeriods(uint32_t slot) const { return periods_[slot].load(); }
    void handOver(uint32_t slot, wsRenderFrame* packet);
    uint32_t getPacketIndex() const { return packetIndex_.load(); }

    // The calling thread becomes the one that runs the renderer's steps, as the frame events'
    // creation and every step make it. A window thread claims itself before its first step when
    // a producer on another thread may hand over more than two packets before that step.
    void claimStepThread() { stepThread_.store(std::this_thread::get_id()); }
    // Creates the two pairs of frame events (start-up step 1); false when one fails.
    bool createFrameEvents();

    // --- Display switches and the display-settings file --------------------------------
    void parseCommandLine(const char* commandLine);
    // Screen origins and the window size from the screens.
    void layoutScreens();
    uint32_t getWindowWidth() const;
    uint32_t getWindowHeight() const;
    bool loadSettings();
    // Game thread, after a display change.
    bool saveSettings();

    // --- Device ----------------------------------------------------------------------------
    bool createDevice();
    bool checkRequirements(bool& softwareVertexProcessing);
    bool enumerateDisplayModes(pfFormat desktopFormat, pfFormat backBufferFormat,
                               pfFormat depthFormat);
    void measureRefreshRate();
    void releaseDevice();
    void createTimingQueries();
    void releaseTimingQueries();
    bool createVertexDeclarations();
    bool createColourTargets();
    bool createDepthTarget();
    bool createNormalTarget();
    bool createRing();

    // --- Device loss -------------------------------------------------------------------------
    void onLostDevice();
    bool onResetDevice();
    bool applyDisplaySettings(const wsRenderCommand& command);
    bool toggleFullscreen();
    // Any thread.
    void addLostDeviceCallback(wsLostDeviceCallback* callback);
    void removeLostDeviceCallback(wsLostDeviceCallback* callback);

    // --- Render-state cache (render thread) -----------------------------------------------
    // Each sends its state only when it differs from what was sent last.
    void setRenderState(pfRenderState state, uint32_t value);
    // In this order: minification, magnification and mip filters, mip bias (compared as a
    // float: a NaN bias is always sent) and the maximum anisotropy after clamping it to the
    // anisotropy setting (compared unsigned, so -1 is no limit).
    void setSamplerFilter(uint32_t sampler, uint32_t minFilter, uint32_t magFilter,
                          uint32_t mipFilter, float mipBias, uint32_t anisotropy);
    // A changed V sends V and W together.
    void setSamplerAddress(uint32_t sampler, uint32_t u, uint32_t v);
    void setTexture(uint32_t stage, pfBaseTexture* texture);
    // Stage by stage, a call only where a texture is bound.
    void unbindTextures();
    // Stream 0 (offset 0), the index buffer and the vertex declaration of the table.
    void bindGeometry(pfVertexBuffer* buffer, uint32_t stride, pfIndexBuffer* indices,
                      int32_t declaration);
    // Saves target 0 and the depth surface, then draws into surface without depth.
    void pushRenderTarget(pfSurface* surface);
    void pushRenderTargetTexture(pfTexture* texture);
    // Back to the targets of the matching push; nothing on an empty stack.
    void popRenderTarget();
    // Exchanges the off-screen colour targets and draws into the new current one.
    void swapColourTargets();
    // The cache as the device is right after creation or a reset; the device is not touched.
    void resetStateCache();

    // --- Viewport passes (render thread, over the packet being drawn) ---------------------
    // The depth (and normal) pass: only when the level wants depth and normals or a view's
    // post-processing needs the scene depth, and only with a depth target.
    void renderDepthPass();
    // Every colour, fade and 2D pass of the packet: capture views layer by layer, then the
    // screens.
    void renderViewports();
    // The 2D entries of a view in screen coordinates: those drawn before its 3D entries, after
    // them, or (neither) in the 2D pass.
    void render2dItems(wsViewportRenderData& view, bool before3d, bool after3d);
    // The debug primitives of the drawn packet over a view: the world-space ones after its 3D
    // entries, the screen-space ones in the 2D pass.
    void renderDebugPrimitives3d(wsViewportRenderData& view);
    void renderDebugPrimitives2d(wsViewportRenderData& view);
    // What a view draws between its opaque and its depth-only or blended entries.
    void renderViewportExtras(wsViewportRenderData& view);
    // The view's lens flares with its viewport and matrices, its fog off: their occlusion
    // queries (visibility) or their sprites.
    void drawFlares(wsViewportRenderData& view, bool visibility);
    // Begins the entry's shader and sets the render states its key asks for.
    void applyDrawState(const wsDrawEntry& entry, wsViewportRenderData& view);
    // Two keys that need no state change between them: the same state flags and shader id.
    static bool sameDrawState(uint64_t a, uint64_t b);
    // Both draw lists in draw order, once a frame: 3D by key (blended ones then far to near
    // within their order value), 2D by class, order and batching value.
    void sortDrawLists(wsViewportRenderData& view);
    // The view's matrices, normalised rectangle and fog constants.
    void computeViewportMatrices(wsViewportRenderData& view);
    // Full-screen 2D drawing on the first screen, blended, without depth.
    void beginScreenOverlay();
    // The device viewport of a view (its second-screen origin added); false for a view on a
    // second screen that does not exist.
    bool setViewViewport(const wsViewportRenderData& view, bool screenOffset);

    // --- Statistics and debug text (render thread) -----------------------------------------
    // Draw counters: 0 the totals, then Models, PVS, Particles, Dynamic, Shadow, 2d, Debug,
    // PostFx. Every counted draw adds one call and its primitives (triangles, or lines) to its
    // own counter and to the totals.
    struct DrawCounter {
        uint32_t calls = 0;
        uint32_t primitives = 0;
        // The largest per-frame primitive count of the last window of about two seconds.
        uint32_t shownPeak = 0;
        uint32_t peak = 0;
    };
    enum DrawCategory : uint32_t {
        kDrawTotal,
        kDrawModels,
        kDrawPvs,
        kDrawParticles,
        kDrawDynamic,
        kDrawShadow,
        kDraw2d,
        kDrawDebug,
        kDrawPostFx,
        kDrawCategories
    };
    void countDraw(uint32_t category, uint32_t primitives);
    // The start of a drawn frame: the peaks roll over every two seconds of frame time, then
    // calls, primitives and the per-frame visual counters start again from 0.
    void rollOverStatistics(float lastFrameTime);
    // The statistics overlay of the drawn packet, by its debug flags (the heap figures only
    // with 0x10): its text and panels go into the packet's lists, its bar graph is drawn now.
    void renderStats(uint32_t debugFlags, uint32_t heapBytesInUse, uint32_t heapArenaBytes);
    // A text entry (colour 0, cell position) formatted into the drawn packet's string pool; its
    // length, or 0 when nothing was queued (no packet, no pool, no room).
    int32_t statsPrint(int32_t column, int32_t row, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // The same, right-aligned: the text ends before column.
    int32_t statsPrintRight(int32_t column, int32_t row, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // The drawn packet's panels (nine-slice quads of the backing texture) and texts (glyph quads
    // of the debug font, with their backgrounds and boxes), each in one draw.
    void renderDebugPanels();
    void renderDebugText();

    DrawCounter drawCounters[kDrawCategories];
    // Numbered 1 to 7 like a view's statistics counters (0 unused).
    uint32_t visualCounters[8] = {};
    float statsRefreshTimer = 0.0f;
    uint32_t lastPeriods = 1;
    uint32_t droppedFrames = 0;
    pfTexture* debugFontTexture = nullptr;
    pfTexture* debugBackingTexture = nullptr;

    // --- Values --------------------------------------------------------------------------
    // (0, 0) for a screen that does not exist.
    ScreenSize getScreenSize(uint32_t index) const;
    uint32_t getScreenCount() const { return static_cast<uint32_t>(screens.size()); }
    // Milliseconds; also read by the game thread as its frame time.
    float getDisplayPeriod() const { return displayPeriod_.load(); }
    wsFramePacer& pacer() { return pacer_; }
    // The window thread's frame split by pass, when the command line asks for it.
    wsRendererPassTimes passTimes;

    // The graphics backend the device is made with; tests use the null one.
    pfGraphicsBackend backend = pfGraphicsBackend::gl;

    std::string lastError;
    uint32_t adapter = 0;
    pfGraphics* d3d = nullptr;
    pfDevice* device = nullptr;
    pfCaps caps{};
    pfDeviceType deviceType = pfDeviceType::hal;
    pfPresentParameters presentParameters{};
    std::mutex displayLock;
    pfFormat intensityFormat = pfFormat::unknown;
    pfFormat intensityAlphaFormat = pfFormat::unknown;
    pfFormat argbFormat = pfFormat::unknown;
    pfFormat depthTargetFormat = pfFormat::unknown;
    pfMultiSampleType multiSampleRequest = 0;
    pfTexture* blankTexture = nullptr;
    bool stencil = false;
    int32_t windowX = kDefaultWindowPosition;
    int32_t windowY = kDefaultWindowPosition;
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    uint32_t displayRefreshRate = 0;
    uint32_t displayMultiSample = 0;
    std::vector<DisplayMode> displayModes;
    uint32_t multiSampleMask = 0;
    int32_t debugTextLines = 0;
    pfVertexDeclaration* vertexDeclarations[kVertexDeclarationCount] = {};
    uint32_t vertexStrides[kVertexDeclarationCount] = {};
    pfSurface* savedBackBuffer = nullptr;
    pfTexture* colourTargetTextures[2] = {};
    pfSurface* colourTargetSurfaces[2] = {};
    pfTexture* depthTargetTexture = nullptr;
    pfSurface* depthTargetSurface = nullptr;
    pfTexture* normalTargetTexture = nullptr;
    pfSurface* normalTargetSurface = nullptr;
    uint32_t otherColourTarget = 1;
    uint32_t currentColourTarget = 0;
    // Per packet slot: start timestamp, end timestamp, frequency.
    pfQuery* timingQueries[2][3] = {};
    std::vector<ScreenSize> screens;
    std::vector<ScreenOrigin> screenOrigins;
    bool fxaa = false;
    bool offscreenRendering = true;
    bool depthTargetWanted = true;
    bool sixteenBit = false;
    bool fullscreen = false;
    bool skipRequirements = false;
    uint32_t framesPresented = 0;
    // Milliseconds: the last drawn step on this thread, and on the device (read one frame late
    // from the timing queries).
    float cpuFrameTime = 0.0f;
    float gpuFrameTime = 0.0f;
    // Seconds, fed to animated shaders.
    float shaderTime = 0.0f;
    // -1: no limit.
    int32_t maxAnisotropy = -1;
    bool levelActive = false;
    bool halfRate = true;
    // Post-effect switches of the display settings (command 3).
    uint32_t postEffectFlags = 0xFFFFFFFF;
    bool depthNormalPass = false;
    bool deviceLost = false;
    // Immediate-mode geometry of every frame (render thread).
    wsDynamicGeometryRing ring;
    // Texture creations and device-object releases handed over by other threads.
    wsTextureQueue textureQueue;
    // The texture records that exist, by slot.
    wsTextureTable textureTable;
    wsRenderStateCache stateCache;

private:
    // Readies heap memory for what the device makes and clears as it starts (real devices
    // only), while the window is made; createDevice waits for it.
    void warmHeapForDevice();
    // The step's drawing part, for a packet that is not skipped.
    void drawPacket(uint32_t slot, wsRenderFrame& packet, uint32_t stepStart);
    // The text entry statsPrint appends; null when it could not.
    wsDebugTextEntry* queueStatsText(int32_t column, int32_t row, const char* format,
                                     va_list arguments);
    void queueStatsPanel(int32_t column, int32_t row, int32_t width, int32_t height);
    // The overlay's bar graph of game, render and GPU time (and heap use), in one draw.
    void renderStatsBars(uint32_t debugFlags, uint32_t heapBytesInUse, uint32_t heapArenaBytes);
    // Off-screen rendering's end: back to the back buffer, with the colour target copied on.
    void copyToBackBuffer();
    void readGpuFrameTime(uint32_t slot);
    // False when the step must not draw (the device is lost, or its objects are missing).
    bool checkDevice();
    // Gives slot's packet back and moves to the other slot.
    // Waits for the packet of slot, making queued textures meanwhile; false when the game
    // thread ended instead.
    bool waitForPacket(uint32_t slot);
    void giveBack(uint32_t slot);
    void releaseTargets();
    // Shutdown: empties the scene resource caches (models first, then texture sets), so that
    // their device objects reach the texture queue before the device goes.
    void releaseResourceCaches();
    // Releases what the texture queue holds, drops nothing new, lets go of its device.
    void drainTextureQueue();
    pfResult resetDevice(const pfPresentParameters& parameters);
    bool isWindowForeground() const;

    // The frame's colour target as a clear of the whole of it left it, while nothing has been
    // drawn since: a capture step that draws nothing then needs neither its copy of the target
    // (its capture already holds that clear) nor its clear.
    struct ClearedTarget {
        bool valid = false;
        uint64_t writes = 0;
        uint32_t target = 0;
        uint32_t colour = 0;
    };
    // After a clear of the current colour target, its depth and its stencil: noted when the
    // clear covered all of the target.
    void noteClear(uint32_t colour);
    // The current colour target still holds nothing but the noted clear of that colour.
    bool stillCleared(uint32_t colour) const;

    // Draws the 3D entries of a view (the colour pass) with its extras in place.
    void drawViewEntries(wsViewportRenderData& view);
    // The layer fade of one channel over the last of views with that layer, fade and flag.
    void drawLayerFade(const std::vector<wsViewportRenderData*>& views, int32_t layer, int channel);

    static inline std::atomic<wsRenderer*> s_renderer{nullptr};

    // The packet being drawn and its slot; the overlay's packet, which it adds its text to.
    const wsRenderFrame* drawnPacket_ = nullptr;
    wsRenderFrame* overlayPacket_ = nullptr;
    uint32_t drawnSlot_ = 0;
    // Scratch of the passes, kept between frames.
    vectorfast<wsDrawEntry> sortScratch_;
    std::vector<wsViewportRenderData*> selectedViews_;
    ClearedTarget cleared_;

    pfEvent* ready_[2] = {};
    pfEvent* free_[2] = {};
    std::atomic<wsRenderFrame*> packets_[2] = {};
    std::atomic<uint32_t> packetIndex_{0};
    std::atomic<uint32_t> periods_[2] = {};
    std::atomic<float> displayPeriod_{16.667f};
    std::atomic<uint8_t> quit_{0};
    std::atomic<wsRenderCommand*> pendingCommand_{nullptr};
    std::atomic<uint8_t> commandResult_{0};
    // Held around postCommand's quit test and hand-off and around stop, so that a stop can
    // neither slip between the test and the hand-off nor be undone by it.
    std::mutex handoffLock_;
    // Held while a packet is drawn: once stopped, a producer that finds its packet freed by the
    // stop waits here for a draw still in flight before it touches the packet.
    std::mutex drawLock_;
    pfEvent* producerEnded_ = nullptr;
    // The thread that runs the steps: waits on that thread for what only a step gives back take
    // the step instead.
    std::atomic<std::thread::id> stepThread_{};
    bool onStepThread() const { return stepThread_.load() == std::this_thread::get_id(); }
    wsFramePacer pacer_;

    std::vector<wsLostDeviceCallback*> callbacks_;
    pfRecursiveLock callbackLock_;
    std::unique_ptr<pfHeapWarmup> heapWarmup_;
};
