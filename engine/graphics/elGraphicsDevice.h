#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSingleton.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"

class elCamera;
class elGraphicsDevicePC;
class elViewport;
class elVisual;
class wsAnimation;
struct wsCaptureRequest;
class wsModel;
class wsTextureSet;
template <class InstanceT, class TokenT>
class elResourceManager;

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
    // The second word is the number of capture requests.
    uint32_t postProcessingWords[2] = {};
    // The capture targets the level wants (the layers whose image shaders sample).
    const wsCaptureRequest* captureRequests = nullptr;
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

// The graphics device as game code, the UI, the scene and the tools see it: the game thread's
// whole access to drawing, published as the one instance. Operations given a render layer of
// 12 or more do nothing. "reserved" operations take their arguments and have no effect in this
// device. Colours handed in packed are 0xRRGGBBAA.
class elGraphicsDevice : public elSingleton<elGraphicsDevice> {
public:
    // Animates what the asynchronous loading render draws (the loading screen): its render runs
    // on that thread before each frame it builds, with the display periods the previous frame
    // took and the seconds of one period.
    class asyncRenderCallback {
    public:
        virtual ~asyncRenderCallback() = default;
        virtual void render(uint32_t frames, float period) = 0;
    };

    using ModelCache = elResourceManager<wsModel, elModelResource>;
    using TextureSetCache = elResourceManager<wsTextureSet, elTextureResource>;
    using AnimationCache = elResourceManager<wsAnimation, elAnimationResource>;

    ~elGraphicsDevice() override = default;

    // --- Screens, display, projection --------------------------------------------------------
    virtual int32_t getScreenCount() = 0;
    virtual int32_t reservedScreenQuery(int32_t value) = 0;
    // Width / height of the screen at most 14/9.
    virtual bool isNarrowScreen(int32_t screen) = 0;
    // Width and height of the screen in pixels; zero for a screen that does not exist.
    virtual float* getScreenSize(float size[2], int32_t screen) = 0;
    // The renderer's display period in seconds.
    virtual float getDisplayPeriod() = 0;
    // Where a world point lands in the viewport's pixel rectangle; false (x and y untouched)
    // behind the camera, false (but written) off the rectangle.
    virtual bool projectToScreen(const elCamera& camera, const elVec3& point, float& x, float& y,
                                 const elViewport& viewport) = 0;
    // The world points on the near and far planes under a point of the viewport (measured from
    // the viewport's own top-left corner). Always true.
    virtual bool unprojectFromScreen(const elCamera& camera, float x, float y, elVec3& nearPoint,
                                     elVec3& farPoint, const elViewport& viewport) = 0;
    // Unless mode is 1: the colour the renderer clears each frame to.
    virtual void setClearColour(const elVec4& colour, int32_t mode) = 0;
    virtual void reserved9(int32_t value) = 0;

    // --- Models ------------------------------------------------------------------------------
    // A model (or, for the name of a model group, each of its models), at once or queued.
    virtual void loadModel(const elModelResource& model, uint8_t asynchronous) = 0;
    virtual bool isModelLoaded(const elModelResource& model) = 0;
    virtual void unloadModelGroup(const elModelResource& model, uint8_t alsoTextures) = 0;
    virtual void purgeModels(uint8_t alsoTextures) = 0;
    // "graphics/<name>.p", else "graphics/<name>.bdae".
    virtual bool modelExists(const elModelResource& model) = 0;
    virtual bool loadGroupModels(const elModelResource& model) = 0;
    // The model's bounds size and centre; false while it has not loaded.
    virtual bool getModelBounds(const elModelResource& model, elVec3& size, elVec3& centre,
                                uint8_t sync) = 0;
    virtual bool findModelMesh(const elModelResource& model, const char* mesh, elVec3& position,
                               elVec3& first, elVec3& second, uint8_t sync) = 0;
    // Writes 0 and answers false.
    virtual bool reserved18(int32_t a, uint32_t& out, int32_t b) = 0;
    // Seconds of the model's own animation; 0 without one.
    virtual float getModelAnimationLength(const elModelResource& model) = 0;
    virtual void listModelGroupMeshes(const elModelResource& group,
                                      vectorfast<wsModelMeshRecord>& list) = 0;
    virtual void listModelMeshes(const elModelResource& model,
                                 vectorfast<wsModelMeshRecord>& list) = 0;
    virtual void setGroupMeshVisible(const elModelResource& group, int32_t modelIndex,
                                     uint32_t mesh, uint8_t visible) = 0;
    virtual void reserved23(int32_t a, int32_t b) = 0;
    virtual void reserved24(int32_t value) = 0;

