// The passes' view set-up, draw-list order and draw states.
#include <cmath>
#include <cstring>

#include "engine/graphics/wsMatrix4.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// The key's draw-state flags, compared in its upper 32 bits by sameDrawState.
constexpr uint32_t kStateBits =
    wsDrawKey::depthPriming | wsDrawKey::opaque | wsDrawKey::stencilWrite | wsDrawKey::stencilTest |
    wsDrawKey::screenSpace | wsDrawKey::blended | wsDrawKey::depthOnly | wsDrawKey::alphaTested;
// Compared in the key's lower 32 bits, together with kStateBits, by sameDrawState.
constexpr uint32_t kShaderBits = 0x00FF0000;

// Gives the filter enum's underlying value as the uint32_t that setSamplerFilter is called with.
uint32_t filter(pfTextureFilter value) { return static_cast<uint32_t>(value); }

// A stable merge sort that needs only "a goes before b" (no strict weak order: a NaN depth
// leaves its entry where the merge puts it, never out of bounds).
template <class Before>
void mergeSort(wsDrawEntry* first, size_t count, vectorfast<wsDrawEntry>& scratch, Before before) {
    // Zero or one entry is already in order, and scratch is then left untouched.
    if (count < 2) return;
    // Scratch only grows, so once it is large enough the three sorts in sortDrawLists reuse it
    // without resizing.
    if (scratch.size() < count) scratch.resize(count);
    wsDrawEntry* from = first;
    wsDrawEntry* to = scratch.data();
    // Bottom-up: runs of width 1, 2, 4 and so on are merged in pairs, and each pass writes from
    // one buffer into the other. A count of 5 takes three passes.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            // Clamping covers a last run shorter than width. When a run has no right half, b
            // starts at right and the left run is copied as it is.
            const size_t middle = left + width < count ? left + width : count;
            const size_t right = left + 2 * width < count ? left + 2 * width : count;
            size_t a = left, b = middle, out = left;
            // Taking from the right only when it strictly goes before the left keeps equal entries
            // in input order, which is what makes the sort stable.
            while (a < middle && b < right)
                to[out++] = before(from[b], from[a]) ? from[b++] : from[a++];
            while (a < middle) to[out++] = from[a++];
            while (b < right) to[out++] = from[b++];
        }
        // The next pass reads what this pass wrote.
        wsDrawEntry* swap = from;
        from = to;
        to = swap;
    }
    // After an odd number of passes the result sits in scratch and must be copied back. Count 5
    // takes three passes and is copied, while count 4 takes two and ends in first.
    if (from != first) std::memcpy(first, from, count * sizeof(wsDrawEntry));
}

pfVector3 vector(const elVec3& v) { return {v.x, v.y, v.z}; }

// Right-handed view from the transform's position along its z row, with its y row up.
pfMatrix lookAlong(const elMatrix34& camera) {
    // Row 3 is the eye, and the target is the eye plus the z row.
    const pfVector3 eye = vector(camera.rows[3]);
    const pfVector3 at = vector(camera.rows[3] + camera.rows[2]);
    const pfVector3 up = vector(camera.rows[1]);
    pfMatrix view;
    pfMatrixLookAtRH(&view, &eye, &at, &up);
    return view;
}

}  // namespace

// Every other bit of the two keys is ignored, so entries that differ only outside kStateBits and
// kShaderBits count as one state.
bool wsRenderer::sameDrawState(uint64_t a, uint64_t b) {
    const uint32_t highA = static_cast<uint32_t>(a >> 32);
    const uint32_t highB = static_cast<uint32_t>(b >> 32);
    return ((highA ^ highB) & kStateBits) == 0 &&
           ((static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) & kShaderBits) == 0;
}

void wsRenderer::sortDrawLists(wsViewportRenderData& view) {
    wsDrawList& list = view.drawList3d;
    if (!list.empty()) {
        // Sorts the whole 3D list by the full 64-bit key, ascending; equal keys keep their
        // submission order.
        mergeSort(list.data(), list.size(), sortScratch_,
                  [](const wsDrawEntry& a, const wsDrawEntry& b) { return a.key < b.key; });
        // The first blended entry, by halving.
        size_t low = 0, high = list.size();
        // The halving assumes that, in the sorted list, the test keyHigh() >= blended fails up to
        // some point and then holds to the end. For example, with high flags [opaque, opaque,
        // blended, blended], it visits middle 2 (high becomes 2), then middle 1 (low becomes 2),
        // and gives 2. When no entry is blended, the result is size().
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (list[middle].keyHigh() >= wsDrawKey::blended) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        // When nothing is blended this equals size(), so the sort below gets a count of 0 and
        // returns at once.
        view.firstTransparent = static_cast<uint32_t>(low);
        // Blended entries by their order value, then from far to near.
        mergeSort(list.data() + low, list.size() - low, sortScratch_,
                  [](const wsDrawEntry& a, const wsDrawEntry& b) {
                      // Bits 24 to 45 of the key are compared first; only ties fall through to
                      // depth.
                      const uint64_t ka = a.key >> 24 & 0x3FFFFF;
                      const uint64_t kb = b.key >> 24 & 0x3FFFFF;
                      if (ka != kb) return ka < kb;
                      // Larger depth goes first. Entries equal in both keep their order from the
                      // full-key sort.
                      return a.depth > b.depth;
                  });
    }
    // Sorts by data[2], then data[0], then data[1]. This runs even when the 3D list is empty.
    mergeSort(view.drawList2d.data(), view.drawList2d.size(), sortScratch_,
              [](const wsDrawEntry& a, const wsDrawEntry& b) {
                  if (a.data[2] != b.data[2]) return a.data[2] < b.data[2];
                  if (a.data[0] != b.data[0]) return a.data[0] < b.data[0];
                  return a.data[1] < b.data[1];
              });
    view.sorted = 1;
}

