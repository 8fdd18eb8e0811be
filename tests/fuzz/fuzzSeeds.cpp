// kestavo-fuzz-seeds <folder>: writes a seed corpus for every fuzz target, one folder per target,
// made with the project's own writers so that the fuzzers start from files the engine reads.
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/wsRenderer.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaScriptFunctions.h"
#include "game/frontend/gaSaveGameManager.h"
#include "platform/graphics/pfProgramBlob.h"
#include "tests/fuzz/fuzzParts.h"
#include "tests/platform/graphics/imageBytes.h"
#include "tests/support/memorySaveDevice.h"
#include "tests/support/tempFolder.h"
#include "tools/elAnimationWriter.h"
#include "tools/elBulletFileWriter.h"
#include "tools/elCollisionModelWriter.h"
#include "tools/elDdsWriter.h"
#include "tools/elFontWriter.h"
#include "tools/elMeshGenerator.h"
#include "tools/elModelWriter.h"
#include "tools/elOggVorbisEncoder.h"
#include "tools/elPackWriter.h"
#include "tools/elPvsWriter.h"
#include "tools/elScriptSyntaxCheck.h"
#include "tools/elStringTableWriter.h"
#include "tools/elTexturePackWriter.h"
#include "tools/elWaveBatchWriter.h"

namespace {

// Output folder taken from the command line; main sets it before any seed group runs, and every
// seed and dictionary path is built under it.
std::string g_root;
// Set by fail and never cleared; main turns it into exit status 1. One writer failing does not
// stop the seed groups after it.
bool g_failed = false;

// Reports a problem on stderr with the program's prefix and marks the run as failed. It does not
// throw or return early, so each caller decides whether to stop its own group.
void fail(const std::string& what) {
    std::fprintf(stderr, "kestavo-fuzz-seeds: %s\n", what.c_str());
    g_failed = true;
}

// Writes one corpus file as <root>/<target>/<name>, so each target's seeds share a folder named
// after the target. Empty bytes are reported as a failure but still written, so the target's
// folder still gets the file.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    if (bytes.empty()) fail(target + "/" + name + " came out empty");
    writeFile(g_root + "/" + target + "/" + name, bytes);
}

// Copies any iterable container of bytes or chars into a std::string, element by element, so the
// writers' byte vectors can be passed to seed.
template <class Bytes>
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Interleaved 16-bit sine samples, frames × channels long. The phase advances by step on every
// sample, not every frame, so the channels of one frame differ. The amplitude 8000 stays well
// inside int16_t; for example, step 0.05 at i = 10 gives 8000·sin(0.5) ≈ 3835.
std::vector<int16_t> tone(size_t frames, uint32_t channels, double step) {
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(step * static_cast<double>(i)));
    }
    return samples;
}

// Packs as the pack writer makes them: the header index, the body index and the zip; and the zip
// alone for the target that indexes it.
void packSeeds() {
    // Three packs, from one stored file up to nested folders, each file paired with the method the
    // writer should use for it.
    const std::vector<std::vector<std::pair<std::string, elPackMethod>>> packs = {
        {{"readme.txt", elPackMethod::stored}},
        {{"scripts/main.luac", elPackMethod::deflated},
         {"graphics/level.hzc", elPackMethod::stored},
         {"strings/tokens.dat", elPackMethod::smallest}},
        {{"a/b/c/deep.bin", elPackMethod::deflated}, {"a/b/side.txt", elPackMethod::stored}},
    };
    // One counter names both seeds of a pack, so zipN and packN come from the same pack.
    int number = 0;
    for (const auto& files : packs) {
        TempFolder folder;
        elPackWriter writer;
        std::string error;
        // ok is chained with && from here on, so after the first failure no further add runs and
        // error keeps that first message.
        bool ok = writer.open(folder.path(), 0, error);
        for (const auto& [path, method] : files) {
            std::string bytes;
            // Forty numbered lines built from the path: each file has distinct content, and the
            // repetition gives deflate something to compress.
            for (int i = 0; i < 40; ++i) bytes += path + " line " + std::to_string(i) + "\n";
            ok = ok && writer.add(path, bytes, method, error);
        }
        // finish runs only if every add succeeded; any failure abandons the remaining packs as
        // well.
        if (!ok || !writer.finish(error)) {
            fail("pack writer: " + error);
            return;
        }
        // The zip is read once and used twice: alone for zip_index, and as the third part of the
        // pack seed.
        const std::string zip = readFile(folder.file("vfs.zip"));
        seed("zip_index", "zip" + std::to_string(number), zip);
        // The pack seed's parts are in the order given in the file's comment: the header index,
        // the body index, then the zip. The counter advances only after both seeds are named.
        seed("pack", "pack" + std::to_string(number++),
             joinFuzzParts(
                 {readFile(folder.file("vfs.dat")), readFile(folder.file("vfs.bin")), zip}));
    }
}

// A key index, group 0's texts in the default language, and keys to look up.
void stringTableSeeds() {
    // Each width passed to the writer gives its own seed, named width1, width2 and width4.
    for (uint32_t width : {1u, 2u, 4u}) {
        elStringTableWriter writer(width);
        writer.addGroup("menu");
        writer.addGroup("levels");
        writer.addText("menu", "us", "Title", u"Kestavo");
        writer.addText("menu", "us", "Score", u"Score %d of %s");
        writer.addText("menu", "us", "Title_PC", u"Kestavo for the PC");
        writer.addText("levels", "us", "Level1", u"First light");
        // An empty text, so the table also holds a zero-length entry.
        writer.addText("levels", "us", "Level2", u"");
        // The writer returns file name → bytes, and an empty map means it refused its sources.
        // at() below throws if either expected file is missing from a non-empty map.
        const std::map<std::string, std::string> files = writer.build();
        if (files.empty()) {
            fail("string table writer refused its sources");
            return;
        }
        // The third part lists keys to look up. "score" and "LEVEL1" differ in case from the
        // stored "Score" and "Level1", and "missing" is not stored at all.
        seed("string_table", "width" + std::to_string(width),
             joinFuzzParts({files.at("tokens.dat"), files.at("menu/us.str"),
                            "Title\nscore\nLEVEL1\nmissing\n"}));
    }
}

