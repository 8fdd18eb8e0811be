// Programs of the 2D layers, the debug primitives and particles, and the full-screen passes.
#include "engine/shaders/wsShaderProgramText.h"

namespace wsShaderProgramText {
namespace {

// The view-space depth of a depth-buffer value at a screen position, through the inverse
// projection.
const char* kViewDepth = R"(
float viewDepth(mat4 inverseProjection, vec2 screen, float depth) {
    vec4 p = vec4(screen.x * 2.0 - 1.0, 1.0 - screen.y * 2.0, depth, 1.0) * inverseProjection;
    return p.z / p.w;
}
)";

// What each family's vertex program hands its pixel program.
constexpr const char* kSpriteVaryings = "vec2 vUv; vec2 vUv1; vec4 vColour";
constexpr const char* kPrimitiveVaryings =
    "vec2 vUv; vec4 vColour; vec4 vClip; vec3 vWorld; vec2 vShadow";
// vScaled is the uv remapped by g_ScaleOffset in screenVertex; the motion-blur passes read it
// instead of vUv.
constexpr const char* kScreenVaryings = "vec2 vUv; vec2 vScaled; vec4 vColour";
// vCorners holds the uv of the upper-left neighbour in xy and of the lower-right in zw, each one
// gBufferInfo[0].zw step away.
constexpr const char* kFxaaVaryings = "vec2 vUv; vec4 vCorners";
constexpr const char* kRearViewVaryings = "vec2 vUv; vec4 vColour";

}  // namespace

// The texture coordinate gets w = 1 before gMtxTexture, so the matrix's translation moves it as
// well as scaling it; the second coordinate set passes through untouched. The same varying list
// goes to varyings here with true and in spritePixel with false.
std::string spriteVertex() {
    return "uniform mat4 matWorldViewProj;\nuniform mat4 gMtxTexture;\n" +
           vertexInputs("position uv uv1 colour") + varyings(true, kSpriteVaryings) +
           R"(void main() {
    gl_Position = vec4(position.xyz, 1.0) * matWorldViewProj;
    vUv = (vec4(uv.xy, 0.0, 1.0) * gMtxTexture).xy;
    vUv1 = uv1.xy;
    vColour = colour;
}
)";
}

// Samplers are declared only for kinds that read them: kSpriteColour declares none, and only
// kSpriteTwoTextures adds a second one, on unit 1.
std::string spritePixel(Sprite kind) {
    std::string s = varyings(false, kSpriteVaryings);
    if (kind != kSpriteColour) s += sampler(0, "baseTexture");
    if (kind == kSpriteTwoTextures) s += sampler(1, "secondTexture");
    s += "void main() {\n";
    switch (kind) {
        case kSpriteTextured: s += "    pfColor0 = texture(baseTexture, vUv) * vColour;\n"; break;
        // Additive premultiplies colour by alpha: a texel-times-colour of (1, 0.5, 0, 0.5) is
        // written as (0.5, 0.25, 0, 0.5).
        case kSpriteAdditive:
            s += "    vec4 c = texture(baseTexture, vUv) * vColour;\n"
                 "    pfColor0 = vec4(c.rgb * c.a, c.a);\n";
            break;
        case kSpriteColour: s += "    pfColor0 = vColour;\n"; break;
        // Coverage takes its colour wholly from the vertex and only the alpha channel from the
        // texture.
        case kSpriteCoverage:
            s += "    pfColor0 = vec4(vColour.rgb, vColour.a * texture(baseTexture, vUv).a);\n";
            break;
        // The weights sum to one, so white stays 1.0 and pure green becomes 0.587 before the
        // vertex colour tints it.
        case kSpriteGrey:
            s += "    vec4 t = texture(baseTexture, vUv);\n"
                 "    float grey = dot(t.rgb, vec3(0.299, 0.587, 0.114));\n"
                 "    pfColor0 = vec4(vec3(grey), t.a) * vColour;\n";
            break;
        // Opaque drops the texture's alpha and keeps only the vertex alpha.
        case kSpriteOpaque:
            s += "    pfColor0 = vec4(texture(baseTexture, vUv).rgb * vColour.rgb, vColour.a);\n";
            break;
        case kSpriteTwoTextures:
            s += "    pfColor0 = texture(baseTexture, vUv) * texture(secondTexture, vUv) * "
                 "vColour;\n";
            break;
    }
    return s + "}\n";
}

