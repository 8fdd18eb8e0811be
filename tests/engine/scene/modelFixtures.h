#pragma once

// Header only: both test executables of this folder use it.
#include <string>
#include <vector>

#include "tools/elAnimationWriter.h"
#include "tools/elModelWriter.h"

// A part of one triangle (or a quad of two) in the xy plane, each vertex a little different.
inline elModelMeshDesc::Part trianglePart(uint32_t material, bool quad = false) {
    elModelMeshDesc::Part part;
    part.material = material;
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < (quad ? 4 : 3); ++i) {
        elModelVertex v;
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        v.position[2] = 0.5f * i;
        v.uv[0][0] = corners[i][0];
        v.uv[0][1] = corners[i][1];
        v.colour = 0xFF102030u + uint32_t(i);
        part.vertices.push_back(v);
    }
    part.indices = {0, 1, 2};
    if (quad) part.indices.insert(part.indices.end(), {2, 1, 3});
    return part;
}

// A skin group of bones that are the given meshes, with identity inverse binds.
inline elModelSkinDesc skinOf(std::vector<int32_t> boneMeshes) {
    elModelSkinDesc skin;
    skin.inverseBinds.resize(boneMeshes.size());
    skin.boneMeshes = std::move(boneMeshes);
    return skin;
}

// A ship: a hull with a turret on it, two materials (the second animated by "glow_DR"
// channels), textures from the model's pack.
inline elModelDesc shipModel() {
    elModelDesc model;
    elModelMaterialDesc hull;
    hull.name = "hull";
    hull.textures = {"Hull.dds", "missing.png"};
    elModelMaterialDesc glow;
    glow.name = "GLOW_DR02";
    glow.textures = {"glow"};
    glow.parameters = {{"g_tint", 3, {1, 0.5f, 0.25f, 1}}};
    model.materials = {hull, glow};
    elModelMeshDesc body;
    body.name = "Body";
    body.parts = {trianglePart(0, true), trianglePart(1)};
    body.firstVector[0] = 1;
    elModelMeshDesc turret;
    turret.name = "turret";
    turret.parent = 0;
    turret.transform = elMatrix34::fromRotationZ(1.5707964f);
    turret.transform.translation() = elVec3(0, 2, 0);
    turret.firstVector[0] = 1;
    turret.parts = {trianglePart(0)};
    elModelMeshDesc empty;
    empty.name = "marker";
    model.meshes = {body, turret, empty};
    return model;
}

inline std::string writeModel(const elModelDesc& model) {
    std::string error;
    std::string bytes = elWriteModel(model, error);
    if (bytes.empty()) ADD_FAILURE() << error;
    return bytes;
}

// An animation of the ship: the turret spins about z, the glow material's texture slides.
inline std::string shipAnimation() {
    elAnimationDesc desc;
    elAnimationNodeDesc turret;
    turret.name = "TURRET";
    desc.nodes = {turret};
    elAnimationKeys spin;
    spin.component = 10;
    spin.times = {0, 1};
    spin.values = {0, 360};
    elAnimationKeys slide;
    slide.component = 0;
    slide.times = {0, 2};
    slide.values = {0, 1};
    desc.channels = {{"turret", {spin}}, {"glow", {slide}}};
    std::string error;
    return elWriteAnimation(desc, error);
}