// Twelve triangles on a 4 × 3 layout, 3 units apart: i % 4 picks the column and i / 4 the row. For
// example, i = 5 gives x = 3, z = 3. Each triangle spans 2 units, which leaves a 1-unit gap
// between neighbours.
void collisionModelSeeds() {
    elCollisionModelWriter soup;
    for (int i = 0; i < 12; ++i) {
        const float x = static_cast<float>(i % 4) * 3.0f;
        const float z = static_cast<float>(i / 4) * 3.0f;
        soup.addTriangle(elVec3(x, 0, z), elVec3(x + 2, 1, z), elVec3(x, 2, z + 2));
    }
    // A cell size of 2 against a spacing of 3, so some cells hold a triangle and others fall in
    // the gaps.
    soup.cellSize = 2.0f;
    // One surface id per triangle, all the same value.
    soup.surfaceIds.assign(soup.triangles.size(), 3);
    seed("collision_model", "grid", text(soup.write()));

    // A copy of the grid model written without a grid, with the surface ids dropped and one colour
    // per vertex instead.
    elCollisionModelWriter coloured = soup;
    coloured.withGrid = false;
    coloured.surfaceIds.clear();
    coloured.colours.assign(coloured.vertices.size(), 0x80FF40FFu);
    seed("collision_model", "coloured", text(coloured.write()));

    // A unit triangle with a 0.25 cell size, so the one triangle crosses many cells.
    elCollisionModelWriter single;
    single.addTriangle(elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 0, 1));
    single.cellSize = 0.25f;
    seed("collision_model", "single", text(single.write()));
}

// One seed per Bullet shape kind, each written on its own by writeBulletShapeFile.
void physicsFileSeeds() {
    btSphereShape sphere(1.5f);
    seed("physics_file", "sphere", text(writeBulletShapeFile(sphere)));
    btBoxShape box(btVector3(1, 2, 3));
    seed("physics_file", "box", text(writeBulletShapeFile(box)));
    btCapsuleShape capsule(0.5f, 2.0f);
    seed("physics_file", "capsule", text(writeBulletShapeFile(capsule)));
    btCylinderShape cylinder(btVector3(1, 1, 1));
    seed("physics_file", "cylinder", text(writeBulletShapeFile(cylinder)));
    btStaticPlaneShape plane(btVector3(0, 1, 0), 0.5f);
    seed("physics_file", "plane", text(writeBulletShapeFile(plane)));
    btConvexHullShape hull;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner pick the sign of x (±1), y (±2) and z (±1), giving the eight
        // corners of a 2 × 4 × 2 box.
        hull.addPoint(btVector3(corner & 1 ? 1 : -1, corner & 2 ? 2 : -2, corner & 4 ? 1 : -1));
    }
    seed("physics_file", "hull", text(writeBulletShapeFile(hull)));
    const btVector3 centres[] = {btVector3(0, 0, 0), btVector3(0, 2, 0)};
    const btScalar radii[] = {1.0f, 0.5f};
    btMultiSphereShape spheres(centres, radii, 2);
    seed("physics_file", "multisphere", text(writeBulletShapeFile(spheres)));
    // A compound nested in a compound. The inner one holds the sphere at x = −2 and the box at x =
    // +2. The outer one adds the hull using place, which still holds the origin (2, 0, 0) from the
    // last setOrigin. Bullet compounds keep pointers to their children, and these locals all live
    // until the outer shape is written.
    btCompoundShape compound;
    btTransform place = btTransform::getIdentity();
    place.setOrigin(btVector3(-2, 0, 0));
    compound.addChildShape(place, &sphere);
    place.setOrigin(btVector3(2, 0, 0));
    compound.addChildShape(place, &box);
    btCompoundShape outer;
    outer.addChildShape(btTransform::getIdentity(), &compound);
    outer.addChildShape(place, &hull);
    seed("physics_file", "compound", text(writeBulletShapeFile(outer)));
}

// One bank mixing 16-bit PCM, 8-bit stereo PCM, and mono and stereo ADPCM entries, plus a bank
// with a single entry.
void soundBankSeeds() {
    elWaveBatchWriter bank;
    bank.addPcm16("boom", 22050, 1, tone(300, 1, 0.05), {10, 200, 100});
    bank.addPcm8("tick", 11025, 2, {0, 255, 64, 192, 128, 128});
    // With ||, a refusal of the first ADPCM entry skips the second one. Either refusal is
    // reported, and the bank is still seeded with whatever it holds.
    if (!bank.addAdpcm("voice", 22050, 1, tone(1000, 1, 0.02), 256, {0, 500}) ||
        !bank.addAdpcm("duet", 44100, 2, tone(600, 2, 0.03), 512)) {
        fail("the ADPCM encoder refused a layout");
    }
    seed("sound_bank", "mixed", bank.bytes());
    elWaveBatchWriter single;
    single.addPcm16("loop", 48000, 2, tone(128, 2, 0.1), {0, 64, 32});
    seed("sound_bank", "single", single.bytes());
}

