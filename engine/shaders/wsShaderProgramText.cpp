/*
 * Generates shader text for surface materials from a 64-bit word of feature bits. surfaceVertex
 * and surfacePixel each append uniform declarations, inputs and varyings, then shared GLSL
 * helpers, then a main body whose steps are switched on by those bits. Both take their varyings
 * from kSurfaceVaryings, so the names and types one side writes are the ones the other side reads.
 * sampler, vertexInputs and varyings turn short lists into declaration lines, and normalMapStage
 * picks the normal map's texture unit. fogFreeSource derives a variant in which the fog function
 * returns its input.
 */
#include "engine/shaders/wsShaderProgramText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace wsShaderProgramText {
namespace {

// Bones of a skinning palette; vehicles keep registers for their mud and scratch arrays.
constexpr const char* kBones = "40";
// Each string is used both as the palette's array size and as the clamp bound in bone(). With 40,
// an index clamps to 0..39; with 24, to 0..23.
constexpr const char* kVehicleBones = "24";

// The screen position of a clip-space position, rows from the top.
const char* kScreenUv = R"(
vec2 screenUv(vec4 clip) { return clip.xy / clip.w * vec2(0.5, -0.5) + 0.5; }
)";

// What the surface vertex programs hand their pixel programs.
constexpr const char* kSurfaceVaryings =
    "vec4 vUv; vec4 vColour; vec3 vNormal; vec3 vWorldNormal; vec3 vTangent; vec3 vBinormal; "
    "vec3 vLight; vec3 vLight2; vec3 vLight3; vec3 vEye; vec3 vWorldEye; vec3 vWorld; vec4 vClip; "
    "vec2 vShadow; vec2 vMud; float vFog";

// The stage of the normal map: after the textures a family puts before it.
int normalMapStage(uint64_t f) {
    // Traced cases: blend layers give 2 with a second texture, 5 with glow and 4 otherwise, and a
    // cube gives 1. Any other family gets 1 plus one each for decal and mask, so decal together
    // with mask gives 3. These values follow the units surfacePixel gives the decal (1 without
    // blend layers) and the mask (2 after a decal, otherwise 1).
    if (f & kBlendLayers) return f & kSecondTexture ? 2 : f & kGlow ? 5 : 4;
    if (f & kCube) return 1;
    return 1 + ((f & kDecal) ? 1 : 0) + ((f & kMask) ? 1 : 0);
}

}  // namespace

// The fog factor grows linearly past gFogParams.x at rate gFogParams.y, is scaled by the fog
// colour's alpha, and is 0 above gFogHeightParams.x. With x 100, y 0.01 and a distance of 150, it
// is 0.5 times that alpha. fogFreeSource searches for this exact text, so any edit here changes
// what it matches.
const char* const kFogFunction = R"(
uniform vec4 gFogParams;
uniform vec4 gFogColour;
uniform vec4 gFogHeightParams;
vec3 applyFog(vec3 colour, float distance, float height) {
    float f = clamp((distance - gFogParams.x) * gFogParams.y, 0.0, 1.0) * gFogColour.a;
    if (height > gFogHeightParams.x) f = 0.0;
    return mix(colour, gFogColour.rgb, f);
}
)";

std::string fogFreeSource(const std::string& source) {
    // Returns an empty string when the source lacks kFogFunction, and otherwise replaces only the
    // first occurrence. The replacement keeps the three uniform declarations.
    const size_t at = source.find(kFogFunction);
    if (at == std::string::npos) return {};
    // Without fog the factor is 0 for every pixel, and mix(colour, fog, 0) is the colour to the
    // bit; a software rasteriser still pays for the factor and its two inputs on each pixel.
    static const std::string kFogFree = R"(
uniform vec4 gFogParams;
uniform vec4 gFogColour;
uniform vec4 gFogHeightParams;
vec3 applyFog(vec3 colour, float distance, float height) { return colour; }
)";
    std::string fogFree = source;
    fogFree.replace(at, std::strlen(kFogFunction), kFogFree);
    return fogFree;
}

// Uses the vertex's own binormal when it has non-zero length. Otherwise it builds one from the
// normal and tangent, negated when the tangent's w is negative.
const char* const kTangentBinormal = R"(
vec3 tangentBinormal(vec3 n, vec4 t, vec3 given) {
    if (dot(given, given) > 0.0) return given;
    return cross(n, t.xyz) * (t.w < 0.0 ? -1.0 : 1.0);
}
)";

// Maps red from 0.5..1 onto 0..1: 0.75 gives 0.5, and anything at or below 0.5 gives 0.
const char* const kShadowMapLight = R"(
float shadowMapLight(vec4 texel) { return clamp(texel.r * 2.0 - 1.0, 0.0, 1.0); }
)";

