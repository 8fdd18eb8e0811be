/*
 * Builds 2D visuals and keeps their frame grid, current frame and texture coordinates consistent:
 * setFrameGrid sizes cells from textureRect, frameRect turns a frame number into uvMin and uvMax,
 * and setTextureRect reruns both. The destructor and setChildren take child lists down one child
 * at a time.
 */
#include "engine/scene/elVisual2d.h"

#include "engine/core/elBlockPoolWarmList.h"

namespace {

const elBlockPoolWarmEntry kWarmVisual{1, &elVisual2d::warm};
const elBlockPoolWarmEntry kWarmChild{2, &elVisual2d::child::warm};

}  // namespace

elVisual2d::elVisual2d() {
    type = kVisualSprite;
    drawOrder = 16;
}

elVisual2d::elVisual2d(const elTextureResource& set, const elTextureResource& name) : elVisual2d() {
    textureSet = set;
    texture = name;
}

elVisual2d::~elVisual2d() {
    // Going through setChildren(nullptr) unwinds the child list iteratively.
    setChildren(nullptr);
    vertices.clear();
    placement.release();
    textureSet.release();
    texture.release();
}

void elVisual2d::setFrameGrid(uint32_t columns, uint32_t rows) {
    // A grid of no columns or rows would divide by zero: it counts as one.
    if (columns == 0) columns = 1;
    if (rows == 0) rows = 1;
    float height = 1.0f;
    // A negative min u means the cells divide the whole texture, with height 1. Example: rect
    // (0.5, 0, 1, 0.5) with a 2 by 2 grid gives cells 0.25 by 0.25.
    if (textureRect[0] < 0.0f) {
        cellWidth = 1.0f / static_cast<float>(columns);
    } else {
        cellWidth = (textureRect[2] - textureRect[0]) / static_cast<float>(columns);
        height = textureRect[3] - textureRect[1];
    }
    cellHeight = height / static_cast<float>(rows);
    this->columns = columns;
    this->rows = rows;
    // uvMin and uvMax are not refreshed here; setTextureRect forces setFrame to do it.
    frameSize = elVec2(cellWidth, cellHeight);
}

void elVisual2d::frameRect(int32_t frame, uint32_t columns, float cellWidth, float cellHeight,
                           const float textureRect[4], elVec2& uvMin, elVec2& uvMax) {
    if (frame == -1) {
        uvMin = elVec2(0.0f, 0.0f);
        uvMax = elVec2(1.0f, 1.0f);
        return;
    }
    if (columns == 0) columns = 1;
    const uint32_t index = static_cast<uint32_t>(frame);
    // Frames run left to right, then down. Example: frame 5 with 4 columns and 0.25 cells is
    // column 1, row 1, giving uv (0.25, 0.25) to (0.5, 0.5), then shifted by the rect's min when
    // one is set.
    const float column = static_cast<float>(index % columns);
    const float row = static_cast<float>(index / columns);
    uvMin = elVec2(column * cellWidth, row * cellHeight);
    uvMax = elVec2((column + 1.0f) * cellWidth, (row + 1.0f) * cellHeight);
    if (textureRect[0] >= 0.0f) {
        const elVec2 origin(textureRect[0], textureRect[1]);
        uvMin = uvMin + origin;
        uvMax = uvMax + origin;
    }
}

void elVisual2d::setFrame(int32_t frame, bool force) {
    if (frame == currentFrame && !force) return;
    currentFrame = frame;
    frameRect(frame, columns, cellWidth, cellHeight, textureRect, uvMin, uvMax);
}

void elVisual2d::setFrameAnimation(int32_t firstFrame, int32_t lastFrame, float frameTime) {
    // Shows the first frame now; the range and frame time are only stored.
    if (firstFrame != currentFrame) setFrame(firstFrame, false);
    animFrameTime = frameTime;
    animFirstFrame = firstFrame;
    animLastFrame = lastFrame;
}

void elVisual2d::setTextureRect(const elVec2& min, const elVec2& max) {
    textureRect[0] = min.x;
    textureRect[1] = min.y;
    textureRect[2] = max.x;
    textureRect[3] = max.y;
    setFrameGrid(columns, rows);
    // Forced, because the frame number is unchanged while its rectangle has moved.
    setFrame(currentFrame, true);
}

void elVisual2d::setUVRotation(const elVec2& target, const elVec2& source, float cosine,
                               float sine) {
    uvPivotTarget = target;
    uvPivotSource = source;
    uvCos = cosine;
    uvSin = sine;
}

void elVisual2d::setChildren(child* head) {
    if (head == nullptr && children) {
        // One child at a time: each loses its link to the rest before its own reference goes,
        // so a long text never unwinds as a chain of destructors.
        elSSP<child> node = std::move(children);
        while (node) {
            elSSP<child> rest = std::move(node->next);
            node = std::move(rest);
        }
        return;
    }
    // Passing the held head again changes nothing.
    if (head != children.get()) children = head;
}