// Each file streamed (a first byte of 1) and read whole (0).
void musicSeeds() {
    // Frame counts, channel counts and rates passed to the encoder match the tone each buffer was
    // made with: 4000 mono frames and 3000 stereo frames.
    const std::vector<int16_t> mono = tone(4000, 1, 0.04);
    const std::string monoFile = elEncodeOggVorbis(mono.data(), 4000, 1, 22050, 0.0f);
    const std::vector<int16_t> stereo = tone(3000, 2, 0.07);
    const std::string stereoFile = elEncodeOggVorbis(stereo.data(), 3000, 2, 44100, -0.1f);
    for (const char* mode : {"streamed", "whole"}) {
        // Adding a char to a std::string prepends it, so each seed starts with the mode byte, 1
        // for "streamed" and 0 for "whole", followed by the Ogg file.
        const char flag = mode[0] == 's' ? 1 : 0;
        seed("music", std::string("mono-") + mode, flag + monoFile);
        seed("music", std::string("stereo-") + mode, flag + stereoFile);
    }
}

// A 4096-byte pattern (i·7, truncated to a byte). Each image takes a prefix of it as its payload,
// and every size asked for below stays under 4096.
void imageFileSeeds() {
    std::vector<uint8_t> pixels(4096);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    auto payload = [&](size_t bytes) {
        return std::vector<uint8_t>(pixels.begin(), pixels.begin() + bytes);
    };
    seed("image_file", "dxt1", text(ddsFile(8, 8, 4, false, ddsFourCC("DXT1"), payload(56))));
    seed("image_file", "dxt5", text(ddsFile(4, 4, 1, false, ddsFourCC("DXT5"), payload(16))));
    seed("image_file", "argb", text(ddsFile(4, 2, 0, false, ddsArgb32(), payload(32))));
    seed("image_file", "rgb24", text(ddsFile(3, 3, 2, false, ddsRgb24(), payload(30))));
    seed("image_file", "cube", text(ddsFile(2, 2, 2, true, ddsArgb32(), payload(6 * 20))));
    // A pixel format filled in field by field instead of by one of the helpers, used for the float
    // seed.
    const DdsPixelFormat floats{0x4, 116, 0, 0, 0, 0, 0};
    seed("image_file", "float", text(ddsFile(2, 2, 1, false, floats, payload(64))));
    // The TGA payloads are width × height × bytes per pixel: 3·2·3 = 18 for 24-bit and 2·2·4 = 16
    // for 32-bit.
    seed("image_file", "tga24", text(tgaFile(3, 2, 24, false, payload(18))));
    seed("image_file", "tga32", text(tgaFile(2, 2, 32, true, payload(16))));
}

void xMeshSeeds() {
    // A named top-level material, which the mesh below refers to by name as { Shared }.
    const std::string material = R"(Material Shared {
 0.5; 0.5; 0.5; 1.0;;
 8.0;
 0.0; 0.0; 0.0;;
 0.0; 0.0; 0.0;;
 TextureFilename { "textures\\crate.dds"; }
}
)";
    // Five vertices and two faces, a quad and a triangle, with one normal per face. It has texture
    // coordinates per vertex and a material list that uses an inline material for face 0 and the
    // named Shared one for face 1.
    const std::string mesh = R"(Mesh Box {
  5;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;, 2.0; 0.5; 0.0;;
  2;
  4; 0, 1, 2, 3;,
  3; 1, 4, 2;;
  MeshNormals {
   2;
   0.0; 0.0; 1.0;, 0.0; 0.0; -1.0;;
   2;
   4; 0, 0, 0, 0;,
   3; 1, 1, 1;;
  }
  MeshTextureCoords {
   5;
   0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;, 0.5; 0.5;;
  }
  MeshMaterialList {
   2;
   2;
   0, 1;;
   Material Red { 1.0; 0.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
   { Shared }
  }
 }
)";
    // Header, a comment line, the shared material, then the mesh inside a frame. The frame's
    // matrix is the identity with 10 in the fourth row, which the .x format's row-major layout
    // reads as a translation.
    seed("x_mesh", "framed",
         "xof 0303txt 0032\n// a comment\n" + material +
             "Frame Root {\n FrameTransformMatrix {\n"
             "  1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;;\n }\n " +
             mesh + "}\n");
    // A mesh with no name, an older header version, three vertices and one face, and nothing else.
    seed("x_mesh", "bare", "xof 0302txt 0064\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0,1,2;; }\n");
    // A template declaration with a GUID and an open [...] member list, then two nested frames
    // whose matrix scales by 2 around the same mesh.
    seed("x_mesh", "templates",
         "xof 0303txt 0032\ntemplate Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n"
         " DWORD nVertices;\n [...]\n}\n" +
             material +
             "Frame A { Frame B { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n" +
             mesh + "} }\n");
}

