/*
 * Serialises a model description into one byte string laid out as a wsModelHeader followed by its
 * sections. These are materials, their parameters, meshes, primitive records, per-mesh primitive
 * lists, vertex bytes, index bytes and, when there are skins, the skin groups. The header's space
 * is reserved first and filled only at the end, once each offset, the counts and the model-space
 * bounds are known. Vertices and indices collect in their own strings while meshes are written,
 * because primitive records point into them; each vertex is encoded through the layout chosen by
 * the format word. A failed check sets error and returns an empty string.
 */
#include "tools/elModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsModelFormat.h"
#include "platform/graphics/pfHalf.h"

namespace {

// The text must be shorter than the field so at least one zero byte follows it. The field must
// come in zeroed, since only the text's bytes are copied. With N of 32, a 31-character name fits
// and a 32-character one fails.
template <size_t N>
bool copyName(char (&field)[N], const std::string& text, const char* what, std::string& error) {
    if (text.size() >= N) {
        error = std::string(what) + " name too long: " + text;
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    return true;
}

// Overwrites bytes already in out, so the string must already reach at plus the value's size.
template <class T>
void put(std::string& out, size_t at, const T& value) {
    std::memcpy(&out[at], &value, sizeof value);
}

// Pads with zero bytes to the next multiple: a size of 10 aligned to 4 becomes 12, and a size
// already on the boundary is left alone.
void align(std::string& out, size_t to) {
    while (out.size() % to) out.push_back('\0');
}

// Each value becomes two bytes through pfFloatToHalf, written one after another. memcpy keeps the
// writes valid at any alignment.
void writeHalves(uint8_t* at, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        const uint16_t half = pfFloatToHalf(values[i]);
        std::memcpy(at + 2 * i, &half, 2);
    }
}

// One vertex in the layout's attribute order.
void writeVertex(uint8_t* out, const wsVertexLayout& layout, const elModelVertex& v) {
    // Bytes of elements the switch does not handle keep what the caller put there; elWriteModel
    // passes freshly zeroed space.
    for (uint32_t e = 0; e < layout.count; ++e) {
        const pfVertexElement& element = layout.elements[e];
        uint8_t* at = out + element.offset;
        // Half-precision normals take four values, the fourth being zero.
        const float normal4[4] = {v.normal[0], v.normal[1], v.normal[2], 0};
        switch (element.usage) {
            case pfDeclUsage::position: std::memcpy(at, v.position, 12); break;
            case pfDeclUsage::normal:
                if (element.type == pfDeclType::float3) {
                    std::memcpy(at, v.normal, 12);
                } else {
                    writeHalves(at, normal4, 4);
                }
                break;
            case pfDeclUsage::texCoord:
                if (element.type == pfDeclType::float2) {
                    // usageIndex chooses which of the vertex's texture coordinate sets goes into
                    // this element.
                    std::memcpy(at, v.uv[element.usageIndex], 8);
                } else {
                    writeHalves(at, v.uv[element.usageIndex], 2);
                }
                break;
            case pfDeclUsage::color: std::memcpy(at, &v.colour, 4); break;
            // Tangents and bone weights are always written as four halves, whatever the element's
            // declared type.
            case pfDeclUsage::tangent: writeHalves(at, v.tangent, 4); break;
            case pfDeclUsage::blendIndices: std::memcpy(at, v.boneIndices, 4); break;
            case pfDeclUsage::blendWeight: writeHalves(at, v.boneWeights, 4); break;
            default: break;
        }
    }
}

// The mesh's rest transform in model space, through its parents.
elMatrix34 modelSpace(const elModelDesc& model, int32_t mesh) {
    // Each ancestor's transform is folded in, starting from the direct parent. steps caps the walk
    // at the mesh count, so a chain of parents that loops back still ends.
    elMatrix34 transform = model.meshes[mesh].transform;
    for (int32_t at = model.meshes[mesh].parent, steps = 0;
         at >= 0 && steps < static_cast<int32_t>(model.meshes.size());
         at = model.meshes[at].parent, ++steps)
        elMatrix34::concatenate(transform, model.meshes[at].transform);
    return transform;
}

}  // namespace

