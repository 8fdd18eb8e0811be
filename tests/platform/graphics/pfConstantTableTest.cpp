/*
 * Tests the GLSL program blob and the constant tables read from it. pfBuildProgramBlob parses
 * uniform declarations into numbered registers and sampler units, and pfReadProgramBlob must
 * recover them, refusing damaged or truncated blobs. The ConstantTable fixture makes a device on
 * the null backend plus two tables from different blobs. Each setter is then judged only by the
 * vertex constant registers it leaves behind, read back through getVertexProgramConstantF.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/pfConstantTable.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"

namespace {

// With EXPECT a failed build only records the error and returns the empty blob, so the caller's
// own checks report what follows.
std::vector<uint8_t> build(pfProgramStage stage, const std::string& source) {
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(pfBuildProgramBlob(stage, source, blob, &error)) << error;
    return blob;
}

// The commented-out uniforms must not count, which is why only nine constants are expected.
const char* vertexSource = R"(
// uniform float commentedOut;
uniform mat4 matWorldViewProj;
uniform float alphaValue, fogDensity;
/* uniform vec4 alsoCommented; */
uniform vec4 g_colours[3];
uniform mat4 skinMatrixArray[2];
uniform int mode;
layout(binding = 15) uniform sampler2D shadowMap;
uniform sampler2D tex0;
uniform samplerCube glassCube;
layout(location = PF_ATTR_POSITION) in vec4 position;
void main() { gl_Position = position * matWorldViewProj; }
)";

// Registers are dealt in declaration order: the mat4 takes 0 to 3, the floats 4 and 5,
// g_colours[3] takes 6 to 8, skinMatrixArray[2] takes 2 * 4 = 8 from 9 to 16, and the int takes
// 17. Samplers take units instead, and the unbound ones number from 0 while shadowMap keeps its
// binding of 15.
TEST(pfProgramBlob, UniformsTakeRegistersAndUnitsInDeclarationOrder) {
    std::vector<uint8_t> blob = build(pfProgramStage::vertex, vertexSource);
    pfProgramInfo info;
    ASSERT_TRUE(pfReadProgramBlob(blob.data(), blob.size(), info));
    EXPECT_EQ(info.stage, pfProgramStage::vertex);
    struct Expected {
        const char* name;
        uint32_t registerIndex;
        uint32_t registerCount;
    } expected[] = {
        {"matWorldViewProj", 0, 4}, {"alphaValue", 4, 1}, {"fogDensity", 5, 1}, {"g_colours", 6, 3},
        {"skinMatrixArray", 9, 8},  {"mode", 17, 1},      {"shadowMap", 15, 1}, {"tex0", 0, 1},
        {"glassCube", 1, 1},
    };
    ASSERT_EQ(info.constants.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(info.constants[i].name, expected[i].name);
        EXPECT_EQ(info.constants[i].registerIndex, expected[i].registerIndex) << i;
        EXPECT_EQ(info.constants[i].registerCount, expected[i].registerCount) << i;
    }
    // OpenGL 3.3 has no binding qualifier: the stored text keeps its lines without it.
    EXPECT_EQ(info.source.find("binding"), std::string::npos);
    std::string original = vertexSource;
    EXPECT_EQ(std::count(info.source.begin(), info.source.end(), '\n'),
              std::count(original.begin(), original.end(), '\n'));
}

TEST(pfProgramBlob, UnreadableDeclarationsAreRefused) {
    // Each source is refused for its own reason: a block, a size that is not a number, a double
    // type, a repeated name, an array too large, a sampler unit beyond 15, and a unit used twice.
    const char* bad[] = {
        "uniform Lights { vec4 colour; };",
        "uniform vec4 table[COUNT];",
        "uniform dvec4 wide;",
        "uniform vec4 twice; uniform float twice;",
        "uniform vec4 tooMany[300];",
        "layout(binding = 16) uniform sampler2D beyond;",
        "layout(binding = 2) uniform sampler2D a; layout(binding = 2) uniform sampler2D b;",
    };
    for (const char* source : bad) {
        std::vector<uint8_t> blob;
        EXPECT_FALSE(pfBuildProgramBlob(pfProgramStage::vertex, source, blob)) << source;
    }
    // Pixel programs have fewer registers than vertex programs.
    std::vector<uint8_t> blob;
    EXPECT_TRUE(pfBuildProgramBlob(pfProgramStage::vertex, "uniform vec4 r[240];", blob));
    EXPECT_FALSE(pfBuildProgramBlob(pfProgramStage::pixel, "uniform vec4 r[240];", blob));
}

