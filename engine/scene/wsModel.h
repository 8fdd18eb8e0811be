#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/files/elFileImage.h"
#include "engine/files/elResourceFileInstance.h"
#include "engine/files/elResourceHandle.h"
#include "engine/files/wsQueuedFileRead.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/scene/wsTextureSet.h"

class pfIndexBuffer;
class pfVertexBuffer;
struct wsTextureRecord;

// A model: one model file ("graphics/<name>.bdae", or a text ".x" mesh) with its materials,
// meshes and primitives, the animation of the same name and the texture pack of its directory
// ("graphics/<dir>/textures/batchtextures.brres"). The model cache creates one per name and loads
// it at once or through the load queue; the 3D context draws it, the animation blender poses its
// meshes. Everything in the file is checked at load (offsets, counts, indices, names, the mesh
// hierarchy), so users may read the records without checking again.
//
// Game thread, except createDeviceBuffers, which runs on the render thread before the first draw
// and is the only code touching indexBuffer, vertexBuffers and deviceReady.
class wsModel : public elResourceFileInstance<elModelResource> {
public:
    // The model cache's factory: an asynchronous model waits for its turn in the load queue and
    // loads its file on the loader thread; any other loads at once.
    static elSSP<wsModel> create(const elModelResource& name, bool asynchronous);

    ~wsModel() override;

    bool load(const char* name) override;
    void startLoad() override;
    void updateLoad() override;

    // Render thread: the index buffer and one vertex buffer per non-empty stream; true at once
    // when they exist. A failure leaves nothing made, so the next draw tries again.
    bool createDeviceBuffers();
    // Render thread, once the buffers exist: each primitive's colour shader stores its constant
    // handles of the material's named parameters.
    void bindShaderParameters();

    // The first mesh of that name (ignoring case): its position and its two vectors turned by
    // its transform.
    bool findMesh(const char* meshName, elVec3& position, elVec3& first, elVec3& second) const;
    // Sets the mip bias of stages 0-3 to -bias for the materials of that name (both cut at
    // "_DR", the wanted one with ':' read as '_').
    void setMaterialMipBias(const char* materialName, float bias);

    uint32_t meshCount() const { return header ? header->meshCount : 0; }
    // The primitive list of a mesh: primitive indices, ended by -1.
    const int16_t* primitiveList(const wsModelMesh& mesh) const {
        return primitiveLists + mesh.firstListEntry;
    }
    // The run of named parameters of a material of a bound model (null when it has none).
    static wsModelParameter* parametersOf(const wsModelMaterial& material);
    // Texture slot s of a material (null when it has no texture).
    wsTextureRecord* materialTexture(uint32_t material, uint32_t slot) const {
        return materialTextures[size_t(material) * wsModelMaterial::kTextureSlots + slot];
    }
    bool isMeshVisible(uint32_t mesh) const { return meshVisible[mesh / 8] >> (mesh % 8) & 1; }
    void setMeshVisible(uint32_t mesh, bool visible);

    // Skin groups: bone count (0 out of range), the mesh that is bone j (-1 out of range) and the
    // group's inverse bind transforms (null out of range).
    uint32_t skinBoneCount(int32_t group) const;
    int32_t skinBoneMesh(int32_t group, uint32_t bone) const;
    const elMatrix34* skinInverseBinds(int32_t group) const;

    // The texture pack's path for a model name: its directory (empty without '/') under
    // "graphics/", then "/textures/batchTextures.brres".
    static std::string texturePackPath(const char* modelName);

    uint32_t fileSize = 0;
    uint8_t isXModel = 0;
    elFileImage image;
    const wsModelHeader* header = nullptr;
    wsModelMaterial* materials = nullptr;
    const wsModelParameter* materialParameters = nullptr;
    wsModelPrimitive* primitives = nullptr;
    wsModelMesh* meshes = nullptr;
    const int16_t* primitiveLists = nullptr;
    const uint8_t* vertexData = nullptr;
    const uint8_t* indexData = nullptr;
    // One bit per mesh, every one set after loading.
    vectorfast<uint8_t> meshVisible;
    float boundsHalfLargest = 0.0f;
    // Half the length of the bounds size vector.
    float boundsRadius = 0.0f;

    pfIndexBuffer* indexBuffer = nullptr;
    pfVertexBuffer* vertexBuffers[wsModelHeader::kStreams] = {};
    // Set last by createDeviceBuffers; read by the render thread only.
    uint8_t deviceReady = 0;

    wsTextureSetHandle texturePack;
    wsAnimationHandle animation;
    uint8_t queuedLoad = 0;

private:
    struct SkinGroup {
        uint32_t boneCount = 0;
        const int32_t* boneMeshes = nullptr;
        const elMatrix34* inverseBinds = nullptr;
    };

    wsModel() = default;

    // Bytes [begin, end) of the file.
    struct Span {
        uint64_t begin;
        uint64_t end;
    };
    // Checks the whole file held in image and points the section pointers into it; false (with
    // nothing pointed at, and refusal naming what is out of place) for anything out of place.
    bool parseHeader(const char*& refusal);
    // The checks; null when the file is sound, else what is wrong with it.
    const char* parseFile();
    bool checkSections();
    bool checkPrimitives();
    // The mesh and skin checks add the parts of the file they found in use to readParts.
    bool checkMeshes(vectorfast<Span>& readParts);
    bool checkSkin(vectorfast<Span>& readParts);
    // The records written after the checks share no byte with each other or with readParts.
    bool checkOverlaps(vectorfast<Span>& readParts) const;
    void clearSections();
    // Textures and animation channels of the materials and meshes, layouts of the primitives.
    // False (named as the file at path that failed) when the model has no vertices or no
    // indices.
    bool bindMaterials(const char* path);
    bool loadXModel(const char* path);
    // A texture pack or animation requested for a queued load: when it is still pending it
    // starts at once and holds the load queue, with this model moved first after it.
    template <class Handle>
    void requestDependent(Handle& handle);
    void requestAnimation();

    vectorfast<wsTextureRecord*> materialTextures;
    vectorfast<SkinGroup> skinGroups_;
    wsQueuedFileRead read_;
    wsTextureSetHandle pendingPack_;
    wsAnimationHandle pendingAnimation_;
    uint8_t animationRequested_ = 0;
};

// The model cache and its handles (one use of a cached model each).
using wsModelCache = elResourceManager<wsModel, elModelResource>;
using wsModelHandle = elResourceHandle<wsModel, elModelResource>;
