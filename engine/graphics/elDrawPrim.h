#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSingleton.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"

// Immediate-mode debug drawing: any engine or game code records lines, triangles, boxes, circles,
// spheres and screen-space shapes in a current colour at any time during a frame; the renderer
// draws what the frame recorded. Calls only record. Points are world positions, screen points
// are pixels of the first screen, colours are red, green, blue and alpha in 0..1.
class elDrawPrim : public elSingleton<elDrawPrim> {
public:
    virtual void setColour(const elVec4& colour) = 0;
    virtual void getColour(elVec4& colour) = 0;
    // Nothing is recorded while the current alpha is exactly 0.
    virtual void drawLine(const elVec3& from, const elVec3& to) = 0;
    // Red, green and blue lines along the transform's three axis rows; the current colour is
    // neither used nor changed.
    virtual void drawAxes(const elMatrix34& transform) = 0;
    // The unit cube (corners at plus or minus 0.5) under the transform.
    virtual void drawBox(const elMatrix34& transform) = 0;
    // Points centre + cos(t) axisA + sin(t) axisB; spokes join the rim to the centre.
    virtual void drawCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB,
                            bool spokes) = 0;
    virtual void drawHalfCircle(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) = 0;
    // One circle in each of the planes XY, YZ and ZX.
    virtual void drawSphere(const elVec3& centre, float radius) = 0;
    virtual void drawTriangleColoured(const elVec3& p0, const elVec3& p1, const elVec3& p2,
                                      const elVec4& c0, const elVec4& c1, const elVec4& c2) = 0;
    virtual void drawTriangle(const elVec3& p0, const elVec3& p1, const elVec3& p2) = 0;
    // A square of the given size around centre, facing direction.
    virtual void drawQuad(const elVec3& direction, const elVec3& centre, float size) = 0;
    virtual void drawLine2d(const elVec2& from, const elVec2& to) = 0;
    virtual void drawRect2d(const elVec2& min, const elVec2& max) = 0;
    virtual void drawTriangle2dColoured(const elVec2& p0, const elVec2& p1, const elVec2& p2,
                                        const elVec4& c0, const elVec4& c1, const elVec4& c2) = 0;
    virtual void drawTriangle2d(const elVec2& p0, const elVec2& p1, const elVec2& p2) = 0;
    virtual void drawEllipse2d(const elVec2& centre, float radiusX, float radiusY) = 0;
    // The screen's border and two inset guide rectangles.
    virtual void drawSafeFrames() = 0;
    // Colour back to white and everything recorded in the current buffer dropped.
    virtual void clearBuffer() = 0;
    virtual void setRecordingOff(bool off) = 0;
    virtual void setSecondFlag(bool flag) = 0;
    // Moves what the game's helper thread recorded into the frame being recorded.
    virtual void mergeHelperBuffer(bool /*skip*/) {}
    // The graphics device's rotation when it submits a frame: recording goes on in buffer
    // (0-2), emptied first; the frame just submitted names the buffer before it.
    virtual void advanceFrame(uint32_t /*buffer*/) {}
};
