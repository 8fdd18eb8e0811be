#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "platform/graphics/pfConstantTable.h"
#include "platform/graphics/pfMatrix.h"

class elVisual3d;
class elVisualShader;
class pfBaseTexture;
class pfPixelProgram;
class pfVertexProgram;
class wsAnimation;
class wsVisualContext;
class wsVisualShadowContext;
struct wsModelMaterial;
struct wsModelParameter;
struct wsViewportRenderData;

// One program slot: the programs and their constant tables, owned by the shader manager and
// lent to the shader objects built on them.
struct wsShaderProgramRecord {
    pfVertexProgram* vertexProgram = nullptr;
    pfConstantTable* vertexTable = nullptr;
    pfPixelProgram* pixelProgram = nullptr;
    pfConstantTable* pixelTable = nullptr;
    // The pixel program again with a fog that leaves every colour as it is, drawn for views
    // without fog; it reads its constants through pixelTable. Null for a program without fog.
    pfPixelProgram* fogFreePixelProgram = nullptr;
};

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
    static int32_t lastHandleSet() { return s_lastHandleSet; }

    // The handle of the top-level constant of exactly that name; 0 when none (or no table).
    static pfConstantHandle findConstant(const char* name, pfConstantTable* table);

    virtual ~wsShader() = default;
    wsShader(const wsShader&) = delete;
    wsShader& operator=(const wsShader&) = delete;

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
    // Stores this shader's handles of the material's named parameters (pixel slot of its
    // handle set): "g_specularPower", "g_specularScale", "g_ambientColor", "g_diffuseColor",
    // "g_specularColor", "maskColor", "shadowColor", names compared ignoring case.
    virtual void bindMaterialParameters(wsModelMaterial& material);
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

    // The material's parameter values into this shader's tables; skipped (unless forced) for a
    // material without parameters and for the material and handle set applied last.
    void applyMaterialParameters(const wsModelMaterial* material, bool force);
    // The fog constants of fog set 0 or 1 of the view. While this shader's pixel program is on
    // the device, the fog-free form of it replaces it for a fog that changes no colour, and
    // the full one comes back for a fog that does.
    void setFogConstants(uint32_t set, const wsViewportRenderData& view);
    // No fog: params 0, colour 1, height params at the largest float; the fog-free program as
    // for setFogConstants.
    void disableFog();
    // "shadowMapPos" from the caster and its map (the renderer's blank texture when it has none
    // this frame) on stage 15 with linear filtering; nothing for a shader without the constant.
    void bindShadowMap(wsVisualShadowContext* caster);

    int32_t handleSet() const { return handleSet_; }
    pfVertexProgram* vertexProgram() const { return vertexProgram_; }
    pfPixelProgram* pixelProgram() const { return pixelProgram_; }
    pfPixelProgram* fogFreePixelProgram() const { return fogFreePixelProgram_; }
    pfConstantTable* vertexTable() const { return vertexTable_; }
    pfConstantTable* pixelTable() const { return pixelTable_; }