TEST(pfProgramBlob, DamagedBlobsAreRefusedWithoutReadingPastTheEnd) {
    std::vector<uint8_t> blob = build(pfProgramStage::pixel, vertexSource);
    pfProgramInfo info;
    // Every strict prefix of a good blob must be refused, down to zero bytes.
    for (size_t length = 0; length < blob.size(); ++length) {
        std::vector<uint8_t> cut(blob.begin(), blob.begin() + long(length));
        EXPECT_FALSE(pfReadProgramBlob(cut.data(), cut.size(), info)) << length;
    }
    // Every single-byte change of the table part either fails or still reads sanely.
    size_t tableEnd = blob.size() - info.source.size();
    // Each of the first bytes is set in turn to 0, 0x7F and 0xFF. Any blob still accepted must
    // keep every constant within the pixel register count.
    for (size_t at = 0; at < std::min(tableEnd, size_t(160)); ++at) {
        for (uint8_t value : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
            std::vector<uint8_t> changed = blob;
            changed[at] = value;
            if (pfReadProgramBlob(changed.data(), changed.size(), info)) {
                for (const pfProgramConstant& c : info.constants) {
                    EXPECT_LE(c.registerIndex + c.registerCount, pfPixelRegisterCount);
                }
            }
        }
    }
}

// Two tables from different blobs let the tests pass a handle that belongs to the other table.
class ConstantTable : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = pfCreateGraphics(pfGraphicsBackend::null);
        pfPresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        ASSERT_EQ(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                         pfCreate::hardwareVertexProcessing, parameters, &device),
                  pfResults::ok);
        std::vector<uint8_t> blob = build(pfProgramStage::vertex, vertexSource);
        ASSERT_EQ(pfGetProgramConstantTable(blob.data(), blob.size(), &table), pfResults::ok);
        std::vector<uint8_t> other = build(pfProgramStage::vertex, "uniform vec4 first;");
        ASSERT_EQ(pfGetProgramConstantTable(other.data(), other.size(), &otherTable),
                  pfResults::ok);
    }
    void TearDown() override {
        table->release();
        otherTable->release();
        device->release();
        graphics->release();
    }
    // Reads count registers of four floats each, starting at register first.
    std::vector<float> registers(uint32_t first, uint32_t count) {
        std::vector<float> values(size_t(count) * 4);
        device->getVertexProgramConstantF(first, values.data(), count);
        return values;
    }

    pfGraphics* graphics = nullptr;
    pfDevice* device = nullptr;
    pfConstantTable* table = nullptr;
    pfConstantTable* otherTable = nullptr;
};

TEST_F(ConstantTable, HandlesAreFoundByExactNameAndDescribeTheirConstant) {
    pfConstantTableDesc desc;
    table->getDesc(desc);
    ASSERT_EQ(desc.constants, 9u);
    pfConstantHandle colours = table->getConstantByName(0, "g_colours");
    ASSERT_NE(colours, 0u);
    // Index 3 is the fourth declared constant, g_colours, so lookup by position yields the same
    // handle as lookup by name.
    EXPECT_EQ(table->getConstant(0, 3), colours);
    // Name lookup is exact, so a change of case finds nothing and returns the zero handle.
    EXPECT_EQ(table->getConstantByName(0, "G_COLOURS"), 0u);
    EXPECT_EQ(table->getConstantByName(0, "missing"), 0u);
    pfConstantDesc c;
    ASSERT_EQ(table->getConstantDesc(colours, &c, nullptr), pfResults::ok);
    EXPECT_STREQ(c.name, "g_colours");
    EXPECT_EQ(c.constantClass, pfConstantClass::vector);
    EXPECT_EQ(c.elements, 3u);
    EXPECT_EQ(c.registerIndex, 6u);
    EXPECT_EQ(table->getSamplerIndex(table->getConstantByName(0, "shadowMap")), 15);
    // A constant that is not a sampler reports -1 as its unit.
    EXPECT_EQ(table->getSamplerIndex(colours), -1);
}

