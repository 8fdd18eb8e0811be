// The model file's checks: every section, record, range, index and link is tested against the
// file before anything uses it, in 64-bit arithmetic. The loader and the renderer later write
// runtime fields into the material, parameter, mesh and primitive records in place, so those
// records may share no byte with any other part of the file: a write never changes what was
// checked.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsModel.h"

namespace {

// Skin sections are laid out in 32-byte steps: the offset table and each group's bone-mesh table
// are rounded up to this size, and each group opens with a header of this many bytes whose first
// four hold its bone count.
constexpr uint64_t kSkinPadding = 32;

// Rounds up to the next multiple of 32, so 4 becomes 32, 32 stays 32, 33 becomes 64 and 0 stays 0;
// callers pass sizes built from 32-bit counts, so the sum cannot wrap.
uint64_t padded(uint64_t bytes) { return (bytes + kSkinPadding - 1) / kSkinPadding * kSkinPadding; }

// The streams sit back to back from vertexOffset and each size counts 4-byte units, so sizes of 6
// and 0 for the others give 24 bytes; the sum is kept in 64 bits so eight maximal streams cannot
// wrap.
uint64_t vertexBytesOf(const wsModelHeader& h) {
    uint64_t bytes = 0;
    for (uint32_t streamSize : h.streamSizes) bytes += uint64_t(streamSize) * 4;
    return bytes;
}

// Index section bytes: 2 per index when kIndex16 is set, otherwise 4.
uint64_t indexBytesOf(const wsModelHeader& h) {
    return uint64_t(h.indexCount) * (h.flags & wsModelHeader::kIndex16 ? 2 : 4);
}

// True when the range starting at offset and running bytes long lies within size. Testing offset
// <= size first keeps size - offset from underflowing, and comparing against that difference
// avoids offset + bytes wrapping; offset == size with bytes == 0 passes, so an empty section may
// sit at the very end.
bool inside(uint64_t offset, uint64_t bytes, uint64_t size) {
    return offset <= size && bytes <= size - offset;
}

}  // namespace

// Drops every pointer into the image along with the derived tables, so a refused or reparsed file
// leaves no view onto stale bytes.
void wsModel::clearSections() {
    header = nullptr;
    materials = nullptr;
    materialParameters = nullptr;
    primitives = nullptr;
    meshes = nullptr;
    primitiveLists = nullptr;
    vertexData = nullptr;
    indexData = nullptr;
    skinGroups_.clear();
    meshVisible.clear();
}

// On success the section pointers are set and the visibility bits and bounds come from the header;
// on failure refusal names the first check that failed. Clearing again after a refusal matters
// because parseFile sets header and section pointers before it can fail.
bool wsModel::parseHeader(const char*& refusal) {
    clearSections();
    refusal = parseFile();
    if (refusal) {
        clearSections();
        return false;
    }
    // One bit per mesh, all set, so every mesh starts visible; meshCount / 8 + 1 bytes always
    // cover meshCount bits, e.g. 7 meshes take 1 byte and 8 take 2.
    meshVisible.resize(header->meshCount / 8 + 1, 0xFF);
    boundsHalfLargest = header->halfLargestExtent;
    const elVec3 half(header->boundsSize[0] / 2, header->boundsSize[1] / 2,
                      header->boundsSize[2] / 2);
    // The radius is half the box diagonal: a box of 2 by 2 by 1 gives half (1, 1, 0.5) and radius
    // 1.5.
    boundsRadius = half.length();
    return true;
}

// The checks run in dependency order: the header before any of its fields is trusted, sections
// before the records inside them are read, primitives before the mesh lists that name them, and
// skin last, because checkOverlaps needs the read spans that checkMeshes and checkSkin collect.
// Returns null when the file passes, otherwise a fixed message for the first failure.
const char* wsModel::parseFile() {
    if (image.size() < sizeof(wsModelHeader)) return "shorter than a model header";
    // From here on header points into image; the size test above guarantees that all 128 bytes
    // exist.
    header = reinterpret_cast<const wsModelHeader*>(image.data());
    if (header->magic != wsModelHeader::kMagic || header->version != wsModelHeader::kVersion)
        return "not a model file of version 35";
    if (header->materialCount == 0 || header->meshCount == 0 || header->primitiveCount == 0)
        return "no materials, meshes or primitives";
    if (!checkSections()) return "a section or a material's parameters lie outside the file";
    if (!checkPrimitives())
        return "a primitive's material, stream, vertices or indices are out of range";
    // Collects the byte ranges that are only read, namely walked list stretches and the skin
    // tables and matrices; checkOverlaps then adds the header, vertex and index sections to them.
    vectorfast<Span> readParts;
    if (!checkMeshes(readParts))
        return "a mesh's parent, skin group or primitive list is out of range";
    if (!checkSkin(readParts)) return "a skin group lies outside the file or names no mesh";
    if (!checkOverlaps(readParts))
        return "records the loader fills in overlap other parts of the file";
    return nullptr;
}

