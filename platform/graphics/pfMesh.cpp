/*
 * Makes meshes of one stream-0 vertex buffer and one index buffer on a device. pfMakeMesh checks
 * the request, works out the stride and the index width, and creates both buffers. cloneMesh and
 * the ".x" loader both make an empty mesh through it and then fill it through scoped locks. The
 * index width chosen at creation is recorded in options_, and the fill code reads it from there.
 * On any failure after creation the partly made mesh is released and the out pointer stays null.
 */
#include "platform/graphics/pfMesh.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/pfDevice.h"

namespace {

// The stride is the furthest element end, not a sum of sizes, so gaps and overlaps are allowed:
// elements at offsets 0 and 12 of sizes 12 and 8 give max(12, 20) = 20.
uint32_t strideOf(const std::vector<pfVertexElement>& declaration) {
    uint32_t stride = 0;
    for (const pfVertexElement& e : declaration) {
        stride = std::max<uint32_t>(stride, e.offset + pfDeclTypeSize(e.type));
    }
    return stride;
}

// Only float vectors have a width. Every other type gives 0, so convert never copies a partial
// value of a non-float type.
uint32_t floatWidth(pfDeclType type) {
    switch (type) {
        case pfDeclType::float1: return 1;
        case pfDeclType::float2: return 2;
        case pfDeclType::float3: return 3;
        case pfDeclType::float4: return 4;
        default: return 0;
    }
}

// Copies one attribute of one vertex into another layout's element.
void convert(const uint8_t* from, pfDeclType fromType, uint8_t* to, pfDeclType toType) {
    // The same type is copied byte for byte. Otherwise the target is zeroed and only the leading
    // floats both types share are copied: float3 to float2 copies 8 bytes, float2 to float4 copies
    // 8 and leaves z and w zero, and any mismatch involving a non-float type stays all zeros.
    uint32_t toSize = pfDeclTypeSize(toType);
    if (fromType == toType) {
        std::memcpy(to, from, toSize);
        return;
    }
    std::memset(to, 0, toSize);
    uint32_t fromWidth = floatWidth(fromType), toWidth = floatWidth(toType);
    if (fromWidth && toWidth) std::memcpy(to, from, std::min(fromWidth, toWidth) * 4);
}

// A locked buffer released at the end of a scope.
template <typename Buffer>
struct Locked {
    Buffer* buffer;
    void* data = nullptr;
    pfResult result;
    // Offset 0 and size 0 are passed to lock, and the result is kept so the caller decides whether
    // data may be used.
    Locked(Buffer* b, uint32_t flags) : buffer(b) { result = b->lock(0, 0, &data, flags); }
    ~Locked() {
        // Unlock only after a successful lock. Several Locked objects in one scope unlock in
        // reverse order of declaration.
        if (!pfFailed(result)) buffer->unlock();
    }
};

}  // namespace

// This also runs for meshes whose creation failed, when one or both buffer pointers are still
// null.
pfMesh::~pfMesh() {
    pfSafeRelease(vertexBuffer_);
    pfSafeRelease(indexBuffer_);
}

