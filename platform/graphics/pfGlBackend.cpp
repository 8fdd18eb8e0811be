/*
 * Implements the device backend on an OpenGL core context through SDL. The device edits its
 * pfDeviceState and calls stateChanged, and the backend only records stale groups in dirty_,
 * dirtySamplers_ and dirtyTextures_; prepareDraw applies them just before a draw. Textures and the
 * back buffer become GL textures, other surfaces renderbuffers, and buffers GL buffers, each name
 * kept in the object's native field. Clears, blits, present and target clearing change GL state
 * outside this bookkeeping, so they mark the touched groups dirty and the next draw restores the
 * device's state. start must succeed, leaving its context current, before any other call.
 */
#include "platform/graphics/pfGlBackend.h"

#include <SDL2/SDL.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfFormatInfo.h"
#include "platform/graphics/pfGlFormats.h"
#include "platform/graphics/pfGlFunctions.h"
#include "platform/graphics/pfGlPresentCopy.h"
#include "platform/graphics/pfGlProgramCache.h"
#include "platform/graphics/pfGraphics.h"
#include "platform/window/pfWindowSdl.h"

namespace {

// A surface's native extra for storage in a texture of its own (the back buffer's).
constexpr uint32_t kTextureSurface = 1;

// Groups of GL state that one render state can change.
namespace dirty {
// Bits of dirty_. Each one names a block of GL calls in applyRenderStates, applyTargets or
// prepareDraw that is skipped until its bit is set again. all sets every bit, unused ones
// included, so a reset reapplies everything.
constexpr uint32_t depth = 1 << 0;
constexpr uint32_t blend = 1 << 1;
constexpr uint32_t raster = 1 << 2;
constexpr uint32_t stencil = 1 << 3;
constexpr uint32_t colourMask = 1 << 4;
constexpr uint32_t scissorTest = 1 << 5;
constexpr uint32_t alphaTest = 1 << 6;
constexpr uint32_t targets = 1 << 7;
constexpr uint32_t viewport = 1 << 8;
constexpr uint32_t scissorRect = 1 << 9;
constexpr uint32_t vertexInput = 1 << 10;
constexpr uint32_t indices = 1 << 11;
constexpr uint32_t vertexConstants = 1 << 12;
constexpr uint32_t pixelConstants = 1 << 13;
constexpr uint32_t all = 0xFFFFFFFFu;
}  // namespace dirty

// Maps a render state to the dirty group whose GL calls read it. States with no GL counterpart in
// this backend return 0, so changing them marks nothing.
uint32_t groupOf(pfRenderState state) {
    using S = pfRenderState;
    switch (state) {
        case S::zEnable:
        case S::zFunc:
        case S::zWriteEnable: return dirty::depth;
        case S::alphaBlendEnable:
        case S::srcBlend:
        case S::destBlend:
        case S::blendOp:
        case S::separateAlphaBlendEnable:
        case S::srcBlendAlpha:
        case S::destBlendAlpha:
        case S::blendOpAlpha:
        case S::blendFactor: return dirty::blend;
        case S::cullMode:
        case S::fillMode:
        case S::depthBias:
        case S::slopeScaleDepthBias: return dirty::raster;
        case S::stencilEnable:
        case S::stencilFail:
        case S::stencilZFail:
        case S::stencilPass:
        case S::stencilFunc:
        case S::stencilRef:
        case S::stencilMask:
        case S::stencilWriteMask:
        case S::twoSidedStencilMode:
        case S::ccwStencilFail:
        case S::ccwStencilZFail:
        case S::ccwStencilPass:
        case S::ccwStencilFunc: return dirty::stencil;
        case S::colorWriteEnable:
        case S::colorWriteEnable1:
        case S::colorWriteEnable2:
        case S::colorWriteEnable3: return dirty::colourMask;
        case S::scissorTestEnable: return dirty::scissorTest;
        case S::alphaTestEnable:
        case S::alphaFunc:
        case S::alphaRef: return dirty::alphaTest;
        default: return 0;
    }
}

// Values not listed, always among them, fall back to GL_ALWAYS. Each converter below likewise maps
// values it does not list to one fixed fallback instead of failing.
GLenum compareOf(uint32_t function) {
    switch (function) {
        case pfCmp::never: return GL_NEVER;
        case pfCmp::less: return GL_LESS;
        case pfCmp::equal: return GL_EQUAL;
        case pfCmp::lessEqual: return GL_LEQUAL;
        case pfCmp::greater: return GL_GREATER;
        case pfCmp::notEqual: return GL_NOTEQUAL;
        case pfCmp::greaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum blendOf(uint32_t factor) {
    switch (factor) {
        case pfBlend::zero: return GL_ZERO;
        case pfBlend::srcColor: return GL_SRC_COLOR;
        case pfBlend::invSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case pfBlend::srcAlpha: return GL_SRC_ALPHA;
        case pfBlend::invSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case pfBlend::destAlpha: return GL_DST_ALPHA;
        case pfBlend::invDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case pfBlend::destColor: return GL_DST_COLOR;
        case pfBlend::invDestColor: return GL_ONE_MINUS_DST_COLOR;
        case pfBlend::srcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case pfBlend::blendFactor: return GL_CONSTANT_COLOR;
        case pfBlend::invBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

GLenum blendOpOf(uint32_t op) {
    switch (op) {
        case pfBlendOp::subtract: return GL_FUNC_SUBTRACT;
        case pfBlendOp::revSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case pfBlendOp::min: return GL_MIN;
        case pfBlendOp::max: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum stencilOpOf(uint32_t op) {
    switch (op) {
        case pfStencilOp::zero: return GL_ZERO;
        case pfStencilOp::replace: return GL_REPLACE;
        // OpenGL names the saturating increment and decrement GL_INCR and GL_DECR; the wrapping
        // forms are the _WRAP enums.
        case pfStencilOp::incrSat: return GL_INCR;
        case pfStencilOp::decrSat: return GL_DECR;
        case pfStencilOp::invert: return GL_INVERT;
        case pfStencilOp::incr: return GL_INCR_WRAP;
        case pfStencilOp::decr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum addressOf(uint32_t address) {
    switch (address) {
        case pfAddress::mirror: return GL_MIRRORED_REPEAT;
        // mirrorOnce shares clamp's mapping, so its single mirrored copy is not reproduced.
        case pfAddress::clamp:
        case pfAddress::mirrorOnce: return GL_CLAMP_TO_EDGE;
        case pfAddress::border: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

GLenum modeOf(pfPrimitiveType type) {
    switch (type) {
        case pfPrimitiveType::pointList: return GL_POINTS;
        case pfPrimitiveType::lineList: return GL_LINES;
        case pfPrimitiveType::lineStrip: return GL_LINE_STRIP;
        case pfPrimitiveType::triangleStrip: return GL_TRIANGLE_STRIP;
        case pfPrimitiveType::triangleFan: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// Arguments for glVertexAttribPointer: the component count (or GL_BGRA), the component type, and
// whether integers are normalised to [0,1] or [-1,1].
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

AttributeFormat attributeOf(pfDeclType type) {
    switch (type) {
        case pfDeclType::float1: return {1, GL_FLOAT, GL_FALSE};
        case pfDeclType::float2: return {2, GL_FLOAT, GL_FALSE};
        case pfDeclType::float3: return {3, GL_FLOAT, GL_FALSE};
        case pfDeclType::float4: return {4, GL_FLOAT, GL_FALSE};
        // GL_BGRA given as the size reads the four bytes in B, G, R, A order and swizzles them to
        // RGBA. A packed ARGB colour stored little-endian therefore arrives as red, green, blue,
        // alpha. GL accepts this only with normalised unsigned bytes.
        case pfDeclType::color: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        case pfDeclType::ubyte4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
        case pfDeclType::ubyte4n: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
        case pfDeclType::short2: return {2, GL_SHORT, GL_FALSE};
        case pfDeclType::short4: return {4, GL_SHORT, GL_FALSE};
        case pfDeclType::short2n: return {2, GL_SHORT, GL_TRUE};
        case pfDeclType::short4n: return {4, GL_SHORT, GL_TRUE};
        case pfDeclType::ushort2n: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
        case pfDeclType::ushort4n: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
        case pfDeclType::float16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
        case pfDeclType::float16_4: return {4, GL_HALF_FLOAT, GL_FALSE};
        case pfDeclType::unused: break;
    }
    // unused, and any value outside the switch, fall back to four floats.
    return {4, GL_FLOAT, GL_FALSE};
}

// Unpacks a colour word with alpha in bits 24-31, then red, green and blue down to bit 0. For
// example, 0x80FF0000 gives red 1.0, green 0, blue 0 and alpha 128/255, about 0.502.
void colourOf(pfColour colour, GLfloat out[4]) {
    out[0] = float(colour >> 16 & 0xFF) / 255.0f;
    out[1] = float(colour >> 8 & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f;
}

// Render and sampler states are stored as 32-bit words, and float-valued ones such as depth bias
// and LOD bias keep the float's bits. This therefore reinterprets the bits instead of converting
// the value: bits 0x3F800000 give 1.0f.
float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// One backend serves one device. state_ refers to the device's live state and is read at apply
// time, so whatever the device holds at the next draw is what gets applied.
class GlBackend : public pfDeviceBackend {
public:
    explicit GlBackend(pfDevice& device)
        : device_(device), state_(device.state()), programs_(gl_), presentCopy_(gl_) {}
    ~GlBackend() override;

    pfResult start();

    pfResult openSwapChain(const pfPresentParameters& parameters, pfSurface& backBuffer,
                           pfSurface* autoDepth) override;
    void stateChanged(pfStateChange change, uint32_t index) override;
    pfResult createTexture(pfBaseTexture& texture) override;
    void updateTexture(pfBaseTexture& texture, uint32_t face, uint32_t level,
                       const pfRect& rect) override;
    void releaseTexture(pfBaseTexture& texture) override;
    pfResult createSurface(pfSurface& surface) override;
    // The back buffer's storage is a texture, which present samples.
    pfResult createBackBuffer(pfSurface& surface);
    void releaseSurface(pfSurface& surface) override;
    pfResult createBuffer(pfBuffer& buffer) override;
    void* lockBuffer(pfBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void unlockBuffer(pfBuffer& buffer) override;
    void releaseBuffer(pfBuffer& buffer) override;
    pfResult createProgram(pfProgram& program) override;
    void releaseProgram(pfProgram& program) override;
    bool linkPrograms(pfProgram& vertex, pfProgram& pixel) override;
    pfResult createQuery(pfQuery& query) override;
    void issueQuery(pfQuery& query, uint32_t flags) override;
    pfResult queryData(pfQuery& query, uint64_t& value, bool flush) override;
    void releaseQuery(pfQuery& query) override;
    void clear(const pfRect* rects, uint32_t count, uint32_t flags, pfColour colour, float z,
               uint32_t stencil) override;
    void draw(const pfDrawCall& call) override;
    void present() override;
    pfResult stretchRect(pfSurface& source, const pfRect& sourceRect, pfSurface& destination,
                         const pfRect& destinationRect, pfTextureFilter filter) override;
    pfResult readRenderTarget(pfSurface& source, pfSurface& destination) override;

private:
    // Records what a texture unit holds: name 0 with target 0 means nothing is bound. bound_
    // mirrors GL so that applyTexture can skip redundant binds and unbind the other kind of
    // target.
    struct BoundTexture {
        GLuint name = 0;
        GLenum target = 0;
    };

    // A texture with six faces is a cube map; any other face count is treated as 2D.
    GLenum targetOf(const pfBaseTexture& texture) const {
        return texture.faceCount() == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    }
    // Cube faces are consecutive enums starting at GL_TEXTURE_CUBE_MAP_POSITIVE_X, so face 3 gives
    // NEGATIVE_Y. For 2D textures the face is ignored.
    GLenum faceTargetOf(const pfBaseTexture& texture, uint32_t face) const {
        return texture.faceCount() == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    }
    void bindForUpload(const pfBaseTexture& texture);
    void bindArrayBuffer(GLuint buffer);
    // A deleted texture's name leaves the units that held it.
    void forgetBoundTexture(GLuint name);
    void attach(GLenum framebuffer, GLenum attachment, const pfSurface* surface);
    void applyTargets();
    bool prepareDraw(const pfDrawCall& call);
    void applyRenderStates();
    void applySampler(uint32_t unit);
    void applyTexture(uint32_t unit);
    // A new render target reads as zeros, as the textures the engine fills do.
    void clearNewTarget(const pfBaseTexture& texture);
    void applyVertexInput(const pfDrawCall& call);
    void reportOnce(bool& reported, const char* what);

    pfDevice& device_;
    const pfDeviceState& state_;
    pfGlFunctions gl_;
    pfGlProgramCache programs_;
    pfGlPresentCopy presentCopy_;
    // Holds either the caller's device window or one that start created; ownWindow_ decides
    // whether the destructor destroys it.
    SDL_Window* window_ = nullptr;
    bool ownWindow_ = false;
    // Null until start creates a context; the destructor uses it to tell whether any GL objects
    // exist.
    SDL_GLContext context_ = nullptr;
    // Stays 0 without an anisotropy extension, which makes applySampler leave the anisotropy
    // parameter alone.
    float maxAnisotropy_ = 0.0f;

    // One vertex array object holds every attribute and element binding for the context's
    // lifetime. applyVertexInput reprograms it instead of switching between objects.
    GLuint vertexArray_ = 0;
    // Holds one sampler object per unit, bound once in start and reconfigured by applySampler.
    // Filtering and addressing therefore come from these objects rather than from texture
    // parameters.
    GLuint samplers_[pfSamplerCount] = {};
    // drawFramebuffer_ holds the device's targets and is left bound as the draw framebuffer
    // between operations. readFramebuffer_ and blitFramebuffer_ are scratch framebuffers for
    // copies, readbacks and clearing new targets.
    GLuint drawFramebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    GLuint blitFramebuffer_ = 0;
    // Scratch buffers, refilled on each draw, for vertices and indices passed from user memory.
    GLuint userVertices_ = 0;
    GLuint userIndices_ = 0;
    // Caches the GL_ARRAY_BUFFER binding for bindArrayBuffer. It must be reset when that buffer is
    // deleted, since GL may reuse the name for a new buffer that then would not be rebound.
    GLuint arrayBuffer_ = 0;

    // Everything starts dirty, so the first draw applies every group. The sampler and texture
    // masks start with one bit set for each of the low 16 units.
    uint32_t dirty_ = dirty::all;
    uint32_t dirtySamplers_ = 0xFFFF;
    uint32_t dirtyTextures_ = 0xFFFF;
    // Holds one bit per attribute location now enabled. It is compared with each draw's needs so
    // that only the differences are toggled.
    uint32_t enabledAttributes_ = 0;
    BoundTexture bound_[pfSamplerCount];
    // The result of the last framebuffer completeness check; draws and clears are skipped while it
    // is false.
    bool targetsComplete_ = false;
    // Each flag limits one kind of diagnostic to a single print for the backend's lifetime.
    bool reportedTargets_ = false;
    bool reportedPrograms_ = false;
};

// With no context, no GL objects were created, so only an owned window needs destroying. Otherwise
// the context is made current first, because GL deletions act on the current context, and every
// object is deleted before the context itself.
GlBackend::~GlBackend() {
    if (!context_) {
        if (ownWindow_ && window_) SDL_DestroyWindow(window_);
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    programs_.clear();
    presentCopy_.release();
    gl_.DeleteSamplers(pfSamplerCount, samplers_);
    GLuint framebuffers[3] = {drawFramebuffer_, readFramebuffer_, blitFramebuffer_};
    gl_.DeleteFramebuffers(3, framebuffers);
    GLuint buffers[2] = {userVertices_, userIndices_};
    gl_.DeleteBuffers(2, buffers);
    gl_.DeleteVertexArrays(1, &vertexArray_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    if (ownWindow_) SDL_DestroyWindow(window_);
}

// The window, the context and function loading must all succeed. Any failure returns notAvailable,
// and the destructor cleans up whatever was already made.
pfResult GlBackend::start() {
    const pfPresentParameters& parameters = device_.presentParameters();
    pfPrepareGlAttributes();
    if (parameters.deviceWindow) {
        window_ = pfSdlWindowOf(parameters.deviceWindow);
    } else {
        window_ = SDL_CreateWindow(
            "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(parameters.backBufferWidth),
            int(parameters.backBufferHeight), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ownWindow_ = window_ != nullptr;
    }
    if (!window_) {
        fprintf(stderr, "graphics: no window for the device: %s\n", SDL_GetError());
        return pfResults::notAvailable;
    }
    // Model files decide index values: ask for reads outside buffers to stay harmless.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    // The flag is cleared right after this call, so later contexts are not affected. If the driver
    // refused a robust context, a plain one is tried.
    context_ = SDL_GL_CreateContext(window_);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    if (!context_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        fprintf(stderr, "graphics: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return pfResults::notAvailable;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (!gl_.load()) return pfResults::notAvailable;
    // Only the immediate interval turns vsync off; every other interval waits for one vertical
    // blank.
    SDL_GL_SetSwapInterval(parameters.presentationInterval == pfPresentInterval::immediate ? 0 : 1);
    if (gl_.hasExtension("GL_ARB_texture_filter_anisotropic") ||
        gl_.hasExtension("GL_EXT_texture_filter_anisotropic")) {
        gl_.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy_);
    }
    // A core profile needs a bound vertex array object for any attribute setup or draw.
    gl_.GenVertexArrays(1, &vertexArray_);
    gl_.BindVertexArray(vertexArray_);
    gl_.GenSamplers(pfSamplerCount, samplers_);
    for (uint32_t i = 0; i < pfSamplerCount; ++i) gl_.BindSampler(i, samplers_[i]);
    gl_.GenFramebuffers(1, &drawFramebuffer_);
    gl_.GenFramebuffers(1, &readFramebuffer_);
    gl_.GenFramebuffers(1, &blitFramebuffer_);
    gl_.GenBuffers(1, &userVertices_);
    gl_.GenBuffers(1, &userIndices_);
    // Rows of uploads and readbacks are tightly packed, matching pfRowPitch, which adds no
    // padding. The default 4-byte alignment would misread rows such as a 3-texel l8 row.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // A GL error raised by any of the setup calls fails start as a whole.
    return gl_.GetError() == GL_NO_ERROR ? pfResults::ok : pfResults::notAvailable;
}

// There is one flag per kind of problem, so each kind is printed once while the draws it blocks
// keep being skipped silently.
void GlBackend::reportOnce(bool& reported, const char* what) {
    if (reported) return;
    reported = true;
    fprintf(stderr, "graphics: %s; such draws are skipped\n", what);
}

// The display mode is only touched for a caller-supplied window; a window that start created stays
// hidden and windowed. Fullscreen asks SDL for the mode closest to the requested size and refresh
// rate, using display 0 if the window's display is unknown. If no mode is close enough, the
// current mode is kept.
pfResult GlBackend::openSwapChain(const pfPresentParameters& parameters, pfSurface& backBuffer,
                                  pfSurface* autoDepth) {
    if (!ownWindow_) {
        if (parameters.windowed) {
            SDL_SetWindowFullscreen(window_, 0);
        } else {
            SDL_DisplayMode wanted{};
            wanted.w = int(parameters.backBufferWidth);
            wanted.h = int(parameters.backBufferHeight);
            wanted.refresh_rate = int(parameters.fullScreenRefreshRateInHz);
            SDL_DisplayMode closest;
            int display = SDL_GetWindowDisplayIndex(window_);
            if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
                SDL_SetWindowDisplayMode(window_, &closest);
            }
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
        }
    }
    pfResult result = createBackBuffer(backBuffer);
    if (pfFailed(result)) return result;
    if (autoDepth) {
        result = createSurface(*autoDepth);
        if (pfFailed(result)) return result;
    }
    // The back buffer and depth surface may have been replaced, so every group is reapplied before
    // the next draw.
    dirty_ = dirty::all;
    return pfResults::ok;
}

// Only records what has gone stale and makes no GL call, so it is cheap to call after every
// setter. For samplers and textures the index selects a bit in a 32-bit mask.
void GlBackend::stateChanged(pfStateChange change, uint32_t index) {
    switch (change) {
        case pfStateChange::renderState: dirty_ |= groupOf(pfRenderState(index)); break;
        case pfStateChange::samplerState: dirtySamplers_ |= 1u << index; break;
        case pfStateChange::texture: dirtyTextures_ |= 1u << index; break;
        case pfStateChange::streams:
        case pfStateChange::declaration: dirty_ |= dirty::vertexInput; break;
        case pfStateChange::indices: dirty_ |= dirty::indices; break;
        // A new program pair needs its constants and alpha-test uniform uploaded again. The
        // viewport group is marked too, because applying it also uploads the half-pixel uniform.
        case pfStateChange::programs:
            dirty_ |=
                dirty::vertexConstants | dirty::pixelConstants | dirty::alphaTest | dirty::viewport;
            break;
        case pfStateChange::vertexConstants: dirty_ |= dirty::vertexConstants; break;
        case pfStateChange::pixelConstants: dirty_ |= dirty::pixelConstants; break;
        case pfStateChange::renderTargets: dirty_ |= dirty::targets; break;
        case pfStateChange::viewport: dirty_ |= dirty::viewport; break;
        case pfStateChange::scissor: dirty_ |= dirty::scissorRect; break;
        // Assigns every bit instead of OR-ing, so nothing from the previous state is trusted.
        case pfStateChange::everything:
            dirty_ = dirty::all;
            dirtySamplers_ = dirtyTextures_ = 0xFFFF;
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Textures and surfaces

void GlBackend::bindForUpload(const pfBaseTexture& texture) {
    // Uploads always go through unit 0 and are recorded in bound_[0]. Unit 0's texture bit is then
    // marked dirty, so the next draw rebinds whatever the device has on stage 0.
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(targetOf(texture), texture.native.name);
    bound_[0] = BoundTexture{texture.native.name, targetOf(texture)};
    dirtyTextures_ |= 1;
}

// Depth-stencil formats, and formats with no GL internal format, cannot become textures here.
// Pending errors are read away first, so the final GetError reports only failures from this
// creation, as outOfVideoMemory.
pfResult GlBackend::createTexture(pfBaseTexture& texture) {
    const pfGlFormat& f = pfGetGlFormat(texture.format());
    if (!f.internalFormat || f.depthStencil) return pfResults::notAvailable;
    gl_.GetError();
    gl_.GenTextures(1, &texture.native.name);
    bindForUpload(texture);
    GLenum target = targetOf(texture);
    for (uint32_t face = 0; face < texture.faceCount(); ++face) {
        for (uint32_t level = 0; level < texture.levelCount(); ++level) {
            uint32_t w = texture.levelWidth(level), h = texture.levelHeight(level);
            // Storage only: each level is sent whole at its first unlock, or as the CPU copy's
            // zeros before its first draw (render targets are cleared below), so the copy's
            // pages stay untouched until the first lock writes them.
            const uint8_t* data = nullptr;
            // Compressed storage must be sized exactly. pfLevelSize rounds up to whole 4x4 blocks,
            // so a 2x2 DXT1 level still takes one 8-byte block.
            if (f.compressed) {
                gl_.CompressedTexImage2D(faceTargetOf(texture, face), GLint(level),
                                         f.internalFormat, GLsizei(w), GLsizei(h), 0,
                                         GLsizei(pfLevelSize(texture.format(), w, h)), data);
            } else {
                gl_.TexImage2D(faceTargetOf(texture, face), GLint(level), GLint(f.internalFormat),
                               GLsizei(w), GLsizei(h), 0, f.format, f.type, data);
            }
        }
    }
    // The level range must match the allocated chain. Otherwise a texture with fewer levels than a
    // full chain is incomplete under mipmapped filtering and cannot be sampled.
    gl_.TexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    gl_.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(texture.levelCount() - 1));
    // Applies the format table's channel swizzle, so that sampling returns channels in the order
    // the engine's format defines.
    gl_.TexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    if (texture.usage() & pfUsage::renderTarget) clearNewTarget(texture);
    return gl_.GetError() == GL_NO_ERROR ? pfResults::ok : pfResults::outOfVideoMemory;
}

// Clears every face and level through the blit framebuffer, leaving the draw framebuffer's
// attachments untouched; levels that cannot be attached completely are skipped. The scissor and
// colour mask are forced open for the clear and then marked dirty. Afterwards the attachment is
// removed and the draw framebuffer is rebound.
void GlBackend::clearNewTarget(const pfBaseTexture& texture) {
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFramebuffer_);
    GLenum buffer = GL_COLOR_ATTACHMENT0;
    gl_.DrawBuffers(1, &buffer);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLfloat zero[4] = {};
    for (uint32_t face = 0; face < texture.faceCount(); ++face) {
        for (uint32_t level = 0; level < texture.levelCount(); ++level) {
            gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                     faceTargetOf(texture, face), texture.native.name,
                                     GLint(level));
            if (gl_.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                gl_.ClearBufferfv(GL_COLOR, 0, zero);
        }
    }
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    dirty_ |= dirty::scissorTest | dirty::colourMask;
}

// Sends the CPU copy of one level; if there is no copy, nothing is sent. Uncompressed uploads send
// only the rectangle, read out of the whole-level copy by setting the unpack row length to the
// level width. For a 64-wide a8r8g8b8 level with left 8 and top 2, the source starts 2*64*4 + 8*4
// = 544 bytes in. Compressed levels are always sent whole.
void GlBackend::updateTexture(pfBaseTexture& texture, uint32_t face, uint32_t level,
                              const pfRect& rect) {
    const pfGlFormat& f = pfGetGlFormat(texture.format());
    const uint8_t* data = texture.levelData(face, level);
    if (!data) return;
    bindForUpload(texture);
    uint32_t w = texture.levelWidth(level), h = texture.levelHeight(level);
    if (f.compressed) {
        gl_.CompressedTexSubImage2D(faceTargetOf(texture, face), GLint(level), 0, 0, GLsizei(w),
                                    GLsizei(h), f.internalFormat,
                                    GLsizei(pfLevelSize(texture.format(), w, h)), data);
        return;
    }
    uint32_t pixel = pfGetFormatInfo(texture.format()).bytesPerBlock;
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, GLint(w));
    gl_.TexSubImage2D(faceTargetOf(texture, face), GLint(level), rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, f.format, f.type,
                      data + size_t(rect.top) * w * pixel + size_t(rect.left) * pixel);
    // Restores the default row length, so later uploads that assume tight rows are not skewed.
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlBackend::forgetBoundTexture(GLuint name) {
    // Clearing the record is enough: deleting a texture unbinds it from the units of the current
    // context, and the empty record makes applyTexture bind the device's texture again.
    for (BoundTexture& b : bound_) {
        if (b.name == name) b = BoundTexture{};
    }
}

void GlBackend::releaseTexture(pfBaseTexture& texture) {
    forgetBoundTexture(texture.native.name);
    gl_.DeleteTextures(1, &texture.native.name);
    // The name is zeroed so that later code sees no texture behind this object.
    texture.native.name = 0;
}

// Surfaces that are not back buffers become renderbuffers, which can be attached but not sampled.
// Compressed formats cannot be stored as renderbuffers.
pfResult GlBackend::createSurface(pfSurface& surface) {
    const pfGlFormat& f = pfGetGlFormat(surface.desc().format);
    if (!f.internalFormat || f.compressed) return pfResults::notAvailable;
    gl_.GetError();
    gl_.GenRenderbuffers(1, &surface.native.name);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, surface.native.name);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, f.internalFormat, GLsizei(surface.desc().width),
                            GLsizei(surface.desc().height));
    return gl_.GetError() == GL_NO_ERROR ? pfResults::ok : pfResults::outOfVideoMemory;
}

pfResult GlBackend::createBackBuffer(pfSurface& surface) {
    const pfGlFormat& f = pfGetGlFormat(surface.desc().format);
    if (!f.internalFormat || f.compressed || f.depthStencil) return pfResults::notAvailable;
    // A texture rather than a renderbuffer: present samples it.
    gl_.GetError();
    gl_.GenTextures(1, &surface.native.name);
    // This marker sends attach and releaseSurface down their texture paths instead of the
    // renderbuffer paths.
    surface.native.extra = kTextureSurface;
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, surface.native.name);
    bound_[0] = BoundTexture{surface.native.name, GL_TEXTURE_2D};
    dirtyTextures_ |= 1;
    // Only level 0 exists, so capping the chain there keeps the texture complete under any sampler
    // filter.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GLint(f.internalFormat), GLsizei(surface.desc().width),
                   GLsizei(surface.desc().height), 0, f.format, f.type, nullptr);
    return gl_.GetError() == GL_NO_ERROR ? pfResults::ok : pfResults::outOfVideoMemory;
}

void GlBackend::releaseSurface(pfSurface& surface) {
    if (surface.native.extra == kTextureSurface) {
        forgetBoundTexture(surface.native.name);
        if (surface.native.name) gl_.DeleteTextures(1, &surface.native.name);
        surface.native.extra = 0;
    } else if (surface.native.name) {
        gl_.DeleteRenderbuffers(1, &surface.native.name);
    }
    surface.native.name = 0;
    // A deleted attachment of a framebuffer that is not bound stays attached as an orphan;
    // attach again before the next use.
    dirty_ |= dirty::targets;
}

// Picks the kind of attachment from the surface: a face and level of its container texture, the
// back buffer's texture, or a renderbuffer. A null surface detaches whatever was attached, because
// attaching renderbuffer 0 also removes a texture attachment.
void GlBackend::attach(GLenum framebuffer, GLenum attachment, const pfSurface* surface) {
    if (!surface) {
        gl_.FramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, 0);
    } else if (const pfBaseTexture* texture = surface->container()) {
        gl_.FramebufferTexture2D(framebuffer, attachment, faceTargetOf(*texture, surface->face()),
                                 texture->native.name, GLint(surface->level()));
    } else if (surface->native.extra == kTextureSurface) {
        gl_.FramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, surface->native.name, 0);
    } else {
        gl_.FramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, surface->native.name);
    }
}

// Reattaches all four colour slots every time, empty ones included, so a surface removed from the
// state also leaves the framebuffer. The draw buffers route fragment output i to slot i only where
// a target is set.
void GlBackend::applyTargets() {
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    GLenum buffers[pfMaxRenderTargets];
    for (uint32_t i = 0; i < pfMaxRenderTargets; ++i) {
        attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, state_.renderTargets[i]);
        buffers[i] = state_.renderTargets[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    gl_.DrawBuffers(pfMaxRenderTargets, buffers);
    // Detaching the combined point clears both the depth and stencil slots, so a stencil-less
    // depth surface attached next never keeps an old stencil attachment beside it.
    attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
    if (const pfSurface* depth = state_.depthStencil) {
        bool stencil = pfGetFormatInfo(depth->desc().format).stencil;
        attach(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
               depth);
    }
    // Incomplete targets are remembered, not retried. Draws and clears stay skipped until a change
    // of targets marks the group dirty again.
    targetsComplete_ = gl_.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!targetsComplete_) reportOnce(reportedTargets_, "the render targets cannot be drawn");
    dirty_ &= ~dirty::targets;
}

// ---------------------------------------------------------------------------------------------
// Buffers

void GlBackend::bindArrayBuffer(GLuint buffer) {
    if (arrayBuffer_ == buffer) return;
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
    arrayBuffer_ = buffer;
}

// The buffer is created through the copy-write binding point, so the array and element bindings
// that the draw path tracks are not disturbed.
pfResult GlBackend::createBuffer(pfBuffer& buffer) {
    bool dynamic = buffer.desc().usage & pfUsage::dynamic;
    gl_.GetError();
    gl_.GenBuffers(1, &buffer.native.name);
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer.native.name);
    gl_.BufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(buffer.desc().size), nullptr,
                   dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // Static buffers are written through a copy that also answers reads.
    if (!dynamic) buffer.storage.assign(buffer.desc().size, 0);
    return gl_.GetError() == GL_NO_ERROR ? pfResults::ok : pfResults::outOfVideoMemory;
}

// Static buffers hand out a pointer into their zero-filled CPU copy, and nothing reaches GL until
// unlockBuffer. Dynamic buffers are mapped instead. discard invalidates the whole buffer so the
// driver can hand out fresh memory, and noOverwrite maps unsynchronised for a caller that leaves
// in-flight data alone. A plain lock adds read access unless the buffer is write-only.
void* GlBackend::lockBuffer(pfBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    if (!buffer.storage.empty()) return buffer.storage.data() + offset;
    GLbitfield access;
    // readOnly is tested first, so it wins if it is combined with discard or noOverwrite.
    if (flags & pfLock::readOnly) {
        access = GL_MAP_READ_BIT;
    } else if (flags & pfLock::discard) {
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    } else if (flags & pfLock::noOverwrite) {
        access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    } else {
        access = GL_MAP_WRITE_BIT;
        if (!(buffer.desc().usage & pfUsage::writeOnly)) access |= GL_MAP_READ_BIT;
    }
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer.native.name);
    return gl_.MapBufferRange(GL_COPY_WRITE_BUFFER, GLintptr(offset), GLsizeiptr(size), access);
}

// For a static buffer, only the locked range is copied to GL, and a read-only lock copies nothing;
// a mapped buffer is simply unmapped. This depends on the buffer still reporting the offset, size
// and flags of the lock being ended.
void GlBackend::unlockBuffer(pfBuffer& buffer) {
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer.native.name);
    if (buffer.storage.empty()) {
        gl_.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else if (!(buffer.lockFlags() & pfLock::readOnly)) {
        gl_.BufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(buffer.lockOffset()),
                          GLsizeiptr(buffer.lockSize()),
                          buffer.storage.data() + buffer.lockOffset());
    }
}

// A buffer deleted while mapped is unmapped first. The cached array binding is forgotten because
// GL may give the freed name to a new buffer, which bindArrayBuffer would otherwise treat as
// already bound.
void GlBackend::releaseBuffer(pfBuffer& buffer) {
    if (buffer.isLocked() && buffer.storage.empty()) {
        gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer.native.name);
        gl_.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    if (arrayBuffer_ == buffer.native.name) arrayBuffer_ = 0;
    gl_.DeleteBuffers(1, &buffer.native.name);
    buffer.native.name = 0;
}

// ---------------------------------------------------------------------------------------------
// Programs and queries

// The program's text was read when the program was made; the driver compiles it when a draw or
// a link first pairs it (a text that does not compile fails that draw or link).
pfResult GlBackend::createProgram(pfProgram&) { return pfResults::ok; }

void GlBackend::releaseProgram(pfProgram& program) { programs_.release(program); }

// Links the pair through the cache without the alpha-test form. forgetCurrent then makes the next
// draw's use call bind the device's own pair again instead of assuming it is current.
bool GlBackend::linkPrograms(pfProgram& vertex, pfProgram& pixel) {
    bool changed = false;
    if (!programs_.use(vertex, pixel, false, changed)) return false;
    // The pair now current is not the one the device state names.
    if (changed)
        dirty_ |=
            dirty::vertexConstants | dirty::pixelConstants | dirty::alphaTest | dirty::viewport;
    programs_.forgetCurrent();
    return true;
}

// The frequency query needs no GL object, since it is answered with a constant.
pfResult GlBackend::createQuery(pfQuery& query) {
    if (query.type() != pfQueryType::timestampFreq) gl_.GenQueries(1, &query.native.name);
    return pfResults::ok;
}

// Occlusion queries count the samples that pass between begin and end. A timestamp records GPU
// time when the command is reached, so its issue flags do not matter.
void GlBackend::issueQuery(pfQuery& query, uint32_t flags) {
    switch (query.type()) {
        case pfQueryType::occlusion:
            if (flags & pfIssue::begin) {
                gl_.BeginQuery(GL_SAMPLES_PASSED, query.native.name);
            } else {
                gl_.EndQuery(GL_SAMPLES_PASSED);
            }
            break;
        case pfQueryType::timestamp: gl_.QueryCounter(query.native.name, GL_TIMESTAMP); break;
        case pfQueryType::timestampFreq: break;
    }
}

// Never blocks: an unfinished result returns notReady. With flush set, pending commands are
// submitted first, so a caller that keeps polling will eventually see the result.
pfResult GlBackend::queryData(pfQuery& query, uint64_t& value, bool flush) {
    if (query.type() == pfQueryType::timestampFreq) {
        value = 1000000000ull;  // GL timestamps count nanoseconds
        return pfResults::ok;
    }
    GLint available = 0;
    gl_.GetQueryObjectiv(query.native.name, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        if (flush) gl_.Flush();
        return pfResults::notReady;
    }
    GLuint64 result = 0;
    gl_.GetQueryObjectui64v(query.native.name, GL_QUERY_RESULT, &result);
    value = result;
    return pfResults::ok;
}

void GlBackend::releaseQuery(pfQuery& query) {
    if (query.isBuilding()) gl_.EndQuery(GL_SAMPLES_PASSED);
    if (query.native.name) gl_.DeleteQueries(1, &query.native.name);
    query.native.name = 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void GlBackend::applyRenderStates() {
    // Each dirty group is reapplied whole from the device state, so the calls inside a group need
    // no per-state tracking. Only groups set in dirty_ cost GL calls, and all of them are cleared
    // together at the end.
    const pfDeviceState& s = state_;
    using S = pfRenderState;
    if (dirty_ & dirty::depth) {
        if (s.renderState(S::zEnable)) {
            gl_.Enable(GL_DEPTH_TEST);
        } else {
            gl_.Disable(GL_DEPTH_TEST);
        }
        gl_.DepthFunc(compareOf(s.renderState(S::zFunc)));
        gl_.DepthMask(s.renderState(S::zWriteEnable) ? GL_TRUE : GL_FALSE);
    }
    if (dirty_ & dirty::blend) {
        if (s.renderState(S::alphaBlendEnable)) {
            gl_.Enable(GL_BLEND);
        } else {
            gl_.Disable(GL_BLEND);
        }
        // Without separate alpha blending, the colour factors and operation are reused for alpha,
        // giving one shared blend equation.
        bool separate = s.renderState(S::separateAlphaBlendEnable);
        uint32_t src = s.renderState(S::srcBlend), dst = s.renderState(S::destBlend);
        uint32_t op = s.renderState(S::blendOp);
        gl_.BlendFuncSeparate(blendOf(src), blendOf(dst),
                              blendOf(separate ? s.renderState(S::srcBlendAlpha) : src),
                              blendOf(separate ? s.renderState(S::destBlendAlpha) : dst));
        gl_.BlendEquationSeparate(blendOpOf(op),
                                  blendOpOf(separate ? s.renderState(S::blendOpAlpha) : op));
        GLfloat factor[4];
        colourOf(s.renderState(S::blendFactor), factor);
        gl_.BlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    if (dirty_ & dirty::raster) {
        // Triangles that appear clockwise on the screen are the front faces.
        switch (s.renderState(S::cullMode)) {
            case pfCull::cw:
                gl_.Enable(GL_CULL_FACE);
                gl_.CullFace(GL_FRONT);
                break;
            case pfCull::ccw:
                gl_.Enable(GL_CULL_FACE);
                gl_.CullFace(GL_BACK);
                break;
            default: gl_.Disable(GL_CULL_FACE); break;
        }
        uint32_t fill = s.renderState(S::fillMode);
        gl_.PolygonMode(GL_FRONT_AND_BACK, fill == pfFill::point       ? GL_POINT
                                           : fill == pfFill::wireframe ? GL_LINE
                                                                       : GL_FILL);
        float bias = floatOf(s.renderState(S::depthBias));
        float slope = floatOf(s.renderState(S::slopeScaleDepthBias));
        // The offset is enabled only when either value is nonzero, and only for filled polygons. A
        // bias of 0.0001 becomes about 1677.7 units.
        if (bias != 0.0f || slope != 0.0f) {
            gl_.Enable(GL_POLYGON_OFFSET_FILL);
            // The bias is a fraction of the depth range; OpenGL counts steps of a 24-bit
            // buffer.
            gl_.PolygonOffset(slope, bias * 16777216.0f);
        } else {
            gl_.Disable(GL_POLYGON_OFFSET_FILL);
        }
    }
    if (dirty_ & dirty::stencil) {
        if (s.renderState(S::stencilEnable)) {
            gl_.Enable(GL_STENCIL_TEST);
        } else {
            gl_.Disable(GL_STENCIL_TEST);
        }
        bool twoSided = s.renderState(S::twoSidedStencilMode);
        // The reference keeps only its low 8 bits. The read and write masks are passed whole, and
        // GL uses only as many bits as the stencil buffer has.
        GLint ref = GLint(s.renderState(S::stencilRef) & 0xFF);
        GLuint mask = s.renderState(S::stencilMask);
        gl_.StencilFuncSeparate(GL_FRONT, compareOf(s.renderState(S::stencilFunc)), ref, mask);
        gl_.StencilOpSeparate(GL_FRONT, stencilOpOf(s.renderState(S::stencilFail)),
                              stencilOpOf(s.renderState(S::stencilZFail)),
                              stencilOpOf(s.renderState(S::stencilPass)));
        // Without two-sided mode, back faces reuse the front settings so both sides behave alike;
        // with it, the ccw states drive the back faces.
        S func = twoSided ? S::ccwStencilFunc : S::stencilFunc;
        S fail = twoSided ? S::ccwStencilFail : S::stencilFail;
        S zfail = twoSided ? S::ccwStencilZFail : S::stencilZFail;
        S pass = twoSided ? S::ccwStencilPass : S::stencilPass;
        gl_.StencilFuncSeparate(GL_BACK, compareOf(s.renderState(func)), ref, mask);
        gl_.StencilOpSeparate(GL_BACK, stencilOpOf(s.renderState(fail)),
                              stencilOpOf(s.renderState(zfail)), stencilOpOf(s.renderState(pass)));
        gl_.StencilMaskSeparate(GL_FRONT_AND_BACK, s.renderState(S::stencilWriteMask));
    }
    if (dirty_ & dirty::colourMask) {
        const S masks[4] = {S::colorWriteEnable, S::colorWriteEnable1, S::colorWriteEnable2,
                            S::colorWriteEnable3};
        for (uint32_t i = 0; i < 4; ++i) {
            // Each target's mask has separate bits for red, green, blue and alpha, and each
            // nonzero bit test converts to GL_TRUE.
            uint32_t m = s.renderState(masks[i]);
            gl_.ColorMaski(i, m & pfColorWrite::red, m & pfColorWrite::green,
                           m & pfColorWrite::blue, m & pfColorWrite::alpha);
        }
    }
    if (dirty_ & dirty::scissorTest) {
        if (s.renderState(S::scissorTestEnable)) {
            gl_.Enable(GL_SCISSOR_TEST);
        } else {
            gl_.Disable(GL_SCISSOR_TEST);
        }
    }
    if (dirty_ & dirty::scissorRect) {
        const pfRect& r = s.scissorRect;
        // The rect's edges become x, y, width and height, with top used directly as GL's y. Images
        // here keep the engine's top-first row order, which present turns over when it shows the
        // back buffer.
        gl_.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    if (dirty_ & dirty::alphaTest) {
        // The alpha test runs in the pixel program, so its function and reference go to it as
        // uniforms; the reference keeps its low 8 bits.
        programs_.uploadAlphaTest(int32_t(s.renderState(S::alphaFunc)),
                                  int32_t(s.renderState(S::alphaRef) & 0xFF));
    }
    dirty_ &= ~(dirty::depth | dirty::blend | dirty::raster | dirty::stencil | dirty::colourMask |
                dirty::scissorTest | dirty::scissorRect | dirty::alphaTest);
}

// Rebuilds every parameter of the unit's sampler object from its row of states. A filter numbered
// above point counts as linear, so anisotropic also filters linearly. For example, a linear min
// filter with point mips gives GL_LINEAR_MIPMAP_NEAREST, and a mip filter of none turns mipmapping
// off.
void GlBackend::applySampler(uint32_t unit) {
    const uint32_t* s = state_.samplerStates[unit];
    auto get = [s](pfSamplerState state) { return s[uint32_t(state)]; };
    GLuint sampler = samplers_[unit];
    uint32_t minFilter = get(pfSamplerState::minFilter);
    uint32_t magFilter = get(pfSamplerState::magFilter);
    uint32_t mip = get(pfSamplerState::mipFilter);
    const uint32_t point = uint32_t(pfTextureFilter::point);
    const uint32_t none = uint32_t(pfTextureFilter::none);
    bool minLinear = minFilter > point;
    GLenum min;
    if (mip == none) {
        min = minLinear ? GL_LINEAR : GL_NEAREST;
    } else if (mip == point) {
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(min));
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                          magFilter > point ? GL_LINEAR : GL_NEAREST);
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                          GLint(addressOf(get(pfSamplerState::addressU))));
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                          GLint(addressOf(get(pfSamplerState::addressV))));
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                          GLint(addressOf(get(pfSamplerState::addressW))));
    GLfloat border[4];
    colourOf(get(pfSamplerState::borderColor), border);
    gl_.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    gl_.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS,
                          floatOf(get(pfSamplerState::mipMapLodBias)));
    // The state becomes GL's minimum LOD, so a value of 2 keeps sampling off levels 0 and 1.
    gl_.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(get(pfSamplerState::maxMipLevel)));
    // Skipped without the extension. Otherwise the amount is set on every update, so a sampler
    // that leaves anisotropic filtering drops back to 1. The requested amount is clamped to
    // between 1 and the device maximum.
    if (maxAnisotropy_ >= 1.0f) {
        const uint32_t anisotropic = uint32_t(pfTextureFilter::anisotropic);
        float amount = 1.0f;
        if (minFilter == anisotropic || magFilter == anisotropic) {
            amount = std::clamp(float(get(pfSamplerState::maxAnisotropy)), 1.0f, maxAnisotropy_);
        }
        gl_.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, amount);
    }
}

// Compares against bound_ to skip redundant binds. If unit 2 held a cube map and now gets a 2D
// texture, the cube binding is cleared and then the 2D texture is bound. With no texture set, the
// old target is unbound.
void GlBackend::applyTexture(uint32_t unit) {
    const pfBaseTexture* texture = state_.textures[unit];
    BoundTexture wanted;
    if (texture) wanted = BoundTexture{texture->native.name, targetOf(*texture)};
    BoundTexture& now = bound_[unit];
    if (now.name == wanted.name && now.target == wanted.target) return;
    gl_.ActiveTexture(GL_TEXTURE0 + unit);
    // A unit holds one texture per target; clear the other kind so a program never samples
    // a texture that is no longer set.
    if (now.target && now.target != wanted.target) gl_.BindTexture(now.target, 0);
    if (wanted.target) {
        gl_.BindTexture(wanted.target, wanted.name);
    } else if (now.target) {
        gl_.BindTexture(now.target, 0);
    }
    now = wanted;
}

void GlBackend::applyVertexInput(const pfDrawCall& call) {
    uint32_t used = 0;
    // Declaration elements with no attribute location are skipped, so they never enable an
    // attribute.
    for (const pfVertexElement& e : state_.declaration->elements()) {
        int location = pfAttributeLocation(e.usage, e.usageIndex);
        if (location < 0) continue;
        GLuint buffer;
        uintptr_t offset;
        GLsizei stride;
        // In a user-memory draw, stream 0 reads the scratch buffer filled in prepareDraw, at the
        // element's offset with the caller's stride. Other streams use their bound buffers, and an
        // element on an unbound stream leaves its attribute disabled.
        if (call.userVertices && e.stream == 0) {
            buffer = userVertices_;
            offset = e.offset;
            stride = GLsizei(call.userStride);
        } else {
            const pfStreamBinding& s = state_.streams[e.stream];
            if (!s.buffer) continue;
            buffer = s.buffer->native.name;
            offset = uintptr_t(s.offset) + e.offset;
            stride = GLsizei(s.stride);
        }
        bindArrayBuffer(buffer);
        AttributeFormat f = attributeOf(e.type);
        // With an array buffer bound, GL takes the byte offset into that buffer in place of a
        // pointer.
        gl_.VertexAttribPointer(GLuint(location), f.size, f.type, f.normalized, stride,
                                reinterpret_cast<const void*>(offset));
        used |= 1u << location;
    }
    // XOR keeps only the locations whose enabled state differs. For example, used 0b0110 against
    // enabled 0b0011 gives 0b0101, which enables location 2 and disables location 0.
    uint32_t change = used ^ enabledAttributes_;
    for (uint32_t location = 0; change; ++location, change >>= 1) {
        if (!(change & 1)) continue;
        if (used >> location & 1) {
            gl_.EnableVertexAttribArray(location);
        } else {
            gl_.DisableVertexAttribArray(location);
        }
    }
    enabledAttributes_ = used;
    dirty_ &= ~dirty::vertexInput;
    // A draw from user memory leaves stream 0 pointing at the scratch buffer.
    if (call.userVertices) dirty_ |= dirty::vertexInput;
}

// Applies everything the draw needs, in a fixed order. Targets come first, since incomplete
// targets skip the draw; the program pair comes next, because a change of pair re-dirties
// constants, alpha test and viewport. Render states, samplers, textures, vertex input and indices
// follow. Returns false to skip the draw without an error.
bool GlBackend::prepareDraw(const pfDrawCall& call) {
    if (dirty_ & dirty::targets) applyTargets();
    if (!targetsComplete_) return false;
    if (!state_.vertexProgram || !state_.pixelProgram) {
        reportOnce(reportedPrograms_, "a draw needs a vertex and a pixel program");
        return false;
    }
    bool changed = false;
    // The alpha-tested form only where the test can discard something.
    bool alphaTest = state_.renderState(pfRenderState::alphaTestEnable) &&
                     state_.renderState(pfRenderState::alphaFunc) != pfCmp::always;
    if (!programs_.use(*state_.vertexProgram, *state_.pixelProgram, alphaTest, changed)) {
        return false;
    }
    if (changed) {
        dirty_ |=
            dirty::vertexConstants | dirty::pixelConstants | dirty::alphaTest | dirty::viewport;
    }
    if (dirty_ & (dirty::vertexConstants | dirty::pixelConstants)) {
        // Constants are uploaded after use, so they land in the program that was just made
        // current.
        programs_.uploadConstants(state_, dirty_ & dirty::vertexConstants,
                                  dirty_ & dirty::pixelConstants);
        dirty_ &= ~(dirty::vertexConstants | dirty::pixelConstants);
    }
    if (dirty_ & dirty::viewport) {
        const pfViewport& v = state_.viewport;
        gl_.Viewport(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
        gl_.DepthRange(v.minZ, v.maxZ);
        // The program receives the reciprocal of the viewport's width and height; an 800 by 600
        // viewport gives 0.00125 and about 0.00167.
        programs_.uploadHalfPixel(1.0f / float(v.width), 1.0f / float(v.height));
        dirty_ &= ~dirty::viewport;
    }
    applyRenderStates();
    // Shifting the mask while walking the units consumes it, so it ends at zero and each dirty
    // sampler is applied once.
    for (uint32_t unit = 0; dirtySamplers_; ++unit, dirtySamplers_ >>= 1) {
        if (dirtySamplers_ & 1) applySampler(unit);
    }
    // Unsent level data of each newly set texture goes to GL before binding. These uploads bind on
    // unit 0 and set its dirty bit, which the bind loop below then repairs; that loop must run
    // second because it consumes dirtyTextures_.
    for (uint32_t unit = 0; unit < pfSamplerCount; ++unit) {
        pfBaseTexture* texture = state_.textures[unit];
        if ((dirtyTextures_ >> unit & 1) && texture && !texture->allLevelsSent())
            texture->sendUnsentLevels();
    }
    for (uint32_t unit = 0; dirtyTextures_; ++unit, dirtyTextures_ >>= 1) {
        if (dirtyTextures_ & 1) applyTexture(unit);
    }
    // User vertices are copied into the scratch buffer on every such draw, and vertex input is
    // always rebuilt then, because stream 0 must point at the scratch buffer.
    if (call.userVertices) {
        bindArrayBuffer(userVertices_);
        gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(call.userVertexBytes), call.userVertices,
                       GL_STREAM_DRAW);
    }
    if ((dirty_ & dirty::vertexInput) || call.userVertices) applyVertexInput(call);
    // User indices go through their own scratch element buffer, holding vertexCount indices of 2
    // or 4 bytes each. The indices group is marked dirty, so the next buffer-based draw rebinds
    // the device's index buffer.
    if (call.userIndices) {
        uint32_t size = call.userIndexFormat == pfFormat::index32 ? 4 : 2;
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, userIndices_);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(call.vertexCount) * size,
                       call.userIndices, GL_STREAM_DRAW);
        dirty_ |= dirty::indices;
    } else if (dirty_ & dirty::indices) {
        // The element binding belongs to the one vertex array, which never changes, so a single
        // bind lasts until the next index change.
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, state_.indices ? state_.indices->native.name : 0);
        dirty_ &= ~dirty::indices;
    }
    return true;
}

// User indices start at offset 0 of their scratch buffer. Buffer indices start call.start indices
// in, so a start of 6 with 16-bit indices reads from byte 12, and baseVertex is added to each
// index. Non-indexed user draws start at vertex 0 of the scratch copy.
void GlBackend::draw(const pfDrawCall& call) {
    if (!prepareDraw(call)) return;
    GLenum mode = modeOf(call.type);
    if (call.userIndices) {
        GLenum type =
            call.userIndexFormat == pfFormat::index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        gl_.DrawElementsBaseVertex(mode, GLsizei(call.vertexCount), type, nullptr, 0);
    } else if (call.indexed) {
        bool wide = state_.indices->desc().format == pfFormat::index32;
        uintptr_t offset = uintptr_t(call.start) * (wide ? 4 : 2);
        gl_.DrawElementsBaseVertex(mode, GLsizei(call.vertexCount),
                                   wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                   reinterpret_cast<const void*>(offset), call.baseVertex);
    } else {
        gl_.DrawArrays(mode, call.userVertices ? 0 : GLint(call.start), GLsizei(call.vertexCount));
    }
}

// Each rect limits the clears through the scissor box, so a count of 0 clears nothing. Colour is
// cleared only on slots that hold a target, and depth and stencil on whatever is attached at those
// points.
void GlBackend::clear(const pfRect* rects, uint32_t count, uint32_t flags, pfColour colour, float z,
                      uint32_t stencil) {
    if (dirty_ & dirty::targets) applyTargets();
    if (!targetsComplete_) return;
    // Clears write whatever the masks say; the masks come back before the next draw.
    gl_.Enable(GL_SCISSOR_TEST);
    for (uint32_t i = 0; i < pfMaxRenderTargets; ++i) {
        gl_.ColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    gl_.DepthMask(GL_TRUE);
    gl_.StencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);
    GLfloat rgba[4];
    colourOf(colour, rgba);
    // The stencil value keeps its low 8 bits, matching the 0xFF write mask set above.
    GLint stencilValue = GLint(stencil & 0xFF);
    for (uint32_t r = 0; r < count; ++r) {
        const pfRect& rect = rects[r];
        gl_.Scissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        if (flags & pfClearFlag::target) {
            for (uint32_t i = 0; i < pfMaxRenderTargets; ++i) {
                if (state_.renderTargets[i]) gl_.ClearBufferfv(GL_COLOR, GLint(i), rgba);
            }
        }
        // Depth and stencil share one packed buffer: cleared apart, each clear has to keep the
        // other's bits, which on Mesa's software rasteriser costs a read and a write of every
        // pixel; cleared together it is one plain fill (half the frame's clear time there).
        const uint32_t depthStencil = pfClearFlag::zBuffer | pfClearFlag::stencil;
        if ((flags & depthStencil) == depthStencil) {
            gl_.ClearBufferfi(GL_DEPTH_STENCIL, 0, z, stencilValue);
        } else if (flags & pfClearFlag::zBuffer) {
            gl_.ClearBufferfv(GL_DEPTH, 0, &z);
        } else if (flags & pfClearFlag::stencil) {
            gl_.ClearBufferiv(GL_STENCIL, 0, &stencilValue);
        }
    }
    dirty_ |=
        dirty::scissorTest | dirty::scissorRect | dirty::colourMask | dirty::depth | dirty::stencil;
}

// Copies the back buffer texture to the window's default framebuffer, scaling it if the drawable
// size differs. It then swaps and rebinds the draw framebuffer, so later draws go to the device's
// targets.
void GlBackend::present() {
    pfSurface* backBuffer = device_.backBuffer();
    if (!backBuffer) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint w = GLint(backBuffer->desc().width), h = GLint(backBuffer->desc().height);
    const bool sameSize = w == width && h == height;
    if (presentCopy_.draw(backBuffer->native.name, sameSize, width, height)) {
        // The copy used a program, sampler, texture, viewport and fixed states of its own:
        // the engine's come back before the next draw. The targets stay attached.
        programs_.forgetCurrent();
        // Unit 0 gets its own sampler object back, whose parameters the copy left unchanged, so
        // dirtySamplers_ need not be set.
        gl_.BindSampler(0, samplers_[0]);
        // Unit 0 now holds the back buffer texture, and recording that lets applyTexture rebind
        // the device's texture correctly.
        bound_[0] = BoundTexture{backBuffer->native.name, GL_TEXTURE_2D};
        dirtyTextures_ |= 1;
        dirty_ |= dirty::depth | dirty::blend | dirty::raster | dirty::stencil | dirty::colourMask |
                  dirty::scissorTest | dirty::viewport;
    } else {
        // Without its program the driver's blit does the same copy, turned over on the way.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, backBuffer);
        gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
        gl_.Disable(GL_SCISSOR_TEST);
        // The destination y runs from height down to 0, which flips the image vertically. Linear
        // filtering is used only when scaling.
        gl_.BlitFramebuffer(0, 0, w, h, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                            sameSize ? GL_NEAREST : GL_LINEAR);
        dirty_ |= dirty::scissorTest;
    }
    SDL_GL_SwapWindow(window_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
}

// Blits colour between two surfaces through the read and blit framebuffers, leaving the draw
// framebuffer's attachments intact; depth formats are refused. The rects are passed as edges, so
// differing sizes scale. Only a linear filter blits linearly; any other filter blits nearest.
pfResult GlBackend::stretchRect(pfSurface& source, const pfRect& s, pfSurface& destination,
                                const pfRect& d, pfTextureFilter filter) {
    if (pfIsDepthFormat(source.desc().format) || pfIsDepthFormat(destination.desc().format)) {
        return pfResults::invalidCall;
    }
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &source);
    gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFramebuffer_);
    attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &destination);
    GLenum buffer = GL_COLOR_ATTACHMENT0;
    gl_.DrawBuffers(1, &buffer);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                        GL_COLOR_BUFFER_BIT,
                        filter == pfTextureFilter::linear ? GL_LINEAR : GL_NEAREST);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    dirty_ |= dirty::scissorTest;
    return pfResults::ok;
}