// A generated mesh as a text ".x" file, as a modelling tool exports one: positions, normals and
// texture coordinates a vertex, the triangles, and a material list whose materials name texture
// files (every third triangle takes the second material).
std::string xFileOf(const elModelMeshDesc::Part& part,
                    const std::vector<std::pair<std::string, std::string>>& materials) {
    // Every float is printed with four decimals; the 32-byte buffer holds that for any value the
    // generators produce.
    auto number = [](float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
        return std::string(text);
    };
    // Writes the count, then each entry's width values, each followed by ';'. Entries are
    // separated by ",\n" and the last is closed with ";\n", giving the ";;" end that .x lists
    // need. For example, count 2 and width 2 gives "2;\n0.0000;1.0000;,\n0.5000;0.5000;;\n".
    auto vectors = [&](size_t count, size_t width, auto value) {
        std::string out = std::to_string(count) + ";\n";
        for (size_t v = 0; v < count; ++v) {
            for (size_t k = 0; k < width; ++k) out += number(value(v, k)) + ";";
            out += v + 1 < count ? ",\n" : ";\n";
        }
        return out;
    };
    // Integer division, so one or two trailing indices that do not make a whole triangle are left
    // out.
    const size_t triangles = part.indices.size() / 3;
    // The face list is built once and written twice: for the mesh, and again for MeshNormals,
    // because there is one normal per vertex with the same indexing.
    std::string faces = std::to_string(triangles) + ";\n";
    for (size_t t = 0; t < triangles; ++t) {
        faces += "3;" + std::to_string(part.indices[3 * t]) + "," +
                 std::to_string(part.indices[3 * t + 1]) + "," +
                 std::to_string(part.indices[3 * t + 2]) + (t + 1 < triangles ? ";,\n" : ";;\n");
    }
    const auto& v = part.vertices;
    // The closing braces are placed so that each block is closed before the next opens;
    // MeshTextureCoords is closed just before MeshMaterialList starts.
    std::string out = "xof 0303txt 0032\nMesh Generated {\n" +
                      vectors(v.size(), 3, [&](size_t i, size_t k) { return v[i].position[k]; }) +
                      faces + "MeshNormals {\n" +
                      vectors(v.size(), 3, [&](size_t i, size_t k) { return v[i].normal[k]; }) +
                      faces + "}\nMeshTextureCoords {\n" +
                      vectors(v.size(), 2, [&](size_t i, size_t k) { return v[i].uv[0][k]; }) +
                      "}\nMeshMaterialList {\n" + std::to_string(materials.size()) + ";\n" +
                      std::to_string(triangles) + ";\n";
    // One material index per triangle: every third triangle (t % 3 == 2) takes material 1 when
    // there is more than one material. For example, five triangles give 0, 0, 1, 0, 0.
    for (size_t t = 0; t < triangles; ++t) {
        out += std::to_string(t % 3 == 2 && materials.size() > 1 ? 1 : 0) +
               (t + 1 < triangles ? ",\n" : ";;\n");
    }
    // A material with an empty texture name is written without a TextureFilename block.
    for (const auto& [name, texture] : materials) {
        out += "Material " + name + " { 1.0;1.0;1.0;1.0;; 8.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;;\n";
        if (!texture.empty()) out += " TextureFilename { \"" + texture + "\"; }\n";
        out += "}\n";
    }
    // Closes MeshMaterialList and then the mesh.
    return out + "}\n}\n";
}

void programBlobSeeds() {
    // A vertex program with matrix, array and float uniforms, and a pixel program with a bound
    // sampler, a cube sampler, bool, int and matrix-array uniforms, a comment and a #define. Last
    // comes a pixel program with no uniforms at all.
    const std::pair<pfProgramStage, const char*> programs[] = {
        {pfProgramStage::vertex,
         "uniform mat4 worldViewProjection;\nuniform vec4 lights[4];\nuniform float fade;\n"
         "in vec3 position;\nvoid main() { gl_Position = worldViewProjection * vec4(position, "
         "1.0); }\n"},
        {pfProgramStage::pixel,
         "layout(binding = 2) uniform sampler2D diffuse;\nuniform samplerCube sky;\n"
         "uniform bool fog; uniform int mode; uniform mat3x2 warp[2];\n"
         "/* a comment */\n#define HALF 0.5\nout vec4 colour;\nvoid main() { colour = vec4(HALF); "
         "}\n"},
        {pfProgramStage::pixel, "out vec4 colour;\nvoid main() { colour = vec4(1.0); }\n"},
    };
    int number = 0;
    for (const auto& [stage, source] : programs) {
        std::vector<uint8_t> blob;
        std::string error;
        // A failed build is reported, and the seed is still written from whatever blob holds.
        if (!pfBuildProgramBlob(stage, source, blob, &error)) fail("program blob: " + error);
        seed("program_blob", "program" + std::to_string(number++), text(blob));
    }
}

// Display settings as the renderer saves them.
void displaySettingsSeeds() {
    // Only the renderer fields set below before saving: the back-buffer size, windowed, fxaa,
    // halfRate and anisotropy.
    struct Settings {
        uint32_t width, height;
        bool windowed, fxaa, halfRate;
        int32_t anisotropy;
    };
    const Settings all[] = {{1280, 720, true, false, true, 16},
                            {1920, 1080, false, true, false, 1},
                            {640, 480, true, true, true, -1}};
    int number = 0;
    for (const Settings& s : all) {
        // A fresh save device per entry, made current before saveSettings so the file lands in it.
        // It is unset again before the loop body ends and its locals go away.
        MemorySaveDevice save;
        elSaveDevice::setCurrent(&save);
        wsRenderer renderer;
        renderer.presentParameters.backBufferWidth = s.width;
        renderer.presentParameters.backBufferHeight = s.height;
        renderer.presentParameters.windowed = s.windowed;
        renderer.fxaa = s.fxaa;
        renderer.halfRate = s.halfRate;
        renderer.maxAnisotropy = s.anisotropy;
        if (!renderer.saveSettings()) fail("the renderer did not save its settings");
        elSaveDevice::setCurrent(nullptr);
        // operator[] yields an empty string if saveSettings wrote no "graphics.dat", and seed then
        // reports it.
        seed("display_settings", "settings" + std::to_string(number++), save.files["graphics.dat"]);
    }
}

