/*
 * Prepares and draws one 2D visual: a sprite quad with optional child quads, or a raw vertex list,
 * either flat on screen or projected through a placement's camera. update copies the visual's
 * state into frames[fb], so each frame buffer has its own snapshot. It then pushes a sort-keyed
 * draw entry. Later, draw reads that same snapshot, builds the geometry in the renderer's shared
 * dynamic ring, sets the render states and restores them afterwards. Movie textures are released
 * and flagged as lost under lock_ on device loss, and update and draw return early while
 * movieTexturesLost is set.
 */
#include "engine/scene/wsVisual2dContext.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsMatrix4.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

const elBlockPoolWarmEntry kWarm{19, &wsVisual2dContext::warm};

elVec4 multiply(const elVec4& a, const elVec4& b) {
    // Component-wise product, used to apply tint and colour alpha together.
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// 0xRRGGBBAA to 0xAARRGGBB.
uint32_t toArgb(uint32_t rgba) { return rgba >> 8 | rgba << 24; }

// Corner c rotated by the sine and cosine of the turn.
// With the sine and cosine of -angle: on the screen, whose y runs down, a positive angle turns
// clockwise, the way the HUD's arrows measure their directions.
elVec2 rotate(const elVec2& c, float sine, float cosine) {
    return {c.x * cosine + c.y * sine, c.y * cosine - c.x * sine};
}

// The perspective of a placement's camera and its right-handed view.
pfMatrix cameraViewProjection(const elCamera& camera) {
    // The camera looks one unit along its transform's row 2, with row 1 as up. The view is
    // multiplied before the projection.
    const pfMatrix projection =
        wsPerspectiveRH(camera.fov, camera.aspect, camera.nearDistance, camera.farDistance);
    const elVec3& eye = camera.position();
    const elVec3 target = eye + camera.transform.rows[2];
    const elVec3& upRow = camera.transform.rows[1];
    const pfVector3 from{eye.x, eye.y, eye.z};
    const pfVector3 at{target.x, target.y, target.z};
    const pfVector3 up{upRow.x, upRow.y, upRow.z};
    pfMatrix view, out;
    pfMatrixLookAtRH(&view, &from, &at, &up);
    pfMatrixMultiply(&out, &view, &projection);
    return out;
}

}  // namespace

wsVisual2dContext::wsVisual2dContext(const elTextureResource& set, elVisual2d* visual)
    : textureSetName(set),
      textureName(visual ? visual->texture : elTextureResource()),
      visual(visual) {
    // With no set name there is no texture and no movie, so update returns false on every call.
    if (!textureSetName.isValid()) return;
    const char* name = textureSetName.getString();
    // Names starting with "movies/" hold no texture set; isMovie selects the movie shader kinds in
    // update.
    if (std::strncmp(name, "movies/", 7) == 0) {
        isMovie = 1;
    } else {
        const std::string path = std::string("graphics/") + name + "/batchTextures.brres";
        wsTextureSetHandle handle(elTextureResource(path.c_str()), false);
        if (handle.isLoaded()) {
            // A named texture is looked up by name; with no name, the set's first texture is used.
            texture = textureName.isValid() ? handle->findTexture(textureName.getString())
                                            : handle->getTexture(0);
            // A texture the set lacks: nothing to draw, and no set held for it.
            if (!texture) return;
            textureSet = std::move(handle);
        }
    }
    // Reserving children on every frame buffer lets update's push_back fill up to kChildRoom
    // without reallocating.
    for (Frame& frame : frames) frame.children.reserve(kChildRoom);
}

wsVisual2dContext::~wsVisual2dContext() {
    unregisterLostDevice();
    textureSet.release();
    textureSetName.release();
    textureName.release();
}

void wsVisual2dContext::onLostDevice() {
    // The lock keeps device loss from racing other users of the movie textures.
    std::lock_guard<std::mutex> guard(lock_);
    if (!movie) return;
    for (pfBaseTexture*& planeTexture : movieTextures) pfSafeRelease(planeTexture);
}

bool wsVisual2dContext::onResetDevice() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!movie) return true;
    // The flag makes update and draw return early. Returning false reports that the reset is not
    // complete for this context.
    movieTexturesLost = 1;
    return false;
}