// Three single-channel planes on units 0 to 2, plus an alpha plane on unit 3 when asked, are
// combined per pixel. Luma is shifted down by 0.0625 and stretched by 1.164, so a luma texel of
// 0.0625 gives 0 and one of about 0.92 gives about 1.0; chroma is centred on 0.5.
std::string moviePixel(bool withAlpha) {
    std::string s = varyings(false, kSpriteVaryings) + sampler(0, "tex0") + sampler(1, "tex1") +
                    sampler(2, "tex2");
    if (withAlpha) s += sampler(3, "tex3");
    // Luma and the two chroma planes of a frame into RGB (studio range).
    s += R"(void main() {
    float y = 1.164 * (texture(tex0, vUv).r - 0.0625);
    float cr = texture(tex1, vUv).r - 0.5;
    float cb = texture(tex2, vUv).r - 0.5;
    vec3 rgb = vec3(y + 1.596 * cr, y - 0.813 * cr - 0.391 * cb, y + 2.018 * cb);
)";
    s += withAlpha ? "    float a = texture(tex3, vUv).r;\n" : "    float a = 1.0;\n";
    // The clamp is needed because the chroma terms can push a channel below 0 or above 1; the
    // vertex colour then tints and fades the result.
    return s + "    pfColor0 = vec4(clamp(rgb, 0.0, 1.0), a) * vColour;\n}\n";
}

// Unshadowed programs still write vShadow, as the constant 0.5, because both variants share one
// varying list.
std::string primitiveVertex(bool shadowed) {
    std::string s = R"(uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform mat4 gMtxTexture;
)";
    // kShadowMapUv goes in before main because main calls shadowMapUv when shadowed.
    if (shadowed) s += kShadowMapUv;
    s += vertexInputs("position uv colour") + varyings(true, kPrimitiveVaryings);
    s += R"(void main() {
    vec4 p = vec4(position.xyz, 1.0);
    gl_Position = p * matWorldViewProj;
    vClip = gl_Position;
    vWorld = (matWorld * p).xyz;
    vUv = (vec4(uv.xy, 0.0, 1.0) * gMtxTexture).xy;
    vColour = colour;
)";
    s += shadowed ? "    vShadow = shadowMapUv(vWorld);\n" : "    vShadow = vec2(0.5);\n";
    return s + "}\n";
}

// Every kind starts from the textured colour, or the bare vertex colour for kPrimitiveColour. It
// then applies at most one of shadowing, soft fading or distortion, and ends with fog and the
// global alphaValue. The soft and distort kinds read depth or the captured picture on unit 12,
// their scene variants on units 2 and 3.
std::string primitivePixel(Primitive kind) {
    std::string s = R"(uniform float alphaValue;
uniform mat4 matInvProj;
uniform mat4 matInvViewProj;
uniform float g_softness;
uniform float g_distortionScale;
uniform vec4 g_repositionParams;
)";
    s += varyings(false, kPrimitiveVaryings);
    s += kFogFunction;
    s += kViewDepth;
    if (kind != kPrimitiveColour) s += sampler(0, "baseTexture");
    if (kind == kPrimitiveSoft) s += sampler(12, "depthTexture");
    if (kind == kPrimitiveDistort) s += sampler(12, "captureTexture");
    if (kind == kPrimitiveSceneSoft) s += sampler(2, "depthTexture");
    if (kind == kPrimitiveSceneDistort) s += sampler(3, "captureTexture");
    if (kind == kPrimitiveShadowed)
        s += "uniform vec4 shadowColor;\n" + sampler(15, "shadowTexture") + kShadowMapLight;
    // The clip position becomes a 0-to-1 screen coordinate with y flipped: clip (0, 0, z, 1) maps
    // to (0.5, 0.5), and x = w, y = w maps to (1, 0), the top right.
    s += "void main() {\n    vec2 screen = vClip.xy / vClip.w * vec2(0.5, -0.5) + 0.5;\n";
    s += kind == kPrimitiveColour ? "    vec4 c = vColour;\n"
                                  : "    vec4 c = texture(baseTexture, vUv) * vColour;\n";
    // The shadow-map light value blends from shadowColor, at no light, to the untouched colour, at
    // full light.
    if (kind == kPrimitiveShadowed)
        s += "    c.rgb *= mix(shadowColor.rgb, vec3(1.0), shadowMapLight(texture(shadowTexture, "
             "vShadow)));\n";
    // Alpha fades with the view-space gap between the scene behind and this fragment. With
    // g_softness 4, a gap of 0.1 keeps 40 percent of alpha, and any gap of 0.25 or more keeps all
    // of it.
    if (kind == kPrimitiveSoft || kind == kPrimitiveSceneSoft) {
        s += "    float scene = viewDepth(matInvProj, screen, texture(depthTexture, screen).r);\n"
             "    float here = viewDepth(matInvProj, screen, gl_FragCoord.z);\n"
             "    c.a *= clamp(abs(scene - here) * g_softness, 0.0, 1.0);\n";
    }
    // The base texture's red and green, mapped from 0..1 to -1..1, give a screen offset of at most
    // 0.05 times g_distortionScale, weighted by vertex alpha. The captured scene at that offset
    // replaces the colour, and alpha becomes 1 before alphaValue.
    if (kind == kPrimitiveDistort || kind == kPrimitiveSceneDistort) {
        s += "    vec2 offset = (texture(baseTexture, vUv).rg * 2.0 - 1.0) * 0.05 * "
             "g_distortionScale;\n"
             "    c = vec4(texture(captureTexture, screen + offset * vColour.a).rgb, 1.0);\n";
    }
    // The clip w of a perspective view is the distance along the view direction.
    s += "    pfColor0 = vec4(applyFog(c.rgb, vClip.w, vWorld.y), c.a * alphaValue);\n}\n";
    return s;
}