// The words of the language and of the libraries a script has, for the fuzzer's mutations.
const char* const kScriptWords[] = {"and",
                                    "break",
                                    "do",
                                    "else",
                                    "elseif",
                                    "end",
                                    "false",
                                    "for",
                                    "function",
                                    "if",
                                    "in",
                                    "local",
                                    "nil",
                                    "not",
                                    "or",
                                    "repeat",
                                    "return",
                                    "then",
                                    "true",
                                    "until",
                                    "while",
                                    "...",
                                    "..",
                                    "==",
                                    "~=",
                                    "<=",
                                    ">=",
                                    "[[",
                                    "]]",
                                    "--[[",
                                    "#",
                                    "%",
                                    "^",
                                    "coroutine.create",
                                    "coroutine.resume",
                                    "coroutine.wrap",
                                    "coroutine.yield",
                                    "coroutine.status",
                                    "coroutine.running",
                                    "table.sort",
                                    "table.insert",
                                    "table.remove",
                                    "table.concat",
                                    "table.maxn",
                                    "table.foreach",
                                    "table.foreachi",
                                    "table.getn",
                                    "table.setn",
                                    "math.floor",
                                    "math.huge",
                                    "math.max",
                                    "setmetatable",
                                    "getmetatable",
                                    "rawset",
                                    "rawget",
                                    "rawequal",
                                    "setfenv",
                                    "getfenv",
                                    "newproxy",
                                    "collectgarbage",
                                    "gcinfo",
                                    "loadstring",
                                    "load",
                                    "pcall",
                                    "xpcall",
                                    "error",
                                    "assert",
                                    "select",
                                    "unpack",
                                    "tostring",
                                    "tonumber",
                                    "next",
                                    "pairs",
                                    "ipairs",
                                    "type",
                                    "__index",
                                    "__newindex",
                                    "__call",
                                    "__gc",
                                    "__mode",
                                    "__len",
                                    "__concat",
                                    "__eq",
                                    "__lt",
                                    "__le",
                                    "__unm",
                                    "__tostring",
                                    "__metatable",
                                    "_G",
                                    "onUpdate"};

// A dictionary of the script words and the target's own.
void writeDictionary(const char* name, const std::vector<const char*>& own) {
    // One quoted word per line at the top of the output folder, not inside a target's folder.
    // Words are not escaped, and none of those listed here contains a quote or a backslash.
    std::string dictionary;
    for (const char* word : kScriptWords) dictionary += std::string("\"") + word + "\"\n";
    for (const char* word : own) dictionary += std::string("\"") + word + "\"\n";
    writeFile(g_root + "/" + name, dictionary);
}

void scriptSeeds() {
    // Each script leans on a different part of the language: numeric loops, table functions,
    // coroutines, metatables, pcall with loadstring and load, and global functions and tables.
    const char* scripts[] = {
        "local total = 0\nfor i = 1, 10 do total = total + math.floor(math.sqrt(i)) end\n"
        "score = total\n",
        "local t = {5, 3, 9, 1}\ntable.sort(t, function(a, b) return a > b end)\n"
        "table.insert(t, 2, 7)\nlocal text = table.concat(t, ',')\n",
        "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 "
        "end)\n"
        "local ok, v = coroutine.resume(co, 1)\nok, v = coroutine.resume(co, v)\n",
        "local mt = {__index = function(t, k) return k .. '!' end, __add = function() return 1 "
        "end}\n"
        "local o = setmetatable({}, mt)\nlocal s = o.hello\nlocal n = o + o\n",
        "local ok, message = pcall(error, {code = 1})\n"
        "local f = loadstring('return 1 + ...')\nlocal r = f and f(2)\n"
        "local g = load(function() return nil end)\n",
        "function onUpdate(step) return step * 2 end\nlevel = {suns = 3, names = {'a', 'b'}}\n"
        "for k, v in pairs(level) do local x = type(v) end\nprint(select('#', "
        "unpack(level.names)))\n",
    };
    int number = 0;
    for (const char* script : scripts) {
        std::string error;
        // Each script's syntax is checked under the chunk name "seed"; a failure is reported but
        // the script is still seeded.
        if (!elCheckScriptSyntax(script, "seed", error)) fail("seed script: " + error);
        seed("script", "script" + std::to_string(number++), script);
    }
    // The script target gets only the shared words.
    writeDictionary("script.dict", {});
}

// Save files as the save manager writes them: the defaults, results and statistics away from
// them, and one with a damaged chunk.
void saveFileSeeds() {
    MemorySaveDevice device;
    elSaveDevice::setCurrent(&device);
    // The save file is created on the device, with the size given here, before the manager writes
    // into it.
    device.create(gaSaveGameManager::kSaveFileName, 2848);
    gaSaveGameManager save;
    // The first save writes the manager's defaults untouched.
    if (!save.save()) fail("the save manager did not write the defaults");
    seed("save_file", "defaults", device.files[gaSaveGameManager::kSaveFileName]);

    save.getSettings().musicVolume = 0.5f;
    save.getSettings().invertThrust = true;
    // Twelve levels get distinct results, 30 to 41, and scores, 1000 to 1011.
    for (int32_t i = 0; i < 12; ++i) {
        save.getProgression().bestResult[i] = 30.0f + static_cast<float>(i);
        save.getProgression().bestScore[i] = 1000u + static_cast<uint32_t>(i);
    }
    save.getProgression().galaxyUnlocked[1] = true;
    save.getProgression().lastUnlockedLevel = 11;
    save.getStats().sunsSaved = 4;
    save.getStats().achievementsAwarded = 0x80000205u;
    // All three sections are marked dirty, in one chained assignment, after being edited through
    // their getters.
    save.getSettings().dirty = save.getProgression().dirty = save.getStats().dirty = true;
    if (!save.save()) fail("the save manager did not write its results");
    // A copy of the saved file, so the damaged seed can flip one bit without touching the played
    // one. Indexing byte 400 needs the file to be longer than 400 bytes.
    std::string played = device.files[gaSaveGameManager::kSaveFileName];
    seed("save_file", "played", played);
    played[400] ^= 0x10;
    seed("save_file", "damaged", played);
    elSaveDevice::setCurrent(nullptr);
}

