// Programs of shadows, depth writers, decals and the reflective and sea surfaces.
#include "engine/shaders/wsShaderProgramText.h"

namespace wsShaderProgramText {
namespace {

// Declares every attribute a model vertex carries, so the shadow generator, reflective, sea and
// depth programs all read one vertex layout; the world-space triangles below ask for their shorter
// "position colour uv" list instead.
std::string modelInputs() {
    return vertexInputs("position normal colour uv tangent binormal boneIndices boneWeights");
}

// What each family's vertex program hands its pixel program.
constexpr const char* kWorldSpaceVaryings = "vec2 vUv; vec4 vColour; vec3 vWorld; float vDistance";
// Each of these lists is given once with true to a family's vertex text and once with false to its
// pixel text, so the "out" and "in" declarations of both sides always match in name and type.
constexpr const char* kReflectiveVaryings =
    "vec2 vUv; vec4 vClip; vec3 vNormal; vec3 vEye; vec3 vWorld";
constexpr const char* kSeaVaryings = "vec2 vUv; vec2 vBumpUv; vec3 vWorld; vec3 vNormal";
constexpr const char* kDepthVaryings = "vec2 vUv; vec3 vNormal; vec3 vTangent; vec3 vBinormal";

// Blends four bones by their weights, e.g. 0.75 on bone 3 and 0.25 on bone 7 gives 0.75·M3 +
// 0.25·M7. Indices arrive as floats and are clamped to 0..39, so any index past the 40 matrices
// reads the last one rather than beyond the array.
const char* kSkinText = R"(uniform mat4 skinMatrixArray[40];
mat4 bone(float index) { return skinMatrixArray[int(clamp(index, 0.0, 39.0))]; }
mat4 skin() {
    return bone(boneIndices.x) * boneWeights.x + bone(boneIndices.y) * boneWeights.y +
           bone(boneIndices.z) * boneWeights.z + bone(boneIndices.w) * boneWeights.w;
}
)";

// Triangles already in world space: shadow receivers (with the texel offset of the pass on their
// map coordinates) and decals.
std::string worldSpaceVertex(bool texelOffset) {
    // No world matrix is applied: these positions are already in world space, so vWorld is the
    // input itself and vDistance takes clip w, the depth along the view that applyFog expects.
    std::string s = "uniform mat4 matWorldViewProj;\n";
    // Only shadow receivers declare the offset; decalVertex passes false, so the decal text has no
    // such uniform to set.
    if (texelOffset) s += "uniform vec4 texelOffset;\n";
    s += vertexInputs("position colour uv") + varyings(true, kWorldSpaceVaryings);
    s += R"(void main() {
    gl_Position = vec4(position.xyz, 1.0) * matWorldViewProj;
    vColour = colour;
    vWorld = position.xyz;
    vDistance = gl_Position.w;
)";
    s += texelOffset ? "    vUv = uv.xy + texelOffset.xy;\n" : "    vUv = uv.xy;\n";
    return s + "}\n";
}

}  // namespace

// Skinning is applied as skin() * p (column vectors, as skinMatrixArray comes transposed) before
// the row-vector projection p * matWorldViewProj; mixing the two orders would skin or project with
// the wrong matrix layout.
std::string shadowGenVertex(bool skinned) {
    std::string s = "uniform mat4 matWorldViewProj;\n";
    s += modelInputs();
    if (skinned) s += kSkinText;
    s += varyings(true, "vec2 vUv") + "void main() {\n    vec4 p = vec4(position.xyz, 1.0);\n";
    if (skinned) s += "    p = skin() * p;\n";
    return s + "    gl_Position = p * matWorldViewProj;\n    vUv = uv.xy;\n}\n";
}

// Casters write mid grey with their coverage as alpha, blended over the map. A layered map is
// cleared to black: each layer's channel rises to half the coverage of its casters, and the
// first layer's alpha to their coverage. A shadow proxy's map is cleared to white: its colour
// falls to one half under the casters (shadowMapLight reads it).
std::string shadowGenPixel(bool withAlpha) {
    // Without alpha, every drawn pixel writes mid grey with full coverage; vUv is still declared
    // so the varyings match the vertex side.
    if (!withAlpha) return "in vec2 vUv;\nvoid main() { pfColor0 = vec4(0.5, 0.5, 0.5, 1.0); }\n";
    // Coverage is the texel's alpha times alphaValue, e.g. 0.5 × 0.8 gives 0.4.
    return "uniform float alphaValue;\n" + sampler(0, "baseTexture") + R"(in vec2 vUv;
void main() { pfColor0 = vec4(0.5, 0.5, 0.5, texture(baseTexture, vUv).a * alphaValue); }
)";
}