void wsVisual2dContext::advanceAnimation() {
    elVisual2d& v = *visual;
    // A single-frame animation turns animation off and resets the time.
    if (v.animFirstFrame == v.animLastFrame) {
        animationFrame = -1;
        animationTime = 0.0f;
        return;
    }
    // The first call only shows the first frame; time starts to count on the next call.
    if (animationFrame == -1) {
        animationFrame = v.animFirstFrame;
        return;
    }
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (device && !device->animationPaused)
        animationTime += device->getDisplayPeriod() * static_cast<float>(device->getTicks()) *
                         device->animationRate;
    // The time must go strictly past one frame time before a step.
    if (!(v.animFrameTime < animationTime)) return;
    // A frame time of 0 (or less) steps one frame an update: a remainder modulo 0 would stop the
    // animation for good.
    animationTime = v.animFrameTime > 0.0f ? std::fmod(animationTime, v.animFrameTime) : 0.0f;
    ++animationFrame;
    // Compared as unsigned, so with a last frame of 7, frame 8 wraps back to the first frame.
    if (static_cast<uint32_t>(animationFrame) > static_cast<uint32_t>(v.animLastFrame))
        animationFrame = v.animFirstFrame;
    // The visual's uv rectangle is recomputed only when the frame actually changed.
    if (animationFrame == v.currentFrame) return;
    v.currentFrame = animationFrame;
    elVisual2d::frameRect(animationFrame, v.columns, v.cellWidth, v.cellHeight, v.textureRect,
                          v.uvMin, v.uvMax);
}

uint32_t wsVisual2dContext::shaderKind(const Frame& frame, bool movie, int32_t movieKind) {
    // For a movie, movieKind alone picks between the two kinds. Otherwise the blend mode picks,
    // and for modes 3 and the default, the additive flag picks too.
    if (movie) return movieKind ? 46 : 47;
    switch (frame.blendMode) {
        case 3: return frame.additive ? 6 : 5;
        case 1: return 44;
        case 2: return 45;
        default: return frame.additive ? 4 : 1;
    }
}

