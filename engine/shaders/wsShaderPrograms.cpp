/*
 * Builds, once and on first request, a fixed table of shader texts indexed by slot number, plus a
 * separate list of movie pixel programs. Each slot holds a vertex text, a pixel text and a
 * fog-free variant of the pixel text. The constructor fills chosen slots from the text builders,
 * directly or through the surface and screen helpers, and derives every fog-free text only after
 * all slots are set. The accessors check the index against the table size and return a reference
 * into the table, or to a shared empty string when the index is out of range. Slots never assigned
 * keep empty texts, which isFilled reports as unfilled.
 */
#include "engine/shaders/wsShaderPrograms.h"

#include <array>
#include <map>

#include "engine/shaders/wsShaderProgramText.h"

namespace {

using namespace wsShaderProgramText;

// One slot's program texts; an empty vertex text marks the slot as unused.
struct Slot {
    std::string vertex;
    std::string pixel;
    // Derived from pixel by fogFreeSource at the very end of the Table constructor; left empty by
    // surface, screen and direct assignments.
    std::string fogFreePixel;
};

// Every slot's pair, made once: the texts are composed from the features each slot's programs
// compute, so that slots alike share one text.
struct Table {
    std::array<Slot, wsShaderPrograms::kSlots> slots;
    // Index 0 holds the version with an alpha plane and index 1 the one without, so kMoviePrograms
    // must be at least 2.
    std::string movie[wsShaderPrograms::kMoviePrograms];

    // Builds both texts from one feature mask; the assignment replaces the whole slot, leaving
    // fogFreePixel empty until the constructor's last step.
    void surface(uint32_t slot, uint64_t features) {
        slots[slot] = {surfaceVertex(features), surfacePixel(features)};
    }
    // Pairs any post pixel text with the shared full-screen vertex program.
    void screen(uint32_t slot, const std::string& pixel) { slots[slot] = {screenVertex(), pixel}; }

