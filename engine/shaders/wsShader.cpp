#include "engine/shaders/wsShader.h"

#include <cstring>

#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationSampling.h"

namespace {

// The channel flag of an animated alpha.
constexpr uint32_t kAlphaComponent = 3;

}  // namespace

void wsShader::resetMaterialCache() {
    s_lastMaterial = nullptr;
    s_lastHandleSet = -1;
}

pfConstantHandle wsShader::findConstant(const char* name, pfConstantTable* table) {
    if (!table || !name) return 0;
    pfConstantTableDesc desc;
    if (pfFailed(table->getDesc(desc))) return 0;
    for (uint32_t i = 0; i < desc.constants; ++i) {
        pfConstantHandle handle = table->getConstant(0, i);
        pfConstantDesc constant;
        uint32_t count = 1;
        if (pfFailed(table->getConstantDesc(handle, &constant, &count))) continue;
        if (constant.name && std::strcmp(constant.name, name) == 0) return handle;
    }
    return 0;
}

wsShader::wsShader(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
                   pfPixelProgram* pixelProgram, pfConstantTable* pixelTable, int32_t handleSet)
    : vertexProgram_(vertexProgram),
      vertexTable_(vertexTable),
      pixelProgram_(pixelProgram),
      pixelTable_(pixelTable),
      handleSet_(handleSet) {
    alphaHandle_ = findConstant("alphaValue", pixelTable_);
    skinMatricesHandle_ = findConstant("skinMatrixArray", vertexTable_);
}

void wsShader::setPrograms() {
    pfDevice* device = wsRenderer::get()->device;
    device->setVertexProgram(vertexProgram_);
    device->setPixelProgram(pixelProgram_);
}

void wsShader::setFloat(float alpha) {
    if (alphaHandle_) pixelTable_->setFloat(wsRenderer::get()->device, alphaHandle_, alpha);
}

void wsShader::setLayerFloat(const wsAnimation* animation, int32_t channel, float time,
                             float alpha) {
    if (!alphaHandle_) return;
    float value = 1.0f;
    if (animation && channel >= 0 && channel < animation->channelCount()) {
        const wsAnimationChannel& keyed = animation->channel(channel);
        if (keyed.mask >> kAlphaComponent & 1)
            value = sampleAnimationCurve(kAlphaComponent, keyed, *animation, time, true);
    }
    pixelTable_->setFloat(wsRenderer::get()->device, alphaHandle_, value * alpha);
}

void wsShader::setSkinMatrices(const pfMatrix* matrices, uint32_t count, int32_t /*palette*/,
                               wsVisualContext* /*context*/) {
    if (!skinMatricesHandle_ || !matrices || count == 0) return;
    vertexTable_->setMatrixTransposeArray(wsRenderer::get()->device, skinMatricesHandle_, matrices,
                                          count);
}