std::string shadowDrawVertex() { return worldSpaceVertex(true); }

// The receivers' vertex colour is the caster's layer colour, its alpha the layer's opacity.
std::string shadowDrawPixel(ShadowDraw kind, char channel) {
    // Channels other than 'a' are doubled and clamped, because casters only raised them to half
    // their coverage: red 0.3 reads as cover 0.6, red 0.6 as 1.2 clamped to 1.
    std::string s = kFogFunction + sampler(0, "shadowTexture");
    s += varyings(false, kWorldSpaceVaryings);
    s += "void main() {\n";
    // The first layer's coverage is the map's alpha; the other layers' channels hold half theirs.
    s += channel == 'a' ? "    float cover = texture(shadowTexture, vUv).a;\n"
                        : std::string("    float cover = clamp(texture(shadowTexture, vUv).") +
                              channel + " * 2.0, 0.0, 1.0);\n";
    // The stencil variant applies no fog and writes only where cover is above zero, so pixels with
    // no shadow leave the stencil untouched.
    if (kind == kShadowStencil) {
        // Only where the map covers: the stencil marks what has been darkened.
        return s +
               "    if (cover <= 0.0) discard;\n"
               "    pfColor0 = vec4(vColour.rgb, cover * vColour.a);\n}\n";
    }
    // Fog is applied to the layer colour by view depth and world height; alpha is cover times the
    // layer's opacity, e.g. 0.5 × 0.6 gives 0.3.
    return s +
           "    pfColor0 = vec4(applyFog(vColour.rgb, vDistance, vWorld.y), cover * vColour.a);\n"
           "}\n";
}

// Decals draw with the same world-space vertex text, but without the shadow pass's texel offset.
std::string decalVertex() { return worldSpaceVertex(false); }

std::string decalPixel() {
    // The texture is modulated by the vertex colour before fog; std::string is needed because the
    // first two operands are plain character pointers.
    return std::string(kFogFunction) + "uniform float alphaValue;\n" + sampler(0, "baseTexture") +
           varyings(false, kWorldSpaceVaryings) + R"(void main() {
    vec4 c = texture(baseTexture, vUv) * vColour;
    pfColor0 = vec4(applyFog(c.rgb, vDistance, vWorld.y), c.a * alphaValue);
}
)";
}

std::string reflectiveVertex(bool placed) {
    // The shiny surface's world matrix comes as it is (p * W); paint and glass draw with
    // world-view-projection only.
    std::string s =
        "uniform mat4 matWorldViewProj;\nuniform mat4 matInvView;\nuniform vec4 vCameraPos;\n";
    // Only placed surfaces multiply position and normal by matWorld; the others take model
    // coordinates as world ones.
    if (placed) s += "uniform mat4 matWorld;\n";
    s += modelInputs() + varyings(true, kReflectiveVaryings);
    s += R"(void main() {
    vec4 p = vec4(position.xyz, 1.0);
    gl_Position = p * matWorldViewProj;
    vClip = gl_Position;
    vUv = uv.xy;
)";
    // The normal gets w 0 so the world matrix's translation does not move it; it is left
    // unnormalized here and unit() in the pixel text normalizes it.
    s += placed ? "    vec4 world = p * matWorld;\n    vNormal = (vec4(normal.xyz, 0.0) * "
                  "matWorld).xyz;\n"
                : "    vec4 world = p;\n    vNormal = normal.xyz;\n";
    return s + "    vWorld = world.xyz;\n    vEye = vCameraPos.xyz - world.xyz;\n}\n";
}