    // Every index used here must be below kSlots, since std::array's operator[] does not check.
    // Several slots get identical texts (21, 22 and 41; 49 and 52; 150 and 167). Slots never
    // assigned, such as 91 to 93, keep empty texts.
    Table() {
        // 2D sprites and text: textured, untextured, glyph coverage, additive, grey, and the
        // two-texture flare.
        slots[0] = {spriteVertex(), spritePixel(kSpriteTextured)};
        slots[1] = {spriteVertex(), spritePixel(kSpriteColour)};
        slots[2] = {spriteVertex(), spritePixel(kSpriteCoverage)};
        slots[3] = {spriteVertex(), spritePixel(kSpriteAdditive)};
        slots[4] = {spriteVertex(), spritePixel(kSpriteGrey)};
        slots[5] = {spriteVertex(), spritePixel(kSpriteOpaque)};
        slots[43] = {spriteVertex(), spritePixel(kSpriteTwoTextures)};
        movie[0] = moviePixel(true);
        movie[1] = moviePixel(false);

        // Debug primitives, custom geometry and particles.
        slots[6] = {primitiveVertex(false), primitivePixel(kPrimitiveColour)};
        slots[7] = {primitiveVertex(true), primitivePixel(kPrimitiveShadowed)};
        slots[9] = {primitiveVertex(false), primitivePixel(kPrimitiveTextured)};
        slots[10] = {primitiveVertex(false), primitivePixel(kPrimitiveSoft)};
        slots[11] = {primitiveVertex(false), primitivePixel(kPrimitiveDistort)};
        slots[37] = {primitiveVertex(false), primitivePixel(kPrimitiveSceneDistort)};
        slots[38] = {primitiveVertex(false), primitivePixel(kPrimitiveSceneSoft)};

        // Post effects.
        screen(12, postPixel(kPostGlow));
        screen(13, postPixel(kPostCopy));
        screen(14, postPixel(kPostBrightPass));
        screen(15, postPixel(kPostGodRayBloom));
        screen(16, postPixel(kPostCompositeScanlines));
        screen(17, postPixel(kPostFlareMask));
        screen(18, postPixel(kPostRadialToLight));
        screen(19, postPixel(kPostCompositeToned));
        screen(20, postPixel(kPostComposite));
        screen(21, postPixel(kPostRadialBlur));
        screen(22, postPixel(kPostRadialBlur));
        screen(23, postPixel(kPostToneFeedback));
        screen(24, postPixel(kPostLuminance));
        screen(25, postPixel(kPostMotionBlur));
        screen(26, postPixel(kPostMotionBlurMasked));
        screen(27, postPixel(kPostDepthDownsample));
        screen(28, postPixel(kPostColourOffsets));
        screen(29, postPixel(kPostPixelate));
        screen(30, postPixel(kPostVerticalSmear));
        screen(31, postPixel(kPostLinearDepth));
        screen(32, postPixel(kPostDofCombine));
        screen(33, postPixel(kPostDofFocus));
        screen(34, postPixel(kPostOcclusion));
        screen(35, postPixel(kPostOcclusionCombine));
        screen(36, postPixel(kPostDownsample));
        slots[39] = {lightVolumeVertex(), postPixel(kPostPointLight)};
        slots[40] = {lightVolumeVertex(), postPixel(kPostSpotLight)};
        screen(41, postPixel(kPostRadialBlur));
        screen(42, postPixel(kPostRadialBlurWarped));
        slots[153] = {fxaaVertex(), fxaaPixel()};
        slots[89] = {rearViewVertex(), rearViewPixel(true)};
        slots[90] = {rearViewVertex(), rearViewPixel(false)};

        // Basic 3D surfaces.
        const uint64_t litTextured = kLit | kTexture | kSpecular;
        const uint64_t prelitTextured = kColour | kTexture;
        surface(44, kLit | kSpecular);
        surface(45, kColour);
        surface(46, litTextured);
        surface(47, litTextured | kSkin);
        surface(49, prelitTextured);
        surface(50, prelitTextured | kDistort);
        surface(51, prelitTextured | kShadow);
        surface(52, prelitTextured);
        surface(53, prelitTextured | kProject);
        surface(54, prelitTextured | kSkin);
        surface(55, prelitTextured | kSkin);
        surface(56, prelitTextured | kDynamic);
        surface(57, prelitTextured | kDynamic | kSkin);
        surface(58, prelitTextured | kDynamic);
        surface(59, prelitTextured | kDynamic | kSkin);
        surface(60, prelitTextured | kSecondTexture | kSecondUv);
        surface(61, prelitTextured | kSecondTexture);
        surface(62, prelitTextured | kIlluminate);
        surface(63, prelitTextured | kLit | kFresnel);
        surface(106, kTexture | kShadow | kShadowOnly);
        surface(107, kShadow | kShadowOnly);
        surface(120, kTexture | kColour | kSkyLight);
        surface(150, kDepthOnly);
        surface(151, kTexture | kDepthOnly);
        surface(165, kFlat);
        surface(166, kFlat | kSkin);
        surface(167, kDepthOnly);
        surface(168, kTexture | kDepthOnly);

        // Normal-mapped surfaces (lights in model space).
        const uint64_t normal = kTexture | kNormalMap | kSpecular;
        surface(48, normal | kLit | kSkin);
        surface(64, normal | kLit);
        surface(65, normal | kLit | kDirt);
        surface(66, normal | kLit | kPointLights);
        surface(67, normal | kLit | kMask);
        surface(68, normal | kLit | kDecal);
        surface(69, normal | kColour);
        surface(70, normal | kColour | kMask);
        surface(71, normal | kColour | kDecal);
        surface(72, normal | kColour | kDecal | kMask);
        surface(73, normal | kColour | kShadow);
        surface(74, normal | kColour | kShadow | kCapture);
        surface(75, normal | kColour | kDecal | kShadow);
        surface(76, normal | kColour | kMask | kShadow);

        // Specular-mapped surfaces.
        const uint64_t specular = kTexture | kSpecularMap | kSpecular;
        surface(77, specular | kLit);
        surface(78, specular | kLit | kOpaque);
        surface(79, specular | kLit);
        surface(80, specular | kLit | kOpaque | kSkin);
        surface(81, specular | kLit | kSkin);
        surface(82, specular | kColour);
        surface(83, specular | kColour | kOpaque);
        surface(84, specular | kColour);
        surface(85, specular | kColour | kOpaque | kShadow);
        surface(86, specular | kColour | kShadow);
        surface(87, specular | kColour | kShadow);
        surface(88, specular | kColour | kShadow | kShadowOnly);

        // Shadow maps, shadow drawing, decals.
        slots[94] = {shadowGenVertex(false), shadowGenPixel(true)};
        slots[95] = {shadowGenVertex(false), shadowGenPixel(false)};
        slots[96] = {shadowGenVertex(true), shadowGenPixel(true)};
        slots[97] = {shadowGenVertex(true), shadowGenPixel(false)};
        // Copies slot 94's texts, so slot 98 compiles to the same program as 94.
        slots[98] = slots[94];
        // The first layer in alpha, the second in green, the third in red, the ground in blue.
        const char channels[7] = {'a', 'r', 'g', 'a', 'r', 'g', 'b'};
        // Only slot 102 uses the stencil variant. The channel list is indexed by slot minus 99, so
        // slots 99 to 105 read a, r, g, a, r, g, b.
        for (uint32_t s = 99; s <= 105; ++s)
            slots[s] = {
                shadowDrawVertex(),
                shadowDrawPixel(s == 102 ? kShadowStencil : kShadowPlain, channels[s - 99])};
        slots[108] = {decalVertex(), decalPixel()};

        // Vehicles.
        const uint64_t livery = kLit | kTexture | kSpecular | kVehicle;
        surface(109, livery | kLivery);
        surface(110, livery | kLivery | kDamage);
        surface(111, livery | kLivery | kDamage | kSkin);
        surface(112, livery | kPaint | kDamage);
        surface(113, livery | kPaint | kDamage | kSkin);
        surface(114, livery | kMetal);
        surface(115, livery | kMetal | kSkin);
        surface(116, livery | kMetal | kNormalMap);
        surface(117, livery | kMetal | kNormalMap | kSkin);
        slots[118] = {reflectiveVertex(false), reflectivePixel(kReflectPaint)};
        slots[119] = {reflectiveVertex(false), reflectivePixel(kReflectGlass)};
        surface(121, kLit | kTexture | kWheel);
        surface(152, kLit | kTexture | kWheel | kDirt);

        // Environment-mapped surfaces.
        slots[122] = {reflectiveVertex(true), reflectivePixel(kReflectShiny)};
        slots[123] = {seaVertex(), seaPixel()};
        const uint64_t glass = kTexture | kCube | kSpecular;
        surface(8, kColour | kTexture | kCube | kGlassParticle);
        surface(137, glass | kLit | kNormalMap);
        surface(138, glass | kLit | kNormalMap | kSkin);
        surface(139, glass | kLit | kNormalMap);
        surface(140, glass | kLit);
        surface(141, glass | kColour);
        surface(142, glass | kColour | kOpaque);
        surface(143, glass | kColour | kMask | kOpaque);
        surface(144, glass | kColour | kMask | kOpaque | kIlluminate);
        surface(145, glass | kColour | kMask | kOpaque | kNormalMap | kShadow);
        surface(146, glass | kColour | kMask | kOpaque | kSpecularMap);
        surface(147, glass | kColour | kMask | kOpaque | kSpecularMap | kShadow);
        surface(148, glass | kColour | kMask | kOpaque | kSpecularMap | kFakeSpecular);
        surface(149, glass | kColour | kMask | kOpaque | kSpecularMap | kFakeSpecular | kShadow);

        // Layered terrain.
        const uint64_t blend = kLit | kColour | kTexture | kBlendLayers | kSpecular;
        surface(124, blend);
        surface(125, blend | kNormalMap | kDecal | kGlow);
        surface(126, blend | kNormalMap | kGlow);
        surface(127, blend | kNormalMap);
        surface(128, blend | kNormalMap | kSpecularMap);
        surface(129, blend | kNormalMap | kSpecularMap | kShadow);
        surface(130, blend | kDecal);
        surface(131, blend | kNormalMap | kSpecularMap | kDecal);
        surface(132, blend | kSecondTexture);
        surface(133, blend | kSecondTexture | kNormalMap);
        surface(134, blend | kSecondTexture | kNormalMap | kShadow);
        surface(135, blend | kCapture);
        surface(136, blend | kCapture | kSecondTexture);

        // Depth and depth-and-normal writers.
        slots[154] = {depthVertex(kDepthPlain), depthPixel(kDepthPlain)};
        slots[155] = {depthVertex(kDepthPlain | kDepthSkinned), depthPixel(kDepthPlain)};
        slots[156] = {depthVertex(kDepthPlain), depthPixel(kDepthPlain | kDepthAlphaTest)};
        slots[157] = {depthVertex(kDepthNormals), depthPixel(kDepthNormals | kDepthAlphaTest)};
        slots[158] = {depthVertex(kDepthNormals), depthPixel(kDepthNormals)};
        slots[159] = {depthVertex(kDepthNormals | kDepthSkinned), depthPixel(kDepthNormals)};
        // Stages 1 to 5 land in slots 160 to 164, all sharing one vertex text.
        for (uint32_t stage = 1; stage <= 5; ++stage) {
            slots[159 + stage] = {depthVertex(kDepthNormals | kDepthNormalMap),
                                  depthNormalMapPixel(stage)};
        }
        // Runs over every slot, unassigned ones included, so any slot filled after this loop would
        // lack a fog-free text.
        for (Slot& slot : slots) slot.fogFreePixel = fogFreeSource(slot.pixel);
    }
};

// A function-local static, built on the first call; C++11 makes that initialisation run once even
// when first calls race. Everything the accessors return refers into it and lives until program
// exit.
const Table& table() {
    static const Table made;
    return made;
}

// Returned by reference for out-of-range indices, so it must have static lifetime.
const std::string kNone;

}  // namespace

// A slot counts as filled when its vertex text is non-empty; out-of-range indices are never
// filled.
bool wsShaderPrograms::isFilled(uint32_t slot) {
    return slot < kSlots && !table().slots[slot].vertex.empty();
}

// An out-of-range slot gets the empty kNone rather than an error.
const std::string& wsShaderPrograms::vertexSource(uint32_t slot) {
    return slot < kSlots ? table().slots[slot].vertex : kNone;
}

const std::string& wsShaderPrograms::pixelSource(uint32_t slot) {
    return slot < kSlots ? table().slots[slot].pixel : kNone;
}

const std::string& wsShaderPrograms::fogFreePixelSource(uint32_t slot) {
    return slot < kSlots ? table().slots[slot].fogFreePixel : kNone;
}

// Movie programs use their own index, 0 or 1 for the two built here.
const std::string& wsShaderPrograms::moviePixelSource(uint32_t index) {
    return index < kMoviePrograms ? table().movie[index] : kNone;
}
