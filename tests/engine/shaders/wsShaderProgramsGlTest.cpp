// Every program slot compiles and links on Mesa, and so does the fog-free form of each program
// with fog: a broken program fails here.
#include "engine/shaders/wsShaderPrograms.h"
#include "tests/engine/shaders/glShaderFixture.h"

TEST_F(GlShaders, EveryProgramSlotAndMovieProgramLinks) {
    for (uint32_t slot = 0; slot < wsShaderPrograms::kSlots; ++slot) {
        SCOPED_TRACE(slot);
        const wsShaderProgramRecord& record = shaders->program(slot);
        if (!wsShaderPrograms::isFilled(slot)) {
            EXPECT_TRUE(slot >= 91 && slot <= 93);
            EXPECT_EQ(record.vertexProgram, nullptr);
            continue;
        }
        EXPECT_EQ(device->linkPrograms(record.vertexProgram, record.pixelProgram), pfResults::ok);
        if (!record.fogFreePixelProgram) continue;
        EXPECT_EQ(device->linkPrograms(record.vertexProgram, record.fogFreePixelProgram),
                  pfResults::ok);
        // The slot's one constant table serves both forms: the same constants in the same
        // registers.
        const auto& full = record.pixelProgram->info().constants;
        const auto& fogFree = record.fogFreePixelProgram->info().constants;
        ASSERT_EQ(fogFree.size(), full.size());
        for (size_t c = 0; c < full.size(); ++c) {
            EXPECT_EQ(fogFree[c].name, full[c].name);
            EXPECT_EQ(fogFree[c].registerIndex, full[c].registerIndex) << full[c].name;
            EXPECT_EQ(fogFree[c].registerCount, full[c].registerCount) << full[c].name;
        }
    }
    for (uint32_t entry : {46u, 47u}) {
        SCOPED_TRACE(entry);
        wsShader* movie = shaders->tableEntry(wsShaderManager::kColourPass, entry);
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(wsShader::findConstant("tex2", movie->pixelTable()));
        EXPECT_EQ(device->linkPrograms(movie->vertexProgram(), movie->pixelProgram()),
                  pfResults::ok);
    }
}
