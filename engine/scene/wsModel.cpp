/*
 * Loads a model file and binds it. create either loads at once through load or joins the load
 * queue. The queue then calls startLoad to begin an asynchronous read, and calls updateLoad
 * repeatedly until the read, the texture pack and the animation are done, in that order, before
 * parseHeader and bindMaterials run. bindMaterials resolves textures, animation channels, vertex
 * layouts and shaders into the parsed records. The remaining methods read those records for
 * meshes, materials and skin groups.
 */
#include "engine/scene/wsModel.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/core/elLoadFailure.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

constexpr uint32_t kPathBytes = 256;

bool modelPath(char (&path)[kPathBytes], const char* name, const char* extension) {
    // A truncated result counts as failure. For example, a 250-character name with "graphics/" and
    // ".x" needs 261 bytes and is refused.
    const int32_t length = formatString(path, kPathBytes, "graphics/%s%s", name, extension);
    return length >= 0 && static_cast<uint32_t>(length) < kPathBytes;
}

bool fileExists(const char* path) {
    elFileManager* files = elFileManager::getInstance();
    return files && files->fileExists(path);
}

// A name field of the file as a string (fields need not be terminated within their size).
template <size_t N>
std::string field(const char (&text)[N]) {
    // strnlen stops at N, so an unterminated field of N bytes still gives a string of N
    // characters.
    return std::string(text, strnlen(text, N));
}

// The part of a name before "_DR" (the whole name without it).
std::string cutAtDr(std::string name) {
    // For example, "metal_DR2" becomes "metal". Only the first "_DR" counts.
    const size_t at = name.find("_DR");
    if (at != std::string::npos) name.resize(at);
    return name;
}

}  // namespace

elSSP<wsModel> wsModel::create(const elModelResource& name, bool asynchronous) {
    // nothrow allocation: when it fails, the empty pointer is returned without loading.
    elSSP<wsModel> model(new (std::nothrow) wsModel());
    if (!model) return model;
    model->name = name;
    if (asynchronous) {
        model->queuedLoad = model->joinLoadQueue();
    } else {
        // A synchronous load reports its success or failure to the resource base straight away.
        model->finishLoad(model->load(name.getString()));
    }
    return model;
}

wsModel::~wsModel() {
    wsRenderer* renderer = wsRenderer::get();
    // Buffers go on the render thread, which may still hold them bound.
    if (renderer) {
        renderer->textureQueue.queueResourceRelease(indexBuffer);
        for (pfVertexBuffer* buffer : vertexBuffers)
            renderer->textureQueue.queueResourceRelease(buffer);
    }
    // After releasing the buffers, the model leaves the load queue and cancels any read still
    // running.
    leaveLoadQueue();
    read_.cancel();
}

std::string wsModel::texturePackPath(const char* modelName) {
    const std::string text = modelName;
    const size_t slash = text.rfind('/');
    // "cars/red" gives "graphics/cars/textures/batchTextures.brres". A name without '/' gives an
    // empty directory, so "tree" gives "graphics//textures/batchTextures.brres".
    const std::string directory = slash == std::string::npos ? "" : text.substr(0, slash);
    return "graphics/" + directory + "/textures/batchTextures.brres";
}

bool wsModel::load(const char* modelName) {
    char path[kPathBytes];
    // A text ".x" model is used only when its path fits and the file exists. Otherwise the binary
    // ".bdae" file is read whole and checked.
    if (modelPath(path, modelName, ".x") && fileExists(path)) {
        if (!loadXModel(path)) return false;
    } else {
        if (!modelPath(path, modelName, ".bdae")) {
            elReportLoadFailure(modelName, "the name is too long for a model path");
            return false;
        }
        if (!readFileImage(path, image)) {
            elReportUnreadableFile(path);
            return false;
        }
        fileSize = static_cast<uint32_t>(image.size());
        const char* refusal = nullptr;
        if (!parseHeader(refusal)) {
            elReportLoadFailure(path, refusal);
            image.release();
            return false;
        }
    }
    if (modelPath(path, modelName, ".anim.bdae") && fileExists(path)) {
        // Loaded synchronously (false). The handle is kept only when it holds an animation.
        wsAnimationHandle found(elAnimationResource(modelName), false);
        if (found) animation = std::move(found);
    }
    // A model's folder need not have a texture pack: one is asked for only when it is there.
    const std::string packPath = texturePackPath(modelName);
    if (fileExists(packPath.c_str())) {
        wsTextureSetHandle pack(elTextureResource(packPath.c_str()), false);
        if (pack.isLoaded()) {
            pack->usedByModel = 1;
            texturePack = std::move(pack);
        }
    }
    return bindMaterials(path);
}

