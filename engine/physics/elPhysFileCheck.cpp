/*
 * Checks an in-memory Bullet file before Bullet's reader sees it. A Checker works in a fixed
 * order: the header, then every chunk up to the trailing type table (data chunks are indexed by
 * their stored pointer), then a scan of the whole file for markers, and last each shape and array
 * chunk in file order. Shape checks follow stored pointers through that index into array chunks
 * and child shapes, recursing into compounds with visit states and nesting depths kept per chunk
 * for the whole run. Struct names and sizes come from the linked Bullet's own type table, which is
 * parsed once and cached.
 */
#include "engine/physics/elPhysFileCheck.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexInternalShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <LinearMath/btSerializer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The 12 bytes are "BULLET", a float flag, a pointer-size flag, 'v', and three version digits, as
// checkHeader reads them.
constexpr size_t kHeaderBytes = 12;
// The chunk header holds the code and length (4 bytes each), the stored pointer at native width,
// and the struct index and element count (4 bytes each): 24 bytes with 8-byte pointers.
constexpr size_t kChunkHeaderBytes = 8 + sizeof(void*) + 8;
// Compounds nested deeper than this are refused: Bullet builds them recursively.
constexpr int kMaxNesting = 16;
// Room kept below INT_MAX for the zero padding the loader adds.
constexpr size_t kMaxFileBytes = static_cast<size_t>(INT_MAX) - 64;

// The four characters are copied in memory order, so the result equals a code read from the file
// with readAt over the same bytes.
uint32_t makeCode(const char (&text)[5]) {
    uint32_t code;
    std::memcpy(&code, text, 4);
    return code;
}