std::string elWriteModel(const elModelDesc& model, std::string& error) {
    // The half-precision flag joins the word here, so the layout, the stride and every primitive
    // key see the same word.
    const uint32_t formatWord =
        model.format | (model.halfPrecision ? wsModelFormat::halfPrecision : 0);
    const uint32_t declaration = vertexLayoutForFormat(formatWord);
    // A zero declaration means the format has no vertex layout.
    if (declaration == 0) {
        error = "no vertex layout for this format";
        return {};
    }
    const wsVertexLayout layout = vertexLayout(declaration);
    const uint32_t stride = vertexLayoutStride(declaration);
    if (model.materials.empty() || model.meshes.empty()) {
        error = "a model needs a material and a mesh";
        return {};
    }

    size_t vertexTotal = 0, primitiveTotal = 0, parameterTotal = 0;
    for (const elModelMeshDesc& mesh : model.meshes) {
        primitiveTotal += mesh.parts.size();
        for (const auto& part : mesh.parts) vertexTotal += part.vertices.size();
    }
    for (const auto& material : model.materials) parameterTotal += material.parameters.size();
    // Primitive indices go into int16_t list entries, so the count is kept within what a positive
    // int16_t can number.
    if (primitiveTotal == 0 || primitiveTotal > 0x7FFF) {
        error = "a model needs between 1 and 32767 primitives";
        return {};
    }
    // Indices are absolute across the whole vertex stream. 16-bit indices therefore hold while the
    // total is at most 65536, since the last vertex is then 65535, the largest uint16_t.
    const bool index16 = vertexTotal <= 0x10000;

    // Reserves the header's bytes as zeros. The finished header is copied over them at the end,
    // and each section's offset is out's size when that section begins.
    std::string out(sizeof(wsModelHeader), '\0');
    wsModelHeader h{};
    h.magic = wsModelHeader::kMagic;
    h.version = wsModelHeader::kVersion;
    h.flags = index16 ? wsModelHeader::kIndex16 : 0;
    h.materialCount = static_cast<uint32_t>(model.materials.size());
    h.parameterCount = static_cast<uint32_t>(parameterTotal);
    h.meshCount = static_cast<uint32_t>(model.meshes.size());
    h.primitiveCount = static_cast<uint32_t>(primitiveTotal);
    h.skinGroupCount = static_cast<uint32_t>(model.skins.size());

    // Materials and their parameters.
    h.materialOffset = static_cast<uint32_t>(out.size());
    // Parameters are written after all materials, in the same order, so each material's parameters
    // form one run starting at firstParameter. Materials with 2, 0 and 3 parameters start at 0, 2
    // and 2.
    uint32_t firstParameter = 0;
    for (const elModelMaterialDesc& desc : model.materials) {
        wsModelMaterial material{};
        if (!copyName(material.name, desc.name, "material", error)) return {};
        if (desc.textures.size() > wsModelMaterial::kTextureSlots) {
            error = desc.name + ": more than 8 textures";
            return {};
        }
        for (size_t t = 0; t < desc.textures.size(); ++t) {
            if (!copyName(material.textureNames[t], desc.textures[t], "texture", error)) return {};
        }
        std::memcpy(material.mipBias, desc.mipBias, sizeof material.mipBias);
        material.drawOrder = desc.drawOrder;
        material.cull = desc.cull;
        material.addressBits = desc.addressBits;
        material.animationNode = -1;
        material.parameterCount = static_cast<uint32_t>(desc.parameters.size());
        material.firstParameter = firstParameter;
        material.typeCode = desc.type;
        firstParameter += material.parameterCount;
        out.append(reinterpret_cast<const char*>(&material), sizeof material);
    }
    h.parameterOffset = static_cast<uint32_t>(out.size());
    for (const elModelMaterialDesc& desc : model.materials) {
        for (const elModelParameterDesc& p : desc.parameters) {
            wsModelParameter parameter{};
            if (!copyName(parameter.name, p.name, "parameter", error)) return {};
            parameter.kind = p.kind;
            std::memcpy(parameter.value, p.value, sizeof parameter.value);
            out.append(reinterpret_cast<const char*>(&parameter), sizeof parameter);
        }
    }

    // Meshes, their primitives, the lists, the vertices and the indices.
    std::vector<wsModelPrimitive> primitiveRecords;
    std::vector<int16_t> lists;
    std::string vertices, indices;
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    h.meshOffset = static_cast<uint32_t>(out.size());
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        const elModelMeshDesc& desc = model.meshes[m];
        // Only the upper bounds are checked here; modelSpace ends its walk at a negative parent.
        if (desc.parent >= static_cast<int32_t>(model.meshes.size()) ||
            desc.skinGroup >= static_cast<int32_t>(model.skins.size())) {
            error = desc.name + ": parent or skin group out of range";
            return {};
        }
        wsModelMesh mesh{};
        if (!copyName(mesh.name, desc.name, "mesh", error)) return {};
        std::memcpy(mesh.transform, &desc.transform, sizeof mesh.transform);
        std::memcpy(mesh.firstVector, desc.firstVector, sizeof mesh.firstVector);
        std::memcpy(mesh.secondVector, desc.secondVector, sizeof mesh.secondVector);
        // Each mesh's list starts where the previous one ended: its primitives' record indices,
        // then -1.
        mesh.firstListEntry = static_cast<uint32_t>(lists.size());
        mesh.parent = desc.parent;
        mesh.skinGroup = desc.skinGroup;
        mesh.flags = desc.billboard ? wsModelMesh::kBillboard : 0;
        mesh.animationNode = -1;

        const elMatrix34 toModel = modelSpace(model, static_cast<int32_t>(m));
        float meshLow[3] = {INFINITY, INFINITY, INFINITY};
        float meshHigh[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const auto& part : desc.parts) {
            if (part.material >= model.materials.size() || part.indices.size() % 3) {
                error = desc.name + ": a part's material or triangle list is wrong";
                return {};
            }
            wsModelPrimitive primitive{};
            primitive.key = part.material | formatWord;
            primitive.stride = static_cast<uint16_t>(stride);
            // firstVertex and firstIndex count whole vertices and whole indices written so far.
            // They are taken before this part's data is appended.
            primitive.firstVertex = static_cast<uint32_t>(vertices.size() / stride);
            primitive.vertexCount = static_cast<uint32_t>(part.vertices.size());
            primitive.firstIndex = static_cast<uint32_t>(indices.size() / (index16 ? 2 : 4));
            primitive.indexCount = static_cast<uint32_t>(part.indices.size());
            for (uint32_t index : part.indices) {
                if (index >= part.vertices.size()) {
                    error = desc.name + ": index out of range";
                    return {};
                }
                // Part indices are local, so they are shifted to the part's place in the shared
                // stream. After a first part of 100 vertices, the second part's index 0 is written
                // as 100.
                const uint32_t absolute = index + primitive.firstVertex;
                if (index16) {
                    const uint16_t small = static_cast<uint16_t>(absolute);
                    indices.append(reinterpret_cast<const char*>(&small), 2);
                } else {
                    indices.append(reinterpret_cast<const char*>(&absolute), 4);
                }
            }
            for (const elModelVertex& vertex : part.vertices) {
                const size_t at = vertices.size();
                // resize fills the new stride bytes with zeros before the vertex is encoded into
                // them.
                vertices.resize(at + stride);
                writeVertex(reinterpret_cast<uint8_t*>(&vertices[at]), layout, vertex);
                // Each position feeds two boxes. The mesh's own box, untransformed, sets its cull
                // sphere; the model's box takes the position moved into model space through the
                // parents.
                elVec3 p(vertex.position[0], vertex.position[1], vertex.position[2]);
                for (int a = 0; a < 3; ++a) {
                    meshLow[a] = std::min(meshLow[a], p[a]);
                    meshHigh[a] = std::max(meshHigh[a], p[a]);
                }
                elMatrix34::transformPoint(p, toModel);
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], p[a]);
                    high[a] = std::max(high[a], p[a]);
                }
            }
            lists.push_back(static_cast<int16_t>(primitiveRecords.size()));
            primitiveRecords.push_back(primitive);
        }
        lists.push_back(-1);
        // A mesh with no vertices leaves meshLow at infinity, fails this test and keeps zero cull
        // fields.
        if (meshLow[0] <= meshHigh[0]) {
            elVec3 centre;
            for (int a = 0; a < 3; ++a)
                mesh.cullCentre[a] = centre[a] = (meshLow[a] + meshHigh[a]) / 2;
            float radius = 0.0f;
            for (const auto& part : desc.parts) {
                for (const elModelVertex& vertex : part.vertices) {
                    const elVec3 p(vertex.position[0], vertex.position[1], vertex.position[2]);
                    radius = std::max(radius, elVec3::distance(p, centre));
                }
            }
            mesh.cullRadius = radius;
        }
        out.append(reinterpret_cast<const char*>(&mesh), sizeof mesh);
    }
    // Checked after all meshes, since single parts may be empty as long as the model as a whole
    // has vertices and triangles.
    if (vertices.empty() || indices.empty()) {
        error = "a model needs vertices and triangles";
        return {};
    }
    h.primitiveOffset = static_cast<uint32_t>(out.size());
    out.append(reinterpret_cast<const char*>(primitiveRecords.data()),
               primitiveRecords.size() * sizeof(wsModelPrimitive));
    h.primitiveListOffset = static_cast<uint32_t>(out.size());
    out.append(reinterpret_cast<const char*>(lists.data()), lists.size() * sizeof(int16_t));
    // List entries are 2 bytes each, so the vertex section is aligned to 4 after them.
    align(out, 4);
    h.vertexOffset = static_cast<uint32_t>(out.size());
    // The vertex stream's size is stored in 4-byte units.
    h.streamSizes[0] = static_cast<uint32_t>(vertices.size() / 4);
    out += vertices;
    align(out, 4);
    h.indexOffset = static_cast<uint32_t>(out.size());
    // Indices are counted in entries of the chosen width, not in bytes.
    h.indexCount = static_cast<uint32_t>(indices.size() / (index16 ? 2 : 4));
    out += indices;
    align(out, 4);

    // Skin groups: an offset table, then per group its bone count, bone meshes, unused
    // entries and inverse binds, each part padded to 32 bytes.
    if (!model.skins.empty()) {
        // Starting on a 32-byte boundary makes each padding to 32 within the section one
        // within the file.
        align(out, 32);
        h.skinOffset = static_cast<uint32_t>(out.size());
        // The table holds one uint32_t per group: that group's byte offset from the first group,
        // filled in by put as each group is written.
        const size_t table = out.size();
        out.resize(table + model.skins.size() * 4);
        align(out, 32);
        const size_t groupsStart = out.size();
        for (size_t g = 0; g < model.skins.size(); ++g) {
            const elModelSkinDesc& skin = model.skins[g];
            if (skin.boneMeshes.size() != skin.inverseBinds.size()) {
                error = "a skin group needs one inverse bind per bone";
                return {};
            }
            put(out, table + g * 4, static_cast<uint32_t>(out.size() - groupsStart));
            const uint32_t bones = static_cast<uint32_t>(skin.boneMeshes.size());
            out.append(reinterpret_cast<const char*>(&bones), 4);
            // Each group is its bone count padded to 32 bytes, the bone meshes' indices padded to
            // 32, 32 zero bytes per bone, then one inverse bind per bone. With 3 bones that is 32
            // bytes, then 12 bytes of indices padded to 32, then 96 zero bytes, then 3 matrices.
            align(out, 32);
            for (int32_t mesh : skin.boneMeshes) {
                // Unlike a mesh's parent, a bone's mesh index must also be non-negative.
                if (mesh < 0 || mesh >= static_cast<int32_t>(model.meshes.size())) {
                    error = "a bone names a mesh that does not exist";
                    return {};
                }
                out.append(reinterpret_cast<const char*>(&mesh), 4);
            }
            align(out, 32);
            out.append(size_t(bones) * 32, '\0');
            for (const elMatrix34& bind : skin.inverseBinds)
                out.append(reinterpret_cast<const char*>(&bind), sizeof bind);
        }
    }

    // Bounds come from the model-space box gathered over all vertices. halfLargestExtent is half
    // the box's longest side, so a box of 4 by 2 by 6 gives 3.
    float largest = 0.0f;
    for (int a = 0; a < 3; ++a) {
        h.boundsSize[a] = high[a] - low[a];
        h.boundsCentre[a] = (high[a] + low[a]) / 2;
        largest = std::max(largest, h.boundsSize[a]);
    }
    h.halfLargestExtent = largest / 2;
    // Written last because every offset and count above is known only once its section is in
    // place.
    put(out, 0, h);
    return out;
}
