#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Composes the GLSL of the program slots from what each family computes. Conventions shared by
// every text: "matWorldViewProj" is seen as the engine gives it (row vectors: p * M);
// "matWorld", "matWorldInverse" and "skinMatrixArray" come through the transposing setter
// (M * p). Texture stages: 0 to 7 material textures, 11 haze, 12 layer capture or depth, 13
// environment cube, 14 post-processing effect texture, 15 shadow map.
namespace wsShaderProgramText {

// Features of a 3D surface program.
enum : uint64_t {
    kSkin = 1ull << 0,            // moved by "skinMatrixArray"
    kLit = 1ull << 1,             // the first light on the normal
    kColour = 1ull << 2,          // vertex colour (prelit)
    kTexture = 1ull << 3,         // material texture on stage 0
    kSecondUv = 1ull << 4,        // the second texture reads the second coordinates
    kSecondTexture = 1ull << 5,   // a second material texture
    kNormalMap = 1ull << 6,       // tangent frame and normal map
    kShadow = 1ull << 7,          // "shadowMapPos" and the shadow map on stage 15
    kProject = 1ull << 8,         // haze on stage 11 through the texture projection
    kSpecularMap = 1ull << 9,     // specular strength from a map
    kMask = 1ull << 10,           // "maskColor" through a mask texture
    kDynamic = 1ull << 11,        // "g_dynamicColor"
    kIlluminate = 1ull << 12,     // "g_illuminateColor" through a glow mask
    kFresnel = 1ull << 13,        // edge colour by view angle
    kDistort = 1ull << 14,        // soft distortion against the depth on stage 12
    kCube = 1ull << 15,           // environment cube on stage 13
    kSkyLight = 1ull << 16,       // "lightColour"
    kPointLights = 1ull << 17,    // four point lights
    kDirt = 1ull << 18,           // "g_dirtColor" by "g_dirtScale"
    kCapture = 1ull << 19,        // layer capture on stage 12 as reflection
    kBlendLayers = 1ull << 20,    // up to three layers mixed by vertex colour
    kDecal = 1ull << 21,          // a decal texture over the base
    kSpecular = 1ull << 22,       // specular highlight of the first light
    kShadowOnly = 1ull << 23,     // only the shadow term (shadow packs, fake shadow)
    kDepthOnly = 1ull << 24,      // depth pre-pass: depth, alpha from the texture
    kFlat = 1ull << 25,           // position only, one flat colour
    kOpaque = 1ull << 26,         // alpha 1
    kVehicle = 1ull << 27,        // three lights, reflection on stage 7, mud and scratches
    kLivery = 1ull << 28,         // livery on stage 1 over effects on stage 0
    kDamage = 1ull << 29,         // "g_damageScale", "g_noiseScale"
    kPaint = 1ull << 30,          // paint colours and tightness
    kMetal = 1ull << 31,          // metal colours
    kWheel = 1ull << 32,          // "lightColour" blur alpha, "textureTranslation"
    kGlassParticle = 1ull << 33,  // particle glass: effect texture refracted
    kGlow = 1ull << 34,           // glow map on stage 4 (layered terrain)
    kFakeSpecular = 1ull << 35,   // the highlight shines from the eye, not from the light
};

// A sampler declared on a texture unit.
std::string sampler(int unit, const char* name, bool cube = false);
// The fog constants and applyFog(colour, distance along the view, world height).
extern const char* const kFogFunction;
// source with kFogFunction's applyFog swapped for one that returns the colour as it is, for
// views without fog: the fog's constants stay declared, so both texts keep one register layout
// and one constant table serves both programs. Empty for a source without kFogFunction.
std::string fogFreeSource(const std::string& source);
// tangentBinormal(normal, tangent, binormal): the binormal a vertex gives, or, as the models'
// vertex layouts carry none, the one its normal and tangent make (w of the tangent is the
// handedness).
extern const char* const kTangentBinormal;
// shadowMapLight(texel): how lit (1) or shadowed (0) a texel of a shadow proxy's map leaves a
// surface. Casters write mid grey over a map cleared to white, so the red channel falls to one
// half under them; the renderer's blank white texture stands for a map with no caster.
extern const char* const kShadowMapLight;
// "shadowMapPos" and shadowMapUv(world): where a world position falls on a shadow proxy's map.
// The shadow manager renders that map looking straight down, its columns running along -z and
// its rows along +x from the centre in xyz; w is one over the map's half-width.
extern const char* const kShadowMapUv;
// "layout(location = ...) in vec4 <name>;" for each space-separated vertex input: position,
// normal, colour, uv (or uv0), uv1, tangent, binormal, boneIndices, boneWeights.
std::string vertexInputs(std::string_view names);
// The values a vertex program hands its pixel program, from "type name; type name": "out"
// declarations on the vertex side, "in" on the pixel side, so both sides come from one list.
std::string varyings(bool vertexSide, std::string_view declarations);

std::string surfaceVertex(uint64_t features);
std::string surfacePixel(uint64_t features);

enum Sprite {
    kSpriteTextured,
    // Drawn with blend ONE/ONE: the colour is weighted by its alpha, so a sprite's alpha (its
    // texture's soft edge, its fade) sets how much light it adds.
    kSpriteAdditive,
    kSpriteColour,
    kSpriteCoverage,
    kSpriteGrey,
    kSpriteOpaque,
    kSpriteTwoTextures
};
std::string spriteVertex();
std::string spritePixel(Sprite kind);
std::string moviePixel(bool withAlpha);

enum Primitive {
    kPrimitiveColour,
    kPrimitiveShadowed,
    kPrimitiveTextured,
    kPrimitiveSoft,
    kPrimitiveDistort,
    // Scene-colour billboards: the scene copy bent by the texture, and a soft edge on the depth.
    kPrimitiveSceneDistort,
    kPrimitiveSceneSoft
};
std::string primitiveVertex(bool shadowed);
std::string primitivePixel(Primitive kind);

enum Post {
    kPostGlow,
    kPostCopy,
    kPostBrightPass,
    kPostGodRayBloom,
    kPostCompositeScanlines,
    kPostFlareMask,
    kPostRadialToLight,
    kPostCompositeToned,
    kPostComposite,
    kPostToneFeedback,
    kPostLuminance,
    kPostMotionBlur,
    kPostMotionBlurMasked,
    kPostDepthDownsample,
    kPostColourOffsets,
    kPostPixelate,
    kPostVerticalSmear,
    kPostLinearDepth,
    kPostDofCombine,
    kPostDofFocus,
    kPostOcclusion,
    kPostOcclusionCombine,
    kPostDownsample,
    kPostPointLight,
    kPostSpotLight,
    kPostRadialBlur,
    kPostRadialBlurWarped,
};
// Full-screen quads: position already projected by "matWorldViewProj", one coordinate set.
std::string screenVertex();
std::string lightVolumeVertex();
std::string postPixel(Post kind);

std::string fxaaVertex();
std::string fxaaPixel();
std::string rearViewVertex();
std::string rearViewPixel(bool withExtra);

std::string shadowGenVertex(bool skinned);
std::string shadowGenPixel(bool withAlpha);
enum ShadowDraw { kShadowPlain, kShadowStencil };
std::string shadowDrawVertex();
// The map channel a layer is read from: 'a' for the first, 'g' and 'r' for the next two,
// 'b' for the ground layer.
std::string shadowDrawPixel(ShadowDraw kind, char channel);
std::string decalVertex();
std::string decalPixel();

enum Reflect { kReflectPaint, kReflectGlass, kReflectShiny };
std::string reflectiveVertex(bool placed);
std::string reflectivePixel(Reflect kind);
std::string seaVertex();
std::string seaPixel();

enum : uint32_t {
    kDepthPlain = 1,
    kDepthNormals = 2,
    kDepthSkinned = 4,
    kDepthAlphaTest = 8,
    kDepthNormalMap = 16
};
std::string depthVertex(uint32_t features);
std::string depthPixel(uint32_t features);
// The normal-map depth-and-normal writer sampling the material's normal map on stage.
std::string depthNormalMapPixel(uint32_t stage);

}  // namespace wsShaderProgramText