void wsRenderer::applyDrawState(const wsDrawEntry& entry, wsViewportRenderData& view) {
    wsShaderManager* shaders = wsShaderManager::get();
    // If there is no manager or no shader, begin is skipped, but every render state below is still
    // set.
    if (wsShader* shader = shaders ? shaders->getShader(entry.shaderId()) : nullptr)
        shader->begin(view);
    wsShader::resetMaterialCache();
    const uint32_t key = entry.keyHigh();
    setRenderState(pfRenderState::lighting, 0);
    setRenderState(pfRenderState::zEnable, 1);
    // Screen-space draws use no culling, always pass the depth test, write no depth and clamp
    // texture addresses. The third filter argument is point rather than linear.
    if (key & wsDrawKey::screenSpace) {
        setRenderState(pfRenderState::cullMode, pfCull::none);
        setRenderState(pfRenderState::zFunc, pfCmp::always);
        setRenderState(pfRenderState::zWriteEnable, 0);
        setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
        setSamplerFilter(0, filter(pfTextureFilter::linear), filter(pfTextureFilter::linear),
                         filter(pfTextureFilter::point), 0.0f, 1);
    } else {
        setRenderState(pfRenderState::cullMode, pfCull::cw);
        setRenderState(pfRenderState::zFunc, pfCmp::lessEqual);
        setRenderState(pfRenderState::zWriteEnable, 1);
        setSamplerAddress(0, pfAddress::wrap, pfAddress::wrap);
        setSamplerFilter(0, filter(pfTextureFilter::linear), filter(pfTextureFilter::linear),
                         filter(pfTextureFilter::linear), 0.0f, 1);
    }
    // The blend factors are set for every entry, so they are already in place whenever a branch
    // below turns blending on.
    setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    // Blended and stencil entries turn depth writes off even for world-space draws. For stencil
    // entries, the block below overwrites alphaRef.
    if (key & (wsDrawKey::blended | wsDrawKey::stencilWrite | wsDrawKey::stencilTest)) {
        setRenderState(pfRenderState::alphaBlendEnable, 1);
        setRenderState(pfRenderState::alphaTestEnable, 1);
        setRenderState(pfRenderState::zWriteEnable, 0);
        setRenderState(pfRenderState::alphaRef, 1);
    } else if (key & (wsDrawKey::alphaTested | wsDrawKey::depthPriming)) {
        setRenderState(pfRenderState::alphaBlendEnable, 0);
        setRenderState(pfRenderState::alphaTestEnable, 1);
        setRenderState(pfRenderState::alphaFunc, pfCmp::greaterEqual);
        // When both bits are set, depthPriming decides the reference.
        setRenderState(pfRenderState::alphaRef, key & wsDrawKey::depthPriming ? 223 : 127);
    } else {
        setRenderState(pfRenderState::alphaBlendEnable, 0);
        setRenderState(pfRenderState::alphaTestEnable, 0);
    }
    if (key & (wsDrawKey::stencilWrite | wsDrawKey::stencilTest)) {
        const bool write = key & wsDrawKey::stencilWrite;
        setRenderState(pfRenderState::stencilEnable, 1);
        setRenderState(pfRenderState::stencilFunc, pfCmp::greater);
        setRenderState(pfRenderState::stencilRef, 16);
        setRenderState(pfRenderState::stencilMask, 0x7F);
        // Writers replace the stencil value on pass, while testers keep it. Both compare against
        // reference 16 under mask 0x7F.
        setRenderState(pfRenderState::stencilPass,
                       write ? pfStencilOp::replace : pfStencilOp::keep);
        setRenderState(pfRenderState::stencilWriteMask, 0x7F);
        // Writers take the view's alphaReference; testers keep 1, the value from the blend branch.
        setRenderState(pfRenderState::alphaRef, write ? view.alphaReference : 1);
    } else {
        setRenderState(pfRenderState::stencilEnable, 0);
    }
    // Depth-only and depth-priming draws turn colour writes off; depth state comes from the
    // branches above.
    const bool colourOff = key & (wsDrawKey::depthOnly | wsDrawKey::depthPriming);
    setRenderState(pfRenderState::colorWriteEnable, colourOff ? 0 : pfColorWrite::all);
}

