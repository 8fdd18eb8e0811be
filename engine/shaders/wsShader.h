#pragma once

#include <cstdint>

#include "platform/graphics/pfConstantTable.h"
#include "platform/graphics/pfMatrix.h"

class elVisual3d;
class pfPixelProgram;
class pfVertexProgram;
class wsAnimation;
class wsVisualContext;
struct wsModelMaterial;
struct wsViewportRenderData;

// One vertex and one pixel program with the constant handles and per-draw logic that feed them.
// The shader manager builds every object once and lists it in its tables; the passes and the
// contexts drive each draw: begin per state group, then per draw setObject, setFloat (or the
// texture animation pair), setSkinMatrices for skinned meshes, the draw, and end. The programs
// and their tables belong to the manager. Render thread, except classify and
// loadMaterialTextures, which run where models bind and contexts are made (the game thread).
class wsShader {
public:
    // The process-wide material-parameter cache: whoever starts a new state group resets it, so
    // that the group's first draw applies its material again.
    static void resetMaterialCache();
    static const wsModelMaterial* lastMaterial() { return s_lastMaterial; }

    // The handle of the top-level constant of exactly that name; 0 when none (or no table).
    static pfConstantHandle findConstant(const char* name, pfConstantTable* table);

    virtual ~wsShader() = default;

    // For debug labels; may be null.
    virtual const char16_t* name() = 0;
    // Copied into the 3D context's sort key so that draws of one shader group together.
    virtual uint8_t flags() { return 0; }
    virtual void acquireResources() {}
    virtual void releaseResources() {}
    // May set the material's render bucket.
    virtual void classify(wsModelMaterial& /*material*/) {}
    virtual bool wantsMaterialTextures() { return false; }
    // The 3D context adds a depth-only draw (shader 229) before this shader's draws.
    virtual bool wantsDepthPrepass() { return false; }
    virtual void bindMaterialParameters(wsModelMaterial& /*material*/) {}
    virtual void loadMaterialTextures(elVisual3d* /*visual*/) {}
    // Per state group: the programs and the per-view constants.
    virtual void begin(wsViewportRenderData& view) = 0;
    // Per draw: world-dependent constants. world is a row-vector matrix; context and material
    // may be null.
    virtual void setObject(const pfMatrix& /*world*/, wsVisualContext* /*context*/,
                           const wsModelMaterial* /*material*/, int32_t /*mesh*/) {}
    virtual void setTextureMatrix(const pfMatrix& /*matrix*/) {}
    // "alphaValue" (pixel).
    virtual void setFloat(float alpha);
    virtual void setTextureTransform(const wsAnimation* /*animation*/, int32_t /*channel*/,
                                     float /*time*/) {}
    // "alphaValue" = alpha times the channel's animated alpha (component 3) when it has one.
    virtual void setLayerFloat(const wsAnimation* animation, int32_t channel, float time,
                               float alpha);
    // "skinMatrixArray" (vertex) from count matrices, transposed; nothing without matrices.
    virtual void setSkinMatrices(const pfMatrix* matrices, uint32_t count, int32_t palette,
                                 wsVisualContext* context);
    // After each draw: restores what setObject changed.
    virtual void end() {}
    virtual void onLostDevice() {}
    virtual bool onResetDevice() { return true; }

protected:
    wsShader(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
             pfPixelProgram* pixelProgram, pfConstantTable* pixelTable, int32_t handleSet = 0);
    // Both programs on the device.
    void setPrograms();

    pfVertexProgram* vertexProgram_;
    pfConstantTable* vertexTable_;
    pfPixelProgram* pixelProgram_;
    pfConstantTable* pixelTable_;
    int32_t handleSet_;
    pfConstantHandle alphaHandle_ = 0;
    pfConstantHandle skinMatricesHandle_ = 0;

private:
    static inline const wsModelMaterial* s_lastMaterial = nullptr;
    static inline int32_t s_lastHandleSet = -1;
};
