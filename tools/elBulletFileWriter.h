#pragma once

#include <cstdint>
#include <string>
#include <vector>

class btCollisionShape;
struct elModelDesc;

// Writes a physics file (".bullet") holding one collision shape, with its children when it is a
// compound, through Bullet's own serializer.
std::vector<uint8_t> writeBulletShapeFile(const btCollisionShape& shape);

// The physics file of a model: one convex hull round the vertices of all its meshes, each mesh
// placed under its parents, at 100 units per model unit (the game scales a file's shape by
// 0.01 x the object's size, which is also the scale it draws the model at). Empty, with the
// reason, for a model without vertices or with a parent loop.
std::vector<uint8_t> writeModelHullFile(const elModelDesc& model, std::string& error);