// The demo levels, and one that calls every game function with hostile arguments: other kinds,
// numbers that are huge or not numbers, tables whose length reads 2^29.
void levelScriptSeeds() {
    const std::filesystem::path levels = std::string(KESTAVO_DATA_SOURCE) + "/scripts/levels";
    // Every subfolder of the demo levels that holds a level.luac becomes a seed named after the
    // folder; others are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(levels)) {
        const std::filesystem::path script = entry.path() / "level.luac";
        if (!std::filesystem::exists(script)) continue;
        seed("level_script", entry.path().filename().string(), readFile(script.string()));
    }
    // sparse fills keys 2^29, 2^28, … down to 1, thirty entries, so the length operator can report
    // 2^29. The calls in level_load are wrapped in pcall so one error does not end the pass. The
    // levelTick calls and the first three calls there are not wrapped.
    const std::string hostile =
        "local function sparse(v) local t = {} local k = 2^29\n"
        "  while k >= 1 do t[k] = v k = k / 2 end return t end\n"
        "local odd = {0/0, 1/0, -1/0, 1e30, -2^31, 'Sun', {}, sparse('Sun'), true}\n"
        "function level_load() for _, v in ipairs(odd) do\n"
        "  pcall(setTimeMult, v, v) pcall(setBackgroundAlpha, v)\n"
        "  pcall(triggerFlare, {sun = v, flareType = v})\n"
        "  pcall(setObjectActive, {active = v, objects = sparse(v), object = v})\n"
        "  pcall(resetObjects, sparse(v))\n"
        "  pcall(setObjectHUDVisibility, {visible = v, objects = v})\n"
        "  pcall(playerWillCollideWithObject, {object = 'Sun', maxDist = v})\n"
        "  pcall(setDelayedRespawn, {object = v, time = v, reason = v, failed = v})\n"
        "  pcall(addTutorial, {text = 'Long', screenPos = {v, v}, worldPos = {v, v, v},\n"
        "    VAlign = v, HAlign = v, type = 2, time = v, arrowFromScreen = {v, v},\n"
        "    arrowToWorld = {v, v, v}, image = 'x', imagePos = v, imageScale = {v, v},\n"
        "    imageRotation = v, dynamicTarget = {v, v, v}, playerDist = v, activeDist = v,\n"
        "    id = v})\n"
        "  pcall(removeTutorial, {id = v}) pcall(tutorialStarted, {level = v, stage = v})\n"
        "  pcall(allowBoosting, v) pcall(setInfiniteFuel, v) pcall(ExecuteScript, v)\n"
        "end end\n"
        "function levelTick(step) absorbAllPlasma() targetNearestSun() clearTutorials()\n"
        "  pcall(table.insert, sparse(1), 1, 0) pcall(table.sort, sparse(1), rawequal)\n"
        "  killPlayer() endEvent() end\n";
    std::string error;
    // A syntax failure is reported, and the script is still seeded.
    if (!elCheckScriptSyntax(hostile, "hostile", error)) fail("level script seed: " + error);
    seed("level_script", "hostile", hostile);
    // The game functions as a level script sees them, then the base ones, the hooks and keys.
    std::vector<const char*> words = gameScriptFunctionNames();
    // Appended after the game's function names; the list covers every table key the hostile script
    // passes and the literals it uses.
    words.insert(words.end(), {"ExecuteScript",
                               "dofile",
                               "elLog",
                               "elPrint",
                               "elAssert",
                               "isDebug",
                               "level_load",
                               "levelTick",
                               "levelStarted",
                               "levelReset",
                               "targetReached",
                               "objectDestroyed",
                               "plasmaAbsorbed",
                               "sunStabilised",
                               "playerDied",
                               "objects",
                               "active",
                               "object",
                               "sun",
                               "flareType",
                               "maxDist",
                               "time",
                               "reason",
                               "failed",
                               "visible",
                               "level",
                               "stage",
                               "text",
                               "Long",
                               "dynamicTarget",
                               "playerDist",
                               "completedCallback",
                               "Home",
                               "Sun",
                               "P",
                               "Rock",
                               "Gate",
                               "0/0",
                               "1/0",
                               "-1/0",
                               "1e30",
                               "2^29",
                               "2^31",
                               "-2^31"});
    writeDictionary("level_script.dict", words);
}

// The demo campaign and a small one with a secret playlist and a galaxy without playlists.
void progressionSeeds() {
    // The demo campaign is read from the data sources; the small one is written inline.
    const std::string demo =
        readFile(std::string(KESTAVO_DATA_SOURCE) + "/scripts/progression.luac");
    // Two galaxies: A holds a normal playlist and S, which has starsrequired, while B has an empty
    // playlist list. The levels cover the scripted, time and fuel types, one with an unlockID and
    // one a tutorial.
    const std::string small =
        "galaxyList = {'A', 'B'}\n"
        "A = {name = 'a', playlists = {'P', 'S'}}\nB = {name = 'b', playlists = {}}\n"
        "P = {name = 'p', levels = {'L1', 'L2'}}\n"
        "S = {name = 's', starsrequired = 3, levels = {'L3'}}\n"
        "L1 = {ID = 1, unlockID = 2, script = 'levels/a/level', levelType = TYPE_SCRIPTED,\n"
        "      tutorialMission = true}\n"
        "L2 = {ID = 2, script = 'levels/b/level', levelType = TYPE_TIME, Targets = {40, 60, 90}}\n"
        "L3 = {ID = 3, script = 'levels/c/level', levelType = TYPE_FUEL, Targets = {0.2, 0.4, "
        "1}}\n";
    // Each script is syntax-checked under its own seed name before being seeded.
    for (const auto& [name, script] : {std::pair{"demo", demo}, std::pair{"small", small}}) {
        std::string error;
        if (!elCheckScriptSyntax(script, name, error)) fail("progression seed: " + error);
        seed("progression", name, script);
    }
    writeDictionary(
        "progression.dict",
        {"galaxyList", "playlists", "levels", "starsrequired", "ID", "unlockID", "name", "script",
         "scriptPhone", "levelType", "tutorialMission", "Targets", "victoryImage", "victoryText",
         "TYPE_TIME", "TYPE_FUEL", "TYPE_DAMAGE", "TYPE_SCRIPTED"});
}