std::string reflectivePixel(Reflect kind) {
    std::string s = "uniform float alphaValue;\n" + varyings(false, kReflectiveVaryings) + R"(
vec3 unit(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : vec3(0.0, 0.0, 1.0); }
)";
    // screen maps clip xy from -1..1 to 0..1 with y flipped: clip (1, 1) lands at (1, 0). rim is 0
    // facing the eye and 1 at grazing angles; unit() falls back to +z for a zero vector instead of
    // normalizing it.
    s += "void main() {\n    vec2 screen = vClip.xy / vClip.w * vec2(0.5, -0.5) + 0.5;\n"
         "    float rim = 1.0 - abs(dot(unit(vNormal), unit(vEye)));\n";
    switch (kind) {
        case kReflectPaint:
            // Each case prepends its declarations to s, since they must come before main; paint's
            // reflection weight runs from 0.1 facing to 0.5 at the rim.
            s = sampler(0, "paintTexture") + sampler(1, "effectTexture") + s;
            s += "    vec4 paint = texture(paintTexture, vUv);\n"
                 "    vec3 reflected = texture(effectTexture, screen).rgb;\n"
                 "    pfColor0 = vec4(paint.rgb + reflected * (0.1 + 0.4 * rim), paint.a * "
                 "alphaValue);\n";
            break;
        case kReflectGlass:
            // The glass colour mixes towards the screen reflection by reflectiveness plus half the
            // rim, e.g. 0.3 + 0.5 × 0.4 = 0.5 at rim 0.4.
            s = "uniform vec4 diffuse;\nuniform float reflectiveness;\n" +
                sampler(0, "effectTexture") + s;
            s += "    vec3 reflected = texture(effectTexture, screen).rgb;\n"
                 "    pfColor0 = vec4(mix(diffuse.rgb, reflected, reflectiveness + 0.5 * rim),\n"
                 "                    diffuse.a * alphaValue);\n";
            break;
        case kReflectShiny:
            // The eye direction reflected about the normal looks up the cube; the base is halved
            // and the environment weighted from 0.5 facing to 1 at the rim.
            s = sampler(0, "baseTexture") + sampler(1, "cubeTexture", true) + s;
            s += "    vec4 base = texture(baseTexture, vUv);\n"
                 "    vec3 environment = texture(cubeTexture, reflect(-unit(vEye), "
                 "unit(vNormal))).rgb;\n"
                 "    pfColor0 = vec4(base.rgb * 0.5 + environment * (0.5 + 0.5 * rim), base.a * "
                 "alphaValue);\n";
            break;
    }
    return s + "}\n";
}

std::string seaVertex() {
    // The two sines sum to -2..2, so the swell lifts y by up to gWaveScale either way. Projection
    // uses p * matWorldViewProj, world values use matWorld * p, following the two setters'
    // conventions, and vBumpUv scrolls with gTimer.
    return std::string(R"(uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform float gTimer;
uniform float gBumpScale;
uniform vec4 gTextureScale;
uniform float gWaveScale;
uniform vec4 gBumpSpeed;
)") + modelInputs() +
           varyings(true, kSeaVaryings) +
           R"(void main() {
    vec4 p = vec4(position.xyz, 1.0);
    // Two slow swells across the surface.
    float swell = sin(p.x * 0.05 + gTimer) + sin(p.z * 0.07 + gTimer * 1.3);
    p.y += swell * 0.5 * gWaveScale;
    gl_Position = p * matWorldViewProj;
    vWorld = (matWorld * p).xyz;
    vNormal = normalize((matWorld * vec4(normal.xyz, 0.0)).xyz);
    vUv = uv.xy;
    vBumpUv = uv.xy * gTextureScale.xy + gBumpSpeed.xy * gTimer;
}
)";
}

std::string seaPixel() {
    // The swizzle .xzy puts the map's green into bump.z, so red and green tilt the normal in x and
    // z. fresnel is 0 facing the eye and 0.0625 where the dot is 0.5; fog uses the straight
    // distance to the eye.
    return std::string(kFogFunction) + R"(uniform float alphaValue;
uniform vec4 eyePositionWS;
uniform vec4 g_sunAng;
uniform vec4 g_ambientColor;
uniform vec4 g_specularColor;
uniform float gBumpScale;
)" + sampler(0, "bumpTexture") +
           sampler(1, "cubeTexture", true) + varyings(false, kSeaVaryings) + R"(void main() {
    vec3 bump = texture(bumpTexture, vBumpUv).xzy * 2.0 - 1.0;
    vec3 n = normalize(vNormal + vec3(bump.x, 0.0, bump.z) * gBumpScale * 0.3);
    vec3 eye = eyePositionWS.xyz - vWorld;
    vec3 towardsEye = dot(eye, eye) > 0.0 ? normalize(eye) : vec3(0.0, 1.0, 0.0);
    vec3 sun = dot(g_sunAng.xyz, g_sunAng.xyz) > 0.0 ? normalize(g_sunAng.xyz) : vec3(0.0, 1.0, 0.0);
    vec3 sky = texture(cubeTexture, reflect(-towardsEye, n)).rgb;
    float fresnel = pow(1.0 - max(dot(n, towardsEye), 0.0), 4.0);
    float glint = pow(max(dot(reflect(-sun, n), towardsEye), 0.0), 64.0);
    vec3 rgb = g_ambientColor.rgb * 0.4 + sky * (0.2 + 0.8 * fresnel) + g_specularColor.rgb * glint;
    pfColor0 = vec4(applyFog(rgb, length(eye), vWorld.y), alphaValue);
}
)";
}

