#include "engine/scene/elVisualShader.h"

#include <algorithm>

#include "engine/core/elBlockPoolWarmList.h"

namespace {

const elBlockPoolWarmEntry kWarm{7, &elVisualShader::warm};

}  // namespace

elVisualShader::elVisualShader() {
    std::fill(factors7, factors7 + 12, 0.0f);
    std::fill(factors7 + 12, factors7 + 44, 1.0f);
}