// Counts are widened to 64 bits before multiplying, so a huge count cannot wrap into a small size
// that passes inside.
bool wsModel::checkSections() {
    const wsModelHeader& h = *header;
    const uint64_t size = image.size();
    const uint32_t indexBytes = h.flags & wsModelHeader::kIndex16 ? 2 : 4;
    // Records are read in place: their sections keep their natural alignment.
    if ((h.materialOffset | h.meshOffset | h.primitiveOffset | h.vertexOffset) & 3) return false;
    // List entries are int16_t, so their offset must be even; the index offset must be a multiple
    // of its entry size, 2 or 4, which the mask indexBytes - 1 tests.
    if ((h.primitiveListOffset & 1) || (h.indexOffset & (indexBytes - 1))) return false;
    // Parameter and skin offsets are tested only when their section exists, so an unused offset
    // may hold any value.
    if (h.parameterCount && (h.parameterOffset & 3)) return false;
    if (h.skinGroupCount && (h.skinOffset & 3)) return false;

    // Primitive lists only need to start inside the file here; their lengths are found when
    // checkMeshes walks them.
    if (!inside(h.materialOffset, uint64_t(h.materialCount) * sizeof(wsModelMaterial), size) ||
        !inside(h.meshOffset, uint64_t(h.meshCount) * sizeof(wsModelMesh), size) ||
        !inside(h.primitiveOffset, uint64_t(h.primitiveCount) * sizeof(wsModelPrimitive), size) ||
        !inside(h.vertexOffset, vertexBytesOf(h), size) ||
        !inside(h.indexOffset, indexBytesOf(h), size) || !inside(h.primitiveListOffset, 0, size))
        return false;
    if (h.parameterCount &&
        !inside(h.parameterOffset, uint64_t(h.parameterCount) * sizeof(wsModelParameter), size))
        return false;

    // Pointers are set only once every section is known to fit. Materials, meshes and primitives
    // are writable because their runtime fields are filled in place.
    uint8_t* base = image.data();
    materials = reinterpret_cast<wsModelMaterial*>(base + h.materialOffset);
    meshes = reinterpret_cast<wsModelMesh*>(base + h.meshOffset);
    primitives = reinterpret_cast<wsModelPrimitive*>(base + h.primitiveOffset);
    primitiveLists = reinterpret_cast<const int16_t*>(base + h.primitiveListOffset);
    vertexData = base + h.vertexOffset;
    indexData = base + h.indexOffset;
    if (h.parameterCount)
        materialParameters = reinterpret_cast<const wsModelParameter*>(base + h.parameterOffset);
    // A material with firstParameter 3 and parameterCount 2 needs at least 5 parameters. With no
    // parameter section, each material must have both fields at 0.
    for (uint32_t i = 0; i < h.materialCount; ++i) {
        const wsModelMaterial& material = materials[i];
        if (uint64_t(material.firstParameter) + material.parameterCount > h.parameterCount)
            return false;
    }
    return true;
}

// Each primitive's material and stream must exist, and its vertex range, index range and every
// index value must stay inside its stream, so a draw cannot read past the vertex or index data.
bool wsModel::checkPrimitives() {
    const wsModelHeader& h = *header;
    const bool index16 = h.flags & wsModelHeader::kIndex16;
    for (uint32_t i = 0; i < h.primitiveCount; ++i) {
        const wsModelPrimitive& p = primitives[i];
        // material() keeps only the low 12 bits of key, so only those bits are bounded here.
        if (p.material() >= h.materialCount || p.stream >= wsModelHeader::kStreams) return false;
        // Every vertex the draw may read lies inside its stream: the stride holds the layout,
        // the range and every index stay below the stream's vertex count.
        const uint32_t layout = vertexLayoutForFormat(p.key);
        if (p.stride == 0 || p.stride < vertexLayoutStride(layout)) return false;
        // Only whole vertices count: a stream of 100 units (400 bytes) with stride 24 holds 16
        // vertices, and the 16 bytes left over are never counted.
        const uint64_t streamVertices = uint64_t(h.streamSizes[p.stream]) * 4 / p.stride;
        if (uint64_t(p.firstVertex) + p.vertexCount > streamVertices) return false;
        // The count must be a multiple of 3 because each primitive is a list of whole triangles.
        if (uint64_t(p.firstIndex) + p.indexCount > h.indexCount || p.indexCount % 3) return false;
        // Each index is copied out with memcpy, so entries need no alignment of their own. Index
        // values are bounded by the stream's vertex count, not by the primitive's own vertex
        // range.
        for (uint32_t k = 0; k < p.indexCount; ++k) {
            const uint64_t at = uint64_t(p.firstIndex) + k;
            uint32_t index;
            if (index16) {
                uint16_t small;
                std::memcpy(&small, indexData + at * 2, 2);
                index = small;
            } else {
                std::memcpy(&index, indexData + at * 4, 4);
            }
            if (index >= streamVertices) return false;
        }
    }
    return true;
}