void wsRenderer::computeViewportMatrices(wsViewportRenderData& view) {
    view.view = lookAlong(view.cameraTransform);
    view.previousView = lookAlong(view.previousCameraTransform);
    // The orthographic width is 2 × orthoHalfHeight × aspect: a half-height of 5 at aspect 1.6
    // gives 16 × 10. The previous projection is the current one, and previousFov is not used here.
    if (view.orthographic) {
        pfMatrixOrthoRH(&view.projection, 2.0f * view.orthoHalfHeight * view.aspect,
                        2.0f * view.orthoHalfHeight, view.nearPlane, view.farPlane);
        view.previousProjection = view.projection;
    } else {
        view.projection = wsPerspectiveRH(view.fov, view.aspect, view.nearPlane, view.farPlane);
        view.previousProjection =
            wsPerspectiveRH(view.previousFov, view.aspect, view.nearPlane, view.farPlane);
    }
    pfMatrixMultiply(&view.viewProjection, &view.view, &view.projection);
    pfMatrixMultiply(&view.previousViewProjection, &view.previousView, &view.previousProjection);
    // A projection that cannot be inverted leaves identity here rather than stopping the set-up.
    if (!pfMatrixInverse(&view.inverseProjection, nullptr, &view.projection))
        pfMatrixIdentity(&view.inverseProjection);
    if (!pfMatrixInverse(&view.inverseViewProjection, nullptr, &view.viewProjection))
        pfMatrixIdentity(&view.inverseViewProjection);
    // Layer settings receive copies of the finished matrices, so this must come after the
    // inversions.
    wsRenderLayerSettings& settings = view.layerSettings;
    settings.projection = view.projection;
    settings.inverseProjection = view.inverseProjection;
    settings.inverseViewProjection = view.inverseViewProjection;
    settings.previousViewProjection = view.previousViewProjection;
    settings.viewProjection = view.viewProjection;

    float backWidth, backHeight;
    {
        // The back-buffer size is read under displayLock, the same lock executeCommand's level
        // set-up reads it under.
        std::lock_guard<std::mutex> lock(displayLock);
        backWidth = static_cast<float>(presentParameters.backBufferWidth);
        backHeight = static_cast<float>(presentParameters.backBufferHeight);
    }
    // A zero-sized back buffer leaves reposition as it was. For example, a 640×360 view at (640,
    // 0) on 1280×720 gives {0.5, 0.5, 0.5, 0}.
    if (backWidth > 0.0f && backHeight > 0.0f)
        view.reposition = {view.width / backWidth, view.height / backHeight, view.left / backWidth,
                           view.top / backHeight};
    for (int set = 0; set < 2; ++set) {
        const wsViewportRenderData::Fog& fog = view.fogs[set];
        wsViewportRenderData::FogConstants& constants = view.fogConstants[set];
        // Reset first, so a disabled fog set leaves all-zero constants.
        constants = wsViewportRenderData::FogConstants{};
        if (!fog.enabled) continue;
        const float range = fog.end - fog.start;
        // The second parameter is 1/(end − start): start 10 and end 110 give 0.01. Equal start and
        // end give 0 instead of dividing by zero.
        constants.params = {fog.start, range != 0.0f ? 1.0f / range : 0.0f, 0.0f, 0.0f};
        constants.colour = {fog.colour.x, fog.colour.y, fog.colour.z, fog.colour.w};
        constants.height = {fog.height, 0.000001f, 0.0f, 0.0f};
    }
}

void wsRenderer::beginScreenOverlay() {
    const ScreenSize size = getScreenSize(0);
    // A temporary view covers screen 0 in pixels. It carries a 60-degree perspective so that
    // computeViewportMatrices and the overlay shader's begin have full matrices.
    wsViewportRenderData overlay(false);
    overlay.width = static_cast<float>(size.width);
    overlay.height = static_cast<float>(size.height);
    overlay.right = overlay.width - 1.0f;
    overlay.bottom = overlay.height - 1.0f;
    overlay.fov = 60.0f;
    overlay.previousFov = 60.0f;
    // A zero height keeps the aspect at 1, so the projection never divides by zero.
    overlay.aspect = size.height ? overlay.width / overlay.height : 1.0f;
    overlay.nearPlane = 0.1f;
    overlay.farPlane = 1000.0f;
    computeViewportMatrices(overlay);
    wsShaderManager* shaders = wsShaderManager::get();
    if (wsShader* shader = shaders ? shaders->getShader(wsShaderManager::kScreenOverlay) : nullptr)
        shader->begin(overlay);
    // The viewport keeps its default origin and spans screen 0's full size.
    pfViewport viewport;
    viewport.width = size.width;
    viewport.height = size.height;
    device->setViewport(viewport);
    // Overlays blend by source alpha without alpha or depth testing, depth writes or culling, so
    // later draws cover earlier ones.
    setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    setRenderState(pfRenderState::alphaBlendEnable, 1);
    setRenderState(pfRenderState::alphaTestEnable, 0);
    setRenderState(pfRenderState::lighting, 0);
    setRenderState(pfRenderState::cullMode, pfCull::none);
    setRenderState(pfRenderState::zFunc, pfCmp::always);
    setRenderState(pfRenderState::zWriteEnable, 0);
    setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
}
