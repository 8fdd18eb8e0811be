#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/elDrawPrim.h"

class wsRenderer;

// What one frame (or the helper thread) recorded: the current colour and a list per kind of
// primitive. Screen-space records keep z = 0.
struct wsDrawPrimBuffer {
    struct Line {
        elVec4 colour;
        elVec3 from;
        elVec3 to;
    };
    struct Circle {
        elVec4 colour;
        elVec3 centre;
        elVec3 axisA;
        elVec3 axisB;
        uint8_t spokes = 0;
    };
    struct Box {
        elVec4 colour;
        elMatrix34 transform;
    };
    struct Triangle {
        elVec4 colours[3];
        elVec3 points[3];
    };
    struct Ellipse {
        elVec4 colour;
        float x = 0.0f;
        float y = 0.0f;
        float radiusX = 0.0f;
        float radiusY = 0.0f;
    };

    wsDrawPrimBuffer() { reserve(); }
    // The room every list keeps.
    void reserve();
    // Every list emptied with its storage freed.
    void release();
    // Every list emptied, capacity kept; the colour back to white.
    void clear();
    bool has3d() const {
        return !triangles.empty() || !lines.empty() || !boxes.empty() || !circles.empty() ||
               !halfCircles.empty();
    }
    bool has2d() const { return !triangles2d.empty() || !ellipses.empty() || !lines2d.empty(); }

    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    vectorfast<Line> lines;
    vectorfast<Line> lines2d;
    vectorfast<Circle> circles;
    vectorfast<Circle> halfCircles;
    vectorfast<Box> boxes;
    vectorfast<Triangle> triangles;
    vectorfast<Triangle> triangles2d;
    vectorfast<Ellipse> ellipses;
    uint8_t secondFlag = 0;
    uint8_t recordingOff = 0;
};

// The one implementation of the debug-primitive interface. Four buffers: 0 to 2 are the frames'
// in turn (the packet names the one the renderer draws while the game records into the next),
// 3 belongs to the game's helper thread until it is merged. Recording is accepted from the game
// thread (the one that made the object) while it builds the frames itself, and from the helper
// thread into its own buffer; a call from any other thread, or from the game thread while the
// asynchronous loading render builds and clears the frame buffers, records nothing.
class wsDrawPrim : public elDrawPrim {
public:
    static constexpr uint32_t kFrameBuffers = 3;
    static constexpr uint32_t kHelperBuffer = 3;
    static constexpr uint32_t kCircleRim = 64;
    static constexpr uint32_t kEllipseRim = 66;

    // Makes the one object unless it exists (game thread, after the graphics device).
    static void create();
    // The published instance when it is this implementation (tests publish others).
    static wsDrawPrim* get() { return dynamic_cast<wsDrawPrim*>(getInstance()); }

    wsDrawPrim();
    ~wsDrawPrim() override = default;
    wsDrawPrim(const wsDrawPrim&) = delete;
    wsDrawPrim& operator=(const wsDrawPrim&) = delete;

    void setColour(const elVec4& colour) override;
    void getColour(elVec4& colour) override;
    void drawLine(const elVec3& from, const elVec3& to) override;
    void drawAxes(const elMatrix34& transform) override;
    void drawBox(const elMatrix34& transform) override;
    void drawCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB,
                    bool spokes) override;
    void drawHalfCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) override;
    void drawSphere(const elVec3& centre, float radius) override;
    void drawTriangleColoured(const elVec3& p0, const elVec3& p1, const elVec3& p2,
                              const elVec4& c0, const elVec4& c1, const elVec4& c2) override;
    void drawTriangle(const elVec3& p0, const elVec3& p1, const elVec3& p2) override;
    void drawQuad(const elVec3& direction, const elVec3& centre, float size) override;
    void drawLine2d(const elVec2& from, const elVec2& to) override;
    void drawRect2d(const elVec2& min, const elVec2& max) override;
    void drawTriangle2dColoured(const elVec2& p0, const elVec2& p1, const elVec2& p2,
                                const elVec4& c0, const elVec4& c1, const elVec4& c2) override;
    void drawTriangle2d(const elVec2& p0, const elVec2& p1, const elVec2& p2) override;
    void drawEllipse2d(const elVec2& centre, float radiusX, float radiusY) override;
    void drawSafeFrames() override;
    void clearBuffer() override;
    void setRecordingOff(bool off) override;
    void setSecondFlag(bool flag) override;
    void mergeHelperBuffer(bool skip) override;
    void advanceFrame(uint32_t buffer) override;

    // Level set-up reserves the lists' room again; level release frees their storage.
    void reserveLists();
    void releaseLists();

    // Render thread: the 3D primitives of a frame buffer as one triangle list and one line
    // list, and its screen-space ones as a triangle list, a fan per ellipse and a line list, from
    // the renderer's dynamic ring, each draw counted as "Debug". The draw state is the caller's.
    void render3d(uint32_t buffer, wsRenderer& renderer) const;
    void render2d(uint32_t buffer, wsRenderer& renderer) const;

    const wsDrawPrimBuffer& buffer(uint32_t index) const { return buffers_[index]; }
    uint32_t currentBuffer() const { return current_; }

private:
    // The buffer the calling thread records into, or null when it may not record now.
    wsDrawPrimBuffer* recordingBuffer();

    wsDrawPrimBuffer buffers_[4];
    uint32_t current_ = 0;
    uint32_t gameThreadId_ = 0;
};
