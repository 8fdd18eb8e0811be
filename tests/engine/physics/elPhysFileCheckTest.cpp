/*
 * Tests the gate that decides whether a serialised Bullet shape file may be handed to Bullet's
 * reader. Fixture files are written with the tool writer, then accepted whole, cut short, or
 * patched at offsets found by walking the chunk list with chunksOf. Each refused file must also
 * fail to load through an elPhysBody. A byte-flip sweep then checks that any file the gate refuses
 * leaves the body with no shape or rigid body.
 */
#include <LinearMath/btSerializer.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysFileCheck.h"
#include "engine/physics/elPhysWorld.h"
#include "physicsFixtures.h"
#include "tools/elBulletFileWriter.h"

namespace {

// Each chunk header here is 24 bytes: the code at +0, an int32 length at +4, an 8-byte old pointer
// at +8, the struct index at +16 and the element count at +20, as the corruption cases use them.
constexpr size_t kChunkHeader = 24;

// One chunk found by chunksOf: header is the byte offset of its header, code its four characters,
// and length the size of the data that follows the header.
struct ChunkAt {
    size_t header;
    std::string code;
    int32_t length;
};

// Walks the chunks from byte 12, past the file header, adding 24 plus each chunk's length to reach
// the next one. It stops once fewer than 24 bytes remain and expects the well-formed lengths the
// fixture writers produce.
std::vector<ChunkAt> chunksOf(const std::vector<uint8_t>& file) {
    std::vector<ChunkAt> chunks;
    for (size_t at = 12; at + kChunkHeader <= file.size();) {
        int32_t length;
        std::memcpy(&length, file.data() + at + 4, 4);
        chunks.push_back(
            {at, std::string(reinterpret_cast<const char*>(file.data() + at), 4), length});
        at += kChunkHeader + static_cast<size_t>(length);
    }
    return chunks;
}

// Returns the first chunk with the given code, or the very first chunk when none matches.
const ChunkAt& firstChunk(const std::vector<ChunkAt>& chunks, const char* code) {
    for (const ChunkAt& chunk : chunks) {
        if (chunk.code == code) return chunk;
    }
    return chunks.front();
}

template <class T>
void poke(std::vector<uint8_t>& file, size_t offset, T value) {
    std::memcpy(file.data() + offset, &value, sizeof(T));
}

// Loads through a body, which hands what the check lets through to Bullet.
bool loads(const std::vector<uint8_t>& file) {
    elPhysBody body{elPhysName("")};
    body.createFromBulletData(file.data(), file.size(), 100.0f, elMatrix34(), 1.0f);
    // Success is read from hasShape, not from the call's return value.
    return body.hasShape();
}

// Each test gets its own world with a 1/30 fixed step, built before the test body runs.
class PhysFileCheck : public testing::Test {
protected:
    elPhysWorld world{1.0f / 30.0f};
};

}  // namespace

TEST_F(PhysFileCheck, AcceptsEveryShapeKindTheImporterBuilds) {
    btBoxShape box(btVector3(1, 2, 3));
    btSphereShape sphere(1.5f);
    btCapsuleShapeZ capsule(1.0f, 2.0f);
    btCylinderShapeX cylinder(btVector3(1, 2, 2));
    const btVector3 centres[] = {btVector3(0, 0, 0), btVector3(1, 0, 0)};
    const btScalar radii[] = {1.0f, 0.5f};
    btMultiSphereShape spheres(centres, radii, 2);
    btStaticPlaneShape plane(btVector3(0, 1, 0), 2.0f);
    const std::vector<uint8_t> files[] = {
        writeBulletShapeFile(box),     writeBulletShapeFile(sphere),
        writeBulletShapeFile(capsule), writeBulletShapeFile(cylinder),
        writeBulletShapeFile(spheres), writeBulletShapeFile(plane),
        hullBoxFile(elVec3(1, 2, 3)),  twoSphereCompoundFile(1.0f, 3.0f),
    };
    // Each file must pass the check and also give a body with a shape.
    for (const std::vector<uint8_t>& file : files) {
        EXPECT_TRUE(isReadablePhysicsFile(file.data(), file.size()));
        EXPECT_TRUE(loads(file));
    }
}

