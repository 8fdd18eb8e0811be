/*
 * Checks texture sets loaded from packs and from fractal names. A pack in memory loads at once on
 * create. Its records get lower-cased names, sizes, kind flags and texture-table slots, while GPU
 * textures are made only at the next render pass and released at a later one. Damaged packs, made
 * by patching header words of a good pack or cutting it short, must fail, leave no textures and be
 * logged once each. Fractal names yield one generated image behind a DDS header, whose size, pitch
 * and pixels follow the name's parameters and the palette.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsFractal.h"
#include "engine/scene/wsTexturePack.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/engine/scene/sceneFixture.h"
#include "tests/support/loadFailureLog.h"

namespace {

constexpr const char* kPath = "graphics/ships/batchTextures.brres";

// Words are read and written in host byte order through memcpy, so any byte offset works without
// an aligned access.
uint32_t read32(const std::string& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void write32(std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// Three textures: an opaque one with mip maps, a cut-out one from a PNG, a blended cube map;
// and a fourth whose name differs from the first only in case.
std::string shipPack() {
    elTexturePackWriter writer;
    // The last argument asks for mip maps, so the 16 x 8 picture gets levels of width 16, 8, 4, 2
    // and 1.
    writer.addPicture("Hull", flatPicture(16, 8, 200, 100, 50), true);
    elPicture cut = flatPicture(4, 4, 255, 255, 255);
    // One pixel with zero alpha makes the PNG a cut-out texture.
    cut.pixel(1, 1)[3] = 0;
    std::string error;
    EXPECT_TRUE(writer.addFile("decal.png", elWritePng(cut), error)) << error;
    const elPicture face = flatPicture(8, 8, 9, 9, 9, 128);
    const elPicture faces[6] = {face, face, face, face, face, face};
    writer.add("sky", elWriteCubeDds(faces, false), 8, 8, 2);
    // HULL differs from Hull only in case, so lookups can show that they take the first match.
    writer.addPicture("HULL", flatPicture(2, 2, 0, 0, 0), false);
    return writer.write();
}

using TextureSets = SceneFixture;

}  // namespace

TEST_F(TextureSets, APackLoadsAtOnceAndItsTexturesAreMadeAtTheNextRenderPass) {
    files.add(kPath, shipPack());
    // Managed objects are counted first, so the render pass can be seen to add exactly the four
    // textures.
    const uint32_t before = managedObjects();
    elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource(kPath), false);
    ASSERT_TRUE(set);
    // create returns with the pack already loaded and nothing pending.
    EXPECT_EQ(set->loaded, 1);
    EXPECT_FALSE(set->isPending());
    ASSERT_EQ(set->textureCount(), 4);
    // The directory is the path up to its last slash.
    EXPECT_EQ(set->directory, "graphics/ships");

    wsTextureRecord* hull = set->textures[0];
    // Names are stored lower-cased.
    EXPECT_STREQ(hull->name.getString(), "hull");
    EXPECT_EQ(hull->width, 16.0f);
    EXPECT_EQ(hull->height, 8.0f);
    EXPECT_FALSE(hull->kindOne || hull->kindTwo);
    EXPECT_TRUE(set->textures[1]->kindOne);
    EXPECT_TRUE(set->textures[2]->kindTwo);
    EXPECT_NE(hull->tableSlot, set->textures[1]->tableSlot);
    // Each record is listed in the renderer's texture table under its own slot.
    EXPECT_EQ(null.renderer.textureTable.find(hull->tableSlot), hull);

    // No GPU texture exists until a render pass.
    EXPECT_EQ(hull->texture.load(), nullptr);
    renderPass();
    EXPECT_EQ(managedObjects(), before + 4);
    ASSERT_NE(hull->texture.load(), nullptr);
    EXPECT_EQ(hull->texture.load()->levelCount(), 5u);
    EXPECT_EQ(set->textures[2]->texture.load()->resourceType(), pfResourceType::cubeTexture);

    // Lookups ignore case, take the first of equal names, and count.
    EXPECT_EQ(set->findTexture("hUlL"), hull);
    EXPECT_EQ(set->findTextureIndex("DECAL.PNG"), 1);
    EXPECT_EQ(set->findTexture("missing"), nullptr);
    EXPECT_EQ(set->getTexture(4), nullptr);
    EXPECT_EQ(set->getTexture(-1), nullptr);
    EXPECT_EQ(set->getTexture(0), hull);
    // lookupCounts[0] is 2, matching the two lookups above that returned hull; the HULL record at
    // index 3 is never reached.
    EXPECT_EQ(set->lookupCounts[0], 2);

    const int32_t slot = hull->tableSlot;
    set.release();
    // Releasing the set takes its slot out of the table at once.
    EXPECT_EQ(null.renderer.textureTable.find(slot), nullptr);
    renderPass();
    EXPECT_EQ(managedObjects(), before) << "every texture was released on the render thread";
}

TEST_F(TextureSets, ASetDroppedBeforeTheRenderPassMakesNoTextures) {
    files.add(kPath, shipPack());
    const uint32_t before = managedObjects();
    elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource(kPath), false);
    ASSERT_EQ(set->loaded, 1);
    set.release();
    // The textures were never made, so the render pass has nothing to free and the count is
    // unchanged.
    renderPass();
    EXPECT_EQ(managedObjects(), before);
}

TEST_F(TextureSets, AnEmptyPackIsLoadedWithoutTextures) {
    // An empty writer still makes a valid pack, with zero entries.
    files.add(kPath, elTexturePackWriter().write());
    elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource(kPath), false);
    EXPECT_EQ(set->loaded, 1);
    EXPECT_EQ(set->getTexture(0), nullptr);
}

// Every way a pack can be cut short or point outside itself fails the load and leaves no
// textures; nothing is read outside the file.
TEST_F(TextureSets, DamagedPacksFailCleanly) {
    const std::string good = shipPack();
    // The header holds the entry count at byte 16, the names size at 20 and the data size at 24.
    // Entries of 24 bytes start at 28, the names follow them and the data follows the names; with
    // four entries namesAt is 28 + 96 = 124.
    const uint32_t count = read32(good, 16), names = read32(good, 20), data = read32(good, 24);
    const size_t namesAt = 28 + 24 * count, dataAt = namesAt + names;
    struct Case {
        std::string what;
        std::function<void(std::string&)> damage;
    };
    // Patches go to the first entry's name offset at 28, and to the fields 4 and 8 bytes into the
    // second entry at 28 + 24.
    std::vector<Case> cases = {
        {"version 3", [](std::string& b) { write32(b, 8, 3); }},
        {"other magic", [](std::string& b) { b[0] = 'X'; }},
        {"entry count past the file", [](std::string& b) { write32(b, 16, 0xFFFFFFFF); }},
        {"names past the file", [](std::string& b) { write32(b, 20, 0x7FFFFFFF); }},
        {"data past the file", [&](std::string& b) { write32(b, 24, data + 1); }},
        {"name offset past the names", [&](std::string& b) { write32(b, 28, names); }},
        {"unended last name", [&](std::string& b) { std::memset(b.data() + namesAt, 'n', names); }},
        {"image past the data", [&](std::string& b) { write32(b, 28 + 24 + 8, data); }},
        {"image offset wrapping", [&](std::string& b) { write32(b, 28 + 24 + 4, 0xFFFFFFF0); }},
    };
    // Cut points: empty, inside and at the end of the 28-byte header, one short of and at the
    // start of the names, one short of the data, and one byte short of the data's end.
    for (size_t end :
         {size_t(0), size_t(27), size_t(28), namesAt - 1, namesAt, dataAt - 1, dataAt + data - 1}) {
        cases.push_back(
            {"cut at " + std::to_string(end), [end](std::string& b) { b.resize(end); }});
    }
    // Each damaged pack is named once with its fault, however often it is asked for.
    LoadFailureLog log;
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        files.add(kPath, bytes);
        // Each case is created twice, and the log must still hold one line for it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource(kPath), false);
            EXPECT_EQ(set->loaded, 0) << c.what;
            EXPECT_FALSE(set->isPending()) << c.what;
            EXPECT_EQ(set->textureCount(), 0) << c.what;
        }
        // Set names are kept lower-cased.
        EXPECT_EQ(log.take(), LoadFailureLog::line("graphics/ships/batchtextures.brres",
                                                   "not a texture pack, or its entries lie "
                                                   "outside it"))
            << c.what;
        wsTexturePack pack;
        // wsTexturePack::parse on its own also rejects each damaged buffer.
        EXPECT_FALSE(pack.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << c.what;
    }
    files.remove(kPath);
    // A missing file also leaves the set unloaded, and is logged with its own reason.
    EXPECT_EQ(wsTextureSet::create(elTextureResource(kPath), false)->loaded, 0) << "missing file";
    EXPECT_EQ(log.take(), LoadFailureLog::line("graphics/ships/batchtextures.brres", "missing"));
}

TEST(Fractal, ThePaletteRunsThroughItsStops) {
    uint32_t palette[256];
    fractalPalette(palette);
    EXPECT_EQ(palette[0], 0xFFFF0000u) << "blue";
    EXPECT_EQ(palette[32], 0xFF0000FFu) << "red";
    // Entry 16 lies halfway between the stops at 0 and 32, and its 0x80 and 0x7F show the blend
    // truncating.
    EXPECT_EQ(palette[16], 0xFF80007Fu) << "half way from blue to red, truncated";
    EXPECT_EQ(palette[96], 0xFF0080FFu) << "orange";
    EXPECT_EQ(palette[255], 0xFF040602u) << "one step short of black";
}

TEST_F(TextureSets, FractalNamesMakeOneGeneratedImage) {
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    // The rows show defaults and limits: no size gives 512 x 512, width and height need no space
    // between them, a side above the maximum is clamped to kFractalMaxSide, and a side below 1
    // becomes 1.
    const Case cases[] = {
        {"fractal:julia:", 512, 512},
        {"fractal:mandelbrot:width:64height:32", 64, 32},
        {"fractal:mandelbrot:width:65536 height:16384", kFractalMaxSide, kFractalMaxSide},
        {"fractal:julia:width:-5 height:0", 1, 1},
    };
    for (const Case& c : cases) {
        elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource(c.name), false);
        ASSERT_EQ(set->loaded, 1) << c.name;
        ASSERT_EQ(set->textureCount(), 1);
        EXPECT_EQ(set->textures[0]->width, float(c.width)) << c.name;
        EXPECT_EQ(set->textures[0]->height, float(c.height)) << c.name;
        // The data is the DDS header plus four bytes per pixel; 64 x 32, for example, gives
        // kDdsHeaderBytes + 8192.
        EXPECT_EQ(set->data.size(), kDdsHeaderBytes + size_t(c.width) * c.height * 4);
        // Byte 20 of a DDS file, after the magic, size, flags, height and width words, holds the
        // pitch, here width x 4.
        EXPECT_EQ(read32(std::string(reinterpret_cast<const char*>(set->data.data()), 128), 20),
                  c.width * 4)
            << "pitch";
        // The record is named by the full resource string.
        EXPECT_STREQ(set->textures[0]->name.getString(), elTextureResource(c.name).getString());
    }
    renderPass();
}

TEST_F(TextureSets, FractalPixelsFollowTheIteration) {
    uint32_t palette[256];
    fractalPalette(palette);
    auto pixel = [](const wsTextureSet& set, uint32_t x, uint32_t y) {
        uint32_t value;
        const uint32_t width = static_cast<uint32_t>(set.textures[0]->width);
        // Pixels follow the header in rows of width four-byte texels.
        std::memcpy(&value, set.data.data() + kDdsHeaderBytes + (size_t(y) * width + x) * 4, 4);
        return value;
    };
    // At the default zoom (1.2^28, about 165 pixels a unit) the centre (0, -0.5) stays bounded.
    elSSP<wsTextureSet> deep =
        wsTextureSet::create(elTextureResource("fractal:mandelbrot:width:8 height:8"), false);
    // palette[255] is the colour for points that stay bounded.
    EXPECT_EQ(pixel(*deep, 4, 4), palette[255]);
    // At zoom 1 the corner (-4, -4.5) leaves the circle at the first step.
    elSSP<wsTextureSet> wide = wsTextureSet::create(
        elTextureResource("fractal:mandelbrot:scale:0 width:8 height:8"), false);
    EXPECT_EQ(pixel(*wide, 0, 0), palette[0]);
    // Julia with constant 0: points inside the unit circle stay, points outside escape after
    // a few steps: (0.5, 0.5) squares towards 0, (1.5, 0) takes two steps to pass 2.
    elSSP<wsTextureSet> julia = wsTextureSet::create(
        elTextureResource("fractal:julia:scale:0 locy:0 width:8 height:8"), false);
    // At scale 0 the zoom is 1.2^0 = 1, so with locy 0 column 4 of row 4 is the origin, and each
    // column to the right adds one unit.
    EXPECT_EQ(pixel(*julia, 4, 4), palette[255]);
    EXPECT_EQ(pixel(*julia, 5, 4), palette[255]) << "(1, 0) stays on the circle";
    EXPECT_EQ(pixel(*julia, 6, 4), palette[0]) << "(2, 0) leaves at once: 4 then 16";
    // A kind that is neither gives an opaque white image.
    elSSP<wsTextureSet> plain =
        wsTextureSet::create(elTextureResource("fractal:spiral:width:4 height:4"), false);
    EXPECT_EQ(plain->loaded, 1);
    EXPECT_EQ(pixel(*plain, 3, 3), 0xFFFFFFFFu);
    // The generated set has one record, so it keeps one lookup count.
    EXPECT_EQ(plain->lookupCounts.size(), 1u);
    renderPass();
}
