/*
 * Records debug lines, shapes and triangles into per-frame buffers, then turns one buffer into
 * immediate-mode draws. Each draw call records into the buffer that recordingBuffer picks for the
 * calling thread, using that buffer's current colour. The helper thread has its own buffer, which
 * mergeHelperBuffer appends to the current frame buffer. advanceFrame selects and clears the next
 * frame buffer. render3d and render2d later read a buffer by index, fill one ring allocation and
 * issue one draw per primitive kind.
 */
#include "engine/graphics/wsDrawPrim.h"

#include <cmath>
#include <new>

#include "engine/core/wsThreadProxy.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderer.h"
#include "platform/kernel/pfThread.h"

namespace {

constexpr uint32_t kLineRoom = 32;
constexpr uint32_t kLine2dRoom = 64;
constexpr uint32_t kShapeRoom = 32;
// Rim steps: a full circle and a half circle of 64 points, an ellipse of 66.
constexpr float kCircleStep = 0.0997331f;
constexpr float kHalfCircleStep = 0.04986655f;
constexpr float kHalfCircleStart = -1.5707964f;
// 65 ellipse steps reach about 6.188, short of a full turn; the triangle fan closes the gap back
// to the first point.
constexpr float kEllipseStep = 0.09519978f;
// The twelve edges of a box as pairs of its corners (corner bit 0: +x, bit 1: +y, bit 2: +z).
constexpr uint32_t kBoxEdges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3,
                                    4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
const elVec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

elVec3 flat(const elVec2& p) { return elVec3(p.x, p.y, 0.0f); }

// Rows 0 to 2 are the axes, scaled by the point's coordinates, and row 3 is the translation, so
// (0, 0, 0) maps to rows[3].
elVec3 transformPoint(const elMatrix34& m, const elVec3& p) {
    return m.rows[0] * p.x + m.rows[1] * p.y + m.rows[2] * p.z + m.rows[3];
}

template <typename List>
void appendAll(List& to, List& from) {
    for (auto& record : from) to.push_back(record);
    from.clear();
}

// Vertices and indices written in order into a ring allocation.
struct Writer {
    wsImmediateVertex* vertices;
    uint32_t* indices;
    uint32_t firstVertex;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;

    // Vertices get zero texture coordinates and the colour packed to A8R8G8B8. The returned number
    // counts from the start of this allocation.
    uint32_t vertex(const elVec3& p, const elVec4& colour) {
        vertices[vertexCount] = {p.x, p.y, p.z, 0.0f, 0.0f, packColourARGB(colour)};
        return vertexCount++;
    }
    // Indices are absolute: with firstVertex 100, local vertex 5 becomes index 105.
    void index(uint32_t v) { indices[indexCount++] = firstVertex + v; }
    void pair(uint32_t a, uint32_t b) {
        index(a);
        index(b);
    }
};

}  // namespace

void wsDrawPrimBuffer::reserve() {
    lines.reserve(kLineRoom);
    lines2d.reserve(kLine2dRoom);
    circles.reserve(kShapeRoom);
    halfCircles.reserve(kShapeRoom);
    boxes.reserve(kShapeRoom);
    triangles.reserve(kShapeRoom);
    triangles2d.reserve(kShapeRoom);
    ellipses.reserve(kShapeRoom);
}

void wsDrawPrimBuffer::release() {
    // Each list is replaced by a default-constructed one, whereas clear only empties it.
    lines = {};
    lines2d = {};
    circles = {};
    halfCircles = {};
    boxes = {};
    triangles = {};
    triangles2d = {};
    ellipses = {};
}

void wsDrawPrimBuffer::clear() {
    colour = kWhite;
    lines.clear();
    lines2d.clear();
    circles.clear();
    halfCircles.clear();
    boxes.clear();
    triangles.clear();
    triangles2d.clear();
    ellipses.clear();
}

void wsDrawPrim::create() {
    if (!getInstance()) new (std::nothrow) wsDrawPrim();
}

// The constructing thread is taken as the game thread, so create must run on it.
wsDrawPrim::wsDrawPrim() : gameThreadId_(pfCurrentThreadId()) {}