TEST_F(PhysFileCheck, RefusesShapesOutsideTheSafeSet) {
    btTriangleMesh triangles;
    triangles.addTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 0, 1));
    // A BVH triangle mesh and a cone are refused, even though Bullet wrote both of them itself.
    btBvhTriangleMeshShape mesh(&triangles, true);
    btConeShape cone(1.0f, 2.0f);
    const std::vector<uint8_t> meshFile = writeBulletShapeFile(mesh);
    const std::vector<uint8_t> coneFile = writeBulletShapeFile(cone);
    EXPECT_FALSE(isReadablePhysicsFile(meshFile.data(), meshFile.size()));
    EXPECT_FALSE(isReadablePhysicsFile(coneFile.data(), coneFile.size()));

    // A shape with a name comes with a chunk of plain characters.
    btSphereShape named(1.0f);
    btDefaultSerializer serializer;
    serializer.registerNameForPointer(&named, "ball");
    serializer.startSerialization();
    named.serializeSingleShape(&serializer);
    // The check here runs over the serializer's own buffer instead of a file from
    // writeBulletShapeFile.
    serializer.finishSerialization();
    const uint8_t* bytes = serializer.getBufferPointer();
    EXPECT_FALSE(
        isReadablePhysicsFile(bytes, static_cast<size_t>(serializer.getCurrentBufferSize())));
}

// Bullet's reader crashes on some of these; the check refuses every one.
TEST_F(PhysFileCheck, RefusesEveryTruncationOfAFile) {
    const std::vector<uint8_t> file = twoSphereCompoundFile(1.0f, 3.0f);
    // The whole file passes first, so each refusal below comes from the length alone.
    ASSERT_TRUE(isReadablePhysicsFile(file.data(), file.size()));
    EXPECT_FALSE(isReadablePhysicsFile(nullptr, 0));
    // Every prefix from 0 up to one byte short must be refused; ASSERT stops at the first length
    // accepted, and the message names it.
    for (size_t length = 0; length < file.size(); ++length) {
        ASSERT_FALSE(isReadablePhysicsFile(file.data(), length)) << length;
    }
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    // A single trailing zero byte is refused too, so the size must match the chunks exactly.
    EXPECT_FALSE(isReadablePhysicsFile(longer.data(), longer.size()));
}