// A picture with a little of everything: colours, and alpha that is partly cut out.
elPicture seedPicture(uint32_t width, uint32_t height) {
    // Every RGBA byte is i·37 truncated to a byte (i = 7 gives 259 → 3), so alpha takes low and
    // high values across the picture.
    elPicture picture(width, height);
    for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(i * 37);
    return picture;
}

// Three textures: an 8 × 4 picture, a cube DDS built from six copies of one 4 × 4 face, and a 2 ×
// 2 picture. The names hull, sky and glow are the ones seedModel's materials ask for.
std::string seedPack() {
    elTexturePackWriter pack;
    pack.addPicture("hull", seedPicture(8, 4), true);
    const elPicture face = seedPicture(4, 4);
    const elPicture faces[6] = {face, face, face, face, face, face};
    pack.add("sky", elWriteCubeDds(faces, false), 4, 4, 2);
    pack.addPicture("glow", seedPicture(2, 2), false);
    return pack.write();
}

std::string seedAnimation() {
    // One node named turret, matching the model's turret mesh, and two channels: "turret" with
    // three key sets and "glow" with one.
    elAnimationDesc desc;
    elAnimationNodeDesc turret;
    turret.name = "turret";
    turret.flags = 0x3FF;
    turret.order[3] = 1;
    turret.order[4] = 9;
    desc.nodes = {turret};
    // Three key times with nine values, three per key.
    elAnimationKeys spin{11, 1, {0, 0.5f, 1}, {0, 0, 0, 0, 90, 0, 0, 180, 0}, {}, {}};
    elAnimationKeys slide{0, 2, {0, 2}, {0, 1}, {-0.5f, 0, 1.5f, 1}, {0.5f, 0, 2.5f, 1}};
    elAnimationKeys move{15,
                         2,
                         {0, 1},
                         {0, 1, 2, 3, 4, 5},
                         {-1, 0, -1, 1, -1, 2, 0.5f, 3, 0.5f, 4, 0.5f, 5},
                         {0.5f, 0, 0.5f, 1, 0.5f, 2, 2, 3, 2, 4, 2, 5}};
    elAnimationKeys step{13, 6, {0, 1, 2}, {1, 2, 3}, {}, {}};
    desc.channels = {{"turret", {spin, move, step}}, {"glow", {slide}}};
    std::string error;
    const std::string bytes = elWriteAnimation(desc, error);
    // An empty result is reported here; the caller's seed reports it again.
    if (bytes.empty()) fail("animation writer: " + error);
    return bytes;
}

std::string seedModel(bool skinned) {
    // The materials name the pack's sky and glow textures and a hull.dds file; glow_DR1 also
    // carries a parameter. A ship body and a sphere turret make up the meshes, the turret a child
    // of mesh 0 that uses material 1.
    elModelDesc model;
    elModelMaterialDesc hull;
    hull.name = "hull";
    hull.textures = {"hull.dds", "sky"};
    elModelMaterialDesc glow;
    glow.name = "glow_DR1";
    glow.textures = {"glow"};
    glow.parameters = {{"g_tint", 3, {1, 1, 1, 1}}};
    model.materials = {hull, glow};
    elModelMeshDesc body;
    body.name = "body";
    body.parts = {elShipMesh(1)};
    elModelMeshDesc turret;
    turret.name = "turret";
    turret.parent = 0;
    turret.parts = {elSphereMesh(0.2f, 4, 3)};
    turret.parts[0].material = 1;
    model.meshes = {body, turret};
    // The skinned variant changes the format, uses half precision, puts the turret in skin group
    // 0, and adds one skin whose bones are meshes 0 and 1 with two default-built inverse binds.
    if (skinned) {
        model.format = 0x2003000;
        model.halfPrecision = true;
        model.meshes[1].skinGroup = 0;
        elModelSkinDesc skin;
        skin.boneMeshes = {0, 1};
        skin.inverseBinds.resize(2);
        model.skins = {skin};
    }
    std::string error;
    const std::string bytes = elWriteModel(model, error);
    if (bytes.empty()) fail("model writer: " + error);
    return bytes;
}

