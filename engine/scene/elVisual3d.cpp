/*
 * Registers the model visual's pool warm-up entry, sets its type and draw order, releases its
 * counted references on destruction and sets all animation times at once.
 */
#include "engine/scene/elVisual3d.h"

#include "engine/core/elBlockPoolWarmList.h"

namespace {

const elBlockPoolWarmEntry kWarm{4, &elVisual3d::warm};

}  // namespace

elVisual3d::elVisual3d() {
    type = kVisualModel;
    drawOrder = 18;
}

elVisual3d::~elVisual3d() {
    skeletal.release();
    modelInfo.release();
    model.release();
    shader.release();
}

void elVisual3d::setAnimationFrame(float frames) {
    const float time = frames < 0.0f ? 0.0f : frames;
    for (float& t : animationTime) t = time;
}