// Projects the position from above around shadowMapPos.xyz, with shadowMapPos.w as the scale. With
// w 0.01 and an offset of (20, 0, -40), the UV is (0.7, 0.6).
const char* const kShadowMapUv = R"(
uniform vec4 shadowMapPos;
vec2 shadowMapUv(vec3 world) {
    vec3 d = world - shadowMapPos.xyz;
    return vec2(-d.z, d.x) * shadowMapPos.w * 0.5 + 0.5;
}
)";

// Produces a single binding line; for example, unit 15 with "shadowTexture" and cube false
// declares a sampler2D at binding 15.
std::string sampler(int unit, const char* name, bool cube) {
    return "layout(binding = " + std::to_string(unit) + ") uniform " +
           (cube ? "samplerCube " : "sampler2D ") + name + ";\n";
}

// Splits names on single spaces and declares each known name as a vec4 at the PF_ATTR_ location of
// its semantic. Unknown or empty names add nothing. uv and uv0 both map to TEXCOORD0, so passing
// both would declare two inputs at one location.
std::string vertexInputs(std::string_view names) {
    static constexpr std::pair<std::string_view, const char*> kLocations[] = {
        {"position", "POSITION"},      {"normal", "NORMAL"},     {"colour", "COLOR0"},
        {"uv", "TEXCOORD0"},           {"uv0", "TEXCOORD0"},     {"uv1", "TEXCOORD1"},
        {"tangent", "TANGENT"},        {"binormal", "BINORMAL"}, {"boneIndices", "BLENDINDICES"},
        {"boneWeights", "BLENDWEIGHT"}};
    std::string s;
    while (!names.empty()) {
        const size_t end = std::min(names.find(' '), names.size());
        const std::string_view name = names.substr(0, end);
        // Adding 1 to end skips the space; the clamp lets the last name empty the view.
        names.remove_prefix(std::min(end + 1, names.size()));
        for (const auto& [input, location] : kLocations) {
            if (input == name)
                s += "layout(location = PF_ATTR_" + std::string(location) + ") in vec4 " +
                     std::string(name) + ";\n";
        }
    }
    return s;
}

// Splits on semicolons, strips leading spaces, skips empty pieces and prefixes each with out or
// in. On the vertex side, "vec4 vUv; vec2 vMud" gives "out vec4 vUv;" and "out vec2 vMud;".
std::string varyings(bool vertexSide, std::string_view declarations) {
    std::string s;
    while (!declarations.empty()) {
        const size_t end = std::min(declarations.find(';'), declarations.size());
        std::string_view one = declarations.substr(0, end);
        declarations.remove_prefix(std::min(end + 1, declarations.size()));
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        if (!one.empty()) s += (vertexSide ? "out " : "in ") + std::string(one) + ";\n";
    }
    return s;
}

