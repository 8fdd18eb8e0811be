/*
 * Test doubles for the graphics layer that let tests inspect what the code under test drew.
 * RecordingDrawPrim keeps a current colour and stores each line and 2D line with the colour in
 * force when it was drawn. It stores spheres with their centre and radius, only counts boxes and
 * coloured triangles, and ignores every other draw call. RecordingGraphicsDevice keeps each
 * formatted 3D text. FixedViewportList hands back the viewport it was built with and ignores adds
 * and removes. Tests read the public vectors and counters directly after drawing.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/elVec4.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/graphics/elViewportList.h"
#include "engine/graphics/wsGraphicsDevice.h"

// Debug drawing that records what the tests look at: lines, screen lines, spheres, boxes,
// coloured triangles and every colour set. Publishes itself while it lives.
class RecordingDrawPrim : public elDrawPrim {
public:
    struct Line {
        elVec3 from;
        elVec3 to;
        elVec4 colour;
    };
    struct Line2d {
        elVec2 from;
        elVec2 to;
        elVec4 colour;
    };
    struct Sphere {
        elVec3 centre;
        float radius;
    };

    std::vector<elVec4> colours;  // every setColour, in order
    std::vector<Line> lines;
    std::vector<Line2d> lines2d;
    std::vector<Sphere> spheres;
    int boxes = 0;
    int triangles = 0;

    void setColour(const elVec4& colour) override {
        colours.push_back(colour);
        // Later lines take this colour; the list keeps every call, even when the same colour is
        // set twice in a row.
        current_ = colour;
    }
    // Reports the last colour set, or opaque white if setColour was never called.
    void getColour(elVec4& colour) override { colour = current_; }
    void drawLine(const elVec3& from, const elVec3& to) override {
        // Stores the colour in force at draw time, so a test can tell which setColour a line
        // followed.
        lines.push_back({from, to, current_});
    }
    void drawAxes(const elMatrix34&) override {}
    // Only counted: a test checks that boxes were drawn, not where.
    void drawBox(const elMatrix34&) override { ++boxes; }
    void drawCircle(const elVec3&, const elVec3&, const elVec3&, bool) override {}
    void drawHalfCircle(const elVec3&, const elVec3&, const elVec3&) override {}
    void drawSphere(const elVec3& centre, float radius) override {
        spheres.push_back({centre, radius});
    }
    void drawTriangleColoured(const elVec3&, const elVec3&, const elVec3&, const elVec4&,
                              const elVec4&, const elVec4&) override {
        // Only counted, so a test can compare the number of drawn triangles with a model's
        // triangle count.
        ++triangles;
    }
    void drawTriangle(const elVec3&, const elVec3&, const elVec3&) override {}
    void drawQuad(const elVec3&, const elVec3&, float) override {}
    void drawLine2d(const elVec2& from, const elVec2& to) override {
        // Screen-space lines record the current colour in the same way as 3D lines.
        lines2d.push_back({from, to, current_});
    }
    void drawRect2d(const elVec2&, const elVec2&) override {}
    void drawTriangle2dColoured(const elVec2&, const elVec2&, const elVec2&, const elVec4&,
                                const elVec4&, const elVec4&) override {}
    void drawTriangle2d(const elVec2&, const elVec2&, const elVec2&) override {}
    void drawEllipse2d(const elVec2&, float, float) override {}
    void drawSafeFrames() override {}
    void clearBuffer() override {}
    void setRecordingOff(bool) override {}
    void setSecondFlag(bool) override {}

private:
    // Starts as opaque white, so lines drawn before any setColour record white.
    elVec4 current_{1.0f, 1.0f, 1.0f, 1.0f};
};

// The graphics device, recording its 3D debug texts.
class RecordingGraphicsDevice : public wsGraphicsDevice {
public:
    struct WorldText {
        elViewport* viewport;
        elVec3 position;
        int32_t colour;
        std::string text;
    };
    std::vector<WorldText> worldTexts;

    void drawText3d(elViewport* viewport, const elVec3& position, int32_t colour,
                    const char* format, ...) override;
};

// A viewport list whose main viewport the test chooses.
class FixedViewportList : public elViewportList {
public:
    explicit FixedViewportList(elViewport* main) : main_(main) {}
    void add(elViewport*) override {}
    void remove(elViewport*) override {}
    // Always the viewport given at construction, whatever was added or removed.
    elViewport* mainViewport() override { return main_; }
    void mergeDeferred() override {}

private:
    // Stored as given; the list never deletes it, so the test must keep the viewport alive.
    elViewport* main_;
};