// memcpy reads from any offset without needing alignment; the caller must have checked that offset
// plus sizeof(T) lies inside the buffer.
template <class T>
T readAt(const uint8_t* data, size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// Struct names and lengths of the linked Bullet's type table, by struct index.
struct StructInfo {
    std::string name;
    size_t length = 0;
};

class TypeTable {
public:
    // A parse failure leaves valid_ false, and run then refuses every file.
    TypeTable() {
        valid_ = parse(reinterpret_cast<const uint8_t*>(sBulletDNAstr64),
                       static_cast<size_t>(sBulletDNAlen64));
    }

    bool valid() const { return valid_; }
    size_t count() const { return structs_.size(); }
    const StructInfo& at(size_t index) const { return structs_[index]; }

    // True when the struct of that index has the name and the C++ size given.
    bool is(size_t index, const char* name, size_t length) const {
        // Comparing the size as well rejects a struct whose name matches but whose layout differs
        // from this build's. The index must be below count().
        return structs_[index].name == name && structs_[index].length == length;
    }

private:
    // The layout is: "SDNA"; NAME with a count and null-terminated strings; TYPE the same; TLEN
    // with a 16-bit length per type; STRC with a count and, per struct, a type index, a field
    // count and four bytes per field. Sections are padded to 4 bytes, and only each struct's type
    // name and length are kept.
    bool parse(const uint8_t* dna, size_t size) {
        size_t at = 0;
        auto tag = [&](const char* text) {
            if (at + 4 > size || std::memcmp(dna + at, text, 4) != 0) return false;
            at += 4;
            return true;
        };
        auto count = [&](int32_t& value) {
            if (at + 4 > size) return false;
            value = readAt<int32_t>(dna, at);
            at += 4;
            // A negative count fails here, before it can drive any loop.
            return value >= 0;
        };
        auto strings = [&](int32_t n, std::vector<std::string>& out) {
            for (int32_t i = 0; i < n; ++i) {
                // The search is bounded by the bytes left, so an unterminated string fails instead
                // of reading past the table.
                const void* end = std::memchr(dna + at, 0, size - at);
                if (end == nullptr) return false;
                const size_t length = static_cast<const uint8_t*>(end) - (dna + at);
                out.emplace_back(reinterpret_cast<const char*>(dna + at), length);
                at += length + 1;
            }
            // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
            at = (at + 3) & ~size_t{3};
            return at <= size;
        };
        int32_t names = 0;
        int32_t types = 0;
        int32_t structs = 0;
        std::vector<std::string> nameList;
        std::vector<std::string> typeList;
        if (!tag("SDNA") || !tag("NAME") || !count(names) || !strings(names, nameList)) {
            return false;
        }
        if (!tag("TYPE") || !count(types) || !strings(types, typeList)) return false;
        // The whole TLEN array is bounds-checked once, so the loop below reads without further
        // checks.
        if (!tag("TLEN") || at + 2 * static_cast<size_t>(types) > size) return false;
        std::vector<size_t> lengths;
        for (int32_t i = 0; i < types; ++i) {
            lengths.push_back(readAt<uint16_t>(dna, at));
            at += 2;
        }
        at = (at + 3) & ~size_t{3};
        if (!tag("STRC") || !count(structs)) return false;
        for (int32_t i = 0; i < structs; ++i) {
            if (at + 4 > size) return false;
            const int16_t type = readAt<int16_t>(dna, at);
            const int16_t fields = readAt<int16_t>(dna, at + 2);
            // Each field takes 4 bytes, so a struct with 3 fields advances 4 + 12 = 16 bytes; the
            // range check follows on the next line.
            at += 4 + 4 * static_cast<size_t>(fields < 0 ? 0 : fields);
            // The type must index typeList and lengths, which both hold types entries.
            if (type < 0 || type >= types || fields < 0 || at > size) return false;
            structs_.push_back(
                {typeList[static_cast<size_t>(type)], lengths[static_cast<size_t>(type)]});
        }
        return true;
    }

    std::vector<StructInfo> structs_;
    bool valid_ = false;
};

const TypeTable& typeTable() {
    // A function-local static is built on first use and shared by every later check.
    static const TypeTable table;
    return table;
}

struct Chunk {
    uint32_t code = 0;
    size_t data = 0;    // offset of the chunk's data in the file
    size_t length = 0;  // bytes of data
    // The address the chunk had when written; pointers inside other records are matched against
    // it.
    uint64_t pointer = 0;
    size_t structIndex = 0;
    size_t elements = 0;
};

// Per-chunk state for the shape walk; visiting marks a shape still being checked, which is how
// cycles are found.
enum class Visit : uint8_t { none, visiting, done };

class Checker {
public:
    Checker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool run() {
        // The size limits apply before any read: fewer than 12 bytes cannot hold the header.
        if (!typeTable().valid() || size_ < kHeaderBytes || size_ > kMaxFileBytes) return false;
        // checkScannedMarkers relies on dnaHeader_, which readChunks sets, so the order matters.
        if (!checkHeader() || !readChunks() || !checkScannedMarkers()) return false;
        // Both vectors are indexed like chunks_, so they can only be sized once readChunks has
        // finished.
        visits_.assign(chunks_.size(), Visit::none);
        nesting_.assign(chunks_.size(), 0);
        bool anyShape = false;
        for (size_t i = 0; i < chunks_.size(); ++i) {
            // Shapes are checked recursively through their pointers; array chunks are checked on
            // their own as well, even when nothing points at them.
            if (chunks_[i].code == makeCode("SHAP")) {
                anyShape = true;
                if (!checkShape(i)) return false;
            } else if (!checkArray(chunks_[i])) {
                return false;
            }
        }
        // A well-formed file with no shape at all is still refused.
        return anyShape;
    }

private:
    bool checkHeader() const {
        if (std::memcmp(data_, "BULLET", 6) != 0) return false;
        if (data_[6] != 'f') return false;
        // '-' marks 8-byte pointers and '_' marks 4-byte ones, and the mark must match this
        // build's pointer size.
        if (data_[7] != (sizeof(void*) == 8 ? '-' : '_')) return false;
        if (data_[8] != 'v') return false;
        // The version of the linked Bullet: the reader takes other paths for some versions.
        char version[4];
        // Only the last three digits are compared, zero-padded: a BT_BULLET_VERSION of 287 gives
        // "287".
        std::snprintf(version, sizeof(version), "%03d", BT_BULLET_VERSION % 1000);
        return std::memcmp(data_ + 9, version, 3) == 0;
    }

    // Every chunk lies inside the file; data chunks precede the type table, which is Bullet's
    // own and ends the file.
    bool readChunks() {
        const TypeTable& table = typeTable();
        size_t at = kHeaderBytes;
        while (at < size_) {
            // The full chunk header must fit before any of its fields are read.
            if (size_ - at < kChunkHeaderBytes) return false;
            Chunk chunk;
            chunk.code = readAt<uint32_t>(data_, at);
            const int32_t length = readAt<int32_t>(data_, at + 4);
            // The pointer is read at native width and then widened to the 64-bit key.
            uintptr_t pointer = readAt<uintptr_t>(data_, at + 8);
            const int32_t structIndex = readAt<int32_t>(data_, at + 8 + sizeof(void*));
            const int32_t elements = readAt<int32_t>(data_, at + 12 + sizeof(void*));
            chunk.data = at + kChunkHeaderBytes;
            // Comparing against the bytes remaining, rather than adding, keeps data plus length
            // from overflowing.
            if (length < 0 || static_cast<size_t>(length) > size_ - chunk.data) return false;
            chunk.length = static_cast<size_t>(length);
            chunk.pointer = pointer;
            // The type table ends the walk: it must be 4-byte aligned, match the linked table byte
            // for byte and end exactly at the end of the file, so nothing may follow it.
            if (chunk.code == makeCode("DNA1")) {
                // The offset is at least kHeaderBytes, so 0 means the table was never found.
                dnaHeader_ = at;
                return chunk.data % 4 == 0 &&
                       chunk.length == static_cast<size_t>(sBulletDNAlen64) &&
                       chunk.data + chunk.length == size_ &&
                       std::memcmp(data_ + chunk.data, sBulletDNAstr64, chunk.length) == 0;
            }
            // Only shape and array chunks may come before the type table.
            if (chunk.code != makeCode("SHAP") && chunk.code != makeCode("ARAY")) return false;
            if (structIndex < 0 || static_cast<size_t>(structIndex) >= table.count()) return false;
            if (elements < 1 || pointer == 0) return false;
            chunk.structIndex = static_cast<size_t>(structIndex);
            chunk.elements = static_cast<size_t>(elements);
            // Computed in 64 bits, which cannot overflow since elements is at most INT_MAX and a
            // struct length at most 65535. For example, 3 elements of a 16-byte struct need 48
            // bytes.
            const uint64_t needed =
                static_cast<uint64_t>(elements) * table.at(chunk.structIndex).length;
            if (needed > chunk.length) return false;
            // A repeated pointer is refused, so every stored pointer resolves to exactly one
            // chunk.
            if (!byPointer_.emplace(chunk.pointer, chunks_.size()).second) return false;
            chunks_.push_back(chunk);
            // The next header follows the data directly, with no padding.
            at = chunk.data + chunk.length;
        }
        return false;  // no type table
    }

    // Bullet finds the type table by scanning the whole file for its markers; a stray marker
    // before it is overridden by the real one, but a "REND" marker would end the scan early.
    bool checkScannedMarkers() const {
        // Every offset is scanned, including chunk data and the type table, the same way Bullet
        // scans the file.
        for (size_t i = 0; i + 4 <= size_; ++i) {
            if (std::memcmp(data_ + i, "REND", 4) == 0) return false;
        }
        return dnaHeader_ != 0;
    }

    const Chunk* resolve(uint64_t pointer) const {
        auto found = byPointer_.find(pointer);
        // Only an exact match counts; a pointer into the middle of a chunk resolves to nothing.
        return found == byPointer_.end() ? nullptr : &chunks_[found->second];
    }

    // A pointer Bullet can resolve: null, or the start of a chunk.
    bool resolvable(uint64_t pointer) const { return pointer == 0 || resolve(pointer) != nullptr; }

    // A pointer to at least count elements of struct T named typeName.
    template <class T>
    const Chunk* arrayOf(uint64_t pointer, const char* typeName, size_t count) const {
        const Chunk* target = resolve(pointer);
        if (target == nullptr || target->code != makeCode("ARAY")) return nullptr;
        // The struct must match by name and by this build's sizeof(T), so record<T> reads whole
        // elements.
        if (!typeTable().is(target->structIndex, typeName, sizeof(T))) return nullptr;
        return target->elements >= count ? target : nullptr;
    }

    template <class T>
    T record(const Chunk& chunk, size_t element = 0) const {
        T value;
        // Stays inside the chunk, because readChunks ensured that length covers elements times the
        // struct length, and callers have already matched that struct to T.
        std::memcpy(&value, data_ + chunk.data + element * sizeof(T), sizeof(T));
        return value;
    }

    static bool finite(const float* values, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // NaN and both infinities are refused.
            if (!std::isfinite(values[i])) return false;
        }
        return true;
    }
    // The fourth component is padding.
    static bool finite(const btVector3FloatData& v) { return finite(v.m_floats, 3); }
    static bool finite(const btVector3DoubleData& v) {
        return std::isfinite(v.m_floats[0]) && std::isfinite(v.m_floats[1]) &&
               std::isfinite(v.m_floats[2]);
    }

    bool checkArray(const Chunk& chunk) const {
        const TypeTable& table = typeTable();
        const size_t index = chunk.structIndex;
        // Plain value arrays pass as they are; the shape that points at one checks its values for
        // the count that shape needs.
        if (table.is(index, "btVector3FloatData", sizeof(btVector3FloatData)) ||
            table.is(index, "btVector3DoubleData", sizeof(btVector3DoubleData)) ||
            table.is(index, "btPositionAndRadius", sizeof(btPositionAndRadius))) {
            return true;
        }
        // An array of any other struct is refused.
        if (!table.is(index, "btCompoundShapeChildData", sizeof(btCompoundShapeChildData))) {
            return false;
        }
        for (size_t i = 0; i < chunk.elements; ++i) {
            const auto child = record<btCompoundShapeChildData>(chunk, i);
            // Each child pointer must be null or the start of a chunk; checkCompound later
            // requires a shape chunk.
            if (!resolvable(reinterpret_cast<uintptr_t>(child.m_childShape))) return false;
        }
        return true;
    }

    bool checkConvex(const Chunk& chunk, const char* typeName, size_t length) const {
        if (!typeTable().is(chunk.structIndex, typeName, length)) return false;
        // The typed shape structs begin with the convex base data, so it is read from the start of
        // the chunk.
        const auto convex = record<btConvexInternalShapeData>(chunk);
        return finite(convex.m_localScaling) && finite(convex.m_implicitShapeDimensions) &&
               std::isfinite(convex.m_collisionMargin);
    }

    bool checkHull(const Chunk& chunk) const {
        if (!checkConvex(chunk, "btConvexHullShapeData", sizeof(btConvexHullShapeData))) {
            return false;
        }
        const auto hull = record<btConvexHullShapeData>(chunk);
        // A zero or negative point count is refused.
        if (hull.m_numUnscaledPoints < 1) return false;
        const size_t points = static_cast<size_t>(hull.m_numUnscaledPoints);
        const auto floats = reinterpret_cast<uintptr_t>(hull.m_unscaledPointsFloatPtr);
        const auto doubles = reinterpret_cast<uintptr_t>(hull.m_unscaledPointsDoublePtr);
        // At least one point array must be given; when both are set, both are checked for the full
        // count.
        if (floats == 0 && doubles == 0) return false;
        if (floats != 0) {
            const Chunk* array = arrayOf<btVector3FloatData>(floats, "btVector3FloatData", points);
            if (array == nullptr) return false;
            for (size_t i = 0; i < points; ++i) {
                if (!finite(record<btVector3FloatData>(*array, i))) return false;
            }
        }
        if (doubles != 0) {
            const Chunk* array =
                arrayOf<btVector3DoubleData>(doubles, "btVector3DoubleData", points);
            if (array == nullptr) return false;
            for (size_t i = 0; i < points; ++i) {
                if (!finite(record<btVector3DoubleData>(*array, i))) return false;
            }
        }
        return true;
    }

    bool checkMultiSphere(const Chunk& chunk) const {
        if (!checkConvex(chunk, "btMultiSphereShapeData", sizeof(btMultiSphereShapeData))) {
            return false;
        }
        const auto spheres = record<btMultiSphereShapeData>(chunk);
        // At least one sphere is required, and each needs a finite position and radius.
        if (spheres.m_localPositionArraySize < 1) return false;
        const size_t count = static_cast<size_t>(spheres.m_localPositionArraySize);
        const Chunk* array = arrayOf<btPositionAndRadius>(
            reinterpret_cast<uintptr_t>(spheres.m_localPositionArrayPtr), "btPositionAndRadius",
            count);
        if (array == nullptr) return false;
        for (size_t i = 0; i < count; ++i) {
            const auto sphere = record<btPositionAndRadius>(*array, i);
            if (!finite(sphere.m_pos) || !std::isfinite(sphere.m_radius)) return false;
        }
        return true;
    }

    bool checkPlane(const Chunk& chunk) const {
        if (!typeTable().is(chunk.structIndex, "btStaticPlaneShapeData",
                            sizeof(btStaticPlaneShapeData))) {
            return false;
        }
        const auto plane = record<btStaticPlaneShapeData>(chunk);
        return finite(plane.m_localScaling) && finite(plane.m_planeNormal) &&
               std::isfinite(plane.m_planeConstant);
    }

    // Capsules and cylinders along one of the three axes.
    template <class T>
    bool checkAxial(const Chunk& chunk, const char* typeName) const {
        if (!checkConvex(chunk, typeName, sizeof(T))) return false;
        // The up axis must be 0, 1 or 2.
        const int axis = record<T>(chunk).m_upAxis;
        return axis >= 0 && axis <= 2;
    }

    bool checkCompound(size_t index) {
        const Chunk& chunk = chunks_[index];
        if (!typeTable().is(chunk.structIndex, "btCompoundShapeData",
                            sizeof(btCompoundShapeData))) {
            return false;
        }
        const auto compound = record<btCompoundShapeData>(chunk);
        // A negative child count or a non-finite margin is refused.
        if (compound.m_numChildShapes < 0 || !std::isfinite(compound.m_collisionMargin)) {
            return false;
        }
        const auto children = reinterpret_cast<uintptr_t>(compound.m_childShapePtr);
        // An empty compound only needs its array pointer to be null or the start of some chunk.
        if (compound.m_numChildShapes == 0) return resolvable(children);
        const size_t count = static_cast<size_t>(compound.m_numChildShapes);
        const Chunk* array =
            arrayOf<btCompoundShapeChildData>(children, "btCompoundShapeChildData", count);
        if (array == nullptr) return false;
        for (size_t i = 0; i < count; ++i) {
            const auto child = record<btCompoundShapeChildData>(*array, i);
            const btTransformFloatData& transform = child.m_transform;
            // The origin and all three basis rows of each child's transform must be finite.
            if (!finite(transform.m_origin) || !finite(transform.m_basis.m_el[0]) ||
                !finite(transform.m_basis.m_el[1]) || !finite(transform.m_basis.m_el[2])) {
                return false;
            }
            auto found = byPointer_.find(reinterpret_cast<uintptr_t>(child.m_childShape));
            // The child must be a shape chunk; a pointer to an array chunk is refused.
            if (found == byPointer_.end() || chunks_[found->second].code != makeCode("SHAP")) {
                return false;
            }
            // A child that has already been checked returns true at once, so shared children are
            // checked once.
            if (!checkShape(found->second)) return false;
            // The depth is one more than the deepest child: a compound of boxes has depth 1, and a
            // chain of 17 compounds above a box reaches 17 and is refused.
            nesting_[index] = std::max(nesting_[index], nesting_[found->second] + 1);
            if (nesting_[index] > kMaxNesting) return false;
        }
        return true;
    }

    // Each shape is checked once; a compound that contains itself is refused.
    bool checkShape(size_t index) {
        if (visits_[index] == Visit::done) return true;
        // Reaching a shape that is still being checked means a compound contains itself, directly
        // or through its children.
        if (visits_[index] == Visit::visiting) return false;
        visits_[index] = Visit::visiting;
        const Chunk& chunk = chunks_[index];
        // A shape chunk must hold exactly one struct.
        if (chunk.elements != 1) return false;
        const auto base = record<btCollisionShapeData>(chunk);
        // The name pointer must be null or the start of a chunk.
        if (!resolvable(reinterpret_cast<uintptr_t>(base.m_name))) return false;
        bool good = false;
        switch (base.m_shapeType) {
            case BOX_SHAPE_PROXYTYPE:
            case SPHERE_SHAPE_PROXYTYPE:
                // Boxes and spheres are stored as plain convex internal data.
                good = checkConvex(chunk, "btConvexInternalShapeData",
                                   sizeof(btConvexInternalShapeData));
                break;
            case CAPSULE_SHAPE_PROXYTYPE:
                good = checkAxial<btCapsuleShapeData>(chunk, "btCapsuleShapeData");
                break;
            case CYLINDER_SHAPE_PROXYTYPE:
                good = checkAxial<btCylinderShapeData>(chunk, "btCylinderShapeData");
                break;
            case CONVEX_HULL_SHAPE_PROXYTYPE: good = checkHull(chunk); break;
            case MULTI_SPHERE_SHAPE_PROXYTYPE: good = checkMultiSphere(chunk); break;
            case STATIC_PLANE_PROXYTYPE: good = checkPlane(chunk); break;
            case COMPOUND_SHAPE_PROXYTYPE: good = checkCompound(index); break;
            // Any other shape type is refused.
            default: good = false; break;
        }
        // Only a passing shape is marked done; a failure ends the whole run.
        if (good) visits_[index] = Visit::done;
        return good;
    }

    const uint8_t* data_;
    size_t size_;
    size_t dnaHeader_ = 0;
    std::vector<Chunk> chunks_;
    std::unordered_map<uint64_t, size_t> byPointer_;
    std::vector<Visit> visits_;
    std::vector<int> nesting_;
};

}  // namespace

bool isReadablePhysicsFile(const uint8_t* data, size_t size) {
    // A null buffer is refused here; run checks the size.
    if (data == nullptr) return false;
    return Checker(data, size).run();
}