pfResult pfMakeMesh(pfDevice* device, uint32_t options, std::vector<pfVertexElement> declaration,
                    uint32_t vertices, uint32_t faces, pfMesh** mesh) {
    // The out pointer is checked first so that *mesh can be nulled for every later failure.
    if (!mesh) return pfResults::invalidCall;
    *mesh = nullptr;
    // The limit keeps the largest index buffer, faces * 3 * 4 bytes, within 32 bits: 0xFFFFFFFF /
    // 12 = 357913941 faces.
    if (!device || vertices == 0 || faces == 0 || declaration.empty() || faces > 0xFFFFFFFFu / 12) {
        return pfResults::invalidCall;
    }
    for (const pfVertexElement& e : declaration) {
        if (e.stream != 0) return pfResults::invalidCall;
    }
    // 32-bit indices are used when asked for or when the vertex count passes 0xFFFF, so 70000
    // vertices get 32-bit indices even without the option.
    bool wide = (options & pfMeshOption::use32BitIndices) || vertices > 0xFFFF;
    pfPool pool = (options & pfMeshOption::managed) ? pfPool::managed : pfPool::defaultPool;
    pfMesh* made = new pfMesh;
    made->declaration_ = std::move(declaration);
    made->stride_ = strideOf(made->declaration_);
    made->vertices_ = vertices;
    made->faces_ = faces;
    // The forced flag is stored so that cloneMesh and the loader learn the real index width from
    // options_.
    made->options_ = options | (wide ? pfMeshOption::use32BitIndices : 0);
    // The size is computed in 64 bits, so a stride times a count past 4 GiB becomes outOfMemory
    // without calling the device.
    uint64_t vertexBytes = uint64_t(made->stride_) * vertices;
    pfResult result =
        vertexBytes > 0xFFFFFFFFu
            ? pfResults::outOfMemory
            : device->createVertexBuffer(uint32_t(vertexBytes), 0, 0, pool, &made->vertexBuffer_);
    if (!pfFailed(result)) {
        // The index buffer is tried only after the vertex buffer succeeded; the first failure is
        // the one returned.
        result = device->createIndexBuffer(faces * 3 * (wide ? 4 : 2), 0,
                                           wide ? pfFormat::index32 : pfFormat::index16, pool,
                                           &made->indexBuffer_);
    }
    if (pfFailed(result)) {
        // The partly made mesh is released rather than handed out, and *mesh stays null.
        made->release();
        return result;
    }
    *mesh = made;
    return pfResults::ok;
}

pfResult pfMesh::getVertexBuffer(pfVertexBuffer** buffer) {
    if (!buffer) return pfResults::invalidCall;
    // The caller receives its own reference and must release it.
    vertexBuffer_->addRef();
    *buffer = vertexBuffer_;
    return pfResults::ok;
}

pfResult pfMesh::getIndexBuffer(pfIndexBuffer** buffer) {
    if (!buffer) return pfResults::invalidCall;
    indexBuffer_->addRef();
    *buffer = indexBuffer_;
    return pfResults::ok;
}

pfResult pfMesh::cloneMesh(uint32_t options, const pfVertexElement* declaration, pfDevice* device,
                           pfMesh** clone) {
    if (!clone) return pfResults::invalidCall;
    *clone = nullptr;
    if (!declaration) return pfResults::invalidCall;
    std::vector<pfVertexElement> layout;
    // The list runs up to the element whose stream equals the end marker's. More than 64 elements,
    // or a type at or past unused, fails before any mesh is made.
    for (const pfVertexElement* e = declaration; e->stream != pfDeclEnd.stream; ++e) {
        if (layout.size() == 64 || e->type >= pfDeclType::unused) return pfResults::invalidCall;
        layout.push_back(*e);
    }
    pfMesh* made = nullptr;
    // The clone keeps the vertex and face counts. Its own options decide its pool and index width,
    // and pfMakeMesh still applies the stream-0 and size checks to the new layout.
    pfResult result = pfMakeMesh(device, options, layout, vertices_, faces_, &made);
    if (pfFailed(result)) return result;
    {
        // All four locks are taken before any copy. The first failed result, in the order of
        // declaration, is the one reported, and each destructor unlocks only what it locked.
        Locked<pfVertexBuffer> from(vertexBuffer_, pfLock::readOnly);
        Locked<pfVertexBuffer> to(made->vertexBuffer_, 0);
        Locked<pfIndexBuffer> fromIndices(indexBuffer_, pfLock::readOnly);
        Locked<pfIndexBuffer> toIndices(made->indexBuffer_, 0);
        result = pfFailed(from.result)          ? from.result
                 : pfFailed(to.result)          ? to.result
                 : pfFailed(fromIndices.result) ? fromIndices.result
                                                : toIndices.result;
        if (!pfFailed(result)) {
            const uint8_t* in = static_cast<const uint8_t*>(from.data);
            uint8_t* out = static_cast<uint8_t*>(to.data);
            for (uint32_t v = 0; v < vertices_; ++v) {
                // Each target element takes the first source element with the same usage and usage
                // index, whatever its type or offset; a target with no match is zero-filled.
                for (const pfVertexElement& target : made->declaration_) {
                    uint8_t* dst = out + size_t(v) * made->stride_ + target.offset;
                    auto source = std::find_if(
                        declaration_.begin(), declaration_.end(), [&](const pfVertexElement& e) {
                            return e.usage == target.usage && e.usageIndex == target.usageIndex;
                        });
                    if (source == declaration_.end()) {
                        std::memset(dst, 0, pfDeclTypeSize(target.type));
                    } else {
                        convert(in + size_t(v) * stride_ + source->offset, source->type, dst,
                                target.type);
                    }
                }
            }
            bool wideIn = options_ & pfMeshOption::use32BitIndices;
            bool wideOut = made->options_ & pfMeshOption::use32BitIndices;
            // Indices are widened or narrowed one by one. Narrowing to 16 bits happens only when
            // the clone has at most 0xFFFF vertices, since pfMakeMesh widens otherwise.
            for (uint32_t i = 0; i < faces_ * 3; ++i) {
                uint32_t index = wideIn ? static_cast<const uint32_t*>(fromIndices.data)[i]
                                        : static_cast<const uint16_t*>(fromIndices.data)[i];
                if (wideOut) {
                    static_cast<uint32_t*>(toIndices.data)[i] = index;
                } else {
                    static_cast<uint16_t*>(toIndices.data)[i] = uint16_t(index);
                }
            }
        }
    }
    if (pfFailed(result)) {
        made->release();
        return result;
    }
    *clone = made;
    return pfResults::ok;
}