bool wsVisual2dContext::update(uint32_t fb, elViewport& /*viewport*/, wsDrawList& drawList) {
    advanceAnimation();
    // No entry is pushed while movie textures are lost, so draw is not called for this frame.
    if (movieTexturesLost) return false;
    elVisual2d& v = *visual;
    Frame& f = frames[fb];
    f.drawnTexture = texture;
    if (!texture && !movie) return false;
    // A visual without vertices and with alpha below kInvisibleAlpha adds no entry.
    if (v.vertices.empty() && v.colour.w < kInvisibleAlpha) return false;
    if (movieFinished) v.movieFinished = 1;

    f.textureWidth = texture ? texture->width : 0.0f;
    f.textureHeight = texture ? texture->height : 0.0f;
    // Half a texel, added to both uv corners. A 256-wide texture adds 0.5/256 to u, and a zero
    // size (no texture) adds nothing.
    const float halfU = f.textureWidth > 0.0f ? 0.5f / f.textureWidth : 0.0f;
    const float halfV = f.textureHeight > 0.0f ? 0.5f / f.textureHeight : 0.0f;
    f.additive = v.additive;
    f.passFlagA = v.passFlagA;
    f.scaleAboutPivot = v.scaleAboutPivot;
    f.rotateAboutPoint = v.rotateAboutPoint;
    f.extraFlags[0] = v.extraFlags[0];
    f.extraFlags[1] = v.extraFlags[1];
    f.priority = v.drawOrder;
    f.position = v.position;
    f.cellSize = v.frameSize;
    f.scale = v.scale;
    f.pivot = v.pivot;
    f.rotationPoint = v.rotationPoint;
    f.uvMin = elVec2(v.uvMin.x + halfU, v.uvMin.y + halfV);
    f.uvMax = elVec2(v.uvMax.x + halfU, v.uvMax.y + halfV);
    f.anchor = v.anchor;
    f.angle = v.angle;
    f.colourMode = v.colourMode;
    f.colour = v.colour;
    f.secondColour = v.secondColour;
    f.primitiveMode = v.primitiveMode;
    f.shaderRotation[0] = v.uvCos;
    f.shaderRotation[1] = v.uvSin;
    f.shaderPivotTo = v.uvPivotTarget;
    f.shaderPivotFrom = v.uvPivotSource;
    f.wrapU = v.wrapU;
    f.wrapV = v.wrapV;
    f.blendMode = v.blendMode;
    f.blendParameter = v.blendParameter;
    // Fade is 0 unless the visual uses it; draw draws the viewport fade only when it is non-zero.
    f.fade = v.useFade ? v.fade : 0.0f;

    // Any placement marks the frame as placed. Only an active placement with a camera projects it;
    // any other placement clears the mark again.
    f.placed3d = v.placement ? 1 : 0;
    f.projected3d = 0;
    f.tint = elVec4(1.0f, 1.0f, 1.0f, 1.0f);
    const elVisual2dPlacement* placement = v.placement.get();
    if (placement && placement->active && placement->camera) {
        f.projected3d = 1;
        f.placementMatrix = placement->transform;
        f.tint = placement->tint;
        f.mirrored = placement->mirrored;
        f.depthTest = placement->depthTest;
        f.cullClockwise = placement->cullClockwise;
        f.cullCounterClockwise = placement->cullCounterClockwise;
        pfMatrix place = wsMatrix4From(placement->transform);
        // Mirroring flips y before the placement transform is applied.
        if (f.mirrored) {
            pfMatrix flip;
            pfMatrixIdentity(&flip);
            flip.m[1][1] = -1.0f;
            pfMatrixMultiply(&place, &flip, &place);
        }
        const pfMatrix viewProjection = cameraViewProjection(*placement->camera);
        // The placement comes first and then the camera's view-projection; draw uses the result as
        // the object matrix.
        pfMatrixMultiply(&f.viewProjection, &place, &viewProjection);
    } else if (placement) {
        f.placed3d = 0;
    }

    f.children.clear();
    // Children are copied with the same half-texel shift, so draw needs nothing from the visual.
    for (const elVisual2d::child* c = v.children.get(); c; c = c->next.get()) {
        Child copy;
        copy.uv[0] = c->uvRect[0] + halfU;
        copy.uv[1] = c->uvRect[1] + halfV;
        copy.uv[2] = c->uvRect[2] + halfU;
        copy.uv[3] = c->uvRect[3] + halfV;
        copy.offset = c->offset;
        copy.size = c->size;
        copy.newLine = c->newLine;
        f.children.push_back(copy);
    }
    f.vertices = v.vertices;

    // A frame counts as blended when its texture has kindTwo, when it is additive, or when any of
    // colour, second colour or tint has alpha other than 1.
    const bool blended = (texture && texture->kindTwo) || f.additive || f.colour.w != 1.0f ||
                         f.secondColour.w != 1.0f || f.tint.w != 1.0f;
    // The key's top bits hold the blended or opaque class. Below them come the alpha-test bit
    // (opaque kindOne textures only), the masked priority, the shader kind from bit 16, and the
    // texture's table slot masked to 8 bits from bit 8.
    uint64_t key = (blended ? kBlendedClass : kOpaqueClass) << kClassShift;
    if (!blended && texture && texture->kindOne) key |= kAlphaTestedBit;
    key |= uint64_t(static_cast<uint32_t>(f.priority) & kPriorityMask) << kPriorityShift;
    key |= uint64_t(shaderKind(f, isMovie, movieKind)) << 16;
    const uint32_t slot = texture ? static_cast<uint32_t>(texture->tableSlot) & 0xFF : 0;
    key |= uint64_t(slot) << 8;

    wsDrawEntry entry;
    entry.key = key;
    entry.context = this;
    entry.data[0] = static_cast<uint32_t>(f.priority);
    entry.data[1] = slot;
    // These pass flags come straight from the visual, except the view-rectangle flag, which marks
    // a projected frame.
    entry.data[2] = (v.passFlagA ? wsDraw2dClass::before3d : 0u) |
                    (f.projected3d ? wsDraw2dClass::inViewRectangle : 0u) |
                    (v.passFlagB ? wsDraw2dClass::after3d : 0u);
    drawList.push_back(entry);
    return true;
}

