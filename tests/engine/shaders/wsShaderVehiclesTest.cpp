// The vehicle shaders' per-visual inputs on the null device: which texture packs a visual's
// livery and decal choices load, and how the loaded textures reach the block's copies.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/elVisual3d.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/shaders/wsVehicleInputs.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

// A pack of named 4 x 4 textures.
std::string pack(std::initializer_list<const char*> names) {
    elTexturePackWriter writer;
    for (const char* name : names) writer.addPicture(name, elPicture(4, 4), false);
    return writer.write();
}

// Lower case: the texture names are compared ignoring case.
std::string nameOf(const wsHeldTexture& held) {
    std::string name = held.record() ? held.record()->name.getString() : "";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

TEST(wsShaderCarLivery, LoadsTheLiveryOrDecalPackTheVisualChoseOnceAfterEachChange) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    MemoryFileManager files;
    files.add("graphics/cars/racer/textures/livery4/batchTextures.brres", pack({"x", "LIVERY"}));
    files.add("graphics/cars/racer/textures/batchTextures.brres", pack({"effects"}));
    files.add("graphics/textures/livery0/batchTextures.brres", pack({"livery"}));
    files.add("graphics/cars/decalfolders/decal_07/c/batchTextures.brres", pack({"first", "b"}));
    files.add("graphics/cars/decalfolders/decal_12/a/batchTextures.brres", pack({"plain"}));
    struct Case {
        uint32_t id;  // table entry: 123 CarLivery, 124 CarLiveryDamage, 126 CarPaintDamage
        const char* model;
        int32_t livery, decalFolder, decalVariant;
        const char* expectLivery;
        const char* expectEffects;
        const char* expectDecal;
    };
    const Case cases[] = {
        {123, "cars/racer/body", 4, 0, 0, "livery", "effects", ""},
        // Only the plain livery kind takes the effects texture.
        {124, "cars/racer/body", 4, 0, 0, "livery", "", ""},
        // A model name without a folder looks right below "graphics".
        {123, "body", 0, 0, 0, "livery", "", ""},
        {123, "cars/racer/body", 9, 0, 0, "", "effects", ""},  // no such livery pack
        {126, "cars/racer/body", 4, 7, 3, "", "", "first"},    // variant 3 is "c"
        {126, "cars/racer/body", 4, 12, 9, "", "", "plain"},   // any other is "a"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.model);
        wsShader* shader = wsShaderManager::get()->tableEntry(0, c.id);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->wantsMaterialTextures());
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource(c.model);
        visual->shader = new elVisualShader();
        wsVehicleInputs inputs(*visual->shader);
        EXPECT_EQ(inputs.liveryDirty(), 1) << "a new visual loads its livery";
        inputs.liveryNumber() = c.livery;
        inputs.decalFolder() = c.decalFolder;
        inputs.decalVariant() = c.decalVariant;
        inputs.decalDirty() = 1;
        shader->loadMaterialTextures(visual.get());
        const bool decals = c.id == 126;
        EXPECT_EQ(inputs.liveryDirty(), decals ? 1 : 0) << "each kind clears only its own flag";
        EXPECT_EQ(inputs.decalDirty(), decals ? 0 : 1);
        const wsVehicleTextures* textures = inputs.textures();
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(nameOf(textures->livery), c.expectLivery);
        EXPECT_EQ(nameOf(textures->effects), c.expectEffects);
        EXPECT_EQ(nameOf(textures->decal), c.expectDecal);

        // Nothing changed: a second preparation loads nothing new.
        shader->loadMaterialTextures(visual.get());
        EXPECT_EQ(inputs.textures(), textures);
    }
}

TEST(wsShaderCarLivery, ANewLiveryLeavesTheCopiesBeingDrawnWithTheTexturesTheyHad) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    MemoryFileManager files;
    files.add("graphics/cars/racer/textures/livery1/batchTextures.brres", pack({"livery"}));
    files.add("graphics/cars/racer/textures/livery2/batchTextures.brres", pack({"livery"}));
    wsShader* livery = wsShaderManager::get()->tableEntry(0, 124);
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->model = elModelResource("cars/racer/body");
    visual->shader = new elVisualShader();
    wsVehicleInputs inputs(*visual->shader);
    inputs.liveryNumber() = 1;
    livery->loadMaterialTextures(visual.get());
    // A context's copy of the block, as the render thread draws it.
    elSSP<elVisualShader> copy(new elVisualShader(*visual->shader));
    const wsTextureRecord* first = wsVehicleInputs(*copy).textures()->livery.record();
    ASSERT_NE(first, nullptr);

    inputs.liveryNumber() = 2;
    inputs.liveryDirty() = 1;
    livery->loadMaterialTextures(visual.get());
    EXPECT_EQ(wsVehicleInputs(*copy).textures()->livery.record(), first);
    const wsTextureRecord* second = inputs.textures()->livery.record();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST(wsVehicleInputs, NamesTheBlockMembersWithTheirDefaults) {
    elSSP<elVisualShader> block(new elVisualShader());
    wsVehicleInputs inputs(*block);
    EXPECT_EQ(inputs.liveryNumber(), 0);
    EXPECT_EQ(inputs.liveryDirty(), 1);
    EXPECT_EQ(inputs.reflectionLayer(), -1);
    EXPECT_EQ(inputs.lampColour(0), 0xFF000000u);
    EXPECT_EQ(inputs.lampColour(3), 0xFFFFFF00u);
    EXPECT_EQ(inputs.lightOverrideMask(), 0);
    EXPECT_EQ(inputs.paint(), 0);
    EXPECT_EQ(inputs.metalColour(), 0);
    EXPECT_EQ(inputs.textures(), nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inputs.paintColour(i)[3], 1.0f);
        EXPECT_EQ(inputs.overrideDiffuse(i)[0], 1.0f);
        EXPECT_EQ(inputs.overrideDirection(i)[1], 0.0f);
    }
    // Per-mesh values past their lists read 0 and grow the list when written.
    EXPECT_EQ(inputs.dirt(5), 0.0f);
    EXPECT_FALSE(inputs.hasDirt(-1));
    inputs.setDirt(5, 0.25f);
    EXPECT_TRUE(inputs.hasDirt(5));
    EXPECT_EQ(inputs.dirt(5), 0.25f);
    EXPECT_EQ(inputs.dirt(4), 0.0f);
    struct Letter {
        int32_t variant;
        char letter;
    };
    for (const Letter l : {Letter{2, 'b'}, Letter{3, 'c'}, Letter{4, 'd'}, Letter{0, 'a'},
                           Letter{5, 'a'}, Letter{-1, 'a'}}) {
        inputs.decalVariant() = l.variant;
        EXPECT_EQ(inputs.decalLetter(), l.letter) << l.variant;
    }
}