// vScaled maps uv through a scale (xy) and an offset (zw): with (0.5, 0.5, 0.25, 0), uv (1, 1)
// becomes (0.75, 0.5).
std::string screenVertex() {
    return R"(uniform mat4 matWorldViewProj;
uniform vec4 g_ScaleOffset;
uniform vec4 diverge;
uniform int mode;
)" + vertexInputs("position uv colour") +
           varyings(true, kScreenVaryings) + R"(void main() {
    gl_Position = vec4(position.xyz, 1.0) * matWorldViewProj;
    vUv = uv.xy;
    vScaled = uv.xy * g_ScaleOffset.xy + g_ScaleOffset.zw;
    vColour = colour;
}
)";
}

// Light volumes carry only positions, so the screen varyings that every post pixel program
// declares are filled with constants. The real input is vClip, from which the light programs
// compute their own screen coordinate.
std::string lightVolumeVertex() {
    return "uniform mat4 matWorldViewProj;\n" + vertexInputs("position") +
           varyings(true, kScreenVaryings) + varyings(true, "vec4 vClip") + R"(void main() {
    gl_Position = vec4(position.xyz, 1.0) * matWorldViewProj;
    vClip = gl_Position;
    vUv = vec2(0.0);
    vScaled = vec2(0.0);
    vColour = vec4(1.0);
}
)";
}

