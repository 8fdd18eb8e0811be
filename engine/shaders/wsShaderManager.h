#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/shaders/wsShader.h"

class pfConstantTable;
class pfDevice;
class pfPixelProgram;
class pfVertexProgram;

// Owns the renderer's programs and the shader objects built on them, listed in five tables of 233
// entries, one per render pass: a material's shader id picks its colour shader in pass 0, a
// depth (and normal) writer in passes 2 and 3 and a flat shader in pass 4. Table 1 stays empty.
// The passes select the table; getShader reads the current one. Render thread.
class wsShaderManager : public wsLostDeviceCallback {
public:
    static constexpr uint32_t kShaderIds = 233;
    static constexpr uint32_t kTables = 5;
    // Passes (tables).
    static constexpr uint32_t kColourPass = 0;
    static constexpr uint32_t kDepthNormalPass = 2;
    static constexpr uint32_t kDepthPass = 3;
    static constexpr uint32_t kFlatPass = 4;
    // Entries the passes name themselves.
    static constexpr uint32_t kScreenOverlay = 1;
    static constexpr uint32_t kDebugPrimitives = 7;
    static constexpr uint32_t kDepthAlphaTest = 51;
    static constexpr uint32_t kDepthNormalAlphaTest = 52;
    static constexpr uint32_t kDepthPrepass = 229;
    static constexpr uint32_t kBlendClassFive = 230;
    static constexpr uint32_t kMakeDepth = 231;
    static constexpr uint32_t kMakeDepthAlphaTest = 232;

    struct ProgramRecord {
        pfVertexProgram* vertexProgram = nullptr;
        pfConstantTable* vertexTable = nullptr;
        pfPixelProgram* pixelProgram = nullptr;
        pfConstantTable* pixelTable = nullptr;
    };

    // Makes the one manager when none exists; destroy deletes it (renderer shutdown), and
    // destroyFor when its programs were made on that device.
    static void create();
    static void destroy();
    static void destroyFor(const pfDevice* device);
    static wsShaderManager* get() { return s_manager; }

    wsShaderManager();
    ~wsShaderManager() override;
    wsShaderManager(const wsShaderManager&) = delete;
    wsShaderManager& operator=(const wsShaderManager&) = delete;

    // Every program on the renderer's device, then the tables (anything made before is released
    // first); false, with everything released, when one fails.
    bool createPrograms();
    // The objects and the programs.
    void releaseAll();

    // The entry of the current table (null for an empty one), or the device-wide override when
    // one is set.
    wsShader* getShader(uint32_t id) const;
    wsShader* tableEntry(uint32_t table, uint32_t id) const { return tables_[table][id]; }
    void selectPass(uint32_t pass) { currentPass_ = pass < kTables ? pass : kColourPass; }
    uint32_t currentPass() const { return currentPass_; }

    void onLostDevice() override;
    bool onResetDevice() override;

    // Never set in this game; getShader would then answer 231 or 232 for every id.
    uint8_t overrides[2] = {};

private:
    // Creates a program pair from GLSL and reads both constant tables; false on any failure,
    // with nothing of the record left.
    bool createProgram(ProgramRecord& record, const char* vertexSource, const char* pixelSource);
    // False when an object cannot be made.
    bool buildShaderTables();

    static inline wsShaderManager* s_manager = nullptr;

    vectorfast<ProgramRecord> programs_;
    // Every object once, whatever tables list it.
    vectorfast<wsShader*> objects_;
    wsShader* tables_[kTables][kShaderIds] = {};
    uint32_t currentPass_ = kColourPass;
    // The device the programs were made on.
    const pfDevice* device_ = nullptr;
};