TEST_F(PhysFileCheck, RefusesCorruptedHeadersChunksAndReferences) {
    const std::vector<uint8_t> compound = twoSphereCompoundFile(1.0f, 3.0f);
    const std::vector<ChunkAt> chunks = chunksOf(compound);
    const ChunkAt& shape = chunks[0];  // the compound comes first
    // The compound's child array chunk; its data begins with the first child's entry.
    const ChunkAt& children = firstChunk(chunks, "ARAY");
    const std::vector<uint8_t> hull = hullBoxFile(elVec3(1, 1, 1));
    const std::vector<ChunkAt> hullChunks = chunksOf(hull);
    ASSERT_EQ(shape.code, "SHAP");

    const size_t shapeData = shape.header + kChunkHeader;
    const size_t childData = children.header + kChunkHeader;
    // These are offsets into the file, taken from Bullet's serialised struct layouts: the first
    // child's shape pointer, the compound's child count and the hull's point count.
    const size_t childPointer = childData + offsetof(btCompoundShapeChildData, m_childShape);
    const size_t childCount = shapeData + offsetof(btCompoundShapeData, m_numChildShapes);
    const size_t hullData = hullChunks[0].header + kChunkHeader;
    const size_t hullPointCount = hullData + offsetof(btConvexHullShapeData, m_numUnscaledPoints);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* source;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Copies any value's bytes, so a case can write ints, 64-bit pointers or floats in host order.
    auto bytesOf = [](auto value) {
        std::vector<uint8_t> out(sizeof(value));
        std::memcpy(out.data(), &value, sizeof(value));
        return out;
    };
    // The cases at bytes 6 to 11 rewrite the header's precision, pointer-size, endianness and
    // version characters. Those at header + 4, + 8, + 16 and + 20 hit a chunk's length, old
    // pointer, struct index and count. In "duplicate pointer" the compound's old pointer is copied
    // into the child array chunk, so two chunks claim one address, and in "child is itself" the
    // compound becomes its own child. The two hull-count cases set 9 or 0 points against the 8
    // that were written.
    const Case cases[] = {
        {"magic", &compound, 0, {'B', 'U', 'L', 'L', 'X'}},
        {"double precision", &compound, 6, {'d'}},
        {"other pointer size", &compound, 7, {'_'}},
        {"big-endian", &compound, 8, {'V'}},
        {"other version", &compound, 9, {'2', '7', '6'}},
        {"chunk code", &compound, shape.header, {'J', 'U', 'N', 'K'}},
        {"chunk length past the end", &compound, shape.header + 4, bytesOf(int32_t{1 << 30})},
        {"negative chunk length", &compound, shape.header + 4, bytesOf(int32_t{-8})},
        {"struct index", &compound, shape.header + 16, bytesOf(int32_t{100000})},
        {"negative struct index", &compound, shape.header + 16, bytesOf(int32_t{-1})},
        {"element count", &compound, children.header + 20, bytesOf(int32_t{1000})},
        {"zero pointer", &compound, shape.header + 8, bytesOf(uint64_t{0})},
        {"duplicate pointer", &compound, children.header + 8,
         std::vector<uint8_t>(compound.begin() + shape.header + 8,
                              compound.begin() + shape.header + 16)},
        {"shape type", &compound, shapeData + offsetof(btCollisionShapeData, m_shapeType),
         bytesOf(int32_t{TRIANGLE_MESH_SHAPE_PROXYTYPE})},
        {"child count", &compound, childCount, bytesOf(int32_t{3})},
        {"negative child count", &compound, childCount, bytesOf(int32_t{-1})},
        {"dangling child array", &compound,
         shapeData + offsetof(btCompoundShapeData, m_childShapePtr), bytesOf(uint64_t{0x1234})},
        {"dangling child", &compound, childPointer, bytesOf(uint64_t{0x1234})},
        {"null child", &compound, childPointer, bytesOf(uint64_t{0})},
        {"child is itself", &compound, childPointer,
         std::vector<uint8_t>(compound.begin() + shape.header + 8,
                              compound.begin() + shape.header + 16)},
        {"child transform not finite", &compound, childData, bytesOf(std::nanf(""))},
        {"dangling name", &compound, shapeData, bytesOf(uint64_t{0x1234})},
        {"type table", &compound, firstChunk(chunks, "DNA1").header + 40, {'X'}},
        {"scan marker", &compound, childData + 16, {'R', 'E', 'N', 'D'}},
        {"hull point count", &hull, hullPointCount, bytesOf(int32_t{9})},
        {"hull without points", &hull, hullPointCount, bytesOf(int32_t{0})},
        {"hull point not finite", &hull, firstChunk(hullChunks, "ARAY").header + kChunkHeader,
         bytesOf(std::numeric_limits<float>::infinity())},
        {"hull margin not finite", &hull,
         hullData + offsetof(btConvexInternalShapeData, m_collisionMargin), bytesOf(std::nanf(""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so no corruption carries over into the next case.
        std::vector<uint8_t> file = *c.source;
        // Keeps the patch inside the file before memcpy writes it.
        ASSERT_LE(c.offset + c.bytes.size(), file.size());
        std::memcpy(file.data() + c.offset, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(isReadablePhysicsFile(file.data(), file.size()));
        EXPECT_FALSE(loads(file));
    }
}

// Whatever the check lets through of a damaged file, Bullet reads without fault (the sanitizer
// build watches that); a file the check refuses gives a body without shape or rigid body.
TEST_F(PhysFileCheck, DamagedShapeDataEitherFailsOrLoads) {
    const std::vector<uint8_t> files[] = {twoSphereCompoundFile(1.0f, 3.0f),
                                          hullBoxFile(elVec3(1, 1, 1))};
    for (const std::vector<uint8_t>& original : files) {
        // The flips cover the chunk region from the end of the 12-byte header up to the DNA1
        // chunk, leaving the type table itself alone.
        const size_t dataEnd = firstChunk(chunksOf(original), "DNA1").header;
        for (size_t offset = 12; offset < dataEnd; ++offset) {
            // Each byte is set to both 0x00 and 0xFF, which gives two damaged files per offset.
            for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
                std::vector<uint8_t> file = original;
                file[offset] = value;
                elPhysBody body{elPhysName("")};
                // The load runs before the check so that accepted files are read too; its result
                // is only asserted when the check refuses.
                const bool created = body.createFromBulletData(file.data(), file.size(), 100.0f,
                                                               elMatrix34(), 1.0f);
                // An accepted file may load or not; only refused files carry the assertions below,
                // which name the offset.
                if (isReadablePhysicsFile(file.data(), file.size())) continue;
                ASSERT_FALSE(created) << offset;
                ASSERT_FALSE(body.hasShape()) << offset;
                ASSERT_FALSE(body.hasRigidBody()) << offset;
            }
        }
    }
}