std::string surfaceVertex(uint64_t f) {
    auto has = [f](uint64_t bit) { return (f & bit) != 0; };
    // Lights, normals and eye in the model's own space for the families that are given their
    // light directions that way; the point-light surfaces turn them back into the world, where
    // the point lights are.
    const bool modelSpace = has(kNormalMap) || has(kCube) || has(kVehicle);
    const bool worldFrame = modelSpace && has(kPointLights);
    // Every family declares matWorldViewProj. kFlat leaves out the world, camera and
    // texture-transform uniforms, and its body never reads them.
    std::string s = "uniform mat4 matWorldViewProj;\n";
    if (!has(kFlat))
        s += "uniform mat4 matWorld;\nuniform mat4 matWorldInverse;\nuniform vec4 cameraPos;\n";
    if (has(kLit) || has(kNormalMap) || has(kCube)) s += "uniform vec4 lightDir;\n";
    if (has(kNormalMap) && !has(kVehicle))
        s += "uniform vec4 lightDir2;\nuniform vec4 lightDir3;\n";
    if (has(kPointLights)) s += "uniform vec4 lightPoints[4];\n";
    if (!has(kFlat)) s += "uniform vec4 textureTransform;\nuniform vec4 textureTranslation;\n";
    if (has(kProject))
        s += "uniform vec4 projectionTransform;\nuniform vec4 projectionTranslation;\n";
    if (has(kDistort)) s += "uniform vec4 g_distortOffset;\n";
    if (has(kShadow)) s += kShadowMapUv;
    // Vehicles take the smaller palette; their skinned form also declares the two 64-entry mud and
    // scratch arrays below.
    if (has(kSkin))
        s += std::string("uniform mat4 skinMatrixArray[") +
             (has(kVehicle) ? kVehicleBones : kBones) + "];\n";
    if (has(kVehicle)) {
        s += "uniform vec4 modelSpaceLightDir;\nuniform vec4 modelSpaceLightDir2;\n"
             "uniform vec4 modelSpaceLightDir3;\nuniform mat4 matInvView;\nuniform vec4 "
             "vCameraPos;\n"
             "uniform vec4 g_mudScratch;\n";
        if (has(kSkin)) s += "uniform float g_mudArray[64];\nuniform float g_scratchArray[64];\n";
    }
    // All nine inputs are declared whatever bits are set. The body always reads position, normal,
    // tangent and binormal, while colour and the UV sets are read only under some bits.
    s += vertexInputs("position normal colour uv0 uv1 tangent binormal boneIndices boneWeights");
    s += varyings(true, kSurfaceVaryings);
    // This output is declared outside kSurfaceVaryings, so surfacePixel adds the matching input
    // under the same bit.
    if (has(kPointLights)) s += "out vec3 vPointLights[4];\n";
    s += kTangentBinormal;
    if (has(kSkin)) {
        s += std::string("mat4 bone(float index) { return skinMatrixArray[int(clamp(index, 0.0, ") +
             (has(kVehicle) ? kVehicleBones : kBones) + " - 1.0))]; }\n";
    }
    // The body starts in model space. The binormal comes from tangentBinormal, so meshes whose
    // binormal is zero still get one.
    s += "void main() {\n"
         "    vec4 p = vec4(position.xyz, 1.0);\n"
         "    vec3 n = normal.xyz;\n    vec3 t = tangent.xyz;\n"
         "    vec3 b = tangentBinormal(normal.xyz, tangent, binormal.xyz);\n";
    if (has(kSkin)) {
        // Blends four bone matrices by their weights and carries position, normal, tangent and
        // binormal through the blend. The weights are used as given, without renormalising.
        s += "    mat4 m = bone(boneIndices.x) * boneWeights.x + bone(boneIndices.y) * "
             "boneWeights.y +\n"
             "             bone(boneIndices.z) * boneWeights.z + bone(boneIndices.w) * "
             "boneWeights.w;\n"
             "    p = m * p;\n    n = (m * vec4(n, 0.0)).xyz;\n    t = (m * vec4(t, 0.0)).xyz;\n"
             "    b = (m * vec4(b, 0.0)).xyz;\n";
    }
    // These defaults are written before any branch, so every varying has a value even when a
    // family skips it. A zero vLight2 or vLight3 makes direction() in the pixel program return
    // zero, so that fill light adds nothing.
    s += "    gl_Position = p * matWorldViewProj;\n    vClip = gl_Position;\n"
         "    vColour = vec4(1.0);\n    vUv = vec4(0.0);\n    vMud = vec2(0.0);\n"
         "    vLight2 = vec3(0.0);\n    vLight3 = vec3(0.0);\n";
    // The flat family stops here, with the model-space position as vWorld and a fog distance of 0.
    if (has(kFlat)) {
        s += "    vNormal = n;\n    vWorldNormal = n;\n    vTangent = t;\n    vBinormal = b;\n"
             "    vLight = vec3(0.0);\n    vEye = vec3(0.0);\n    vWorldEye = vec3(0.0);\n"
             "    vWorld = p.xyz;\n    vShadow = vec2(0.0);\n    vFog = 0.0;\n}\n";
        return s;
    }
    // vFog is the camera-to-vertex distance, which applyFog measures against gFogParams.
    s += "    vec4 world = matWorld * p;\n    vWorld = world.xyz;\n"
         "    vWorldNormal = (matWorld * vec4(n, 0.0)).xyz;\n"
         "    vWorldEye = cameraPos.xyz - world.xyz;\n    vFog = length(vWorldEye);\n"
         "    vTangent = t;\n    vBinormal = b;\n";
    // In the world frame, the normal, tangent, binormal and all three light directions are taken
    // through matWorld, so they share the world space of the point-light vectors below.
    if (worldFrame) {
        s += "    vNormal = vWorldNormal;\n    vTangent = (matWorld * vec4(t, 0.0)).xyz;\n"
             "    vBinormal = (matWorld * vec4(b, 0.0)).xyz;\n    vEye = vWorldEye;\n"
             "    vLight = (matWorld * vec4(lightDir.xyz, 0.0)).xyz;\n"
             "    vLight2 = (matWorld * vec4(lightDir2.xyz, 0.0)).xyz;\n"
             "    vLight3 = (matWorld * vec4(lightDir3.xyz, 0.0)).xyz;\n";
    } else if (modelSpace) {
        // In model space, the eye vector is the camera taken through matWorldInverse minus the
        // model-space position. Vehicles read light directions already given in model space; other
        // families take lightDir as it is.
        s += "    vNormal = n;\n"
             "    vEye = (matWorldInverse * vec4(cameraPos.xyz, 1.0)).xyz - p.xyz;\n";
        if (has(kVehicle)) {
            s += "    vLight = modelSpaceLightDir.xyz;\n    vLight2 = modelSpaceLightDir2.xyz;\n"
                 "    vLight3 = modelSpaceLightDir3.xyz;\n";
        } else {
            s += "    vLight = lightDir.xyz;\n";
            if (has(kNormalMap))
                s += "    vLight2 = lightDir2.xyz;\n    vLight3 = lightDir3.xyz;\n";
        }
    } else {
        // The remaining families light in world space. Families without kLit get a fixed +y light
        // direction.
        s += "    vNormal = vWorldNormal;\n    vEye = vWorldEye;\n";
        s += has(kLit) ? "    vLight = lightDir.xyz;\n" : "    vLight = vec3(0.0, 1.0, 0.0);\n";
    }
    if (has(kColour)) s += "    vColour = colour;\n";
    if (has(kPointLights)) {
        // The point lights are world positions.
        s += "    for (int i = 0; i < 4; ++i) vPointLights[i] = lightPoints[i].xyz - world.xyz;\n";
    }
    // textureTransform is a 2x2 matrix: (1, 0, 0, 1) with zero translation passes uv0 through
    // unchanged.
    s += "    vec2 t0 = uv0.xy;\n"
         "    vUv.xy = vec2(t0.x * textureTransform.x + t0.y * textureTransform.z,\n"
         "                  t0.x * textureTransform.y + t0.y * textureTransform.w) +\n"
         "             textureTranslation.xy;\n";
    // vUv.zw feeds the second-texture, decal and haze lookups. It holds the second UV set or a
    // copy of the first, and projection then overwrites it while distortion shifts it.
    s += has(kSecondUv) ? "    vUv.zw = uv1.xy;\n" : "    vUv.zw = uv0.xy;\n";
    if (has(kProject)) {
        // Takes the screen position through the projection's own 2x2 matrix and into 0..1. With
        // the identity, zero translation and a screen x of -1, the result is 0.
        s += "    vec2 screen = gl_Position.xy / gl_Position.w;\n"
             "    vUv.zw = vec2(screen.x * projectionTransform.x + screen.y * "
             "projectionTransform.z,\n"
             "                  screen.x * projectionTransform.y + screen.y * "
             "projectionTransform.w) *\n"
             "                 0.5 + 0.5 + projectionTranslation.xy;\n";
    }
    if (has(kDistort)) s += "    vUv.zw += g_distortOffset.xy;\n";
    // Without shadows, vShadow is fixed at 0.5 on both axes.
    s += has(kShadow) ? "    vShadow = shadowMapUv(world.xyz);\n" : "    vShadow = vec2(0.5);\n";
    // Skinned vehicles read per-bone mud and scratch values through their first bone index,
    // clamped to the 64 array entries. Rigid vehicles use g_mudScratch.
    if (has(kVehicle)) {
        s += has(kSkin) ? "    int slot = int(clamp(boneIndices.x, 0.0, 63.0));\n"
                          "    vMud = vec2(g_mudArray[slot], g_scratchArray[slot]);\n"
                        : "    vMud = g_mudScratch.xy;\n";
    }
    s += "}\n";
    return s;
}