wsDrawPrimBuffer* wsDrawPrim::recordingBuffer() {
    const uint32_t self = pfCurrentThreadId();
    const uint32_t helper = g_helperThreadId.load();
    // Id 0 is never treated as the helper.
    if (helper != 0 && self == helper) return &buffers_[kHelperBuffer];
    // Any other thread gets null, which makes every recording call do nothing.
    if (self != gameThreadId_) return nullptr;
    // While the asynchronous loading render builds the frames it also moves and clears the
    // frame buffers.
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device && device->isAsyncRendering()) return nullptr;
    return &buffers_[current_];
}

void wsDrawPrim::setColour(const elVec4& colour) {
    wsDrawPrimBuffer* b = recordingBuffer();
    // While recording is off, the colour is left as it was.
    if (b && !b->recordingOff) b->colour = colour;
}

void wsDrawPrim::getColour(elVec4& colour) {
    wsDrawPrimBuffer* b = recordingBuffer();
    colour = b ? b->colour : kWhite;
}

void wsDrawPrim::drawLine(const elVec3& from, const elVec3& to) {
    wsDrawPrimBuffer* b = recordingBuffer();
    // A line with alpha 0 is not recorded; the shape calls below record whatever the colour is.
    if (!b || b->recordingOff || b->colour.w == 0.0f) return;
    b->lines.push_back({b->colour, from, to});
}

void wsDrawPrim::drawAxes(const elMatrix34& transform) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    // Each line runs from row 3 to row 3 plus an axis row: x red, y green, z blue. The buffer's
    // colour is not used.
    const elVec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int axis = 0; axis < 3; ++axis)
        b->lines.push_back(
            {colours[axis], transform.rows[3], transform.rows[3] + transform.rows[axis]});
}

void wsDrawPrim::drawBox(const elMatrix34& transform) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->boxes.push_back({b->colour, transform});
}

void wsDrawPrim::drawCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB,
                            bool spokes) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->circles.push_back({b->colour, centre, axisA, axisB, static_cast<uint8_t>(spokes ? 1 : 0)});
}

void wsDrawPrim::drawHalfCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->halfCircles.push_back({b->colour, centre, axisA, axisB, 0});
}

void wsDrawPrim::drawSphere(const elVec3& centre, float radius) {
    // Three circles lie in the x-y, y-z and x-z planes, none with spokes.
    drawCircle(centre, elVec3(0, radius, 0), elVec3(radius, 0, 0), false);
    drawCircle(centre, elVec3(0, 0, radius), elVec3(0, radius, 0), false);
    drawCircle(centre, elVec3(radius, 0, 0), elVec3(0, 0, radius), false);
}

void wsDrawPrim::drawTriangleColoured(const elVec3& p0, const elVec3& p1, const elVec3& p2,
                                      const elVec4& c0, const elVec4& c1, const elVec4& c2) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->triangles.push_back({{c0, c1, c2}, {p0, p1, p2}});
}

void wsDrawPrim::drawTriangle(const elVec3& p0, const elVec3& p1, const elVec3& p2) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->triangles.push_back({{b->colour, b->colour, b->colour}, {p0, p1, p2}});
}

void wsDrawPrim::drawQuad(const elVec3& n, const elVec3& c, float size) {
    const float h = size / 2.0f;
    // The reference is z when |n.y| is at least 0.5, otherwise y, so the cross product never runs
    // along the normal's main direction.
    const elVec3 reference = std::fabs(n.y) >= 0.5f ? elVec3(0, 0, 1) : elVec3(0, 1, 0);
    elVec3 u;
    u.cross(n, reference);
    u *= h;
    const elVec3 v = reference * h;
    // For n (0, 1, 0) and size 2: h is 1, u is (1, 0, 0) and v is (0, 0, 1). The corners are c ± x
    // ± z, a 2 x 2 square whose two triangles share the p1-p2 diagonal.
    const elVec3 p0 = c - u + v, p1 = c + u + v, p2 = c - u - v, p3 = c + u - v;
    drawTriangle(p0, p1, p2);
    drawTriangle(p3, p2, p1);
}

void wsDrawPrim::drawLine2d(const elVec2& from, const elVec2& to) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff || b->colour.w == 0.0f) return;
    b->lines2d.push_back({b->colour, flat(from), flat(to)});
}