void wsVisual2dContext::anchorRect(int32_t anchor, float w, float h, float rect[4]) {
    // Anchors 0 to 8 form a 3×3 grid: column is anchor % 3 and row is anchor / 3. Anchor 4 with w
    // 100 and h 50 gives -50, -25, 50, 25, and anchor 8 gives -100, -50, 0, 0. Out-of-range
    // anchors leave a zero rectangle.
    rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
    if (anchor < 0 || anchor > 8) return;
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    rect[0] = -w * 0.5f * static_cast<float>(column);
    rect[2] = rect[0] + w;
    rect[1] = -h * 0.5f * static_cast<float>(row);
    rect[3] = rect[1] + h;
}

void wsVisual2dContext::draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) {
    if (movieTexturesLost) return;
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer) return;
    const Frame& f = frames[fb];
    wsShaderManager* manager = wsShaderManager::get();
    wsShader* shader = manager ? manager->getShader(entry.shaderId()) : nullptr;
    // The fade overlay is drawn first; only in this case does draw begin the shader itself.
    if (f.fade != 0.0f) {
        if (wsPostFxManager* postFx = wsPostFxManager::get())
            postFx->drawViewportFade(view, f.fade);
        if (shader) shader->begin(view);
    }
    const float c = f.shaderRotation[0];
    const float s = f.shaderRotation[1];
    pfMatrix textureMatrix;
    pfMatrixIdentity(&textureMatrix);
    textureMatrix.m[0][0] = c;
    textureMatrix.m[0][1] = -s;
    textureMatrix.m[1][0] = s;
    textureMatrix.m[1][1] = c;
    // Rotates by (c, s) and moves shaderPivotFrom onto shaderPivotTo, in row-vector form. With c
    // 1, s 0 and equal pivots, the matrix is the identity.
    textureMatrix.m[3][0] = f.shaderPivotTo.x - (s * f.shaderPivotFrom.y + c * f.shaderPivotFrom.x);
    textureMatrix.m[3][1] = s * f.shaderPivotFrom.x - c * f.shaderPivotFrom.y + f.shaderPivotTo.y;
    if (shader) {
        shader->setTextureMatrix(textureMatrix);
        // Blend modes 1 and 2 on screen get a pixel orthographic matrix. With left 0 and right
        // 639, x 0 maps to -1, and y is flipped so it runs down.
        if ((f.blendMode == 1 || f.blendMode == 2) && !f.projected3d) {
            // The view's own pixel rectangle, its right and bottom the last column and row.
            pfMatrix ortho{};
            ortho.m[0][0] = 2.0f / view.width;
            ortho.m[1][1] = 2.0f / -view.height;
            ortho.m[2][2] = 0.0090909f;
            ortho.m[3][0] = (view.left + view.right) / (view.left - view.right);
            ortho.m[3][1] = (view.top + view.bottom) / (view.bottom - view.top);
            ortho.m[3][2] = 0.090909f;
            ortho.m[3][3] = 1.0f;
            shader->setObject(ortho, this, nullptr, 0);
        } else if (f.projected3d) {
            shader->setObject(f.viewProjection, this, nullptr, 0);
        } else {
            pfMatrix unused;
            pfMatrixIdentity(&unused);
            shader->setObject(unused, this, nullptr, -1);
        }
    }
    // Only a wrap mode of 1 wraps; every other value clamps.
    renderer->setSamplerAddress(0, f.wrapU == 1 ? pfAddress::wrap : pfAddress::clamp,
                                f.wrapV == 1 ? pfAddress::wrap : pfAddress::clamp);
    pfBaseTexture* image = f.drawnTexture ? f.drawnTexture->texture.load() : nullptr;
    // Vertex-list visuals skip the anchor, scale, rotation, children and the state changes below.
    if (!f.vertices.empty()) {
        drawVertices(f, image);
        return;
    }

    // cellSize is a fraction of the texture, turned into pixels here. Scale is applied here unless
    // it is applied about the pivot below.
    float width = f.cellSize.x * f.textureWidth;
    float height = f.cellSize.y * f.textureHeight;
    if (!f.scaleAboutPivot) {
        width *= f.scale.x;
        height *= f.scale.y;
    }
    float rect[4];
    anchorRect(f.anchor, width, height, rect);
    // Edges are floored to whole pixels before any scaling or rotation.
    for (float& edge : rect) edge = std::floor(edge);
    elVec2 corners[4] = {
        {rect[0], rect[1]}, {rect[2], rect[1]}, {rect[2], rect[3]}, {rect[0], rect[3]}};
    if (f.scaleAboutPivot) {
        // Each corner is scaled about the pivot in absolute space, then made relative again. With
        // pivot and position at (100,100), corner (10,0) and scale 2, the corner becomes (20,0).
        for (elVec2& corner : corners) {
            const elVec2 placed = f.position + corner;
            const elVec2 scaled(f.pivot.x + (placed.x - f.pivot.x) * f.scale.x,
                                f.pivot.y + (placed.y - f.pivot.y) * f.scale.y);
            corner = scaled - f.position;
        }
    }
    const bool turned = f.angle != 0.0f;
    // rotate is passed the sine and cosine of -angle. For an angle of π/2, the corner (1,0)
    // becomes (0,1): right turns to down, which is clockwise on screen.
    const float sine = std::sin(-f.angle);
    const float cosine = std::cos(-f.angle);
    // The turn's centre relative to the sprite's position.
    const elVec2 centre = f.rotateAboutPoint ? f.rotationPoint - f.position : elVec2();
    auto place = [&](const elVec2& corner) {
        if (!turned) return corner + f.position;
        return rotate(corner - centre, sine, cosine) + centre + f.position;
    };

    // One quad for the sprite plus one per child, all in the renderer's shared ring.
    const uint32_t quads = static_cast<uint32_t>(f.children.size()) + 1;
    wsDynamicGeometry geometry;
    renderer->ring.alloc(geometry, quads * 4, kVertexDeclarationImmediate, quads * 6);
    if (!geometry.valid) return;

    elVec4 cornerColours[4];
    // Mode 1 gives a top-to-bottom gradient (corners 0 and 1, then 2 and 3), and mode 2 a
    // left-to-right one (0 and 3, then 1 and 2). Any other mode uses the product of both colours;
    // every mode is multiplied by the tint, which is white when there is no projection.
    switch (f.colourMode) {
        case 1:
            cornerColours[0] = cornerColours[1] = multiply(f.colour, f.tint);
            cornerColours[2] = cornerColours[3] = multiply(f.secondColour, f.tint);
            break;
        case 2:
            cornerColours[0] = cornerColours[3] = multiply(f.colour, f.tint);
            cornerColours[1] = cornerColours[2] = multiply(f.secondColour, f.tint);
            break;
        default:
            for (elVec4& colour : cornerColours)
                colour = multiply(multiply(f.colour, f.secondColour), f.tint);
            break;
    }
    uint32_t packed[4];
    for (int i = 0; i < 4; ++i) packed[i] = packColourARGB(cornerColours[i]);

    auto* out = static_cast<wsImmediateVertex*>(geometry.vertices);
    auto writeQuad = [&](const elVec2(&quad)[4], const float uv[4]) {
        // uv holds min u, min v, max u, max v, spread over corners in the order top-left,
        // top-right, bottom-right, bottom-left.
        const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
        const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
        for (int i = 0; i < 4; ++i) {
            const elVec2 p = place(quad[i]);
            *out++ = {p.x, p.y, 0.0f, us[i], vs[i], packed[i]};
        }
    };
    const float spriteUv[4] = {f.uvMin.x, f.uvMin.y, f.uvMax.x, f.uvMax.y};
    writeQuad(corners, spriteUv);
    elVec2 pen = corners[0];
    for (const Child& child : f.children) {
        // The first child, and any child marked newLine, starts at the sprite's top-left corner.
        // Every other child starts at the previous child's origin, so its offset is relative to
        // that child.
        const elVec2 start = child.newLine || &child == f.children.data() ? corners[0] : pen;
        const elVec2 at(start.x + child.offset.x * f.scale.x, start.y + child.offset.y * f.scale.y);
        // Child sizes are texture fractions in pixels, always scaled, even when the sprite's scale
        // was applied about the pivot.
        const float w = child.size.x * f.textureWidth * f.scale.x;
        const float h = child.size.y * f.textureHeight * f.scale.y;
        const elVec2 quad[4] = {at, {at.x + w, at.y}, {at.x + w, at.y + h}, {at.x, at.y + h}};
        writeQuad(quad, child.uv);
        pen = at;
    }
    for (uint32_t k = 0; k < quads; ++k)
        wsWriteQuadIndices(geometry.indices + k * 6, geometry.firstVertex + 4 * k);
    renderer->ring.unlock();

    if (f.additive) {
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::one);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
    }
    // Depth testing applies only to projected frames that ask for it; the cull modes come from the
    // placement copy.
    if (f.projected3d && f.depthTest) {
        renderer->setRenderState(pfRenderState::zEnable, 1);
        renderer->setRenderState(pfRenderState::zFunc, pfCmp::lessEqual);
    }
    if (f.cullClockwise) renderer->setRenderState(pfRenderState::cullMode, pfCull::cw);
    if (f.cullCounterClockwise) renderer->setRenderState(pfRenderState::cullMode, pfCull::ccw);
    const uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
    const uint32_t none = static_cast<uint32_t>(pfTextureFilter::none);
    const uint32_t point = static_cast<uint32_t>(pfTextureFilter::point);
    renderer->setSamplerFilter(0, linear, linear, none, 0.0f, 1);
    renderer->ring.draw(*renderer, image, pfPrimitiveType::triangleList, geometry,
                        geometry.firstIndex, quads * 2);
    renderer->countDraw(wsRenderer::kDraw2d, quads * 2);

    // Blend, depth, cull and the point filter are put back each time, so the next entry starts
    // from these states.
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::zEnable, 0);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::always);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::none);
    renderer->setSamplerFilter(0, point, point, none, 0.0f, 1);
}