void wsModel::startLoad() {
    // Started once; a second start (after dependent loads held the queue) changes nothing.
    if (!queuedLoad) return;
    // Cleared before anything can fail, so a repeated call returns at once. Every failure below
    // still ends the queued load.
    queuedLoad = 0;
    char path[kPathBytes];
    if (!modelPath(path, name.getString(), ".bdae")) {
        elReportLoadFailure(name.getString(), "the name is too long for a model path");
        finishQueuedLoad(false);
        return;
    }
    if (!read_.start(path)) {
        elReportUnreadableFile(path);
        finishQueuedLoad(false);
        return;
    }
    fileSize = static_cast<uint32_t>(read_.fileSize());
}

template <class Handle>
void wsModel::requestDependent(Handle& handle) {
    // Only a dependent that is still pending needs the queue. One already loaded or failed is left
    // alone.
    if (!handle || !handle->isPending()) return;
    if (elFileManager* files = elFileManager::getInstance()) {
        files->setCurrentResource(handle.get());
        files->setPriorityResource(this);
    }
    // Named current first: a load that ends inside its start leaves the queue, and the queue
    // must not stay held by it.
    handle->startLoad();
}

void wsModel::requestAnimation() {
    animationRequested_ = 1;
    char path[kPathBytes];
    // animationRequested_ is set before the checks, so a model without an animation file is not
    // asked again.
    if (!modelPath(path, name.getString(), ".anim.bdae") || !fileExists(path)) return;
    pendingAnimation_ = wsAnimationHandle(elAnimationResource(name.getString()), true);
    requestDependent(pendingAnimation_);
}

void wsModel::updateLoad() {
    if (queuedLoad) return;
    char path[kPathBytes];
    modelPath(path, name.getString(), ".bdae");  // it fitted when the load started
    if (read_.isActive()) {
        // done hands the image over and starts the texture pack. A short read or a cancellation
        // ends the load as failed. Any other result keeps waiting for a later call.
        const int32_t result = read_.poll();
        if (result == elReadResult::done) {
            image = std::move(read_.image());
            const std::string packPath = texturePackPath(name.getString());
            if (fileExists(packPath.c_str())) {
                pendingPack_ = wsTextureSetHandle(elTextureResource(packPath.c_str()), true);
                requestDependent(pendingPack_);
            }
        } else if (result == elReadResult::shortRead || result == elReadResult::cancelled) {
            if (result == elReadResult::shortRead) elReportUnreadableFile(path);
            read_.cancel();
            finishQueuedLoad(false);
        }
        return;
    }
    // The pack must finish before the animation is requested, then the animation must finish too.
    // The second check also holds later calls after the request.
    if (pendingPack_ && pendingPack_->isPending()) return;
    if (!animationRequested_) {
        requestAnimation();
        if (pendingAnimation_ && pendingAnimation_->isPending()) return;
    }
    if (pendingAnimation_ && pendingAnimation_->isPending()) return;

    const char* refusal = nullptr;
    // The header is parsed only now, after both dependents have settled. A bad file drops the
    // pending pack, the pending animation and the image.
    if (!parseHeader(refusal)) {
        elReportLoadFailure(path, refusal);
        pendingPack_.release();
        pendingAnimation_.release();
        image.release();
        finishQueuedLoad(false);
        return;
    }
    // A pack that failed, or was never requested, leaves texturePack as it was.
    if (pendingPack_.isLoaded()) {
        pendingPack_->usedByModel = 1;
        texturePack = std::move(pendingPack_);
    }
    pendingPack_.release();
    if (pendingAnimation_.isLoaded()) animation = std::move(pendingAnimation_);
    pendingAnimation_.release();
    finishQueuedLoad(bindMaterials(path));
}

