#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/shaders/wsShader.h"
#include "engine/shaders/wsShaderPrograms.h"

class pfDevice;

// Owns the renderer's programs and the shader objects built on them, listed in five tables of 233
// entries, one per render pass: a material's shader id picks its colour shader in pass 0, a
// depth (and normal) writer in passes 2 and 3 and a flat shader in pass 4. Table 1 stays empty.
// The passes select the table; getShader reads the current one. Render thread, except
// shaderForMaterial, which reads only table 0 once it is built.
class wsShaderManager : public wsLostDeviceCallback {
public:
    static constexpr uint32_t kShaderIds = 233;
    static constexpr uint32_t kTables = 5;
    static constexpr uint32_t kPrograms = wsShaderPrograms::kSlots;
    // Passes (tables).
    static constexpr uint32_t kColourPass = 0;
    static constexpr uint32_t kDepthNormalPass = 2;
    static constexpr uint32_t kDepthPass = 3;
    static constexpr uint32_t kFlatPass = 4;
    // Entries the passes and the renderer name themselves.
    static constexpr uint32_t kScreenOverlay = 1;
    static constexpr uint32_t kDebugPrimitives = 7;
    static constexpr uint32_t kFxaa = 48;
    static constexpr uint32_t kDepthAlphaTest = 51;
    static constexpr uint32_t kDepthNormalAlphaTest = 52;
    static constexpr uint32_t kDepthPrepass = 229;
    static constexpr uint32_t kBlendClassFive = 230;
    static constexpr uint32_t kMakeDepth = 231;
    static constexpr uint32_t kMakeDepthAlphaTest = 232;
    // Bit 31 of a material's id: the shader wants per-visual textures.
    static constexpr uint32_t kWantsTextures = 0x80000000u;
    // Vertex-format bits the material rules read.
    static constexpr uint32_t kFirstUv = 0x2000, kSecondUv = 0x4000, kVertexColour = 0x80000,
                              kTangentFrame = 0x200000, kSkinWeights = 0x2000000;
    // The mask a model hands over: bits 12 to 25; meshes from ".x" files give kXMeshMask.
    static constexpr uint32_t kFormatMask = 0x3fff000, kXMeshMask = 0x3000;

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

    // Every program slot and both movie programs on the renderer's device, then the tables and
    // the resources of entries 0 to 61; false, with everything released, when any fails.
    bool createPrograms();
    // The level resources, the objects and the programs.
    void releaseAll();
    // Links the program pair of every shader object on the device, so that no draw stalls on
    // a first link; the number of pairs that failed to link.
    uint32_t linkShaders();
    // The same links spread over time: beginLinking lists the pairs not linked yet and
    // linkNext links one of them, false once none is left. The renderer links them while it
    // waits for frames, so that neither a level's set-up nor its first frames stall on them.
    void beginLinking();
    bool linkNext();
    // Resources of entries 62 to 232 of every table, entry-major.
    void acquireLevelResources();
    void releaseLevelResources();

    // The shader id of a model material: by type code, else by name, else by vertex format;
    // bit 31 when the shader wants per-visual textures. found has bit s set when the model
    // found the texture of the material's slot s (a named texture missing from the pack counts
    // as none). Calls classify on the chosen colour shader (once the tables exist).
    uint32_t shaderForMaterial(uint32_t mask, wsModelMaterial& material, uint32_t found);
    // The same rules without a manager: the id only.
    static uint32_t chooseShaderId(uint32_t mask, const wsModelMaterial& material, uint32_t found);

    // The entry of the current table (null for an empty one or an id past the tables), or an
    // override's entry when one is set.
    wsShader* getShader(uint32_t id) const;
    wsShader* tableEntry(uint32_t table, uint32_t id) const {
        return table < kTables && id < kShaderIds ? tables_[table][id] : nullptr;
    }
    void selectPass(uint32_t pass) { currentPass_ = pass < kTables ? pass : kColourPass; }
    uint32_t currentPass() const { return currentPass_; }
    const wsShaderProgramRecord& program(uint32_t slot) const { return programs_[slot]; }

    void onLostDevice() override;
    bool onResetDevice() override;

    // Never set in this game; getShader would then answer 231 or 232 for every id.
    uint8_t overrides[2] = {};

private:
    struct MovieProgram {
        pfPixelProgram* pixelProgram = nullptr;
        pfConstantTable* pixelTable = nullptr;
    };

    // One slot's programs; false on any failure, with nothing of the record left. The
    // fog-free pixel program is made when its text is not empty; the slot goes on without it
    // when it cannot be made.
    bool createProgram(wsShaderProgramRecord& record, const std::string& vertexSource,
                       const std::string& pixelSource, const std::string& fogFreePixelSource);
    bool createStage(bool vertex, const std::string& source, void** program,
                     pfConstantTable** table);
    void buildShaderTables();
    // Each object of the tables' entries [first, last], entry-major.
    template <typename Call>
    void forEntries(uint32_t first, uint32_t last, Call call);

    static inline wsShaderManager* s_manager = nullptr;

    wsShaderProgramRecord programs_[kPrograms] = {};
    MovieProgram moviePrograms_[wsShaderPrograms::kMoviePrograms] = {};
    wsShader* tables_[kTables][kShaderIds] = {};
    uint32_t currentPass_ = kColourPass;
    // The device the programs were made on.
    const pfDevice* device_ = nullptr;
    std::vector<std::pair<pfVertexProgram*, pfPixelProgram*>> unlinked_;
};