TEST_F(ConstantTable, NullAndForeignHandlesChangeNothing) {
    pfVector4 v{1, 2, 3, 4};
    pfConstantHandle foreign = otherTable->getConstantByName(0, "first");
    ASSERT_NE(foreign, 0u);
    // The zero handle and a handle from the other table are both refused, and the check that
    // follows shows neither reached the registers.
    EXPECT_EQ(table->setVector(device, 0, &v), pfResults::invalidCall);
    EXPECT_EQ(table->setVector(device, foreign, &v), pfResults::invalidCall);
    EXPECT_EQ(table->getConstantByName(0, "first"), 0u);
    for (float f : registers(0, 32)) EXPECT_EQ(f, 0.0f);
    // The owning table accepts its own handle and writes its only constant, which sits in register
    // 0.
    EXPECT_EQ(otherTable->setVector(device, foreign, &v), pfResults::ok);
    EXPECT_EQ(registers(0, 1), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ConstantTable, PlainAndTransposingMatrixSettersFillColumns) {
    pfMatrix m;
    for (int r = 0; r < 4; ++r) {
        // Element m[r][c] holds r * 10 + c, so each value shows where it came from.
        for (int c = 0; c < 4; ++c) m.m[r][c] = float(r * 10 + c);
    }
    pfConstantHandle h = table->getConstantByName(0, "matWorldViewProj");
    ASSERT_EQ(table->setMatrix(device, h, &m), pfResults::ok);
    // Register c holds column c of what the program sees: here M itself.
    EXPECT_EQ(registers(1, 1), (std::vector<float>{1, 11, 21, 31}));
    ASSERT_EQ(table->setMatrixTranspose(device, h, &m), pfResults::ok);
    // setMatrixTranspose fills register 1 with row 1 instead: 10, 11, 12, 13.
    EXPECT_EQ(registers(1, 1), (std::vector<float>{10, 11, 12, 13}));
    // Matrix setters refuse vectors.
    EXPECT_EQ(table->setMatrix(device, table->getConstantByName(0, "g_colours"), &m),
              pfResults::invalidCall);
}

TEST_F(ConstantTable, WritesStopAtTheDeclaredSizeAndComponents) {
    std::vector<float> before(4 * 4, 9.0f);
    // Registers 4 to 7 are filled with 9 so that any component written beyond a constant's size
    // shows up.
    device->setVertexProgramConstantF(4, before.data(), 4);
    // A float takes only the first component of its register.
    pfVector4 v{1, 2, 3, 4};
    table->setVector(device, table->getConstantByName(0, "alphaValue"), &v);
    EXPECT_EQ(registers(4, 1), (std::vector<float>{1, 9, 9, 9}));
    table->setFloat(device, table->getConstantByName(0, "fogDensity"), 0.5f);
    EXPECT_EQ(registers(5, 1), (std::vector<float>{0.5f, 9, 9, 9}));
    // Five vectors into an array of three leave the next constant alone.
    pfVector4 five[5] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}};
    // Only three vectors fit, so registers 6 to 8 take 1, 2 and 3 and register 9, the start of
    // skinMatrixArray, stays 0.
    table->setVectorArray(device, table->getConstantByName(0, "g_colours"), five, 5);
    EXPECT_EQ(registers(8, 1), (std::vector<float>{3, 3, 3, 3}));
    EXPECT_EQ(registers(9, 1), (std::vector<float>{0, 0, 0, 0}));
    pfMatrix three[3] = {};
    three[2].m[0][0] = 7.0f;
    // skinMatrixArray holds two matrices in registers 9 to 16. A third would start at register 17,
    // where its 7 would appear if the write did not stop.
    table->setMatrixTransposeArray(device, table->getConstantByName(0, "skinMatrixArray"), three,
                                   3);
    EXPECT_EQ(registers(17, 1), (std::vector<float>{0, 0, 0, 0}));
    // The int is stored as a float in the first component of register 17.
    table->setInt(device, table->getConstantByName(0, "mode"), 103);
    EXPECT_EQ(registers(17, 1)[0], 103.0f);
}

}  // namespace