bool wsModel::bindMaterials(const char* path) {
    const wsModelHeader& h = *header;
    wsTextureSet* pack = texturePack.get();
    wsAnimation* channels = animation.isLoaded() ? animation.get() : nullptr;
    materialTextures.clear();
    // One entry per material and slot, each null until the pack supplies a texture. Slot s of
    // material m is at m * kTextureSlots + s.
    materialTextures.resize(size_t(h.materialCount) * wsModelMaterial::kTextureSlots, nullptr);
    bool namesTextures = false;
    for (uint32_t m = 0; m < h.materialCount; ++m) {
        wsModelMaterial& material = materials[m];
        for (uint32_t slot = 0; slot < wsModelMaterial::kTextureSlots; ++slot) {
            std::string texture = field(material.textureNames[slot]);
            // Names are noted even without a pack, so a missing pack can be reported once below.
            namesTextures = namesTextures || !texture.empty();
            if (!pack || texture.empty()) continue;
            const size_t dot = texture.rfind('.');
            // The extension is dropped before the lookup: "wood.png" is looked up as "wood".
            if (dot != std::string::npos) texture.resize(dot);
            materialTextures[size_t(m) * wsModelMaterial::kTextureSlots + slot] =
                pack->findTexture(texture.c_str());
        }
        if (channels)
            material.animationNode = channels->findChannel(cutAtDr(field(material.name)).c_str());
        // The material's own place in the image leads the renderer to its parameter records;
        // their constant handles are the renderer's to fill.
        material.ownerModel =
            static_cast<uint32_t>(reinterpret_cast<uint8_t*>(&material) - image.data());
        if (wsModelParameter* parameters = parametersOf(material)) {
            for (uint32_t p = 0; p < material.parameterCount; ++p)
                std::memset(parameters[p].handles, 0, sizeof parameters[p].handles);
        }
    }
    for (uint32_t i = 0; i < h.meshCount; ++i) {
        wsModelMesh& mesh = meshes[i];
        if (channels) mesh.animationNode = channels->findChannel(field(mesh.name).c_str());
        for (const int16_t* entry = primitiveList(mesh); *entry != -1; ++entry) {
            wsModelPrimitive& primitive = primitives[*entry];
            primitive.declaration = vertexLayoutForFormat(primitive.key);
            // A primitive whose format has no vertex layout marks its material unsupported, and
            // its shader is chosen with that type code.
            if (primitive.declaration == 0)
                materials[primitive.material()].typeCode = wsModelMaterial::kUnsupportedType;
            wsModelMaterial& material = materials[primitive.material()];
            const uint32_t mask = isXModel ? wsShaderManager::kXMeshMask
                                           : primitive.key & wsShaderManager::kFormatMask;
            // The shader rules ask which of the first three textures the pack held.
            uint32_t found = 0;
            for (uint32_t slot = 0; slot < 3; ++slot)
                if (materialTexture(primitive.material(), slot)) found |= 1u << slot;
            wsShaderManager* shaders = wsShaderManager::get();
            primitive.shaderId = static_cast<int32_t>(
                shaders ? shaders->shaderForMaterial(mask, material, found)
                        : wsShaderManager::chooseShaderId(mask, material, found));
        }
    }
    // Textures named without a pack to take them from draw untextured: the pack is named once
    // (a pack that is there but failed has named itself already).
    if (!pack && namesTextures) elReportUnreadableFile(texturePackPath(name.getString()).c_str());
    // The model needs vertices in stream 0 and at least one index. Any other model fails after
    // binding.
    if (h.streamSizes[0] != 0 && h.indexCount != 0) return true;
    elReportLoadFailure(path, "no vertices in the first stream, or no indices");
    return false;
}

