#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual.h"

// Where a 2D visual is placed in a 3D view instead of on the screen: the camera whose view and
// projection it is drawn with, its transform, a tint, and its options. Made by the UI code that
// places sprites in 3D.
struct elVisual2dPlacement : elSSPBase {
    // Only an active placement is used; an inactive one leaves the sprite unplaced.
    uint8_t active = 1;
    // The transform is first turned over in y.
    uint8_t mirrored = 0;
    // Drawn with the depth test (less-or-equal).
    uint8_t depthTest = 0;
    uint8_t cullClockwise = 0;
    uint8_t cullCounterClockwise = 0;
    elSSP<elCamera> camera;
    elMatrix34 transform;
    elVec4 tint{1.0f, 1.0f, 1.0f, 1.0f};
};

// One vertex of a 2D visual's own triangle list.
struct elVisual2dVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t colour = 0xFFFFFFFF;  // 0xRRGGBBAA
    float u = 0.0f;
    float v = 0.0f;
};

// A 2D visual: a textured quad in screen space (or placed in a 3D view), for HUD elements, menu
// graphics, images and text, whose glyphs hang under it as child quads. The 2D context copies
// every field once a frame; nothing has to be signalled. Game and UI threads write the fields
// directly; the setters below keep the frame grid consistent.
class elVisual2d : public elVisual, public elPooled<elVisual2d, 640> {
public:
    using elPooled<elVisual2d, 640>::operator new;
    using elPooled<elVisual2d, 640>::operator delete;

    // One quad of a text or a composed sprite. Its corner is the previous child's corner plus
    // offset times the visual's scale; the first child and one that starts a new line measure
    // from the quad's own first corner. Its size is a fraction of the texture's.
    class child : public elSSPBase, public elPooled<child, 2560> {
    public:
        ~child() override = default;

        float uvRect[4] = {};  // u0, v0, u1, v1
        elVec2 offset;
        uint8_t newLine = 0;
        elVec2 size;
        elSSP<child> next;
    };

    // How the own triangle list forms triangles.
    enum PrimitiveMode : int32_t { kStrip = 0, kFan = 1, kList = 2 };

    elVisual2d();
    elVisual2d(const elTextureResource& set, const elTextureResource& name);
    ~elVisual2d() override;

    void setPosition(float x, float y) { position = elVec2(x, y); }
    void setScale(float x, float y) { scale = elVec2(x, y); }
    void setUVMin(float u, float v) { uvMin = elVec2(u, v); }
    void setUVMax(float u, float v) { uvMax = elVec2(u, v); }
    void setColour(float r, float g, float b, float a) { colour = elVec4(r, g, b, a); }
    // The grid that frames divide the texture (or textureRect) into; 0 counts as 1.
    void setFrameGrid(uint32_t columns, uint32_t rows);
    // Shows a frame (-1: the whole texture); nothing for the frame shown unless forced.
    void setFrame(int32_t frame, bool force);
    void setFrameAnimation(int32_t firstFrame, int32_t lastFrame, float frameTime);
    void setTextureRect(const elVec2& min, const elVec2& max);
    void setUVRotation(const elVec2& target, const elVec2& source, float cosine, float sine);
    // Replaces the child list; a list let go is taken down one child at a time, never by a
    // chain of destructors.
    void setChildren(child* head);

    // The texture coordinates of a frame of the grid (-1: the whole texture).
    static void frameRect(int32_t frame, uint32_t columns, float cellWidth, float cellHeight,
                          const float textureRect[4], elVec2& uvMin, elVec2& uvMax);

    elTextureResource textureSet;
    elTextureResource texture;
    elVec2 position;
    elVec2 scale{1.0f, 1.0f};
    elVec2 frameSize{1.0f, 1.0f};
    elVec2 uvMin;
    elVec2 uvMax{1.0f, 1.0f};
    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 secondColour{1.0f, 1.0f, 1.0f, 1.0f};
    // 3 x vertical + horizontal: 0 top left ... 8 bottom right; anything else a quad of no size.
    int32_t anchor = 0;
    elSSP<elVisual2dPlacement> placement;
    elSSP<child> children;
    // 0: colour x secondColour everywhere; 1: colour on top, secondColour below; 2: colour on
    // the left, secondColour on the right.
    int32_t colourMode = 0;
    float angle = 0.0f;
    uint8_t rotateAboutPoint = 0;
    elVec2 rotationPoint;
    uint8_t scaleAboutPivot = 0;
    elVec2 pivot;
    uint8_t passFlagA = 0;
    uint8_t passFlagB = 0;
    uint8_t additive = 0;
    uint8_t useFade = 0;
    uint8_t movieFinished = 0;
    uint8_t extraFlags[2] = {1, 0};
    int32_t movieValues[2] = {};
    // A viewport-wide fade drawn before the quad: to white when positive, to black when negative.
    float fade = 0.0f;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    uint32_t columns = 1;
    uint32_t rows = 1;
    int32_t currentFrame = -1;
    int32_t animFirstFrame = 0;
    int32_t animLastFrame = 0;
    float animFrameTime = 0.0f;
    vectorfast<elVisual2dVertex> vertices;
    int32_t primitiveMode = kStrip;
    elVec2 uvPivotTarget;
    elVec2 uvPivotSource;
    float uvCos = 1.0f;
    float uvSin = 0.0f;
    // 1 wraps the coordinate; any other value clamps.
    int32_t wrapU = 0;
    int32_t wrapV = 0;
    int32_t blendMode = 0;
    uint32_t blendParameter = 0;
    // Min u, min v, max u, max v of the part the grid divides; a negative min u: the whole.
    float textureRect[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};