// Every program opens with the screen varyings, g_widthHeight and viewDepth. Each case then adds
// its samplers and uniforms to s before calling body, which appends that case's declarations and
// closes the text with main, so nothing may be appended after body.
std::string postPixel(Post kind) {
    std::string s = varyings(false, kScreenVaryings);
    s += "uniform vec4 g_widthHeight;\n";
    s += kViewDepth;
    // Captures s by reference, so each case's text lands in the string returned at the end.
    auto body = [&s](const char* declarations, const char* code) {
        s += declarations;
        s += "void main() {\n";
        s += code;
        s += "}\n";
    };
    // Sixteen samples from the pixel towards the light, each weighing the decay (y) times the
    // one before; x scales how far towards the light they reach.
    const char* radialBlur = R"(    vec2 towards = light - vUv;
    vec4 sum = vec4(0.0);
    float weight = 1.0;
    float total = 0.0;
    for (int i = 0; i < 16; ++i) {
        sum += texture(frameTexture, vUv + bend + towards * (float(i) / 16.0) * g_godRayParams.x) *
               weight;
        total += weight;
        weight *= clamp(g_godRayParams.y, 0.0, 1.0);
    }
)";
    // The god-ray buffer's light comes as a position on the screen.
    const char* kScreenLight = "    vec2 light = g_lightPos.xy;\n    vec2 bend = vec2(0.0);\n";
    // The layer's blur light comes as half of one minus its projected x and y: its x counts
    // from the right edge.
    const char* kMirroredLight = "    vec2 light = vec2(1.0 - g_lightPos.x, g_lightPos.y);\n";
    // radialBlur reads light, bend, frameTexture and g_godRayParams without declaring them, so any
    // case using it must declare both uniforms and set light and bend first. With decay 0.5 the
    // weights run 1, 0.5, 0.25 and so on, totalling just under 2. Dividing by total keeps the
    // result at the picture's brightness.
    switch (kind) {
        // Mode 103 softens with a cross of four neighbours half a g_widthHeight.zw step away, with
        // weights 0.4 + 4 × 0.15 = 1. Mode 104 adds the glow texture, and any other mode passes
        // the frame through.
        case kPostGlow:
            s += sampler(0, "frameTexture") + sampler(1, "glowTexture");
            body("uniform int mode;\nuniform vec4 colours;\n",
                 R"(    vec4 c = texture(frameTexture, vUv);
    if (mode == 103) {
        vec2 step = g_widthHeight.zw * 0.5;
        c = c * 0.4 + (texture(frameTexture, vUv + vec2(step.x, 0.0)) +
                       texture(frameTexture, vUv - vec2(step.x, 0.0)) +
                       texture(frameTexture, vUv + vec2(0.0, step.y)) +
                       texture(frameTexture, vUv - vec2(0.0, step.y))) * 0.15;
    } else if (mode == 104) {
        c.rgb += texture(glowTexture, vUv).rgb;
    }
    pfColor0 = c;
)");
            break;
        case kPostCopy:
            s += sampler(0, "frameTexture");
            body("", "    pfColor0 = texture(frameTexture, vUv);\n");
            break;
        // Keeps only the part above 0.5, doubled: 0.75 becomes 0.5, 1.0 stays 1.0, and anything at
        // or below 0.5 becomes 0.
        case kPostBrightPass:
            s += sampler(0, "frameTexture");
            body("uniform vec4 g_bloomColour;\n", R"(    vec4 c = texture(frameTexture, vUv);
    pfColor0 = vec4(max(c.rgb - 0.5, 0.0) * 2.0, c.a);
)");
            break;
        // With threshold x of 0.8 and scale y of 5, a channel of 0.9 yields 0.5 before the bloom
        // colour tints it; alpha is always 1.
        case kPostGodRayBloom:
            s += sampler(0, "frameTexture");
            body("uniform vec4 g_godRayBloomThreshold;\nuniform vec4 g_godRayBloomColour;\n",
                 R"(    vec4 c = texture(frameTexture, vUv);
    vec3 over = max(c.rgb - g_godRayBloomThreshold.x, 0.0) * g_godRayBloomThreshold.y;
    pfColor0 = vec4(over * g_godRayBloomColour.rgb, 1.0);
)");
            break;
        // The three composites share one step: adding the god-ray buffer, tinted and scaled by
        // g_godRayColour's alpha. The scanline and toned variants append to the same code and
        // declare their extra samplers first.
        case kPostCompositeScanlines:
        case kPostCompositeToned:
        case kPostComposite: {
            s += sampler(0, "frameTexture") + sampler(1, "raysTexture");
            s += "uniform vec4 g_godRayColour;\nuniform mat4 matInvProj;\nuniform mat4 "
                 "matPrevProj;\n"
                 "uniform mat4 matProj;\n";
            std::string code =
                "    vec4 c = texture(frameTexture, vUv);\n"
                "    c.rgb += texture(raysTexture, vUv).rgb * g_godRayColour.rgb * "
                "g_godRayColour.a;\n";
            // mix(1, line, strength): a strength of 0 leaves the picture unchanged, and a strength
            // of 1 multiplies it fully by the scanline texel.
            if (kind == kPostCompositeScanlines) {
                s += sampler(5, "scanlineTexture") +
                     "uniform vec4 g_scanlineScale;\nuniform float g_scanlineStrength;\n";
                code +=
                    "    float line = texture(scanlineTexture, vUv * g_scanlineScale.xy).r;\n"
                    "    c.rgb *= mix(1.0, line, g_scanlineStrength);\n";
            }
            // The adapted luminance is floored at 0.05, so exposure 0.5 / adapted is at most 10.
            // Then c / (1 + c) compresses each channel: with adapted 0.25, a channel of 0.5
            // becomes 1.0 and then 0.5. Each channel finally indexes its own channel of the lookup
            // row at v = 0.5.
            if (kind == kPostCompositeToned) {
                s += sampler(2, "lookupTexture") + sampler(3, "luminanceTexture");
                code +=
                    "    float adapted = max(texture(luminanceTexture, vec2(0.5)).r, 0.05);\n"
                    "    c.rgb = c.rgb * (0.5 / adapted);\n"
                    "    c.rgb = c.rgb / (1.0 + c.rgb);\n"
                    "    c.rgb = vec3(texture(lookupTexture, vec2(c.r, 0.5)).r,\n"
                    "                 texture(lookupTexture, vec2(c.g, 0.5)).g,\n"
                    "                 texture(lookupTexture, vec2(c.b, 0.5)).b);\n";
            }
            code += "    pfColor0 = c;\n";
            body("", code.c_str());
            break;
        }
        // Only pixels whose depth value is 0.99999 or more keep the frame's colour; every other
        // pixel becomes transparent black.
        case kPostFlareMask:
            s += sampler(0, "frameTexture") + sampler(1, "depthTexture");
            body("", R"(    float depth = texture(depthTexture, vUv).r;
    pfColor0 = depth < 0.99999 ? vec4(0.0) : texture(frameTexture, vUv);
)");
            break;
        // Sixteen taps from this pixel towards g_lightPos, averaged by their weights and scaled by
        // g_godRayParams.z.
        case kPostRadialToLight:
            s += sampler(0, "frameTexture");
            s += "uniform vec4 g_lightPos;\nuniform vec4 g_godRayParams;\n";
            body("", (std::string(kScreenLight) + radialBlur +
                      "    pfColor0 = sum / max(total, 0.0001) * g_godRayParams.z;\n")
                         .c_str());
            break;
        // An x of 0.3 gives alpha 0.3, an x above 1 gives 1, and a zero or negative x falls back
        // to 0.05.
        case kPostToneFeedback:
            // Drawn blended over the adapted luminance it updates: the rate as alpha moves the
            // target that far towards the luminance measured now.
            s += sampler(0, "luminanceTexture");
            body(
                "uniform vec4 g_tonemapFeedback;\n",
                R"(    float rate = g_tonemapFeedback.x > 0.0 ? min(g_tonemapFeedback.x, 1.0) : 0.05;
    float now = texture(luminanceTexture, vec2(0.5)).r;
    pfColor0 = vec4(vec3(now), rate);
)");
            break;
        // Four taps sit at the corners of a one-texel square centred on the pixel. For half-texel
        // h, i = 0..3 gives offsets (-h, -h), (h, -h), (-h, h), (h, h), and their mean luma goes
        // to all three channels. Sizes are floored at 1 so the division never meets zero.
        case kPostLuminance:
            s += sampler(0, "frameTexture");
            body("", R"(    vec2 halfTexel = 0.5 / max(g_widthHeight.xy, vec2(1.0));
    float sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2(i & 1, i >> 1) * 2.0 * halfTexel - halfTexel;
        vec3 c = texture(frameTexture, vUv + offset).rgb;
        sum += dot(c, vec3(0.299, 0.587, 0.114));
    }
    pfColor0 = vec4(vec3(sum * 0.25), 1.0);
)");
            break;
        // Each pixel's depth is unprojected with matInvProj and reprojected with matPrevProj to
        // find where it was; the difference, scaled by g_blurParams.x, is the velocity. With uv
        // 0.6, previous 0.5 and scale 1, the eight taps run from 0.6 back to 0.5125 in steps of
        // 0.0125, each clamped to the rectangle in g_clampParams. The two texts differ only in the
        // mask factor, so a change to one belongs in the other.
        case kPostMotionBlur:
        case kPostMotionBlurMasked:
            s +=
                sampler(0, "frameTexture") + sampler(1, "depthTexture") + sampler(2, "maskTexture");
            s += "uniform mat4 matInverseProjection;\nuniform mat4 matInvProj;\nuniform mat4 "
                 "matPrevProj;\n"
                 "uniform vec4 g_clampParams;\nuniform vec4 g_blurParams;\n";
            body("", kind == kPostMotionBlurMasked ? R"(    vec2 uv = vScaled;
    float depth = texture(depthTexture, uv).r;
    vec4 world = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0) * matInvProj;
    world /= world.w;
    vec4 before = world * matPrevProj;
    vec2 previous = before.xy / before.w * vec2(0.5, -0.5) + 0.5;
    vec2 velocity = (uv - previous) * g_blurParams.x * texture(maskTexture, uv).r;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        vec2 at = clamp(uv - velocity * (float(i) / 8.0), g_clampParams.xy, g_clampParams.zw);
        sum += texture(frameTexture, at);
    }
    pfColor0 = sum / 8.0;
)"
                                                   : R"(    vec2 uv = vScaled;
    float depth = texture(depthTexture, uv).r;
    vec4 world = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0) * matInvProj;
    world /= world.w;
    vec4 before = world * matPrevProj;
    vec2 previous = before.xy / before.w * vec2(0.5, -0.5) + 0.5;
    vec2 velocity = (uv - previous) * g_blurParams.x;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        vec2 at = clamp(uv - velocity * (float(i) / 8.0), g_clampParams.xy, g_clampParams.zw);
        sum += texture(frameTexture, at);
    }
    pfColor0 = sum / 8.0;
)");
            break;
        // Of four diagonal taps half a texel away, the largest depth value is kept.
        case kPostDepthDownsample:
            s += sampler(0, "depthTexture");
            body("", R"(    vec2 step = 0.5 / max(g_widthHeight.xy, vec2(1.0));
    float d = max(max(texture(depthTexture, vUv - step).r, texture(depthTexture, vUv + step).r),
                  max(texture(depthTexture, vUv + vec2(step.x, -step.y)).r,
                      texture(depthTexture, vUv + vec2(-step.x, step.y)).r));
    pfColor0 = vec4(d, d, d, 1.0);
)");
            break;
        // Three shifted, tinted copies are summed, then raised per channel to g_powerAndAlpha.xyz.
        // Negative sums are clamped to zero and exponents to at least 0.0001, since pow is
        // undefined for a negative base.
        case kPostColourOffsets:
            s += sampler(0, "frameTexture");
            body(
                "uniform vec4 g_colours[3];\nuniform vec4 g_uvOffsets[3];\nuniform vec4 "
                "g_powerAndAlpha;\n",
                R"(    vec3 sum = vec3(0.0);
    for (int i = 0; i < 3; ++i)
        sum += texture(frameTexture, vUv + g_uvOffsets[i].xy).rgb * g_colours[i].rgb;
    sum = pow(max(sum, vec3(0.0)), max(g_powerAndAlpha.xyz, vec3(0.0001)));
    pfColor0 = vec4(sum, g_powerAndAlpha.w);
)");
            break;
        // Snaps each read to the centre of its cell: with cell 0.1, uv 0.234 reads at 0.25.
        case kPostPixelate:
            s += sampler(0, "frameTexture");
            body("uniform vec4 g_pixelParam;\n",
                 R"(    vec2 cell = max(g_pixelParam.xy, vec2(0.0001));
    pfColor0 = texture(frameTexture, (floor(vUv / cell) + 0.5) * cell);
)");
            break;
        // Each of seven taps further up (at lower v) by g_verticalIncrement fades by 1 - i/8, from
        // 0.875 at i = 1 to 0.125 at i = 7. The brightest value per channel wins.
        case kPostVerticalSmear:
            s += sampler(0, "frameTexture");
            body("uniform float g_verticalIncrement;\n", R"(    vec4 c = texture(frameTexture, vUv);
    for (int i = 1; i < 8; ++i)
        c = max(c, texture(frameTexture, vUv - vec2(0.0, g_verticalIncrement * float(i))) *
                       (1.0 - float(i) / 8.0));
    pfColor0 = c;
)");
            break;
        // The sign is flipped, so a view space looking down negative z yields positive distances.
        case kPostLinearDepth:
            s += sampler(0, "depthTexture");
            body("uniform mat4 matInvProj;\n",
                 R"(    float z = -viewDepth(matInvProj, vUv, texture(depthTexture, vUv).r);
    pfColor0 = vec4(z, z, z, 1.0);
)");
            break;
        case kPostDofCombine:
            // The focus image (target 7: the picture, its blur amount in alpha) mixed towards a
            // disc of samples of its reduced copy (target 8) by that amount.
            s += sampler(0, "frameTexture") + sampler(1, "blurTexture");
            // Offsets are scaled per axis by g_dofParamsA.zw and overall by g_dofParamsB.y. An
            // alpha of 0.25 gives 75 percent sharp and 25 percent soft, and the output alpha is 1.
            body(
                "uniform vec4 g_dofParamsA;\nuniform vec4 g_dofParamsB;\nuniform vec4 "
                "g_dofOffsets[8];\n",
                R"(    vec4 image = texture(frameTexture, vUv);
    vec3 soft = vec3(0.0);
    for (int i = 0; i < 8; ++i)
        soft += texture(blurTexture, vUv + g_dofOffsets[i].xy * g_dofParamsA.zw * g_dofParamsB.y).rgb;
    pfColor0 = vec4(mix(image.rgb, soft / 8.0, clamp(image.a, 0.0, 1.0)), 1.0);
)");
            break;
        case kPostDofFocus:
            // The picture with its blur amount in alpha: nothing at the focal plane, rising to 1
            // at the near blur plane and to the far limit at the far blur plane (the linear depth
            // of target 3 on stage 1).
            s += sampler(0, "frameTexture") + sampler(1, "depthTexture");
            // With focal 10, near 4, far 30 and limit 0.6: z of 7 gives 0.5, z of 20 gives 0.5, z
            // of 50 is capped at 0.6, and z below 4 exceeds 1 and is clamped. The 0.0001 floors
            // stop coincident planes from dividing by zero.
            body(
                "uniform float g_dofFocalPlaneDistance;\nuniform float "
                "g_dofNearBlurPlaneDistance;\n"
                "uniform float g_dofFarBlurPlaneDistance;\nuniform float g_dofFarBlurLimit;\n",
                R"(    float z = texture(depthTexture, vUv).r;
    float blur;
    if (z < g_dofFocalPlaneDistance) {
        blur = (g_dofFocalPlaneDistance - z) /
               max(g_dofFocalPlaneDistance - g_dofNearBlurPlaneDistance, 0.0001);
    } else {
        blur = min((z - g_dofFocalPlaneDistance) /
                       max(g_dofFarBlurPlaneDistance - g_dofFocalPlaneDistance, 0.0001),
                   g_dofFarBlurLimit);
    }
    pfColor0 = vec4(texture(frameTexture, vUv).rgb, clamp(blur, 0.0, 1.0));
)");
            break;
        // The sampling radius shrinks with distance, as g_TuneSSAO.x over this pixel's linear
        // depth. Each of eight neighbours nearer than this pixel adds its depth gap times
        // g_TuneSSAO.y, capped at 1. Four fully occluding neighbours give 0.5, and alpha is
        // g_TuneSSAO.w.
        case kPostOcclusion:
            s += sampler(0, "depthTexture") + sampler(1, "linearDepthTexture");
            body(
                "uniform vec4 g_SpherePositions[8];\nuniform vec4 g_TuneSSAO;\nuniform mat4 "
                "matProj;\n"
                "uniform mat4 matInvProj;\n",
                R"(    float here = texture(linearDepthTexture, vUv).r;
    float occlusion = 0.0;
    for (int i = 0; i < 8; ++i) {
        vec2 at = vUv + g_SpherePositions[i].xy * g_TuneSSAO.x / max(here, 0.0001);
        float there = texture(linearDepthTexture, at).r;
        occlusion += clamp((here - there) * g_TuneSSAO.y, 0.0, 1.0);
    }
    pfColor0 = vec4(vec3(1.0 - occlusion / 8.0), g_TuneSSAO.w);
)");
            break;
        // Both occlusion terms multiply the colour through their red channel; alpha comes from the
        // frame.
        case kPostOcclusionCombine:
            s += sampler(0, "frameTexture") + sampler(1, "localTexture") +
                 sampler(2, "globalTexture");
            body("", R"(    vec4 c = texture(frameTexture, vUv);
    pfColor0 = vec4(c.rgb * texture(localTexture, vUv).r * texture(globalTexture, vUv).r, c.a);
)");
            break;
        // The plain mean of sixteen taps at the offsets in g_CoordOffsets.
        case kPostDownsample:
            s += sampler(0, "frameTexture");
            body("uniform vec4 g_CoordOffsets[16];\n", R"(    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i) sum += texture(frameTexture, vUv + g_CoordOffsets[i].xy);
    pfColor0 = sum / 16.0;
)");
            break;
        // The volume's own clip position gives the screen point, and g_repositionParams maps it
        // into the depth and normal textures; the world position is rebuilt from the unmapped
        // point. The falloff is linear over a reach of at least 1: 5 units away with reach 10
        // gives 0.5. The haze factor swings between 0.8 and 1.0 as g_hazeParams.z advances through
        // each whole unit.
        case kPostPointLight:
        case kPostSpotLight: {
            s += sampler(2, "depthTexture") + sampler(3, "normalTexture");
            s += varyings(false, "vec4 vClip") +
                 "uniform vec4 g_deferredLightColour;\nuniform vec4 "
                 "g_deferredLightPosition;\n"
                 "uniform vec4 g_deferredLightDirection;\nuniform vec4 g_deferredLightConeAngles;\n"
                 "uniform mat4 matInvViewProj;\nuniform vec4 g_repositionParams;\nuniform vec4 "
                 "g_hazeParams;\n";
            std::string code = R"(    vec2 screen = vClip.xy / vClip.w * vec2(0.5, -0.5) + 0.5;
    vec2 uv = screen * g_repositionParams.xy + g_repositionParams.zw;
    float depth = texture(depthTexture, uv).r;
    vec4 world = vec4(screen.x * 2.0 - 1.0, 1.0 - screen.y * 2.0, depth, 1.0) * matInvViewProj;
    world /= world.w;
    vec3 n = texture(normalTexture, uv).xyz * 2.0 - 1.0;
    vec3 towards = g_deferredLightPosition.xyz - world.xyz;
    float reach = max(g_deferredLightConeAngles.w, 1.0);
    float fall = clamp(1.0 - length(towards) / reach, 0.0, 1.0);
    float facing = max(dot(normalize(n), normalize(towards)), 0.0);
    float haze = 0.9 + 0.1 * sin(g_hazeParams.z * 6.2831853);
)";
            // The spot cone compares the cosine between the light direction and the ray from the
            // light to the point. Below cone y it is dark, above cone x fully lit, and smooth in
            // between.
            if (kind == kPostSpotLight) {
                code +=
                    R"(    float angle = dot(normalize(-towards), normalize(g_deferredLightDirection.xyz));
    fall *= smoothstep(g_deferredLightConeAngles.y, g_deferredLightConeAngles.x, angle);
)";
            }
            code +=
                "    pfColor0 = vec4(g_deferredLightColour.rgb * g_deferredLightColour.w * fall * "
                "facing * haze, 1.0);\n";
            body("", code.c_str());
            break;
        }
        // bend is set before kMirroredLight and radialBlur because radialBlur reads it; the warped
        // variant moves each tap by up to 0.02. The blur colour's alpha, clamped to 0..1, mixes
        // the blurred picture over the original.
        case kPostRadialBlur:
        case kPostRadialBlurWarped: {
            // The layer's picture blurred towards its light, mixed in by the blur colour's
            // alpha; the warped variant bends every sample by its warp texture.
            s += sampler(0, "frameTexture");
            if (kind == kPostRadialBlurWarped) s += sampler(5, "warpTexture");
            s += "uniform vec4 g_lightPos;\nuniform vec4 g_godRayParams;\nuniform vec4 "
                 "g_blurColour;\n";
            std::string code =
                kind == kPostRadialBlurWarped
                    ? "    vec2 bend = (texture(warpTexture, vUv).rg * 2.0 - 1.0) * 0.02;\n"
                    : "    vec2 bend = vec2(0.0);\n";
            code += std::string(kMirroredLight) + radialBlur;
            code +=
                "    vec3 blurred = sum.rgb / max(total, 0.0001) * g_blurColour.rgb;\n"
                "    pfColor0 = vec4(mix(texture(frameTexture, vUv).rgb, blurred, "
                "clamp(g_blurColour.a, 0.0, 1.0)), 1.0);\n";
            body("", code.c_str());
            break;
        }
    }
    return s;
}

