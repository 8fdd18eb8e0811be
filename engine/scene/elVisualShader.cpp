/*
 * Registers the shader block's pool warm-up entry and defines its constructor.
 */
#include "engine/scene/elVisualShader.h"

#include "engine/core/elBlockPoolWarmList.h"

namespace {

const elBlockPoolWarmEntry kWarm{7, &elVisualShader::warm};

}  // namespace

elVisualShader::elVisualShader() = default;
