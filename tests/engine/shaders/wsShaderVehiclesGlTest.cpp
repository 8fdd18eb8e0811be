// Vehicles drawn through the whole scene (contexts, passes, shaders) on the GL device: the
// per-visual inputs of each visual's shader block choose what its vehicle shaders draw.
#include "engine/shaders/wsVehicleTextures.h"
#include "tests/engine/graphics/glScene.h"
#include "tools/elMeshGenerator.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

elPicture flat(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    elPicture picture(4, 4);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            uint8_t* p = picture.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    }
    return picture;
}

// A sphere with one material of a shader type code.
elModelDesc sphereOfType(uint32_t type) {
    elModelDesc model;
    elModelMaterialDesc material;
    material.name = "body";
    material.type = type;
    model.materials = {material};
    elModelMeshDesc mesh;
    mesh.name = "body";
    mesh.parts = {elSphereMesh(0.5f, 24, 12)};
    model.meshes = {mesh};
    return model;
}

// Pixels of the frame within a tolerance of a colour.
int countNear(const std::vector<uint32_t>& pixels, int r, int g, int b) {
    int count = 0;
    for (uint32_t argb : pixels) {
        const Rgb c = rgbOf(argb);
        if (near(c, r, g, b, 3)) ++count;
    }
    return count;
}

}  // namespace

TEST_F(GlScene, EachVehicleDrawsTheLiveryAndLampColourOfItsOwnBlock) {
    // Livery 2 is opaque blue; livery 3 is see-through, so the body's effects texture (red)
    // shows under it.
    elTexturePackWriter effects, blue, clear;
    effects.addPicture("effects", flat(255, 0, 0, 255), false);
    blue.addPicture("Livery", flat(0, 0, 255, 255), false);
    clear.addPicture("livery", flat(0, 255, 0, 0), false);
    files.add("graphics/cars/racer/textures/batchTextures.brres", effects.write());
    files.add("graphics/cars/racer/textures/livery2/batchTextures.brres", blue.write());
    files.add("graphics/cars/racer/textures/livery3/batchTextures.brres", clear.write());
    addModel("cars/racer/body", sphereOfType(16));  // CarLivery
    elModelDesc lampModel = sphereOfType(23);  // CarLights, lamp 0: prelit, white vertex colours
    lampModel.format |= wsShaderManager::kVertexColour;
    addModel("cars/racer/lamp", lampModel);

    auto withBlock = [&](const char* model, const elVec3& at) {
        elSSP<elVisual3d> visual = addVisual(model, at);
        visual->shader = new elVisualShader();
        // No reflection, so that the body shows its textures as they are.
        visual->shader->paint = 1;
        visual->shader->paintReflection = 1;
        visual->shader->reflectionStrength = 0.0f;
        return visual;
    };
    elSSP<elVisual3d> bluePainted = withBlock("cars/racer/body", elVec3(-1.2f, 0, 0));
    bluePainted->shader->liveryNumber = 2;
    elSSP<elVisual3d> redPainted = withBlock("cars/racer/body", elVec3(0, 0, 0));
    redPainted->shader->liveryNumber = 3;
    elSSP<elVisual3d> lamp = withBlock("cars/racer/lamp", elVec3(1.2f, 0, 0));
    lamp->shader->lampColours[0] = 0x00FF00FF;
    // Full ambient light and no diffuse: the surfaces show their base colour.
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(1, 1, 1, 1), elVec4(0, 0, 0, 1),
                       elVec4(0, 0, 0, 1));
    const std::vector<uint32_t> pixels = draw("vehicles", 3);

    EXPECT_GT(countNear(pixels, 0, 0, 255), 400) << "the blue livery";
    EXPECT_GT(countNear(pixels, 255, 0, 0), 400) << "the effects texture under a clear livery";
    EXPECT_GT(countNear(pixels, 0, 255, 0), 400) << "the lamp in its block's colour, added";
    // Each loaded its textures once: the dirty flag is cleared, the textures kept.
    for (elVisual3d* body : {bluePainted.get(), redPainted.get()}) {
        EXPECT_EQ(body->shader->liveryTexturesDirty, 0);
        const wsVehicleTextures* textures = wsVehicleTextures::of(*body->shader);
        ASSERT_NE(textures, nullptr);
        EXPECT_NE(textures->livery.texture(), nullptr);
        EXPECT_NE(textures->effects.texture(), nullptr);
    }
}