void wsDrawPrim::drawRect2d(const elVec2& min, const elVec2& max) {
    // The two triangles share the diagonal from (max.x, min.y) to (min.x, max.y).
    drawTriangle2d(min, elVec2(max.x, min.y), elVec2(min.x, max.y));
    drawTriangle2d(elVec2(min.x, max.y), elVec2(max.x, min.y), max);
}

void wsDrawPrim::drawTriangle2dColoured(const elVec2& p0, const elVec2& p1, const elVec2& p2,
                                        const elVec4& c0, const elVec4& c1, const elVec4& c2) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->triangles2d.push_back({{c0, c1, c2}, {flat(p0), flat(p1), flat(p2)}});
}

void wsDrawPrim::drawTriangle2d(const elVec2& p0, const elVec2& p1, const elVec2& p2) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->triangles2d.push_back({{b->colour, b->colour, b->colour}, {flat(p0), flat(p1), flat(p2)}});
}

void wsDrawPrim::drawEllipse2d(const elVec2& centre, float radiusX, float radiusY) {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (!b || b->recordingOff) return;
    b->ellipses.push_back({b->colour, centre.x, centre.y, radiusX, radiusY});
}

void wsDrawPrim::drawSafeFrames() {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (!device) return;
    float size[2] = {0.0f, 0.0f};
    device->getScreenSize(size, 0);
    const float w = size[0], h = size[1];
    const auto frame = [this](float x0, float y0, float x1, float y1) {
        drawLine2d(elVec2(x0, y0), elVec2(x1, y0));
        drawLine2d(elVec2(x1, y0), elVec2(x1, y1));
        drawLine2d(elVec2(x1, y1), elVec2(x0, y1));
        drawLine2d(elVec2(x0, y1), elVec2(x0, y0));
    };
    setColour(elVec4(1, 1, 1, 1));
    // Three outlines from screen 0's size: the edge in white, a yellow one inset 5% and a cyan one
    // inset 7.5%. On 1280 x 720 the yellow runs (64, 36)-(1215, 683) and the cyan (96, 54)-(1183,
    // 665).
    frame(0.0f, 0.0f, w - 1.0f, h - 1.0f);
    setColour(elVec4(1, 1, 0, 1));
    frame(0.05f * w, 0.05f * h, w - 1.0f - 0.05f * w, h - 1.0f - 0.05f * h);
    // The colour is not restored, so the buffer keeps cyan afterwards.
    setColour(elVec4(0, 1, 1, 1));
    frame(0.075f * w, 0.075f * h, w - 1.0f - 0.075f * w, h - 1.0f - 0.075f * h);
}

void wsDrawPrim::clearBuffer() {
    wsDrawPrimBuffer* b = recordingBuffer();
    if (b && !b->recordingOff) b->clear();
}

void wsDrawPrim::setRecordingOff(bool off) {
    // This applies even while recording is off, so recording can be switched back on.
    if (wsDrawPrimBuffer* b = recordingBuffer()) b->recordingOff = off ? 1 : 0;
}

void wsDrawPrim::setSecondFlag(bool flag) {
    if (wsDrawPrimBuffer* b = recordingBuffer()) b->secondFlag = flag ? 1 : 0;
}

void wsDrawPrim::mergeHelperBuffer(bool skip) {
    // When skipped, the helper buffer keeps its records and grows until a later merge.
    if (skip) return;
    wsDrawPrimBuffer& to = buffers_[current_];
    wsDrawPrimBuffer& from = buffers_[kHelperBuffer];
    // Helper records go after the frame's own, and the helper lists are emptied; the frame's
    // colour and switches are untouched.
    appendAll(to.lines, from.lines);
    appendAll(to.lines2d, from.lines2d);
    appendAll(to.circles, from.circles);
    appendAll(to.halfCircles, from.halfCircles);
    appendAll(to.boxes, from.boxes);
    appendAll(to.triangles, from.triangles);
    appendAll(to.triangles2d, from.triangles2d);
    appendAll(to.ellipses, from.ellipses);
}

