// Every program slot compiles and links on Mesa: a broken program fails here.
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