    // --- Texture sets and animations ---------------------------------------------------------
    virtual void loadTextureSet(const elTextureResource& set, uint8_t asynchronous) = 0;
    virtual void unloadTextureSet(const elTextureResource& set) = 0;
    virtual void reserved27(int32_t value) = 0;
    virtual void holdTextureSet(const elTextureResource& set) = 0;
    virtual void releaseHeldTextureSets() = 0;
    virtual bool getTextureSize(const elTextureResource& set, const char* texture, float& width,
                                float& height) = 0;
    virtual void reserved31() = 0;
    virtual void loadAnimation(const elAnimationResource& animation, uint8_t asynchronous) = 0;
    virtual void unloadAnimation(const elAnimationResource& animation) = 0;
    virtual void purgeAnimations() = 0;
    // "graphics/<name>.anim.bdae".
    virtual bool animationExists(const elAnimationResource& animation) = 0;
    virtual bool getAnimationInfo(const elAnimationResource& animation, int32_t& frames,
                                  float& duration, vectorfast<std::string>* names,
                                  uint8_t sync) = 0;
    // The pose of one channel's node at a frame (30 a second), loaded at once; false when the
    // animation has not loaded.
    virtual bool sampleAnimation(const elAnimationResource& animation, int32_t channel, float frame,
                                 uint8_t loop, elMatrix34& pose) = 0;
    // "raw:movies/<name>.bik"; no movie is ever played.
    virtual bool movieExists(const elTextureResource& texture) = 0;

    // --- Level rendering and contexts --------------------------------------------------------
    virtual void setupLevelRendering(const wsLevelRenderingOptions& options) = 0;
    // The three release bytes: shader level resources, shadow maps, tyre tracks.
    virtual void releaseLevelRendering(uint8_t shaders, uint8_t shadows, uint8_t tyreTracks) = 0;
    // Makes sure the visual has a render context of its kind (a group: each of its children).
    virtual void createVisualContext(elVisual* visual, int32_t layer) = 0;

