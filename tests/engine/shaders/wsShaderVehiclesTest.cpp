// The vehicle shaders' per-visual inputs on the null device: which texture packs a visual's
// livery and decal choices load, and how the loaded textures reach the block's copies.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/elVisual3d.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/shaders/wsVehicleTextures.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

// A pack of named 4 x 4 textures.
std::string pack(std::initializer_list<const char*> names) {
    // Each name becomes one 4 x 4 picture of default pixels; only the names matter here, since the
    // cases compare textures through nameOf.
    elTexturePackWriter writer;
    for (const char* name : names) writer.addPicture(name, elPicture(4, 4), false);
    return writer.write();
}

// Lower case: the texture names are compared ignoring case.
std::string nameOf(const wsHeldTexture& held) {
    // A handle with no record gives the empty string, which is what a case expects when no texture
    // was loaded, such as livery 9, which has no pack.
    std::string name = held.record() ? held.record()->name.getString() : "";
    // The cast through unsigned char keeps std::tolower defined for bytes above 127; it is also
    // why the livery 4 pack's "LIVERY" matches the expected "livery".
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

TEST(wsShaderCarLivery, LoadsTheLiveryOrDecalPackTheVisualChoseOnceAfterEachChange) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    MemoryFileManager files;
    // This pack holds "x" before "LIVERY", and the cases expect "livery" from it, so the livery is
    // found by its name, not by its place in the pack.
    files.add("graphics/cars/racer/textures/livery4/batchTextures.brres", pack({"x", "LIVERY"}));
    files.add("graphics/cars/racer/textures/batchTextures.brres", pack({"effects"}));
    // Only the case whose model is plain "body" reaches this pack: with no folder in the name, the
    // path is built right below "graphics".
    files.add("graphics/textures/livery0/batchTextures.brres", pack({"livery"}));
    // Decal folders are numbered with two digits and a letter for the variant: decal 7 with
    // variant 3 reads "decal_07/c", and decal 12 with variant 9 reads "decal_12/a".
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
        // If the table has no shader at this id, the assertion ends this case before the null
        // pointer is used.
        wsShader* shader = wsShaderManager::get()->tableEntry(0, c.id);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->wantsMaterialTextures());
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource(c.model);
        visual->shader = new elVisualShader();
        elVisualShader& block = *visual->shader;
        EXPECT_EQ(block.liveryTexturesDirty, 1) << "a new visual loads its livery";
        block.liveryNumber = c.livery;
        block.decalFolder = c.decalFolder;
        block.decalVariant = c.decalVariant;
        // Both flags are raised before the load, so the checks below show which kind of texture
        // the shader handled.
        block.decalDirty = 1;
        shader->loadMaterialTextures(visual.get());
        // Ids 123 and 124 clear liveryTexturesDirty and leave decalDirty at 1; id 126 does the
        // reverse.
        const bool decals = c.id == 126;
        EXPECT_EQ(block.liveryTexturesDirty, decals ? 1 : 0)
            << "each kind clears only its own flag";
        EXPECT_EQ(block.decalDirty, decals ? 0 : 1);
        const wsVehicleTextures* textures = wsVehicleTextures::of(block);
        // A textures object is attached even when a pack is missing, as in the livery 9 case, so
        // of() is not null after any load.
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(nameOf(textures->livery), c.expectLivery);
        EXPECT_EQ(nameOf(textures->effects), c.expectEffects);
        EXPECT_EQ(nameOf(textures->decal), c.expectDecal);

        // Nothing changed: a second preparation loads nothing new.
        shader->loadMaterialTextures(visual.get());
        // Same pointer: with this kind's flag cleared, the second call attaches no new textures
        // object to the block.
        EXPECT_EQ(wsVehicleTextures::of(block), textures);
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
    elVisualShader& block = *visual->shader;
    block.liveryNumber = 1;
    livery->loadMaterialTextures(visual.get());
    // A context's copy of the block, as the render thread draws it.
    elSSP<elVisualShader> copy(new elVisualShader(block));
    const wsTextureRecord* first = wsVehicleTextures::of(*copy)->livery.record();
    ASSERT_NE(first, nullptr);

    // The new number and the raised flag together ask the shader for a reload.
    block.liveryNumber = 2;
    block.liveryTexturesDirty = 1;
    livery->loadMaterialTextures(visual.get());
    // The copy still holds the first record while the block now holds a different one, so a reload
    // does not change the textures a copy was made with.
    EXPECT_EQ(wsVehicleTextures::of(*copy)->livery.record(), first);
    const wsTextureRecord* second = wsVehicleTextures::of(block)->livery.record();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST(elVisualShader, TheVehicleInputsStartAtTheBlocksConstructionValues) {
    elSSP<elVisualShader> block(new elVisualShader());
    EXPECT_EQ(block->liveryNumber, 0);
    EXPECT_EQ(block->liveryTexturesDirty, 1);
    EXPECT_EQ(block->reflectionLayer, -1);
    // Only the first and last of the lamp colours are checked here.
    EXPECT_EQ(block->lampColours[0], 0xFF000000u);
    EXPECT_EQ(block->lampColours[3], 0xFFFFFF00u);
    EXPECT_EQ(block->lightOverrideMask, 0);
    EXPECT_EQ(block->paint, 0);
    EXPECT_EQ(block->metalColour, 0);
    // A fresh block has no textures attached until a shader loads them.
    EXPECT_EQ(wsVehicleTextures::of(*block), nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(block->paintColours[i].w, 1.0f);
        EXPECT_EQ(block->overrideLightDiffuse[i].x, 1.0f);
        EXPECT_EQ(block->overrideLightDirections[i].y, 0.0f);
    }
    EXPECT_TRUE(block->meshDirt.empty());
    struct Letter {
        int32_t variant;
        char letter;
    };
    // Variants 2, 3 and 4 give b, c and d; every other value tried here, including 0, 5 and -1,
    // gives 'a'.
    for (const Letter l : {Letter{2, 'b'}, Letter{3, 'c'}, Letter{4, 'd'}, Letter{0, 'a'},
                           Letter{5, 'a'}, Letter{-1, 'a'}}) {
        EXPECT_EQ(wsVehicleTextures::decalLetter(l.variant), l.letter) << l.variant;
    }
}