std::string surfacePixel(uint64_t f) {
    auto has = [f](uint64_t bit) { return (f & bit) != 0; };
    // The flat case drops this declaration, because it returns a new string.
    std::string s = "uniform float alphaValue;\n";
    if (has(kFlat)) {
        // A flat grey for the plain pass; no constants.
        return "in vec4 vUv;\nvoid main() { pfColor0 = vec4(0.5, 0.5, 0.5, 1.0); }\n";
    }
    if (has(kTexture)) s += sampler(0, "baseTexture");
    if (has(kDepthOnly)) {
        // Depth-only writes the fragment depth into red. Its alpha comes from the base texture
        // when there is one, times alphaValue.
        return s + "in vec4 vUv;\nvoid main() {\n" +
               (has(kTexture) ? "    float a = texture(baseTexture, vUv.xy).a;\n"
                              : "    float a = 1.0;\n") +
               "    pfColor0 = vec4(gl_FragCoord.z, 0.0, 0.0, a * alphaValue);\n}\n";
    }
    // Vehicles light with three view lights, lit normal-mapped surfaces with the first light
    // and two fills mirrored from it.
    const bool threeLights = has(kVehicle) || (has(kLit) && has(kNormalMap) && !has(kCube));
    // The normal map's unit comes from normalMapStage, so it avoids the units this function gives
    // the decal and the mask.
    const int normalStage = normalMapStage(f);
    if (has(kNormalMap)) s += sampler(normalStage, "normalTexture");
    // Units are fixed per bit. Unit 1 is shared by the second texture, decal, mask, specular map,
    // glow mask and livery, and unit 12 by depth and capture. A family with two bits on one unit
    // would declare two samplers at the same binding.
    if (has(kSecondTexture) && !has(kBlendLayers)) s += sampler(1, "secondTexture");
    if (has(kBlendLayers)) {
        s += sampler(1, "layerTexture1");
        if (!has(kSecondTexture)) s += sampler(2, "layerTexture2");
        if (has(kGlow)) s += sampler(4, "glowTexture");
    }
    if (has(kDecal)) s += sampler(has(kBlendLayers) ? 6 : 1, "decalTexture");
    if (has(kMask)) s += sampler(has(kCube) ? 3 : has(kDecal) ? 2 : 1, "maskTexture");
    if (has(kSpecularMap))
        s += sampler(has(kCube) ? 2 : has(kBlendLayers) ? 3 : 1, "specularTexture");
    if (has(kIlluminate)) s += sampler(has(kCube) ? 4 : 1, "glowMaskTexture");
    if (has(kProject)) s += sampler(11, "hazeTexture");
    if (has(kDistort)) s += sampler(12, "depthTexture");
    if (has(kCapture)) s += sampler(12, "captureTexture");
    if (has(kCube)) s += sampler(13, "cubeTexture", true) + sampler(14, "effectTexture");
    if (has(kShadow)) s += sampler(15, "shadowTexture") + kShadowMapLight;
    if (has(kLivery)) s += sampler(1, "liveryTexture");
    if (has(kVehicle)) s += sampler(7, "reflectionTexture");
    if (has(kLit) || has(kVehicle) || has(kWheel)) {
        // Point-light families get arrays of four lights, vehicles arrays of three, and the rest a
        // single light. lightAmbient is declared in all three cases.
        s += has(kPointLights) ? "uniform vec4 lightDiffuse[4];\nuniform vec4 lightSpecular[4];\n"
             : has(kVehicle)   ? "uniform vec4 lightDiffuse[3];\nuniform vec4 lightSpecular[3];\n"
                               : "uniform vec4 lightDiffuse;\nuniform vec4 lightSpecular;\n";
        s += "uniform vec4 lightAmbient;\n";
    }
    if (has(kSpecular))
        s += "uniform float g_specularScale;\nuniform float g_specularPower;\nuniform vec4 "
             "g_specularColor;\n";
    s += "uniform vec4 g_ambientColor;\nuniform vec4 g_diffuseColor;\n";
    if (has(kMask)) s += "uniform vec4 maskColor;\n";
    if (has(kShadow) || has(kShadowOnly)) s += "uniform vec4 shadowColor;\n";
    if (has(kDynamic)) s += "uniform vec4 g_dynamicColor;\n";
    if (has(kIlluminate)) s += "uniform vec4 g_illuminateColor;\n";
    if (has(kFresnel)) s += "uniform vec4 g_outerEdgeColor;\nuniform float g_innerScale;\n";
    if (has(kDistort)) s += "uniform vec4 g_distortScale;\nuniform mat4 matInvProj;\n";
    if (has(kSkyLight) || has(kWheel)) s += "uniform vec4 lightColour;\n";
    if (has(kPointLights))
        s += "uniform vec4 g_lightFalloffDistance;\nuniform float g_attenuationFactor;\n";
    if (has(kDirt) || has(kVehicle)) s += "uniform float g_dirtScale;\nuniform vec4 g_dirtColor;\n";
    if (has(kCube)) {
        s += "uniform float s_reflectionStrength;\nuniform vec4 s_glassColor;\n"
             "uniform vec4 s_cubeColor;\n";
        // Declared here only when kIlluminate has not already declared it, which avoids a
        // duplicate uniform.
        if (!has(kIlluminate)) s += "uniform vec4 g_illuminateColor;\n";
    }
    if (has(kCube) || has(kBlendLayers) || has(kCapture)) s += "uniform vec4 g_reflectionColor;\n";
    if (has(kDistort) || has(kProject))
        s += "uniform mat4 matInvViewProj;\nuniform vec4 g_widthHeight;\nuniform vec4 "
             "g_repositionParams;\n";
    if (has(kVehicle)) {
        s += "uniform vec4 mudScratchChromeBlend;\nuniform float g_reflectionStrength;\n"
             "uniform float g_reflectionAmbient;\nuniform float g_reflectionFalloff;\n"
             "uniform float g_damageScale;\nuniform float g_tightness;\nuniform float "
             "g_tightness2;\n"
             "uniform vec4 g_color0;\nuniform vec4 g_color1;\nuniform vec4 g_color2;\n"
             "uniform vec4 g_noiseScale;\nuniform float g_dirtSlider;\n"
             "uniform float g_reflectionGreyScale;\nuniform vec4 g_reflectionHDR;\n";
    }
    // These inputs match the vertex outputs because both sides are built from kSurfaceVaryings.
    s += varyings(false, kSurfaceVaryings);
    if (has(kPointLights)) s += "in vec3 vPointLights[4];\n";
    s += kFogFunction;
    s += kScreenUv;
    // unit falls back to +z for a zero vector and direction falls back to zero, so a missing fill
    // or point-light direction adds no light.
    s += "vec3 unit(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : vec3(0.0, 0.0, 1.0); }\n"
         "vec3 direction(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : vec3(0.0); }\n";
    if (has(kSpecular)) {
        // The highlight of a light towards l (none without a direction) seen from towards e.
        s += "float highlight(vec3 n, vec3 l, vec3 e) {\n"
             "    if (dot(l, l) <= 0.0) return 0.0;\n"
             "    return pow(max(dot(n, unit(l + e)), 0.0), max(g_specularPower, 1.0)) * "
             "g_specularScale;\n}\n";
    }
    s += "void main() {\n    vec2 uv = vUv.xy;\n";
    s += has(kTexture) ? "    vec4 base = texture(baseTexture, uv);\n"
                       : "    vec4 base = vec4(1.0);\n";
    if (has(kBlendLayers)) {
        // Without a second texture, the vertex colour weights three layers after being divided by
        // its channel sum: (0.2, 0.2, 0.6) keeps those weights, and the 0.0001 floor guards
        // against black. With a second texture, green alone mixes the base towards the first
        // layer.
        s += has(kSecondTexture)
                 ? "    base = mix(base, texture(layerTexture1, uv), vColour.g);\n"
                 : "    vec3 w = vColour.rgb / max(vColour.r + vColour.g + vColour.b, 0.0001);\n"
                   "    base = base * w.r + texture(layerTexture1, uv) * w.g +\n"
                   "           texture(layerTexture2, uv) * w.b;\n";
    } else if (has(kColour)) {
        s += "    base *= vColour;\n";
    }
    if (has(kLivery)) {
        s += "    vec4 livery = texture(liveryTexture, uv);\n"
             "    base.rgb = mix(base.rgb, livery.rgb, livery.a);\n";
    }
    if (has(kSecondTexture) && !has(kBlendLayers))
        s += "    base.rgb *= texture(secondTexture, vUv.zw).rgb;\n";
    if (has(kDecal)) {
        s += "    vec4 decal = texture(decalTexture, vUv.zw);\n"
             "    base.rgb = mix(base.rgb, decal.rgb, decal.a);\n";
    }
    s += "    vec3 N = unit(vNormal);\n";
    if (has(kNormalMap)) {
        // The tangent-space sample is remapped from 0..1 to -1..1 and then taken through the
        // tangent, binormal and normal frame.
        s += "    vec3 bump = texture(normalTexture, uv).xyz * 2.0 - 1.0;\n"
             "    N = unit(mat3(unit(vTangent), unit(vBinormal), N) * bump);\n";
    }
    s += "    vec3 E = unit(vEye);\n    vec3 L = unit(vLight);\n";
    if (threeLights) s += "    vec3 L2 = direction(vLight2);\n    vec3 L3 = direction(vLight3);\n";
    // Worked case: with view 0.5, tightness 2 and tightness2 1, inner is 0.25 and outer is 0.5.
    // That gives 0.25 of the first colour, 0.25 of the second and 0.5 of the third, adding up to
    // 1.
    if (has(kPaint)) {
        // Paint turns from the first colour where the body faces the eye through the second
        // to the third at its edges; the tightness values sharpen the first two bands.
        s += "    float view = clamp(dot(N, E), 0.0001, 1.0);\n"
             "    float inner = pow(view, max(g_tightness, 0.0));\n"
             "    float outer = pow(view, max(g_tightness2, 0.0));\n"
             "    base.rgb *= g_color0.rgb * inner + g_color1.rgb * max(outer - inner, 0.0) +\n"
             "                g_color2.rgb * (1.0 - max(inner, outer));\n";
    }
    // Metal parts take the first colour blended towards the second by the metal blend.
    if (has(kMetal))
        s += "    base.rgb *= mix(g_color0.rgb, g_color1.rgb, clamp(g_tightness, 0.0, 1.0));\n";
    // lit is 1 without a shadow map. shade runs from shadowColor at lit 0 to white at lit 1.
    s += has(kShadow) ? "    float lit = shadowMapLight(texture(shadowTexture, vShadow));\n"
                      : "    float lit = 1.0;\n";
    s += has(kShadow) || has(kShadowOnly)
             ? "    vec3 shade = mix(shadowColor.rgb, vec3(1.0), lit);\n"
             : "    vec3 shade = vec3(1.0);\n";
    s += "    float specular = 0.0;\n";
    if (has(kSpecular)) {
        // A fake highlight shines from the eye instead of the light.
        s += has(kFakeSpecular) ? "    specular = highlight(N, E, E);\n"
                                : "    specular = highlight(N, L, E);\n";
        if (has(kSpecularMap)) s += "    specular *= texture(specularTexture, uv).r;\n";
    }
    // The clamped cosine to the main light; the wheel term below reuses it.
    s += "    float facing = max(dot(N, L), 0.0);\n";
    if (has(kVehicle)) {
        // Three view lights (or the visual's overrides); only the first casts the shadow.
        s +=
            "    vec3 rgb = base.rgb * (lightAmbient.rgb + lightDiffuse[0].rgb * facing * shade +\n"
            "                          lightDiffuse[1].rgb * max(dot(N, L2), 0.0) +\n"
            "                          lightDiffuse[2].rgb * max(dot(N, L3), 0.0));\n";
        if (has(kSpecular)) {
            s += "    rgb += g_specularColor.rgb * (lightSpecular[0].rgb * specular * shade +\n"
                 "        lightSpecular[1].rgb * highlight(N, L2, E) +\n"
                 "        lightSpecular[2].rgb * highlight(N, L3, E));\n";
        }
    } else if (threeLights) {
        // The first light and two fills mirrored from it, each at half its strength. Where
        // the light registers hold the point lights, the view light shines in its ambient
        // colour.
        const char* key = has(kPointLights) ? "lightAmbient" : "lightDiffuse";
        s +=
            std::string("    vec3 keyColour = ") + key + ".rgb;\n" +
            "    float fill = 0.5 * (max(dot(N, L2), 0.0) + max(dot(N, L3), 0.0));\n"
            "    vec3 rgb = base.rgb * (lightAmbient.rgb + keyColour * (facing * shade + fill));\n";
        // Point-light families skip this because lightSpecular is declared as an array for them.
        if (has(kSpecular) && !has(kPointLights))
            s += "    rgb += lightSpecular.rgb * g_specularColor.rgb * specular * shade;\n";
    } else if (has(kLit)) {
        s += "    vec3 rgb = base.rgb * (lightAmbient.rgb + lightDiffuse.rgb * facing * shade);\n";
        if (has(kSpecular))
            s += "    rgb += lightSpecular.rgb * g_specularColor.rgb * specular * shade;\n";
    } else {
        s += "    vec3 rgb = base.rgb * shade;\n";
        if (has(kSpecular) && has(kSpecularMap))
            s += "    rgb += g_specularColor.rgb * specular * shade;\n";
    }
    // With a reach of 10 and a light 4 away, fall is 0.6 before the attenuation factor; beyond the
    // reach it is 0.
    if (has(kPointLights)) {
        // Each point light fades out over its reach; the attenuation factor switches all four.
        s += "    for (int i = 0; i < 4; ++i) {\n"
             "        vec3 towards = vPointLights[i];\n"
             "        float reach = max(g_lightFalloffDistance[i], 0.0001);\n"
             "        float fall = clamp(1.0 - length(towards) / reach, 0.0, 1.0) * "
             "g_attenuationFactor;\n"
             "        vec3 P = direction(towards);\n"
             "        rgb += (base.rgb * lightDiffuse[i].rgb * max(dot(N, P), 0.0) +\n"
             "                lightSpecular[i].rgb * g_specularColor.rgb * highlight(N, P, E)) * "
             "fall;\n"
             "    }\n";
    }
    // The mask's red channel blends the colour towards its maskColor tint.
    if (has(kMask)) s += "    rgb = mix(rgb, rgb * maskColor.rgb, texture(maskTexture, uv).r);\n";
    if (has(kDynamic)) s += "    rgb *= g_dynamicColor.rgb;\n    base.a *= g_dynamicColor.a;\n";
    if (has(kIlluminate))
        s += "    rgb += base.rgb * g_illuminateColor.rgb * texture(glowMaskTexture, uv).r;\n";
    if (has(kGlow)) s += "    rgb += texture(glowTexture, uv).rgb;\n";
    if (has(kFresnel)) {
        s += "    float edge = pow(1.0 - abs(dot(N, E)), max(g_innerScale, 0.0001));\n"
             "    rgb = mix(rgb, g_outerEdgeColor.rgb, edge);\n";
    }
    if (has(kSkyLight)) s += "    rgb *= lightColour.rgb;\n";
    if (has(kProject)) s += "    rgb *= texture(hazeTexture, vUv.zw).rgb;\n";
    // Softens alpha where the surface nears the scene depth: a depth gap of 0.005 gives 0.5. A
    // g_distortScale.x of -1 or less turns the softening off, and 0 or more applies it fully.
    if (has(kDistort)) {
        s += "    vec2 screen = screenUv(vClip);\n"
             "    float scene = texture(depthTexture, screen).r;\n"
             "    float softness = clamp((scene - gl_FragCoord.z) * 100.0, 0.0, 1.0);\n"
             "    base.a *= mix(1.0, softness, clamp(g_distortScale.x + 1.0, 0.0, 1.0));\n";
    }
    // The captured colour's weight rises from 0 where the surface faces the eye to 0.5 at grazing
    // angles.
    if (has(kCapture)) {
        s +=
            "    vec3 captured = texture(captureTexture, screenUv(vClip)).rgb;\n"
            "    rgb = mix(rgb, captured * g_reflectionColor.rgb, 0.5 * (1.0 - abs(dot(N, E))));\n";
    } else if (has(kBlendLayers)) {
        s += "    rgb *= g_reflectionColor.rgb;\n";
    }
    if (has(kCube)) {
        // The cube reflection uses the world normal and the world eye vector. Glass particles
        // replace the lit colour with the effect texture behind them, offset by the normal's xy
        // times 0.02.
        s += "    vec3 worldN = unit(vWorldNormal);\n"
             "    vec3 towardsEye = unit(vWorldEye);\n"
             "    vec3 environment = texture(cubeTexture, reflect(-towardsEye, worldN)).rgb;\n";
        s += has(kGlassParticle)
                 ? "    vec3 behind = texture(effectTexture, screenUv(vClip) + N.xy * 0.02).rgb;\n"
                   "    rgb = behind * s_glassColor.rgb + environment * s_cubeColor.rgb * "
                   "s_reflectionStrength;\n"
                 : "    rgb = rgb * s_glassColor.rgb + environment * s_cubeColor.rgb *\n"
                   "          g_reflectionColor.rgb * s_reflectionStrength;\n";
        if (has(kIlluminate)) s += "    rgb *= g_illuminateColor.rgb;\n";
        s += "    base.a *= s_glassColor.a;\n";
    }
    if (has(kDirt)) s += "    rgb = mix(rgb, g_dirtColor.rgb, clamp(g_dirtScale, 0.0, 1.0));\n";
    if (has(kVehicle)) {
        // Mud is the larger of the per-vertex and material values, times the larger dirt control,
        // clamped to 0..1. The reflection is desaturated with the 0.299, 0.587, 0.114 luminance
        // weights and grows from the ambient share towards the rim.
        s += "    float mud = clamp(max(vMud.x, mudScratchChromeBlend.x) * max(g_dirtSlider, "
             "g_dirtScale), 0.0, 1.0);\n"
             "    rgb = mix(rgb, g_dirtColor.rgb, mud);\n"
             "    vec3 reflected = texture(reflectionTexture, screenUv(vClip)).rgb;\n"
             "    float grey = dot(reflected, vec3(0.299, 0.587, 0.114));\n"
             "    reflected = mix(reflected, vec3(grey), g_reflectionGreyScale) * "
             "g_reflectionHDR.y;\n"
             "    float rim = pow(1.0 - abs(dot(N, E)), max(g_reflectionFalloff * 4.0, 0.0001));\n"
             "    rgb += reflected * g_reflectionStrength * (g_reflectionAmbient + (1.0 - "
             "g_reflectionAmbient) * rim);\n";
        // Damage darkens the colour by up to 20%, reached when vMud.y times g_damageScale is 1.
        if (has(kDamage))
            s += "    rgb *= mix(1.0, 0.8, clamp(vMud.y * g_damageScale, 0.0, 1.0));\n";
    }
    // Wheels keep half the light on surfaces facing away from it: a facing of 0 gives 0.5 of
    // lightColour.
    if (has(kWheel))
        s += "    rgb *= lightColour.rgb * (0.5 + 0.5 * facing);\n    base.a *= lightColour.a;\n";
    // Shadow-only draws the shadow colour, with alpha set by how much shadow falls: lit 0.25 gives
    // 0.75 times shadowColor.a.
    if (has(kShadowOnly))
        s += "    rgb = shadowColor.rgb;\n    base.a *= (1.0 - lit) * shadowColor.a;\n";
    // Overrides every alpha change above; alphaValue still scales the final alpha.
    if (has(kOpaque)) s += "    base.a = 1.0;\n";
    // Fog is applied last, so it covers every term. vWorld.y is the height tested against
    // gFogHeightParams.x.
    s += "    pfColor0 = vec4(applyFog(rgb, vFog, vWorld.y), base.a * alphaValue);\n}\n";
    return s;
}

}  // namespace wsShaderProgramText