std::string fxaaVertex() {
    return "uniform mat4 matWorldViewProj;\nuniform vec4 gBufferInfo[2];\n" +
           vertexInputs("position uv") + varyings(true, kFxaaVaryings) + R"(void main() {
    gl_Position = vec4(position.xyz, 1.0) * matWorldViewProj;
    vUv = uv.xy;
    vCorners = vec4(uv.xy - gBufferInfo[0].zw, uv.xy + gBufferInfo[0].zw);
}
)";
}

// Edges found by the luma contrast of the neighbours are blended along their direction.
std::string fxaaPixel() {
    // The edge direction comes from the corner lumas: x from the top pair against the bottom pair,
    // y from left against right. Dividing by its smaller component plus a reduce term of at least
    // 1/128 stretches it; it is then clamped to ±8 and scaled by gBufferInfo[1].xy. Two taps at
    // ±1/6 give a, and b adds two taps at ±1/2. b is kept unless its luma leaves the five-sample
    // range, and the result is tinted by g_finalTone with the centre's alpha.
    return R"(uniform vec4 gBufferInfo[2];
uniform vec4 g_finalTone;
layout(binding = 0) uniform sampler2D frameTexture;
)" + varyings(false, kFxaaVaryings) +
           R"(float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 nw = texture(frameTexture, vCorners.xy).rgb;
    vec3 ne = texture(frameTexture, vCorners.zy).rgb;
    vec3 sw = texture(frameTexture, vCorners.xw).rgb;
    vec3 se = texture(frameTexture, vCorners.zw).rgb;
    vec4 m = texture(frameTexture, vUv);
    float lNw = luma(nw), lNe = luma(ne), lSw = luma(sw), lSe = luma(se), lM = luma(m.rgb);
    float lMin = min(lM, min(min(lNw, lNe), min(lSw, lSe)));
    float lMax = max(lM, max(max(lNw, lNe), max(lSw, lSe)));
    vec2 dir = vec2(-((lNw + lNe) - (lSw + lSe)), (lNw + lSw) - (lNe + lSe));
    float reduce = max((lNw + lNe + lSw + lSe) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * gBufferInfo[1].xy;
    vec3 a = 0.5 * (texture(frameTexture, vUv - dir / 6.0).rgb +
                    texture(frameTexture, vUv + dir / 6.0).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(frameTexture, vUv - dir * 0.5).rgb +
                               texture(frameTexture, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    vec3 c = (lB < lMin || lB > lMax) ? a : b;
    pfColor0 = vec4(c * g_finalTone.rgb, m.a);
}
)";
}