// Reads the whole source, at its own size, into the destination's CPU storage in the source
// format's GL layout. The rows come back tightly packed because of the pack alignment set in
// start.
pfResult GlBackend::readRenderTarget(pfSurface& source, pfSurface& destination) {
    const pfGlFormat& f = pfGetGlFormat(source.desc().format);
    if (!f.format || f.depthStencil) return pfResults::invalidCall;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &source);
    gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl_.ReadPixels(0, 0, GLsizei(source.desc().width), GLsizei(source.desc().height), f.format,
                   f.type, destination.storage.data());
    return pfResults::ok;
}

}  // namespace

// On failure, returns null and passes start's result back. The partly made backend is destroyed
// then, and its destructor releases whatever start created.
std::unique_ptr<pfDeviceBackend> pfCreateGlBackend(pfDevice& device, pfResult& result) {
    auto backend = std::make_unique<GlBackend>(device);
    result = backend->start();
    if (pfFailed(result)) return nullptr;
    return backend;
}

// Describes display 0 only. An unknown refresh rate of 0 becomes 60, and modes under 24 bits per
// pixel are dropped. Every mode is reported as x8r8g8b8, and if none remain, the desktop mode is
// the only one listed.
bool pfDescribeGlAdapter(pfAdapterInfo& adapter) {
    SDL_DisplayMode desktop;
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        fprintf(stderr, "graphics: no display: %s\n", SDL_GetError());
        return false;
    }
    auto refresh = [](int rate) { return rate > 0 ? uint32_t(rate) : 60u; };
    adapter.desktop = pfDisplayMode{uint32_t(desktop.w), uint32_t(desktop.h),
                                    refresh(desktop.refresh_rate), pfFormat::x8r8g8b8};
    adapter.modes.clear();
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < 24) continue;
        adapter.modes.push_back(pfDisplayMode{uint32_t(mode.w), uint32_t(mode.h),
                                              refresh(mode.refresh_rate), pfFormat::x8r8g8b8});
    }
    if (adapter.modes.empty()) adapter.modes.push_back(adapter.desktop);
    pfDescribeStandardCaps(adapter.caps);
    pfDescribeGlFormats(adapter);
    return true;
}
