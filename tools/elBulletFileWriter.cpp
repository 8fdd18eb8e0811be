#include "tools/elBulletFileWriter.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btSerializer.h>

#include "tools/elModelWriter.h"

namespace {

// A physics file holds the shape at 100 units per unit of the object's size.
constexpr float kFileUnits = 100.0f;

// The mesh's transform in the model's space: its own, then each parent's in turn. False for a
// parent chain that does not end.
bool meshToModel(const elModelDesc& model, size_t mesh, elMatrix34& out) {
    out = model.meshes[mesh].transform;
    int32_t parent = model.meshes[mesh].parent;
    for (size_t depth = 0; parent >= 0; ++depth) {
        if (depth >= model.meshes.size() || static_cast<size_t>(parent) >= model.meshes.size())
            return false;
        const elModelMeshDesc& above = model.meshes[static_cast<size_t>(parent)];
        elMatrix34::concatenate(out, above.transform);
        parent = above.parent;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> writeBulletShapeFile(const btCollisionShape& shape) {
    btDefaultSerializer serializer;
    serializer.startSerialization();
    shape.serializeSingleShape(&serializer);
    serializer.finishSerialization();
    const unsigned char* bytes = serializer.getBufferPointer();
    return std::vector<uint8_t>(bytes, bytes + serializer.getCurrentBufferSize());
}

std::vector<uint8_t> writeModelHullFile(const elModelDesc& model, std::string& error) {
    std::vector<float> points;
    for (size_t mesh = 0; mesh < model.meshes.size(); ++mesh) {
        elMatrix34 place;
        if (!meshToModel(model, mesh, place)) {
            error = "mesh " + model.meshes[mesh].name + " has a parent loop or a missing parent";
            return {};
        }
        for (const elModelMeshDesc::Part& part : model.meshes[mesh].parts) {
            for (const elModelVertex& vertex : part.vertices) {
                elVec3 p(vertex.position[0], vertex.position[1], vertex.position[2]);
                elMatrix34::transformPoint(p, place);
                points.insert(points.end(), {p.x * kFileUnits, p.y * kFileUnits, p.z * kFileUnits});
            }
        }
    }
    // Only the corners of the hull go into the file: the shape's contact tests visit every point.
    btConvexHullComputer corners;
    const int count = static_cast<int>(points.size() / 3);
    if (count == 0 || corners.compute(points.data(), 3 * sizeof(float), count, 0.0f, 0.0f) < 0.0f ||
        corners.vertices.size() == 0) {
        error = "the model has no vertices to wrap";
        return {};
    }
    btConvexHullShape hull;
    for (int i = 0; i < corners.vertices.size(); ++i) hull.addPoint(corners.vertices[i], false);
    hull.recalcLocalAabb();
    return writeBulletShapeFile(hull);
}
