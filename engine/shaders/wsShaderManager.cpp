/*
 * Builds and owns the renderer's programs and the shader objects drawn with them. createPrograms
 * compiles every filled slot and both movie pixel programs through createProgram and createStage,
 * which share stages with the same text during one creation. It then has buildShaderTables create
 * one object per table-0 entry and point the pass tables at those objects. Resources of entries 0
 * to 61 are taken at creation and those from 62 on follow the level. Pairs are linked all at once
 * by linkShaders or one at a time by beginLinking and linkNext. chooseShaderId maps a material to
 * an id by type code, then name, then vertex format.
 */
#include "engine/shaders/wsShaderManager.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/shaders/wsShaderBasic3d.h"
#include "engine/shaders/wsShaderEnvironment.h"
#include "engine/shaders/wsShaderLitSurfaces.h"
#include "engine/shaders/wsShaderPostFx.h"
#include "engine/shaders/wsShaderScreen.h"
#include "engine/shaders/wsShaderShadows.h"
#include "engine/shaders/wsShaderVehicles.h"
#include "platform/graphics/pfProgramBlob.h"

namespace {

// Entries 0 to 61 keep their resources from creation on; the others follow the level.
constexpr uint32_t kFirstLevelEntry = 62;
// Equal to kShaderIds, so it is one past every table's last entry. Codes 0 and 60 carry it, but
// chooseShaderId's type-code branch skips both, so it is never returned.
constexpr uint32_t kNone = 233;

// The programs made so far in one creation, by text, so that slots with the same text share
// one program and one constant table.
struct MadeStage {
    // Each field holds one reference of its own, taken in createStage and dropped by
    // createPrograms after its loops.
    void* program;
    pfConstantTable* table;
};
// Set only while createPrograms runs; while it is null, createStage always compiles. The keys view
// the text passed to createStage, so that text must stay alive until the creation ends.
std::map<std::string_view, MadeStage>* s_made = nullptr;

// Shader ids of the type codes 1 to 76 (code 60 goes to the name rules): rigid, skinned.
constexpr uint16_t kTypeCodes[77][2] = {
    {kNone, 0}, {66, 71},   {98, 0},    {84, 0},  {78, 0},    {77, 0},  {69, 72},   {219, 0},
    {201, 0},   {203, 0},   {63, 64},   {93, 95}, {79, 65},   {99, 0},  {94, 96},   {165, 0},
    {123, 0},   {218, 0},   {86, 0},    {85, 0},  {83, 0},    {82, 0},  {151, 152}, {143, 0},
    {144, 0},   {87, 0},    {215, 0},   {217, 0}, {220, 0},   {221, 0}, {222, 0},   {81, 0},
    {223, 0},   {205, 0},   {204, 0},   {224, 0}, {226, 0},   {88, 0},  {102, 0},   {68, 0},
    {206, 0},   {124, 125}, {126, 127}, {211, 0}, {147, 0},   {148, 0}, {128, 129}, {228, 0},
    {103, 0},   {130, 131}, {80, 0},    {145, 0}, {146, 0},   {225, 0}, {227, 0},   {149, 0},
    {150, 0},   {153, 0},   {90, 0},    {91, 0},  {kNone, 0}, {100, 0}, {101, 0},   {75, 76},
    {73, 74},   {213, 0},   {209, 0},   {89, 0},  {70, 0},    {212, 0}, {207, 0},   {67, 0},
    {214, 0},   {210, 0},   {202, 0},   {208, 0}, {216, 0}};

// Uses POSIX strcasecmp, so "GLASS" and "Glass" both match the "glass" rule.
bool equalsIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

// With nothrow, a failed allocation leaves s_manager null rather than throwing, so callers of get
// must test it. A second call does nothing.
void wsShaderManager::create() {
    if (!s_manager) s_manager = new (std::nothrow) wsShaderManager();
}

void wsShaderManager::destroy() {
    delete s_manager;
    s_manager = nullptr;
}

// device_ is set by createPrograms and cleared by releaseAll, so a manager holding no programs
// matches only a null device.
void wsShaderManager::destroyFor(const pfDevice* device) {
    if (s_manager && s_manager->device_ == device) destroy();
}

wsShaderManager::wsShaderManager() { registerLostDevice(); }

// releaseAll runs while the lost-device callback is still registered; unregistering comes after.
wsShaderManager::~wsShaderManager() {
    releaseAll();
    unregisterLostDevice();
    // Only the registered manager clears the static, so a manager made directly leaves the
    // singleton alone.
    if (s_manager == this) s_manager = nullptr;
}

bool wsShaderManager::createStage(bool vertex, const std::string& source, void** program,
                                  pfConstantTable** table) {
    // When s_made is null the iterator is value-initialised, and it is compared only after s_made
    // has been tested.
    auto found = s_made ? s_made->find(source) : decltype(s_made->end()){};
    if (s_made && found != s_made->end()) {
        *program = found->second.program;
        *table = found->second.table;
        // On reuse the caller gets its own reference to both the shared program and the shared
        // table.
        static_cast<pfUnknown*>(*program)->addRef();
        (*table)->addRef();
        return true;
    }
    std::vector<uint8_t> blob;
    // If the build fails, false comes back with *program and *table left as they were.
    if (!pfBuildProgramBlob(vertex ? pfProgramStage::vertex : pfProgramStage::pixel, source, blob))
        return false;
    // Assumes a renderer and a device, which createPrograms checks before it calls here.
    pfDevice* device = wsRenderer::get()->device;
    pfResult made = vertex
                        ? device->createVertexProgram(blob.data(), blob.size(),
                                                      reinterpret_cast<pfVertexProgram**>(program))
                        : device->createPixelProgram(blob.data(), blob.size(),
                                                     reinterpret_cast<pfPixelProgram**>(program));
    if (pfFailed(made)) return false;
    // The constant table is read from the same blob. If that fails, the program just made is
    // released and *program is nulled, so the caller does not release it a second time.
    if (pfFailed(pfGetProgramConstantTable(blob.data(), blob.size(), table))) {
        pfUnknown* created = static_cast<pfUnknown*>(*program);
        pfSafeRelease(created);
        *program = nullptr;
        return false;
    }
    if (s_made) {
        // The creation keeps the first reference until every slot has its own.
        (*s_made)[source] = {*program, *table};
        // Worked counts: a text used by three slots is created with 1 reference, the map's addRef
        // makes 2, and the two reuses make 4. createPrograms then drops the map's reference,
        // leaving 3, one per slot.
        static_cast<pfUnknown*>(*program)->addRef();
        (*table)->addRef();
    }
    return true;
}

bool wsShaderManager::createProgram(wsShaderProgramRecord& record, const std::string& vertexSource,
                                    const std::string& pixelSource,
                                    const std::string& fogFreePixelSource) {
    void* vertex = nullptr;
    void* pixel = nullptr;
    // Because of the short circuit, the pixel stage is not attempted when the vertex stage fails.
    const bool made = createStage(true, vertexSource, &vertex, &record.vertexTable) &&
                      createStage(false, pixelSource, &pixel, &record.pixelTable);
    // Stored before the check, so the release path also frees a vertex stage made before the pixel
    // stage failed.
    record.vertexProgram = static_cast<pfVertexProgram*>(vertex);
    record.pixelProgram = static_cast<pfPixelProgram*>(pixel);
    if (!made) {
        pfSafeRelease(record.vertexTable);
        pfSafeRelease(record.vertexProgram);
        pfSafeRelease(record.pixelTable);
        pfSafeRelease(record.pixelProgram);
        return false;
    }
    // The fog-free form declares the same constants, so the record's table serves it; without
    // it the slot simply always draws with its fog.
    void* fogFreePixel = nullptr;
    pfConstantTable* fogFreeTable = nullptr;
    if (!fogFreePixelSource.empty() &&
        createStage(false, fogFreePixelSource, &fogFreePixel, &fogFreeTable)) {
        record.fogFreePixelProgram = static_cast<pfPixelProgram*>(fogFreePixel);
        // Only the fog-free program is kept; its table reference is dropped at once.
        pfSafeRelease(fogFreeTable);
    }
    return true;
}

bool wsShaderManager::createPrograms() {
    // Releasing first means a second call replaces everything instead of leaking the earlier
    // programs.
    releaseAll();
    wsRenderer* renderer = wsRenderer::get();
    // Without a device nothing is made, and device_ stays null from releaseAll.
    if (!renderer || !renderer->device) return false;
    device_ = renderer->device;
    std::map<std::string_view, MadeStage> made;
    s_made = &made;
    bool ok = true;
    for (uint32_t slot = 0; slot < kPrograms; ++slot) {
        if (!wsShaderPrograms::isFilled(slot)) continue;
        // createProgram sits to the left of && ok so that every slot is still attempted after an
        // earlier failure; writing ok && createProgram would skip the remaining slots.
        ok = createProgram(programs_[slot], wsShaderPrograms::vertexSource(slot),
                           wsShaderPrograms::pixelSource(slot),
                           wsShaderPrograms::fogFreePixelSource(slot)) &&
             ok;
    }
    for (uint32_t m = 0; m < wsShaderPrograms::kMoviePrograms; ++m) {
        void* pixel = nullptr;
        MovieProgram& movie = moviePrograms_[m];
        ok = createStage(false, wsShaderPrograms::moviePixelSource(m), &pixel, &movie.pixelTable) &&
             ok;
        // Stored even on failure, as null, so releaseAll below sees nothing to free.
        movie.pixelProgram = static_cast<pfPixelProgram*>(pixel);
    }
    // Cleared before the local map goes out of scope, so no later createStage reaches it.
    s_made = nullptr;
    // Each record holds its own references; the creation's first ones go.
    for (auto& entry : made) {
        pfUnknown* program = static_cast<pfUnknown*>(entry.second.program);
        pfSafeRelease(program);
        pfSafeRelease(entry.second.table);
    }
    if (!ok) {
        releaseAll();
        return false;
    }
    // The tables are built only once every program exists, because each object is constructed from
    // its program record.
    buildShaderTables();
    // Level entries, 62 on, wait for acquireLevelResources.
    forEntries(0, kFirstLevelEntry - 1, [](wsShader* shader) { shader->acquireResources(); });
    return true;
}

// Entry numbers are the shader ids that chooseShaderId returns and that the passes ask for.
// Program slots are indexed in p by slot number. Ids never assigned here, such as 62, 104 to 109
// and 166 to 199, stay null.
void wsShaderManager::buildShaderTables() {
    currentPass_ = kColourPass;
    wsShader** t = tables_[kColourPass];
    const wsShaderProgramRecord* p = programs_;
    const wsRenderer* renderer = wsRenderer::get();
    // The back-buffer size is read here for the FXAA object.
    const float width = static_cast<float>(renderer->presentParameters.backBufferWidth);
    const float height = static_cast<float>(renderer->presentParameters.backBufferHeight);
    auto basic3d = [&](uint32_t entry, uint32_t program, const char16_t* name,
                       bool additive = false, int32_t set = 0, bool sky = false) {
        t[entry] = new wsShaderBasic3d(p[program], program, sky, additive, name, set);
    };

    // Entries 1 to 6 take slots 0 to 5; only entry 4, on slot 3, gets the true flag.
    for (uint32_t e = 1; e <= 6; ++e) t[e] = new wsShaderBasic2d(p[e - 1], e == 4);
    t[7] = new wsShaderDrawPrim(p[0]);
    t[8] = new wsShaderDrawPrim(p[6]);
    t[9] = new wsShaderDrawPrim(p[7]);
    const uint32_t postPrograms[] = {12, 13, 14, 16, 15};
    // Entries 10 to 14 take slots 12, 13, 14, 16 and 15 in that order, so entry 13 takes slot 16.
    for (uint32_t e = 10; e <= 14; ++e) t[e] = new wsShaderPostFx(p[postPrograms[e - 10]]);
    // Entries 15 to 34 take slots 17 to 36.
    for (uint32_t e = 15; e <= 34; ++e) t[e] = new wsShaderPostFx(p[e + 2]);
    t[35] = new wsShaderPostFx(p[41]);
    t[36] = new wsShaderPostFx(p[42]);
    t[37] = new wsShaderDrawPrim(p[37]);
    t[38] = new wsShaderDrawPrim(p[38]);
    t[39] = new wsShaderPostFx(p[39]);
    t[40] = new wsShaderPostFx(p[40]);
    t[41] = new wsShaderBasic2d(p[43], false);
    basic3d(42, 44, u"ShaderBasic3dLit");
    basic3d(43, 45, u"ShaderBasic3dPrelit");
    t[44] = new wsShaderRearView(p[89]);
    t[45] = new wsShaderRearView(p[90]);
    // Each movie pixel program is paired with slot 0's vertex program and table. Both movie
    // programs fill entries 46 and 47, just below FXAA at 48.
    for (uint32_t m = 0; m < wsShaderPrograms::kMoviePrograms; ++m) {
        const wsShaderProgramRecord movie{p[0].vertexProgram, p[0].vertexTable,
                                          moviePrograms_[m].pixelProgram,
                                          moviePrograms_[m].pixelTable};
        t[46 + m] = new wsShaderBink(movie);
    }
    t[48] = new wsShaderFXAA(p[153], width, height);
    const char16_t* depthNames[] = {u"DepthWrite",           u"DepthWriteSkinned",
                                    u"DepthWriteAlphaTest",  u"DepthWriteNormalAlphaTest",
                                    u"DepthNormalWrite",     u"DepthNormalSkinnedWrite",
                                    u"DepthNormalMap1Write", u"DepthNormalMap2Write",
                                    u"DepthNormalMap3Write", u"DepthNormalMap4Write",
                                    u"DepthNormalMap5Write"};
    // Entries 49 to 59 take slots 154 to 164; for example, entry 53 gets slot 158 and
    // "DepthNormalWrite", the default of the depth-normal pass.
    for (uint32_t e = 49; e <= 59; ++e)
        t[e] = new wsShaderDepthWrite(p[e + 105], e + 105, depthNames[e - 49]);
    // Entries 60 and 61 are the flat pass's default and its skinned exception.
    basic3d(60, 165, nullptr);
    basic3d(61, 166, nullptr);
    basic3d(63, 46, u"ShaderBasic3dLitTextured");
    basic3d(64, 47, u"ShaderBasic3dLitTexturedSkinned", false, 1);
    t[65] = new wsShaderNormalMapped(p[48], 1, 48, u"NormalMapLitSkinned");
    struct Basic {
        const char16_t* name;
        bool additive;
        int32_t set;
    };
    const Basic basics[] = {{u"ShaderBasic3dPrelitTextured", false, 0},
                            {u"ShaderBasic3dPrelitTexturedSoftDistort", false, 0},
                            {u"ShaderBasic3dPrelitTexturedShadow", false, 0},
                            {u"ShaderBasic3dPrelitTexturedAdditive", true, 0},
                            {u"ShaderBasic3dPrelitTexturedAdditiveProject", true, 0},
                            {u"ShaderBasic3dPrelitTexturedSkinned", false, 1},
                            {u"ShaderBasic3dPrelitTexturedSkinnedAdditive", true, 1},
                            {u"ShaderBasic3dPrelitTexturedDynamic", false, 0},
                            {u"ShaderBasic3dPrelitTexturedDynamicSkinned", false, 0},
                            {u"ShaderBasic3dPrelitTexturedAdditiveDynamic", true, 0},
                            {u"ShaderBasic3dPrelitTexturedAdditiveDynamicSkinned", true, 0},
                            {u"ShaderBasic3dDualTexturedPrelit", false, 0},
                            {u"ShaderBasic3dDualTexturedPrelit1UV", false, 0}};
    // Entries 66 to 78 take slots 49 to 61. For example, entry 69 gets slot 52 with
    // "AdditiveTextured" and additive true, which is the id the additive name rule returns.
    for (uint32_t e = 66; e <= 78; ++e)
        basic3d(e, e - 17, basics[e - 66].name, basics[e - 66].additive, basics[e - 66].set);
    const struct {
        uint32_t program;
        const char16_t* name;
    } normals[] = {{64, u"NormalMap"},
                   {65, u"NormalMapLitDirt"},
                   {66, u"NormalMapLit4"},
                   {68, u"NormalMapLitDecal"},
                   {67, u"NormalMapLitMask"},
                   {69, u"NormalMapPrelit"},
                   {70, u"NormalMapPrelitMask"},
                   {71, u"NormalMapPrelitDecal"},
                   {72, u"NormalMapPrelitDecalMask"},
                   {73, u"NormalMapPrelitShadow"},
                   {74, u"NormalMapPrelitShadowR"},
                   {75, u"NormalMapPrelitDecalShadow"},
                   {76, u"NormalMapPrelitMaskShadow"}};
    // Entries 79 to 91 take slots 64 to 76, with 67 and 68 in swapped order: entry 82 gets slot 68
    // "Decal" and entry 83 gets slot 67 "Mask".
    for (uint32_t e = 79; e <= 91; ++e) {
        const auto& n = normals[e - 79];
        t[e] = new wsShaderNormalMapped(p[n.program], 0, n.program, n.name);
    }
    const char16_t* speculars[] = {u"SpecularMap",
                                   u"SpecularMapLitOpaque",
                                   u"SpecularMapLitAlpha",
                                   u"SpecularMapLitOpaqueSkinned",
                                   u"SpecularMapLitAlphaSkinned",
                                   u"SpecularMapPrelit",
                                   u"SpecularMapPrelitOpaque",
                                   u"SpecularMapPrelitAlpha",
                                   u"SpecularMapPrelitOpaqueShadow",
                                   u"SpecularMapPrelitAlphaShadow",
                                   u"SpecularMapPrelitShadow",
                                   u"SpecularMapPrelitShadowFake"};
    // Entries 92 to 103 take slots 77 to 88. Only slots 80 and 81 (entries 95 and 96, the skinned
    // forms) get handle set 1.
    for (uint32_t e = 92; e <= 103; ++e) {
        const uint32_t program = e - 15;
        t[e] = new wsShaderSpecularMapped(p[program], speculars[e - 92],
                                          program == 80 || program == 81 ? 1 : 0, program);
    }
    // Shadow generators take entries 110 to 114 on slots 94 to 98, and shadow draws take entries
    // 115 to 121 on slots 99 to 105.
    for (uint32_t e = 110; e <= 114; ++e) t[e] = new wsShaderShadowGen(p[e - 16], e - 16);
    for (uint32_t e = 115; e <= 121; ++e) t[e] = new wsShaderShadowDraw(p[e - 16], e - 16);
    t[122] = new wsShaderDecal(p[108]);
    // Entries 123 to 131 take slots 109 to 117; the odd slots 111 to 117 (entries 125, 127, 129
    // and 131) get set 1, matching the skinned halves of the type-code pairs.
    for (uint32_t e = 123; e <= 131; ++e) {
        const uint32_t program = e - 14;
        const bool skinned = program == 111 || program == 113 || program == 115 || program == 117;
        t[e] = new wsShaderCarLivery(p[program], skinned ? 1 : 0, program);
    }
    for (uint32_t v = 0; v < 4; ++v) t[132 + v] = new wsShaderCarPaint(p[118], v);
    t[136] = new wsShaderCarGlass(p[119], false, false);
    t[137] = new wsShaderCarGlass(p[119], true, false);
    t[138] = new wsShaderCarGlass(p[119], true, true);
    t[139] = new wsShaderGlass(p[8], 8, u"ParticleGlass", 0);
    t[140] = new wsShaderDrawPrim(p[10]);
    t[141] = new wsShaderDrawPrim(p[11]);
    t[142] = new wsShaderDrawPrim(p[9]);
    for (uint32_t v = 0; v < 4; ++v) t[143 + v] = new wsShaderCarLights(p[120], v);
    t[147] = new wsShaderCarWheelBlur(p[121], 0);
    t[148] = new wsShaderCarWheelBlur(p[121], 1);
    t[149] = new wsShaderCarWheelBlur(p[152], 0);
    t[150] = new wsShaderCarWheelBlur(p[152], 1);
    t[151] = new wsShaderGlass(p[137], 137, u"LitGlassNormSpec", 0);
    t[152] = new wsShaderGlass(p[138], 138, u"LitGlassNormSpecSkinned", 1);
    t[153] = new wsShaderGlass(p[139], 139, u"LitGlassNormSpecCube", 0);
    basic3d(165, 120, u"Sky", false, 0, true);
    t[200] = new wsShaderShiny(p[122]);
    t[201] = new wsShaderSea(p[123]);
    const char16_t* blends[] = {
        u"Blend3S",           u"Blend3NSDG", u"Blend3NSG",  u"Blend3NS", u"Blend3NNS",
        u"Blend3NNS_Shadow",  u"Blend3SD",   u"Blend3NNSD", u"Blend2SS", u"Blend2NNSS",
        u"Blend2NNSS_Shadow", u"BlendR",     u"BlendR2"};
    // Entries 202 to 214 take slots 124 to 136; for example, entry 207 gets slot 129,
    // "Blend3NNS_Shadow".
    for (uint32_t e = 202; e <= 214; ++e)
        t[e] = new wsShaderMegaBlend(p[e - 78], e - 78, blends[e - 202]);
    basic3d(215, 106, u"ShadowPack");
    basic3d(216, 107, u"ShadowPackOpaque");
    const char16_t* glasses[] = {u"LitGlass", u"PrelitGlass", u"PrelitCube", u"PrelitCubeMask"};
    // Entries 217 to 220 take slots 140 to 143; entry 218, "PrelitGlass", is where the
    // "lightglass" name rule lands.
    for (uint32_t e = 217; e <= 220; ++e)
        t[e] = new wsShaderGlass(p[e - 77], e - 77, glasses[e - 217], 0);
    basic3d(221, 62, u"PrelitIlluminate");
    basic3d(222, 63, u"PrelitFresnel");
    const char16_t* cubes[] = {u"PrelitCubeMaskIlluminate",   u"PrelitCubeMaskNormalShadow",
                               u"PrelitCubeMaskSpecular",     u"PrelitCubeMaskSpecularShadow",
                               u"PrelitCubeMaskSpecularFake", u"PrelitCubeMaskSpecularShadowFake"};
    for (uint32_t e = 223; e <= 228; ++e)
        t[e] = new wsShaderGlass(p[e - 79], e - 79, cubes[e - 223], 0);
    basic3d(229, 150, u"ShaderBasicZWrite");
    basic3d(230, 151, u"ShaderBasicZWriteTexture");
    basic3d(231, 167, u"ShaderBasicMakeZ");
    basic3d(232, 168, u"ShaderBasicMakeZAlphaTest");

    // The pass tables point at table-0 objects.
    const uint32_t defaults[kTables] = {0, 0, 53, 49, 60};
    for (uint32_t table = kDepthNormalPass; table <= kFlatPass; ++table) {
        for (uint32_t id = 0; id < kShaderIds; ++id) tables_[table][id] = t[defaults[table]];
    }
    // Points the listed ids of one pass table at a single table-0 entry; the calls below touch
    // disjoint ids per table, so their order does not matter.
    auto except = [this, t](uint32_t table, std::initializer_list<uint32_t> ids, uint32_t entry) {
        for (uint32_t id : ids) tables_[table][id] = t[entry];
    };
    // The skinned colour ids, plus 54 itself, so that in the depth pass skinned meshes draw with
    // 50 "DepthWriteSkinned".
    const std::initializer_list<uint32_t> skinned = {54, 64, 65, 71, 72, 95, 96, 129, 131};
    except(kDepthNormalPass, {52}, 52);
    except(kDepthNormalPass, skinned, 54);
    // For example, in the depth-normal pass a "NormalMap" material (id 79) draws with entry 55,
    // "DepthNormalMap1Write".
    except(kDepthNormalPass, {79, 80, 81, 84}, 55);
    except(kDepthNormalPass, {82, 83, 85, 86, 88, 89, 211, 212}, 56);
    except(kDepthNormalPass, {87}, 57);
    except(kDepthNormalPass, {205, 206, 207, 209}, 58);
    except(kDepthNormalPass, {203, 204}, 59);
    except(kDepthPass, {51}, 51);
    except(kDepthPass, skinned, 50);
    except(kFlatPass, {64, 65}, 61);
}

template <typename Call>
void wsShaderManager::forEntries(uint32_t first, uint32_t last, Call call) {
    // Entry-major, across all five tables. An object reached through several tables or ids is
    // called once per reach; for example, entry 53 is called for nearly every id of table 2.
    for (uint32_t id = first; id <= last && id < kShaderIds; ++id) {
        for (auto& table : tables_) {
            if (table[id]) call(table[id]);
        }
    }
}

uint32_t wsShaderManager::linkShaders() {
    pfDevice* device = wsRenderer::get() ? wsRenderer::get()->device : nullptr;
    // Without a device nothing is listed and 0 is returned.
    if (!device) return 0;
    beginLinking();
    uint32_t failed = 0;
    for (const auto& [vertex, pixel] : unlinked_) {
        if (pfFailed(device->linkPrograms(vertex, pixel))) ++failed;
    }
    // Emptied afterwards, so a later linkNext has nothing to do.
    unlinked_.clear();
    return failed;
}

void wsShaderManager::beginLinking() {
    std::set<std::pair<pfVertexProgram*, pfPixelProgram*>> listed;
    unlinked_.clear();
    // Only table 0 is walked, because the pass tables hold nothing but table-0 objects. The set
    // lists a pair shared by several objects once.
    for (wsShader* shader : tables_[kColourPass]) {
        if (!shader) continue;
        // A view without fog draws with the fog-free form; a view with fog links the full
        // pair at its first draw, as it does any pair not linked yet.
        pfPixelProgram* pixel = shader->fogFreePixelProgram() ? shader->fogFreePixelProgram()
                                                              : shader->pixelProgram();
        if (listed.insert({shader->vertexProgram(), pixel}).second)
            unlinked_.emplace_back(shader->vertexProgram(), pixel);
    }
    // Taken from the back: the table's first pairs first.
    std::reverse(unlinked_.begin(), unlinked_.end());
}

bool wsShaderManager::linkNext() {
    pfDevice* device = wsRenderer::get() ? wsRenderer::get()->device : nullptr;
    // Returns false without linking when there is no device or no pair is left.
    if (!device || unlinked_.empty()) return false;
    // A pair a draw linked already costs only a look-up here; one that fails fails its draws.
    device->linkPrograms(unlinked_.back().first, unlinked_.back().second);
    unlinked_.pop_back();
    // With one pair left it links that pair and returns false, so a loop of while (linkNext())
    // links every pair.
    return !unlinked_.empty();
}

void wsShaderManager::acquireLevelResources() {
    // The upper bound is kShaderIds - 1, so entries 62 to 232 of every table are covered.
    forEntries(kFirstLevelEntry, kShaderIds - 1, [](wsShader* s) { s->acquireResources(); });
}

void wsShaderManager::releaseLevelResources() {
    forEntries(kFirstLevelEntry, kShaderIds - 1, [](wsShader* s) { s->releaseResources(); });
}

void wsShaderManager::releaseAll() {
    // Cleared first so that no listed pair outlives the programs released below.
    unlinked_.clear();
    // Level resources are released while the objects still exist to receive the call.
    releaseLevelResources();
    // Only table 0 owns its objects; deleting through the pass tables would delete the same
    // objects again.
    for (wsShader*& entry : tables_[kColourPass]) {
        delete entry;
        entry = nullptr;
    }
    // The pass tables only point at those objects.
    for (auto& table : tables_) {
        for (wsShader*& entry : table) entry = nullptr;
    }
    // Every slot is walked, including those never filled.
    for (wsShaderProgramRecord& record : programs_) {
        pfSafeRelease(record.vertexTable);
        pfSafeRelease(record.vertexProgram);
        pfSafeRelease(record.pixelTable);
        pfSafeRelease(record.pixelProgram);
        pfSafeRelease(record.fogFreePixelProgram);
    }
    for (MovieProgram& movie : moviePrograms_) {
        pfSafeRelease(movie.pixelTable);
        pfSafeRelease(movie.pixelProgram);
    }
    currentPass_ = kColourPass;
    // After this, destroyFor no longer matches any device.
    device_ = nullptr;
}

uint32_t wsShaderManager::chooseShaderId(uint32_t mask, const wsModelMaterial& material,
                                         uint32_t found) {
    const bool skinned = mask & kSkinWeights;
    const bool colour = mask & kVertexColour;
    const bool slot0 = found & 1;
    const bool slot1 = found & 2;
    const bool slot2 = found & 4;
    const uint32_t code = material.typeCode;
    // Codes 1 to 76 except 60 take the skinned id when the mesh has skin weights and the code has
    // one. For example, code 1 skinned gives 71, while code 2 has no skinned id and gives 98
    // either way.
    if (code >= 1 && code <= 76 && code != 60) {
        const uint16_t* ids = kTypeCodes[code];
        return skinned && ids[1] ? ids[1] : ids[0];
    }

    // Name rules on the name cut at its first "_DR"; the suffix digits are the two characters
    // after the last "_DR" (zeros past the name's end).
    char name[72] = {};
    // The copy is cut to 63 characters. For example, "floor_DR10" leaves name "floor" and digits
    // "10"; with "A_DR01_DR1", name is "A", digits[0] is '1' and digits[1] is the zero after the
    // end.
    std::memcpy(name, material.name, strnlen(material.name, sizeof material.name));
    name[63] = 0;
    const char* digits = nullptr;
    if (char* cut = std::strstr(name, "_DR")) {
        digits = cut + 3;
        for (char* next = std::strstr(cut + 3, "_DR"); next; next = std::strstr(next + 3, "_DR"))
            digits = next + 3;
        *cut = 0;
    }
    static const struct {
        const char* name;
        uint32_t id;
    } kNamed[] = {{"glassblack", 138}, {"glass", 137},          {"lightglass", 106},
                  {"Rlight", 144},     {"Blight", 143},         {"Hlight", 145},
                  {"Dlight", 146},     {"wheelblurFront", 147}, {"wheelblurRear", 148}};
    // Whole-name matches ignoring case; the first rule that matches wins.
    for (const auto& rule : kNamed) {
        if (!equalsIgnoringCase(name, rule.name)) continue;
        // No object sits at 106: a "lightglass" material is drawn as prelit glass.
        return rule.id == 106 ? 218 : rule.id;
    }
    // "shiny_" is a case-sensitive substring match anywhere in the cut name, while "sea" must
    // match the whole name, ignoring case.
    if (std::strstr(name, "shiny_")) return 200;
    if (equalsIgnoringCase(name, "sea")) return 201;
    if (digits) {
        const bool a = digits[0] != '0';
        const bool b = digits[1] == '1';
        const bool additive =
            std::strstr(name, "ADD_") || std::strstr(name, "add_") || std::strstr(name, "Add_");
        // Catches additive coloured meshes that the two digit branches below leave unhandled: b
        // set without slot 1, or a first digit of '0'.
        const bool provisional = additive && colour;
        if (b && slot1) return skinned ? 65 : 79;
        // Traced: "floor_DR10" with vertex colour, slot 1 found and no second UV gives a true and
        // b false, so it returns 78, "DualTexturedPrelit1UV".
        if (!b && a && colour) {
            if (additive) return 69;
            if ((mask & kSecondUv) && slot1) return 77;
            if (slot1) return 78;
            if (slot0) return 66;
            return 43;
        }
        if (provisional) return 69;
    }

    // The masks combine named bits: 0x2202000 is skin weights, tangent frame and first UV;
    // 0x202000 is tangent frame and first UV. A skinned tangent mesh without slot 1 falls through
    // to 64.
    if ((mask & 0x2202000) == 0x2202000 && slot1) return 65;
    if ((mask & 0x202000) == 0x202000 && slot2) return 79;
    if (skinned) return 64;
    // Both UV sets (0x6000) give 77, whatever textures were found.
    if ((mask & 0x6000) == 0x6000) return 77;
    if (colour && slot0) return 66;
    if (colour) return 43;
    if ((mask & kFirstUv) && slot0) return 63;
    // The fallback: lit, with no vertex colour and no first-slot texture.
    return 42;
}

uint32_t wsShaderManager::shaderForMaterial(uint32_t mask, wsModelMaterial& material,
                                            uint32_t found) {
    const uint32_t id = chooseShaderId(mask, material, found);
    wsShader* shader = tableEntry(kColourPass, id);
    // Before the tables exist the id comes back without classify and without bit 31.
    if (!shader) return id;
    // classify may change the material before the texture check below reads the shader.
    shader->classify(material);
    return shader->wantsMaterialTextures() ? id | kWantsTextures : id;
}

wsShader* wsShaderManager::getShader(uint32_t id) const {
    // The overrides are checked before the id, so while one is set, an id past the tables still
    // gets that override's entry.
    if (overrides[0]) return tables_[currentPass_][kMakeDepth];
    if (overrides[1]) return tables_[currentPass_][kMakeDepthAlphaTest];
    // In pass 1 every id gives null, because table 1 is never filled.
    return id < kShaderIds ? tables_[currentPass_][id] : nullptr;
}

void wsShaderManager::onLostDevice() {
    // Like every forEntries call, an object shared by several ids or tables gets one call per
    // reach.
    forEntries(0, kShaderIds - 1, [](wsShader* s) { s->onLostDevice(); });
}

bool wsShaderManager::onResetDevice() {
    for (uint32_t id = 1; id < kShaderIds; ++id) {
        for (auto& table : tables_) {
            // Stops at the first failure, so objects later in entry-major order are not reset.
            if (table[id] && !table[id]->onResetDevice()) return false;
        }
    }
    return true;
}
