/*
 * Builds a program resource whose resource type follows its stage, always in the managed pool, and
 * leaves releasing its native object to the device's backend.
 */
#include "platform/graphics/pfProgram.h"

#include "platform/graphics/pfDevice.h"

pfProgram::pfProgram(pfDevice& device, pfProgramInfo info)
    : pfResource(device,
                 info.stage == pfProgramStage::vertex ? pfResourceType::vertexProgram
                                                      : pfResourceType::pixelProgram,
                 pfPool::managed),
      info_(std::move(info)) {}

void pfProgram::releaseNative() { device().backend().releaseProgram(*this); }