// Checks the mesh links and primitive lists, and adds each list stretch it walks to readParts as a
// byte span.
bool wsModel::checkMeshes(vectorfast<Span>& readParts) {
    const wsModelHeader& h = *header;
    // checkSections has ensured the list offset is at most the file size, so this subtraction
    // cannot underflow.
    const uint64_t listEntries = (image.size() - h.primitiveListOffset) / sizeof(int16_t);
    for (uint32_t m = 0; m < h.meshCount; ++m) {
        const wsModelMesh& mesh = meshes[m];
        // parent and skinGroup must each be -1 or a valid index; widening the counts to int64_t
        // keeps a count above the int32 range from comparing as negative.
        if (mesh.parent < -1 || mesh.parent >= static_cast<int64_t>(h.meshCount)) return false;
        if (mesh.skinGroup < -1 || mesh.skinGroup >= static_cast<int64_t>(h.skinGroupCount))
            return false;
    }
    // Each list ends with -1 inside the file and names primitives that exist. Lists may share
    // entries: taken by their first entry, each stretch of entries is walked once, and a list
    // that starts inside a stretch already walked ends inside it too.
    vectorfast<uint32_t> starts(h.meshCount);
    for (uint32_t m = 0; m < h.meshCount; ++m) starts[m] = meshes[m].firstListEntry;
    // Sorting lets one pass share the work. With entries 5, 7, 9, -1 from entry 0, a list starting
    // at 0 is walked up to the terminator at entry 3 and walked becomes 4, so a list starting at
    // 2, or a duplicate start, is skipped.
    std::sort(starts.begin(), starts.end());
    uint64_t walked = 0;  // entries below this end a walked stretch
    for (uint32_t start : starts) {
        if (start < walked) continue;
        uint64_t entry = start;
        for (;; ++entry) {
            if (entry >= listEntries) return false;
            const int16_t primitive = primitiveLists[entry];
            if (primitive == -1) break;
            // Negative entries other than the -1 terminator are refused, as is any primitive at or
            // past primitiveCount.
            if (primitive < 0 || static_cast<uint32_t>(primitive) >= h.primitiveCount) return false;
        }
        walked = entry + 1;
        // The span runs in file bytes from the stretch's first entry through its -1 terminator.
        const uint64_t at = h.primitiveListOffset + uint64_t(start) * sizeof(int16_t);
        readParts.push_back(Span{at, at + (walked - start) * sizeof(int16_t)});
    }
    // The parent links form a forest: following them from any mesh reaches a root. A mesh
    // counts as settled once its chain is known to end.
    vectorfast<uint8_t> state(h.meshCount, 0);  // 0 unseen, 1 on the current walk, 2 settled
    // From each mesh the walk climbs parents and marks them 1 until it reaches -1 or a mesh
    // already marked. Meeting a 1 means the chain looped back onto the current walk: for 0 to 1 to
    // 0, mesh 0 is met again and the file is refused. The chain is then marked 2 up to where it
    // joined, so each mesh is marked at most once each way and the test stays linear.
    for (uint32_t m = 0; m < h.meshCount; ++m) {
        int32_t at = static_cast<int32_t>(m);
        while (at != -1 && state[at] == 0) {
            state[at] = 1;
            at = meshes[at].parent;
        }
        if (at != -1 && state[at] == 1) return false;
        for (at = static_cast<int32_t>(m); at != -1 && state[at] == 1; at = meshes[at].parent)
            state[at] = 2;
    }
    return true;
}