// Like the sprite vertex program, but with gMtxWorldViewProj and no texture matrix.
std::string rearViewVertex() {
    return "uniform mat4 gMtxWorldViewProj;\n" + vertexInputs("position uv colour") +
           varyings(true, kRearViewVaryings) + R"(void main() {
    gl_Position = vec4(position.xyz, 1.0) * gMtxWorldViewProj;
    vUv = uv.xy;
    vColour = colour;
}
)";
}

// With the extra texture, the base texture's alpha chooses between the frame's own colour and the
// captured view, read with u flipped. The output alpha is 1 before the vertex colour.
std::string rearViewPixel(bool withExtra) {
    std::string s = varyings(false, kRearViewVaryings) + sampler(0, "sBaseTexture");
    if (withExtra) {
        // The frame's mirror outline over the captured layer, mirrored left to right.
        return s + sampler(1, "sExtraTexture") + R"(void main() {
    vec4 frame = texture(sBaseTexture, vUv);
    vec4 view = texture(sExtraTexture, vec2(1.0 - vUv.x, vUv.y));
    pfColor0 = vec4(mix(view.rgb, frame.rgb, frame.a), 1.0) * vColour;
}
)";
    }
    // Without the extra texture, the result is a plain textured quad tinted by the vertex colour.
    return s + "void main() { pfColor0 = texture(sBaseTexture, vUv) * vColour; }\n";
}

}  // namespace wsShaderProgramText