void wsModel::setMeshVisible(uint32_t mesh, bool visible) {
    // Checked per byte, so a mesh number past meshCount but inside the last byte is still stored.
    if (mesh / 8 >= meshVisible.size()) return;
    // For example, mesh 11 is bit 3 of byte 1, mask 0x08.
    const uint8_t bit = static_cast<uint8_t>(1u << (mesh % 8));
    if (visible) {
        meshVisible[mesh / 8] |= bit;
    } else {
        meshVisible[mesh / 8] &= static_cast<uint8_t>(~bit);
    }
}

bool wsModel::findMesh(const char* meshName, elVec3& position, elVec3& first,
                       elVec3& second) const {
    if (!header || meshName == nullptr) return false;
    for (uint32_t i = 0; i < header->meshCount; ++i) {
        const wsModelMesh& mesh = meshes[i];
        if (strcasecmp(field(mesh.name).c_str(), meshName) != 0) continue;
        const elMatrix34 transform = mesh.localTransform();
        position = transform.translation();
        // The two vectors are turned by the transform without being moved, while position is the
        // transform's translation.
        first = elVec3(mesh.firstVector[0], mesh.firstVector[1], mesh.firstVector[2]);
        second = elVec3(mesh.secondVector[0], mesh.secondVector[1], mesh.secondVector[2]);
        elMatrix34::rotateVector(first, transform);
        elMatrix34::rotateVector(second, transform);
        return true;
    }
    return false;
}

void wsModel::setMaterialMipBias(const char* materialName, float bias) {
    if (!header || header->materialCount == 0 || !materials || materialName == nullptr) return;
    char wanted[64];
    // The wanted name is cut to 63 characters. A colon becomes an underscore before both names are
    // cut at "_DR", so "body:DR" matches a material named "body_DR1".
    formatString(wanted, sizeof wanted, "%s", materialName);
    for (char& c : wanted) {
        if (c == ':') c = '_';
    }
    const std::string cut = cutAtDr(wanted);
    for (uint32_t m = 0; m < header->materialCount; ++m) {
        wsModelMaterial& material = materials[m];
        if (cutAtDr(field(material.name)) != cut) continue;
        // Every material that matches is changed, not only the first. The bias is stored negated.
        for (int stage = 0; stage < 4; ++stage) material.mipBias[stage] = -bias;
    }
}

uint32_t wsModel::skinBoneCount(int32_t group) const {
    if (group < 0 || static_cast<size_t>(group) >= skinGroups_.size()) return 0;
    return skinGroups_[static_cast<size_t>(group)].boneCount;
}

int32_t wsModel::skinBoneMesh(int32_t group, uint32_t bone) const {
    if (group < 0 || static_cast<size_t>(group) >= skinGroups_.size()) return -1;
    const SkinGroup& skin = skinGroups_[static_cast<size_t>(group)];
    // A bone past the group's count gives -1, as an out-of-range group does.
    return bone < skin.boneCount ? skin.boneMeshes[bone] : -1;
}

const elMatrix34* wsModel::skinInverseBinds(int32_t group) const {
    if (group < 0 || static_cast<size_t>(group) >= skinGroups_.size()) return nullptr;
    return skinGroups_[static_cast<size_t>(group)].inverseBinds;
}

wsModelParameter* wsModel::parametersOf(const wsModelMaterial& material) {
    // Valid only after bindMaterials has set ownerModel for the material.
    if (material.parameterCount == 0) return nullptr;
    // Materials and parameters share their model's image, whose header comes first.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&material) - material.ownerModel;
    const auto* header = reinterpret_cast<const wsModelHeader*>(base);
    auto* parameters =
        reinterpret_cast<wsModelParameter*>(const_cast<uint8_t*>(base) + header->parameterOffset);
    // The material's run starts firstParameter records into the model's parameter table.
    return parameters + material.firstParameter;
}