std::string depthVertex(uint32_t features) {
    // matWorldRot holds three rows, and rotate() weights each row by one component of the vector,
    // turning normal, tangent and binormal into world directions without translation.
    const bool skinned = features & kDepthSkinned;
    std::string s =
        "uniform mat4 matWorldViewProj;\nuniform mat4 matWorld;\nuniform vec4 matWorldRot[3];\n";
    s += modelInputs();
    if (skinned) s += kSkinText;
    s += kTangentBinormal;
    s += varyings(true, kDepthVaryings);
    s +=
        R"(vec3 rotate(vec3 v) { return v.x * matWorldRot[0].xyz + v.y * matWorldRot[1].xyz + v.z * matWorldRot[2].xyz; }
void main() {
    vec4 p = vec4(position.xyz, 1.0);
    vec3 n = normal.xyz;
)";
    if (skinned) s += "    mat4 m = skin();\n    p = m * p;\n    n = (m * vec4(n, 0.0)).xyz;\n";
    return s + R"(    gl_Position = p * matWorldViewProj;
    vUv = uv.xy;
    vNormal = rotate(n);
    vTangent = rotate(tangent.xyz);
    vBinormal = rotate(tangentBinormal(normal.xyz, tangent, binormal.xyz));
}
)";
}

// Depth in the first target's red channel (1 where nothing was drawn), the world normal in the
// second target as 0.5 + n / 2.
std::string depthPixel(uint32_t features) {
    // The first target's red is the window depth. With normals, n encodes as 0.5 + n/2, e.g. (0,
    // 0, -1) becomes (0.5, 0.5, 0); a zero normal falls back to +z.
    std::string s = "uniform float alphaValue;\n" + varyings(false, kDepthVaryings);
    const bool alphaTest = features & kDepthAlphaTest;
    if (alphaTest) s += sampler(0, "baseTexture");
    s += "void main() {\n";
    s += alphaTest ? "    float a = texture(baseTexture, vUv).a * alphaValue;\n"
                   : "    float a = 1.0;\n";
    s += "    pfColor0 = vec4(gl_FragCoord.z, 0.0, 0.0, a);\n";
    if (features & kDepthNormals) {
        s +=
            "    vec3 n = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 0.0, 1.0);\n"
            "    pfColor1 = vec4(n * 0.5 + 0.5, a);\n";
    }
    return s + "}\n";
}

std::string depthNormalMapPixel(uint32_t stage) {
    std::string s = "uniform float alphaValue;\n" + varyings(false, kDepthVaryings);
    // The sampler's binding comes from the caller's stage, e.g. stage 2 gives "layout(binding =
    // 2)".
    s += "layout(binding = " + std::to_string(stage) +
         ") uniform sampler2D textureSamplerNormalMap;\n";
    // The map's 0..1 values become -1..1 and pass through the tangent, binormal, normal frame, so
    // a flat texel (0.5, 0.5, 1) gives bump (0, 0, 1) and n equals vNormal. This writer takes no
    // alpha from a texture: both targets' alpha is 1.
    return s + R"(vec3 unit(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : vec3(0.0, 0.0, 1.0); }
void main() {
    vec3 bump = texture(textureSamplerNormalMap, vUv).xyz * 2.0 - 1.0;
    vec3 n = unit(mat3(unit(vTangent), unit(vBinormal), unit(vNormal)) * bump);
    pfColor0 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
    pfColor1 = vec4(n * 0.5 + 0.5, 1.0);
}
)";
}

}  // namespace wsShaderProgramText