void wsDrawPrim::advanceFrame(uint32_t buffer) {
    // Any number wraps onto the frame buffers. A buffer with recording off keeps its old
    // primitives, so they are drawn again.
    current_ = buffer % kFrameBuffers;
    wsDrawPrimBuffer& next = buffers_[current_];
    if (!next.recordingOff) next.clear();
}

void wsDrawPrim::reserveLists() {
    for (wsDrawPrimBuffer& b : buffers_) b.reserve();
}

void wsDrawPrim::releaseLists() {
    for (wsDrawPrimBuffer& b : buffers_) b.release();
}

void wsDrawPrim::render3d(uint32_t index, wsRenderer& renderer) const {
    if (index >= kFrameBuffers) return;
    const wsDrawPrimBuffer& b = buffers_[index];
    if (!b.has3d()) return;
    uint32_t vertices = 3 * uint32_t(b.triangles.size()) + 2 * uint32_t(b.lines.size()) +
                        8 * uint32_t(b.boxes.size()) +
                        kCircleRim * uint32_t(b.circles.size() + b.halfCircles.size());
    uint32_t indices = 3 * uint32_t(b.triangles.size()) + 2 * uint32_t(b.lines.size()) +
                       24 * uint32_t(b.boxes.size()) +
                       2 * kCircleRim * uint32_t(b.circles.size() + b.halfCircles.size());
    for (const wsDrawPrimBuffer::Circle& circle : b.circles) {
        // A spoked circle adds a centre vertex and one spoke for each rim point after the first.
        // On a full circle the last point sits on the first, so every direction is covered.
        if (!circle.spokes) continue;
        vertices += 1;
        indices += 2 * (kCircleRim - 1);
    }
    wsDynamicGeometry geometry;
    renderer.ring.alloc(geometry, vertices, kVertexDeclarationImmediate, indices);
    // When the ring has no room, nothing is drawn and the cull mode is left alone.
    if (!geometry.valid) return;
    Writer w{static_cast<wsImmediateVertex*>(geometry.vertices), geometry.indices,
             geometry.firstVertex};
    for (const wsDrawPrimBuffer::Triangle& t : b.triangles) {
        for (int i = 0; i < 3; ++i) w.index(w.vertex(t.points[i], t.colours[i]));
    }
    // Triangle indices come first, so one triangle-list draw and one line-list draw cover
    // everything; boxes and rims are drawn as lines.
    const uint32_t triangleIndices = w.indexCount;
    for (const wsDrawPrimBuffer::Line& line : b.lines) {
        const uint32_t first = w.vertex(line.from, line.colour);
        w.pair(first, w.vertex(line.to, line.colour));
    }
    for (const wsDrawPrimBuffer::Box& box : b.boxes) {
        uint32_t first = 0;
        for (uint32_t corner = 0; corner < 8; ++corner) {
            // Corner bits pick +0.5 or -0.5 on each axis, giving a unit cube that the transform
            // then places and scales.
            const elVec3 p((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                           (corner & 4) ? 0.5f : -0.5f);
            const uint32_t v = w.vertex(transformPoint(box.transform, p), box.colour);
            if (corner == 0) first = v;
        }
        for (uint32_t e = 0; e < 24; e += 2) w.pair(first + kBoxEdges[e], first + kBoxEdges[e + 1]);
    }
    const auto rims = [&](const vectorfast<wsDrawPrimBuffer::Circle>& list, float step,
                          float start) {
        for (const wsDrawPrimBuffer::Circle& c : list) {
            // The centre is written before the rim, so the rim points stay consecutive.
            const uint32_t centre = c.spokes ? w.vertex(c.centre, c.colour) : 0;
            uint32_t rim = 0;
            for (uint32_t i = 0; i < kCircleRim; ++i) {
                const float t = static_cast<float>(i) * step + start;
                const uint32_t v =
                    w.vertex(c.centre + c.axisA * std::cos(t) + c.axisB * std::sin(t), c.colour);
                if (i == 0) rim = v;
            }
            for (uint32_t i = 0; i + 1 < kCircleRim; ++i) {
                w.pair(rim + i, rim + i + 1);
                if (c.spokes) w.pair(rim + i + 1, centre);
            }
            // On a half circle the closing pair joins centre - axisB to centre + axisB: the
            // straight side of the half disc, which lies on axisA's side.
            w.pair(rim + kCircleRim - 1, rim);
        }
    };
    rims(b.circles, kCircleStep, 0.0f);
    rims(b.halfCircles, kHalfCircleStep, kHalfCircleStart);
    renderer.ring.unlock();

    // Culling is off for the debug triangles and set back to clockwise afterwards.
    renderer.setRenderState(pfRenderState::cullMode, pfCull::none);
    if (triangleIndices) {
        renderer.ring.draw(renderer, renderer.blankTexture, pfPrimitiveType::triangleList, geometry,
                           geometry.firstIndex, triangleIndices / 3);
        renderer.countDraw(wsRenderer::kDrawDebug, triangleIndices / 3);
    }
    const uint32_t lineIndices = w.indexCount - triangleIndices;
    if (lineIndices) {
        renderer.ring.draw(renderer, renderer.blankTexture, pfPrimitiveType::lineList, geometry,
                           geometry.firstIndex + triangleIndices, lineIndices / 2);
        renderer.countDraw(wsRenderer::kDrawDebug, lineIndices / 2);
    }
    renderer.setRenderState(pfRenderState::cullMode, pfCull::cw);
}

void wsDrawPrim::render2d(uint32_t index, wsRenderer& renderer) const {
    if (index >= kFrameBuffers) return;
    const wsDrawPrimBuffer& b = buffers_[index];
    if (!b.has2d()) return;
    // Each 2D vertex gets exactly one index, so the two counts are equal. For example, 2
    // triangles, 1 ellipse and 1 line give 6 + 66 + 2 = 74.
    const uint32_t count = 3 * uint32_t(b.triangles2d.size()) +
                           kEllipseRim * uint32_t(b.ellipses.size()) +
                           2 * uint32_t(b.lines2d.size());
    wsDynamicGeometry geometry;
    renderer.ring.alloc(geometry, count, kVertexDeclarationImmediate, count);
    if (!geometry.valid) return;
    Writer w{static_cast<wsImmediateVertex*>(geometry.vertices), geometry.indices,
             geometry.firstVertex};
    for (const wsDrawPrimBuffer::Triangle& t : b.triangles2d) {
        for (int i = 0; i < 3; ++i) w.index(w.vertex(t.points[i], t.colours[i]));
    }
    for (const wsDrawPrimBuffer::Ellipse& e : b.ellipses) {
        for (uint32_t i = 0; i < kEllipseRim; ++i) {
            const float t = static_cast<float>(i) * kEllipseStep;
            // x takes the sine and y the cosine, so the first point is (x, y + radiusY).
            w.index(
                w.vertex(elVec3(e.x + std::sin(t) * e.radiusX, e.y + std::cos(t) * e.radiusY, 0.0f),
                         e.colour));
        }
    }
    for (const wsDrawPrimBuffer::Line& line : b.lines2d) {
        const uint32_t first = w.vertex(line.from, line.colour);
        w.pair(first, w.vertex(line.to, line.colour));
    }
    renderer.ring.unlock();

    const auto draw = [&](pfPrimitiveType type, uint32_t start, uint32_t primitives) {
        renderer.ring.draw(renderer, renderer.blankTexture, type, geometry,
                           geometry.firstIndex + start, primitives);
        renderer.countDraw(wsRenderer::kDrawDebug, primitives);
    };
    uint32_t at = 0;
    // Triangles start at index 0, each ellipse's fan starts after them, and the lines start after
    // the last ellipse. In the example the fan starts at 6 and the lines at 72.
    if (!b.triangles2d.empty())
        draw(pfPrimitiveType::triangleList, 0, uint32_t(b.triangles2d.size()));
    at = 3 * uint32_t(b.triangles2d.size());
    for (size_t e = 0; e < b.ellipses.size(); ++e) {
        // A fan of 66 points makes 64 triangles around the ellipse's first rim point.
        draw(pfPrimitiveType::triangleFan, at, kEllipseRim - 2);
        at += kEllipseRim;
    }
    if (!b.lines2d.empty()) draw(pfPrimitiveType::lineList, at, uint32_t(b.lines2d.size()));
}
