#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elMatrix34.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/wsGraphicsDeviceAsync.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/scene/wsTextureSet.h"

struct wsRenderCommand;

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

// A mesh of a cached model as the device lists it.
struct wsModelMeshRecord {
    std::string name;
    elMatrix34 transform;
    int32_t modelIndex = -1;  // the model's place in its group; -1 for a single model
    int32_t meshIndex = 0;
    int32_t meshIndexAgain = 0;
    uint32_t flags = 0;  // the mesh's flags word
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
    // Waits until the next packet is free and makes it current; the periods its slot's last
    // frame took.
    uint32_t beginFrame();
    void buildFrame(bool asynchronous);
    void submitFrame(bool skipped);
    // Makes sure the renderer holds no frame: the asynchronous render (when it runs) stops,
    // both packets are submitted skipped and taken back, and the asynchronous render carries on
    // unless something restarted it meanwhile.
    void pauseAsync();
    // The last call of the game thread before the files shut down: ends the asynchronous render
    // thread, drains the renderer, lets go of held texture sets and sends the renderer its quit
    // command.
    void shutdown();

    // --- Asynchronous loading render ----------------------------------------------------
    // Hands frame building to the asynchronous thread, which animates with the callback: one
    // packet goes over skipped and one built from the asynchronous viewports, then the thread
    // takes over. Nothing when it runs already.
    void startAsyncRendering(elGraphicsDevice::asyncRenderCallback* callback);
    // Takes frame building back once the thread is idle, and merges the viewports added
    // meanwhile into the main list.
    void stopAsyncRendering();
    bool isAsyncRendering() const { return async_.active.load() != 0; }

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

    // --- Resource caches ------------------------------------------------------------------
    // A model (or, for the name of a model group, each of its models), at once or through the
    // load queue.
    void loadModel(const elModelResource& model, uint8_t asynchronous);
    // False for a model never requested; nothing is created.
    bool isModelLoaded(const elModelResource& model);
    // Frees the group's models, the group and the model of the name, and with alsoTextures the
    // texture pack of the name's folder.
    void unloadModelGroup(const elModelResource& model, uint8_t alsoTextures);
    // Frees every unused model and model group, and with alsoTextures every unused texture set.
    void purgeModels(uint8_t alsoTextures);
    // Loads every model of the group of that name; false when there is no such group.
    bool loadGroupModels(const elModelResource& model);
    // The model's bounds size and centre; false while it has not loaded.
    bool getModelBounds(const elModelResource& model, elVec3& size, elVec3& centre, uint8_t sync);
    bool findModelMesh(const elModelResource& model, const char* mesh, elVec3& position,
                       elVec3& first, elVec3& second, uint8_t sync);
    // Seconds of the model's own animation; 0 without one.
    float getModelAnimationLength(const elModelResource& model);
    void listModelGroupMeshes(const elModelResource& group, vectorfast<wsModelMeshRecord>& list);
    void listModelMeshes(const elModelResource& model, vectorfast<wsModelMeshRecord>& list);
    void setGroupMeshVisible(const elModelResource& group, int32_t modelIndex, uint32_t mesh,
                             uint8_t visible);
    // Texture sets are named by their folder under "graphics/".
    void loadTextureSet(const elTextureResource& set, uint8_t asynchronous);
    void unloadTextureSet(const elTextureResource& set);
    // Keeps the set loaded (one more use) until releaseHeldTextureSets.
    void holdTextureSet(const elTextureResource& set);
    void releaseHeldTextureSets();
    // The size of the named texture of the set (the first one for no name); false for sets
    // under "movies/", which are never loaded.
    bool getTextureSize(const elTextureResource& set, const char* texture, float& width,
                        float& height);
    void loadAnimation(const elAnimationResource& animation, uint8_t asynchronous);
    void unloadAnimation(const elAnimationResource& animation);
    void purgeAnimations();
    // Frames at 30 a second (rounded) and seconds of the animation, and its channel names when
    // names is given; false when it has not loaded.
    bool getAnimationInfo(const elAnimationResource& animation, int32_t& frames, float& duration,
                          vectorfast<std::string>* names, uint8_t sync);
    // The mip bias of the materials of that name in every cached model.
    void setModelsMipBias(const char* material, float bias);
    bool isPurging() const { return purging_ != 0; }

    uint32_t getFrameNumber() const { return frameNumber_; }
    uint32_t getTicks() const { return ticks_; }
    uint32_t getClearColour() const { return clearColour_; }
    uint32_t getPacketIndex() const { return packetIndex_; }

private:
    friend class wsGraphicsDeviceAsync;
    static constexpr uint32_t kModelGroupSlots = 1536;
    static constexpr uint32_t kModelSlots = 1536;
    static constexpr uint32_t kTextureSetSlots = 1536;
    static constexpr uint32_t kAnimationSlots = 512;

    // One frame of the asynchronous thread; the periods of the packet it took.
    uint32_t buildAsyncFrame();
    // The stop half of stopAsyncRendering (without the merge); the callback that was running,
    // or null when nothing ran.
    elGraphicsDevice::asyncRenderCallback* suspendAsync();
    // Starts the asynchronous render again with the callback, unless it runs already.
    void resumeAsync(elGraphicsDevice::asyncRenderCallback* callback);
    // Posts a renderer command with the asynchronous render stopped around it.
    void postCommand(wsRenderCommand& command);
    static std::string texturePackPath(const elTextureResource& set);
    void appendMeshes(const class wsModel& model, int32_t modelIndex,
                      vectorfast<wsModelMeshRecord>& list);

    static inline wsGraphicsDevice* s_device = nullptr;

    wsGraphicsDeviceAsync async_{*this};
    vectorfast<wsTextureSetHandle> heldTextureSets_;
    uint8_t purging_ = 0;

    uint32_t clearColour_ = 0;
    uint32_t ticks_ = 1;
    uint32_t frameNumber_ = 0;
    uint32_t lastPresentTime_ = 0;
    float frameTime_ = 0.0f;
    wsRenderFrame packets_[2];
    wsRenderFrame* current_ = nullptr;
    uint32_t packetIndex_ = 0;
};