void sceneSeeds() {
    // The same pack seeds both texture-pack targets; the empty pack comes from a writer given
    // nothing.
    seed("texture_pack", "pack", seedPack());
    seed("texture_pack", "empty", elTexturePackWriter().write());
    seed("texture_pack_queued", "pack", seedPack());
    seed("animation", "turret", seedAnimation());
    // Model seeds are model, animation and pack as three parts. The skinned one leaves the
    // animation part empty so its pack is still third.
    seed("model", "ship", joinFuzzParts({seedModel(false), seedAnimation(), seedPack()}));
    seed("model", "skinned", joinFuzzParts({seedModel(true), "", seedPack()}));
    elPvsDesc set;
    set.name = "scenery";
    set.parts = {"rock", "tree", "hut"};
    // Two box cells overlapping from x = 5 to 10, over three named parts.
    set.cells = {elPvsBoxCell({0, 0, 0}, {10, 10, 10}, {1, 1, 0}),
                 elPvsBoxCell({5, 0, 0}, {15, 10, 10}, {0, 0, 1})};
    std::string error;
    // The writer's error is not checked here; an empty result is still caught by seed.
    seed("pvs", "scenery", elWritePvs(set, error));
    // Text meshes whose materials name the pack's textures through folders and extensions.
    seed("x_model", "sphere",
         joinFuzzParts({xFileOf(elSphereMesh(0.5f, 6, 4),
                                {{"Hull", "textures\\\\hull.dds"}, {"Glow_DR1", "glow.tga"}}),
                        seedPack()}));
    // The same pack, reached this time through a forward-slash path.
    seed("x_model", "ship",
         joinFuzzParts({xFileOf(elShipMesh(1), {{"Hull", "art/hull.dds"}}), seedPack()}));
    // A single part with no pack after it, and a material without a texture.
    seed("x_model", "unpacked", xFileOf(elBoxMesh(1, 2, 3), {{"Plain", ""}}));
}

// UI font tables as the font writer writes "config/ui" (all thirteen with text and button
// glyphs, and a few with right-to-left and Japanese characters), each with a text to lay out as
// UTF-16 code units.
void uiFontSeeds() {
    // Glyphs sit on rows 120 pixels wide, in 8 × 10 cells: x % 120 gives the column and (x /
    // 120)·10 the row. For example, x = 128 lands at (8, 10). '?' alone is raised by 1 pixel.
    auto glyph = [](uint32_t code, int32_t x, int32_t advance, bool condensed = false) {
        const int32_t yOffset = code == '?' ? -1 : 0;
        return elFontGlyph{code, x % 120, (x / 120) * 10, 8, 10, 0, yOffset, advance, condensed};
    };
    // A space at x = 0 with advance 4, then each character 8 pixels further along with advance 9.
    // Only 'W' is marked condensed.
    auto textFont = [&](const char* global, const char* characters) {
        elFontTable table{global, "fuzz/fonts", "text", false, {glyph(' ', 0, 4)}};
        int32_t x = 8;
        for (const char* c = characters; *c; ++c, x += 8)
            table.glyphs.push_back(glyph(static_cast<uint8_t>(*c), x, 9, *c == 'W'));
        return table;
    };
    // A button font: space, '?' and codes 4 and 5 as wider button glyphs.
    auto buttonFont = [&](const char* global) {
        elFontTable table{global, "fuzz/buttons", "buttons", true, {}};
        table.glyphs = {glyph(' ', 0, 4), glyph('?', 8, 12), glyph(4, 16, 14), glyph(5, 32, 14)};
        return table;
    };
    // Little-endian UTF-16 bytes, low byte first, one code unit at a time.
    auto utf16 = [](const std::u16string& text) {
        std::string bytes;
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    std::vector<elFontTable> all;
    // The first kTextFonts tables get text glyphs; every later table gets button glyphs.
    for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
        const char* global = elUIManager::kFontTables[i];
        all.push_back(i < elUIConfig::kTextFonts ? textFont(global, "?ABCWabcw0123.,!")
                                                 : buttonFont(global));
    }
    // The text mixes condensed W glyphs with codes 4 and 5, which only the button fonts hold, in
    // one long line.
    seed("ui_font", "all",
         joinFuzzParts({elWriteFontScript(all),
                        utf16(u"Score 100\nWide WWW words \x04 and \x05 go on a long line")}));

    elFontTable rtl = textFont("font_16", "?ab");
    // Added after the space and three Latin glyphs. Each new glyph's x is 8 times the glyph count
    // so far, so the first lands at 32.
    for (char16_t code : {0x627, 0x644, 0x639, 0x3001, 0x3002, 0x300C, 0x3042})
        rtl.glyphs.push_back(glyph(code, 8 * static_cast<int32_t>(rtl.glyphs.size()), 9));
    // Two lines appended to the written script: font_8 becomes an alias of font_16, and font_12 a
    // bare table with one glyph.
    seed("ui_font", "scripts",
         joinFuzzParts({elWriteFontScript({rtl, buttonFont("buttons_x360")}) +
                            "font_8 = font_16\nfont_12 = {glyphs = {{65, 0, 0, 8}}}\n",
                        utf16(u"\x627\x644 \x639\x644 ab \x3042\x3001\x300C\x3042\x3002")}));
    std::vector<const char*> words = {"resource", "texture", "colour", "glyphs"};
    words.insert(words.end(), std::begin(elUIManager::kFontTables),
                 std::end(elUIManager::kFontTables));
    writeDictionary("ui_font.dict", words);
}

}  // namespace

// Exactly one argument, the output folder, is accepted; anything else exits with status 2. Every
// seed group runs in turn, even after a failure, and the exit status is 1 if any failed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestavo-fuzz-seeds <folder>\n");
        return 2;
    }
    g_root = argv[1];
    std::filesystem::create_directories(g_root);
    packSeeds();
    stringTableSeeds();
    collisionModelSeeds();
    physicsFileSeeds();
    soundBankSeeds();
    musicSeeds();
    imageFileSeeds();
    xMeshSeeds();
    programBlobSeeds();
    // displaySettingsSeeds and saveFileSeeds each make their own device current and unset it
    // before returning, so no later group sees a save device.
    displaySettingsSeeds();
    scriptSeeds();
    saveFileSeeds();
    progressionSeeds();
    levelScriptSeeds();
    sceneSeeds();
    uiFontSeeds();
    return g_failed ? 1 : 0;
}