    // --- Debug text --------------------------------------------------------------------------
    // Text attached to a world position, drawn where that point lands on screen in the viewport
    // (null for none).
    virtual void drawText3d(elViewport* viewport, const elVec3& position, int32_t colour,
                            const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
    // A line at column 1 of the thread's next row, white on black.
    virtual void printLine(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Text at a character cell.
    virtual void printAt(int32_t column, int32_t row, int32_t colour, const char* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    virtual void reserved45() = 0;
    // A coloured panel in character cells.
    virtual void addDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height,
                                   float r, float g, float b, float a) = 0;
    // On the game thread: moves the helper thread's output into the game thread's lists.
    virtual void flushDebugTexts(uint8_t skip) = 0;
    // Empties the calling thread's text and panel lists.
    virtual void clearDebugText() = 0;
    virtual void reserved49(int32_t a, int32_t b, int32_t c, int32_t d) = 0;

    // --- Render-layer settings and fades -----------------------------------------------------
    // Layer 0.
    virtual void setLayerEffect3(uint8_t on, float r, float g, float b, float a) = 0;
    virtual void setLayerEffect3Packed(uint8_t on, uint32_t colour) = 0;
    // The screen overlay colour the game sets as a level loads and as the back end lets go:
    // layer 0's effect-3 switch and colour, which the renderer reads from the frame's copy.
    void setOverlayColour(uint8_t on, uint32_t colour) { setLayerEffect3Packed(on, colour); }
    // Layer 0, and only when the switch changes: waits until the next packet is free first.
    virtual void setGlowColour(uint8_t on, uint32_t colour) = 0;
    virtual void setLayerDepthOfField(uint8_t on, float d1, float d2, float d3, float d4, float d5,
                                      float d6, int32_t layer) = 0;
    virtual void enableLayerDepthOfField(uint8_t on, float ignored, int32_t layer) = 0;
    virtual void reserved55(int32_t a, int32_t b) = 0;
    virtual void reserved56(int32_t a, int32_t b) = 0;
    virtual void setLayerEffect0(uint8_t on, const elVec3& vector, const float values[6],
                                 int32_t layer) = 0;
    virtual void setLayerEffect1(uint8_t on, int32_t integer, const elVec3& vector, uint8_t byte,
                                 int32_t layer) = 0;
    // With the switch off only the switch changes.
    virtual void setLayerGodRayBlur(uint8_t on, float r, float g, float b, float a,
                                    const elVec3& light, float s1, float s2, float s3,
                                    int32_t layer) = 0;
    virtual void reserved60(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
    virtual void setLayerGodRayBlurAlt(uint8_t on, float r, float g, float b, float a,
                                       const elVec3& light, float s1, float s2, float s3,
                                       int32_t layer) = 0;
    virtual void reserved62(const float values[11]) = 0;
    virtual void setLayerGodRays(uint8_t on, float r, float g, float b, float a, float q1, float q2,
                                 float q3, int32_t layer) = 0;
    virtual void setLayerGodRayBloom(uint8_t on, float r, float g, float b, float a,
                                     float threshold, int32_t layer) = 0;
    virtual void setLayerEffect11(uint8_t on, const float scale[2], float strength,
                                  int32_t layer) = 0;
    virtual void setLayerTonemap(uint8_t on, float rate, int32_t layer) = 0;
    virtual void setLayerColourGrading(float value, const elVec3& mid, const elVec3& low,
                                       const elVec3& high, const elVec3& shadowGamma,
                                       const elVec3& highlightGamma, const elVec3& shadowTint,
                                       const elVec3& highlightTint, int32_t layer) = 0;
    virtual void setLayerColourOffsets(uint8_t on, const elVec4 colours[3], const elVec3& power,
                                       const elVec2 offsets[3], float alpha, int32_t layer) = 0;
    virtual void setLayerMotionBlur(uint8_t on, float m1, float m2, float m3, int32_t layer,
                                    int32_t captureIndex) = 0;
    virtual void setLayerEffect8(uint8_t on, float v1, float v2, float v3, float v4,
                                 int32_t layer) = 0;
    virtual void setLayerEffect14(uint8_t on, float pixelSize, int32_t layer) = 0;
    virtual void enableLayerEffect15(uint8_t on, int32_t layer) = 0;
    virtual void setLayerFloat(int32_t layer, float value) = 0;
    // Channel 0 or 1 of a layer; screens other than 0 and 2 are ignored.
    virtual void setLayerFade(float value, int32_t channel, int32_t layer, int32_t screen) = 0;

    // --- Tyre tracks -------------------------------------------------------------------------
    virtual void addTyreTrackPoint(int32_t track, uint8_t touching, const elVec3& position,
                                   const elVec3& normal, const elVec2& u, float halfWidth,
                                   float vScale, const elVec4& colour) = 0;
    virtual void resetTyreTracks() = 0;
    virtual void reserved77(const int32_t values[10]) = 0;
    virtual void reserved78() = 0;
    // Writes 0 and returns the out argument.
    virtual uint32_t* reserved79(uint32_t& out, int32_t value) = 0;

    // --- Asynchronous loading render ---------------------------------------------------------
    virtual void startAsyncRendering(asyncRenderCallback* callback) = 0;
    virtual void stopAsyncRendering() = 0;
    virtual bool isAsyncRendering() = 0;
    virtual void* reserved83() = 0;
    virtual void* reserved84() = 0;
    virtual void* reserved85() = 0;
    virtual void* reserved86() = 0;
    // The display-settings interface of the same object; null where there is none.
    virtual elGraphicsDevicePC* getPC() = 0;
    virtual void* reserved88() = 0;
    virtual void* reserved89() = 0;
    virtual void* reserved90() = 0;
    virtual void* reserved91() = 0;

    // --- Caches ------------------------------------------------------------------------------
    virtual ModelCache* getModelCache(int32_t ignored) = 0;
    virtual TextureSetCache* getTextureSetCache(int32_t ignored) = 0;
    virtual AnimationCache* getAnimationCache(int32_t ignored) = 0;
    // Make the cache if absent; null.
    virtual void* touchModelCache() = 0;
    virtual void* touchTextureSetCache() = 0;
    virtual void* touchAnimationCache() = 0;
    virtual void* reserved98() = 0;
    virtual void reserved99() = 0;
    virtual void* reserved100() = 0;
    // The mip bias of the materials of that name in every cached model.
    virtual void setModelsMipBias(const char* material, float bias) = 0;
    virtual bool isWindowForeground() = 0;
};