pfResult pfLoadMeshFromXInMemory(const void* data, uint32_t size, uint32_t options,
                                 pfDevice* device, std::vector<pfXMaterial>* materials,
                                 uint32_t* materialCount, pfMesh** mesh) {
    if (!mesh) return pfResults::invalidCall;
    *mesh = nullptr;
    pfXMeshData x;
    // A file that cannot be parsed is reported as invalidCall, like a missing device.
    if (!device || !pfReadXFile(data, size, x)) return pfResults::invalidCall;
    // Offsets follow the order the copy loop below writes: position at 0, normal at 12 if present,
    // then texture coordinates after whatever came before.
    std::vector<pfVertexElement> layout = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0}};
    uint16_t offset = 12;
    if (!x.normals.empty()) {
        layout.push_back(
            {0, offset, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::normal, 0});
        offset += 12;
    }
    if (!x.texCoords.empty()) {
        layout.push_back(
            {0, offset, pfDeclType::float2, pfDeclMethod::defaultMethod, pfDeclUsage::texCoord, 0});
    }
    uint32_t vertices = uint32_t(x.vertexCount());
    pfMesh* made = nullptr;
    pfResult result =
        pfMakeMesh(device, options, layout, vertices, uint32_t(x.indices.size() / 3), &made);
    if (pfFailed(result)) return result;
    {
        Locked<pfVertexBuffer> to(made->vertexBuffer_, 0);
        Locked<pfIndexBuffer> toIndices(made->indexBuffer_, 0);
        result = pfFailed(to.result) ? to.result : toIndices.result;
        if (!pfFailed(result)) {
            // Vertices are written as tightly packed floats, which matches the stride the layout
            // gives: 12, 24, 20 or 32 bytes depending on which arrays exist.
            float* out = static_cast<float*>(to.data);
            for (uint32_t v = 0; v < vertices; ++v) {
                out = std::copy_n(&x.positions[size_t(v) * 3], 3, out);
                if (!x.normals.empty()) out = std::copy_n(&x.normals[size_t(v) * 3], 3, out);
                if (!x.texCoords.empty()) out = std::copy_n(&x.texCoords[size_t(v) * 2], 2, out);
            }
            // The index width is read back from the made mesh, because pfMakeMesh may have widened
            // it for more than 0xFFFF vertices.
            bool wide = made->options_ & pfMeshOption::use32BitIndices;
            for (size_t i = 0; i < x.indices.size(); ++i) {
                if (wide) {
                    static_cast<uint32_t*>(toIndices.data)[i] = x.indices[i];
                } else {
                    static_cast<uint16_t*>(toIndices.data)[i] = uint16_t(x.indices[i]);
                }
            }
        }
    }
    if (pfFailed(result)) {
        made->release();
        return result;
    }
    // The materials are copied out only once the mesh has been built and filled.
    if (materials) *materials = x.materials;
    if (materialCount) *materialCount = uint32_t(x.materials.size());
    *mesh = made;
    return pfResults::ok;
}