// The section starts with a table of uint32 offsets, one per group, padded to 32 bytes. Each group
// has a 32-byte header led by its bone count, then a padded int32 table of bone mesh indices,
// then, bones * 32 bytes further on, bones elMatrix34 bind matrices. skinGroups_ keeps pointers to
// these inside the image.
bool wsModel::checkSkin(vectorfast<Span>& readParts) {
    const wsModelHeader& h = *header;
    if (h.skinGroupCount == 0) return true;
    const uint64_t size = image.size();
    const uint64_t table = padded(uint64_t(h.skinGroupCount) * 4);
    if (!inside(h.skinOffset, table, size)) return false;
    const uint8_t* base = image.data() + h.skinOffset;
    skinGroups_.resize(h.skinGroupCount);
    for (uint32_t g = 0; g < h.skinGroupCount; ++g) {
        uint32_t offset;
        std::memcpy(&offset, base + uint64_t(g) * 4, 4);
        // Group offsets count from the end of the offset table: with 3 groups the table is padded
        // from 12 to 32 bytes, so offset 0 puts the first group at skinOffset + 32. In 64 bits
        // neither addition can wrap.
        const uint64_t group = uint64_t(h.skinOffset) + table + offset;
        // Groups must be 4-aligned because their bone mesh indices are read in place as int32_t.
        if ((group & 3) || !inside(group, kSkinPadding, size)) return false;
        uint32_t bones;
        std::memcpy(&bones, image.data() + group, 4);
        const uint64_t meshesAt = group + kSkinPadding;
        const uint64_t bindsAt = meshesAt + padded(uint64_t(bones) * 4) + uint64_t(bones) * 32;
        // Both the padded mesh table and the bind matrices must fit; bindsAt lies past meshesAt,
        // so the second test also bounds everything before the matrices.
        if (!inside(meshesAt, padded(uint64_t(bones) * 4), size) ||
            !inside(bindsAt, uint64_t(bones) * sizeof(elMatrix34), size))
            return false;
        const auto* boneMeshes = reinterpret_cast<const int32_t*>(image.data() + meshesAt);
        for (uint32_t b = 0; b < bones; ++b) {
            // Each bone must name an existing mesh, and negative values are refused.
            if (boneMeshes[b] < 0 || static_cast<uint32_t>(boneMeshes[b]) >= h.meshCount)
                return false;
        }
        skinGroups_[g] = SkinGroup{bones, boneMeshes,
                                   reinterpret_cast<const elMatrix34*>(image.data() + bindsAt)};
        // The group header and its mesh table make one read span and the bind matrices another;
        // the offset table is added once after the loop.
        readParts.push_back(Span{group, meshesAt + padded(uint64_t(bones) * 4)});
        readParts.push_back(Span{bindsAt, bindsAt + uint64_t(bones) * sizeof(elMatrix34)});
    }
    readParts.push_back(Span{h.skinOffset, h.skinOffset + table});
    return true;
}

// Each written section is compared with every later written section and with every read span, so
// with 4 written and r read spans this makes 6 + 4r tests.
bool wsModel::checkOverlaps(vectorfast<Span>& readParts) const {
    const wsModelHeader& h = *header;
    auto part = [](uint64_t offset, uint64_t bytes) { return Span{offset, offset + bytes}; };
    const Span written[] = {
        part(h.materialOffset, uint64_t(h.materialCount) * sizeof(wsModelMaterial)),
        part(h.parameterOffset, uint64_t(h.parameterCount) * sizeof(wsModelParameter)),
        part(h.meshOffset, uint64_t(h.meshCount) * sizeof(wsModelMesh)),
        part(h.primitiveOffset, uint64_t(h.primitiveCount) * sizeof(wsModelPrimitive)),
    };
    // The header, vertex and index sections are only read, so they join the read spans before the
    // comparison.
    readParts.push_back(part(0, sizeof(wsModelHeader)));
    readParts.push_back(part(h.vertexOffset, vertexBytesOf(h)));
    readParts.push_back(part(h.indexOffset, indexBytesOf(h)));
    // Empty parts overlap nothing.
    auto overlap = [](const Span& a, const Span& b) {
        // Spans are half-open: 0 to 8 and 8 to 16 touch but do not overlap.
        return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
    };
    for (size_t w = 0; w < std::size(written); ++w) {
        for (size_t other = w + 1; other < std::size(written); ++other) {
            if (overlap(written[w], written[other])) return false;
        }
        for (const Span& other : readParts) {
            if (overlap(written[w], other)) return false;
        }
    }
    return true;
}