void wsVisual2dContext::drawVertices(const Frame& f, pfBaseTexture* image) {
    wsRenderer* renderer = wsRenderer::get();
    const uint32_t count = static_cast<uint32_t>(f.vertices.size());
    // Strips and fans need three vertices for a triangle; fewer draw nothing.
    const uint32_t triangles = f.primitiveMode == elVisual2d::kList ? count / 3
                               : count >= 3                         ? count - 2
                                                                    : 0;
    if (triangles == 0) return;
    wsDynamicGeometry geometry;
    renderer->ring.alloc(geometry, count, kVertexDeclarationImmediate, triangles * 3);
    if (!geometry.valid) return;
    auto* out = static_cast<wsImmediateVertex*>(geometry.vertices);
    for (const elVisual2dVertex& v : f.vertices)
        *out++ = {f.position.x + v.x, f.position.y + v.y, 0.0f, v.u, v.v, toArgb(v.colour)};
    uint32_t* index = geometry.indices;
    const uint32_t base = geometry.firstVertex;
    for (uint32_t t = 0; t < triangles; ++t) {
        uint32_t a, b, c;
        // Each triangle's second and third source vertices are emitted swapped. Strips use t, t+2,
        // t+1 for every t, and fans share vertex 0.
        switch (f.primitiveMode) {
            case elVisual2d::kFan: a = 0, b = t + 2, c = t + 1; break;
            case elVisual2d::kList: a = 3 * t, b = 3 * t + 2, c = 3 * t + 1; break;
            default: a = t, b = t + 2, c = t + 1; break;
        }
        *index++ = base + a;
        *index++ = base + b;
        *index++ = base + c;
    }
    renderer->ring.unlock();
    if (f.additive) {
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::one);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
    }
    renderer->ring.draw(*renderer, image, pfPrimitiveType::triangleList, geometry,
                        geometry.firstIndex, triangles);
    renderer->countDraw(wsRenderer::kDraw2d, triangles);
    // Only the blend states are restored here; drawVertices leaves sampler, depth and cull as they
    // were.
    if (f.additive) {
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    }
}
