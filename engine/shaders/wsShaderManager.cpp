#include "engine/shaders/wsShaderManager.h"

#include <new>
#include <string>
#include <vector>

#include "engine/graphics/wsRenderer.h"
#include "engine/shaders/wsStandInShaders.h"
#include "platform/graphics/pfProgramBlob.h"

namespace {

// Table-0 entries of the 2D kinds the 2D context picks (4 is the additive one).
constexpr uint32_t kSpriteEntries[] = {1, 2, 3, 4, 5, 6, 41, 44, 45, 46, 47};
constexpr uint32_t kAdditiveSprite = 4;
// Table-0 entries of the depth writers.
constexpr uint32_t kFirstDepthWriter = 49;
constexpr uint32_t kLastDepthWriter = 59;

}  // namespace

void wsShaderManager::create() {
    if (!s_manager) s_manager = new (std::nothrow) wsShaderManager();
}

void wsShaderManager::destroy() {
    delete s_manager;
    s_manager = nullptr;
}

void wsShaderManager::destroyFor(const pfDevice* device) {
    if (s_manager && s_manager->device_ == device) destroy();
}

wsShaderManager::wsShaderManager() { registerLostDevice(); }

wsShaderManager::~wsShaderManager() {
    unregisterLostDevice();
    releaseAll();
    if (s_manager == this) s_manager = nullptr;
}

bool wsShaderManager::createProgram(ProgramRecord& record, const char* vertexSource,
                                    const char* pixelSource) {
    pfDevice* device = wsRenderer::get()->device;
    std::vector<uint8_t> vertexBlob, pixelBlob;
    bool made = pfBuildProgramBlob(pfProgramStage::vertex, vertexSource, vertexBlob) &&
                pfBuildProgramBlob(pfProgramStage::pixel, pixelSource, pixelBlob) &&
                !pfFailed(device->createVertexProgram(vertexBlob.data(), vertexBlob.size(),
                                                      &record.vertexProgram)) &&
                !pfFailed(pfGetProgramConstantTable(vertexBlob.data(), vertexBlob.size(),
                                                    &record.vertexTable)) &&
                !pfFailed(device->createPixelProgram(pixelBlob.data(), pixelBlob.size(),
                                                     &record.pixelProgram)) &&
                !pfFailed(pfGetProgramConstantTable(pixelBlob.data(), pixelBlob.size(),
                                                    &record.pixelTable));
    if (!made) {
        pfSafeRelease(record.vertexTable);
        pfSafeRelease(record.vertexProgram);
        pfSafeRelease(record.pixelTable);
        pfSafeRelease(record.pixelProgram);
    }
    return made;
}

bool wsShaderManager::createPrograms() {
    releaseAll();
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device) return false;
    device_ = renderer->device;
    programs_.resize(wsStandInProgram::kCount);
    bool made = true;
    for (uint32_t p = 0; p < wsStandInProgram::kCount; ++p) {
        made = createProgram(programs_[p], wsStandInProgram::vertexSource(p),
                             wsStandInProgram::pixelSource(p)) &&
               made;
    }
    if (!made) {
        releaseAll();
        return false;
    }
    if (!buildShaderTables()) {
        releaseAll();
        return false;
    }
    return true;
}

bool wsShaderManager::buildShaderTables() {
    const ProgramRecord& sprite = programs_[wsStandInProgram::kSprite];
    const ProgramRecord& lit = programs_[wsStandInProgram::kLit];
    const ProgramRecord& depth = programs_[wsStandInProgram::kDepth];
    auto keep = [this](wsShader* shader) {
        if (shader) objects_.push_back(shader);
        return shader;
    };
    wsShader* sprites = keep(new (std::nothrow) wsShaderBasic2d(
        sprite.vertexProgram, sprite.vertexTable, sprite.pixelProgram, sprite.pixelTable, false));
    wsShader* additive = keep(new (std::nothrow) wsShaderBasic2d(
        sprite.vertexProgram, sprite.vertexTable, sprite.pixelProgram, sprite.pixelTable, true));
    wsShader* model = keep(new (std::nothrow) wsStandInShader3d(lit.vertexProgram, lit.vertexTable,
                                                                lit.pixelProgram, lit.pixelTable));
    wsShader* depthWriter = keep(new (std::nothrow) wsStandInDepthShader(
        depth.vertexProgram, depth.vertexTable, depth.pixelProgram, depth.pixelTable));
    if (!sprites || !additive || !model || !depthWriter) return false;

    for (uint32_t id = 0; id < kShaderIds; ++id) {
        tables_[kColourPass][id] = model;
        tables_[kDepthNormalPass][id] = depthWriter;
        tables_[kDepthPass][id] = depthWriter;
        tables_[kFlatPass][id] = model;
    }
    for (uint32_t id : kSpriteEntries)
        tables_[kColourPass][id] = id == kAdditiveSprite ? additive : sprites;
    for (uint32_t id = kFirstDepthWriter; id <= kLastDepthWriter; ++id)
        tables_[kColourPass][id] = depthWriter;
    currentPass_ = kColourPass;
    return true;
}

void wsShaderManager::releaseAll() {
    for (wsShader* shader : objects_) delete shader;
    objects_.clear();
    for (auto& table : tables_) {
        for (wsShader*& entry : table) entry = nullptr;
    }
    for (ProgramRecord& record : programs_) {
        pfSafeRelease(record.vertexTable);
        pfSafeRelease(record.vertexProgram);
        pfSafeRelease(record.pixelTable);
        pfSafeRelease(record.pixelProgram);
    }
    programs_.clear();
    device_ = nullptr;
}

wsShader* wsShaderManager::getShader(uint32_t id) const {
    if (overrides[0]) return tables_[currentPass_][kMakeDepth];
    if (overrides[1]) return tables_[currentPass_][kMakeDepthAlphaTest];
    return id < kShaderIds ? tables_[currentPass_][id] : nullptr;
}

void wsShaderManager::onLostDevice() {
    for (wsShader* shader : objects_) shader->onLostDevice();
}

bool wsShaderManager::onResetDevice() {
    for (wsShader* shader : objects_) {
        if (!shader->onResetDevice()) return false;
    }
    return true;
}
