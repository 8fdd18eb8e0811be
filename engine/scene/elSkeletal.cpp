/*
 * Lists the pooled skeletal types' warm functions as block-pool warm entries, and appends new
 * blend layers to a skeletal.
 */
#include "engine/scene/elSkeletal.h"

#include "engine/core/elBlockPoolWarmList.h"

namespace {

const elBlockPoolWarmEntry kWarmSkeletal{12, &elSkeletal::warm};
const elBlockPoolWarmEntry kWarmLayer{13, &elSkeletalBlendLayer::warm};

}  // namespace

elSSP<elSkeletalBlendLayer> elSkeletal::addBlendLayer() {
    elSSP<elSkeletalBlendLayer> layer(new elSkeletalBlendLayer());
    // A null layer is returned but never stored.
    if (layer) layers.push_back(layer);
    return layer;
}