protected:
    // A named parameter this class binds: its constant handle and whether it is a vertex one.
    struct Binding {
        const char* name;
        pfConstantHandle handle;
        bool vertex;
    };
    // The constants of the common lit pattern.
    struct LitHandles {
        pfConstantHandle worldViewProjection = 0, world = 0, worldInverse = 0, cameraPos = 0,
                         lightDir = 0;
        pfConstantHandle lightAmbient = 0, lightDiffuse = 0, lightSpecular = 0;
    };

    wsShader(const wsShaderProgramRecord& program, int32_t handleSet = 0);

    static pfDevice* device();
    static pfMatrix identity();
    static pfVector4 vector(const float* xyzw) { return {xyzw[0], xyzw[1], xyzw[2], xyzw[3]}; }
    static pfVector4 vector(const elVec4& v) { return {v.x, v.y, v.z, v.w}; }
    // A per-mesh value of a visual's shader block into value; false, leaving value as it was,
    // for a mesh index outside the list.
    static bool meshValue(const vectorfast<float>& list, int32_t mesh, float& value) {
        if (mesh < 0 || static_cast<size_t>(mesh) >= list.size()) return false;
        value = list[static_cast<size_t>(mesh)];
        return true;
    }

    pfConstantHandle vertexConstant(const char* name) const;
    pfConstantHandle pixelConstant(const char* name) const;
    // The fifteen base handles.
    void lookupBaseConstants();
    void lookupLit(LitHandles& lit) const;

    // Setters that skip a null handle.
    static void set(pfConstantTable* table, pfConstantHandle handle, float x, float y, float z,
                    float w);
    static void set(pfConstantTable* table, pfConstantHandle handle, const pfVector4& v);
    static void set(pfConstantTable* table, pfConstantHandle handle, float value);
    static void setInt(pfConstantTable* table, pfConstantHandle handle, int32_t value);
    static void setMatrix(pfConstantTable* table, pfConstantHandle handle, const pfMatrix& m);
    static void setMatrixTransposed(pfConstantTable* table, pfConstantHandle handle,
                                    const pfMatrix& m);
    // "g_repositionParams" in both tables.
    void setReposition(const wsViewportRenderData& view);

    // Both programs on the device.
    void setPrograms();
    // The full pixel program (fogged) or the fog-free one, when either is the one on the
    // device: another shader's program stays.
    void useFogProgram(bool fogged);
    // The common lit pattern: begin copies the view-projection, sets the programs, camera,
    // first light, the material defaults and fog set 0; setObject the world matrices, the
    // caster's shadow map and the material's parameters.
    void beginLit(const wsViewportRenderData& view, const LitHandles& lit, float specularPower);
    // world times the view-projection begin copied.
    void setWorldViewProjection(pfConstantHandle handle, const pfMatrix& world);
    void setWorldMatrices(const pfMatrix& world, const LitHandles& lit);
    // Camera position and the first light's (negated) direction and colours.
    void setViewLight(const wsViewportRenderData& view, const LitHandles& lit);
    // A material layer's animated texture transform: the 2x2 matrix and the offset.
    void setTextureAnimation(const wsAnimation* animation, int32_t channel, float time,
                             pfConstantHandle transform, pfConstantHandle translation);
    void setObjectLit(const pfMatrix& world, wsVisualContext* context,
                      const wsModelMaterial* material, const LitHandles& lit);
    // The material defaults of the lit pattern (pixel).
    void setMaterialDefaults(float specularPower);
    // Stores the handles of the bindings whose names the material's parameters carry; then
    // subclasses call the base operation.
    void bindNamed(wsModelMaterial& material, std::initializer_list<Binding> bindings);
    // A texture on a stage with linear filtering, no mips, bias 0, anisotropy 1.
    static void bindLinear(uint32_t stage, pfBaseTexture* texture, bool mips = false);
    // The shadow caster of a context (null for a context that casts none).
    static wsVisualShadowContext* casterOf(wsVisualContext* context);
    // The per-visual shader block of a 3D context, or null.
    static elVisualShader* blockOf(wsVisualContext* context);

    pfVertexProgram* vertexProgram_;
    pfConstantTable* vertexTable_;
    pfPixelProgram* pixelProgram_;
    pfConstantTable* pixelTable_;
    pfPixelProgram* fogFreePixelProgram_;
    int32_t handleSet_;
    pfMatrix viewProjection_{};

    pfConstantHandle repositionVertex_ = 0;
    pfConstantHandle repositionPixel_ = 0;
    pfConstantHandle fogParams_ = 0;
    pfConstantHandle fogColour_ = 0;
    pfConstantHandle fogHeight_ = 0;
    pfConstantHandle shadowMapPos_ = 0;
    pfConstantHandle alpha_ = 0;
    pfConstantHandle specularScale_ = 0;
    pfConstantHandle specularPower_ = 0;
    pfConstantHandle ambientColour_ = 0;
    pfConstantHandle diffuseColour_ = 0;
    pfConstantHandle specularColour_ = 0;
    pfConstantHandle maskColour_ = 0;
    pfConstantHandle shadowColour_ = 0;
    pfConstantHandle skinMatrices_ = 0;

private:
    static inline const wsModelMaterial* s_lastMaterial = nullptr;
    static inline int32_t s_lastHandleSet = -1;
};
