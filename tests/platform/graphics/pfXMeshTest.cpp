/*
 * Loads a small text-form X file through pfLoadMeshFromXInMemory on a null device and checks the
 * resulting pfMesh: vertex and face counts, bytes per vertex, index format, materials, and the
 * frame transform applied to positions. cloneMesh is checked for copying the attributes both
 * layouts share into a new layout and index size. Malformed or truncated text must fail with
 * invalidCall and a null mesh. TearDown requires the device to reach zero references, so each
 * mesh, buffer and clone must be released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"
#include "platform/graphics/pfMesh.h"

namespace {

// A frame that translates by 10 in x holds one mesh of five vertices with a quad and a triangle,
// one normal per face, texture coordinates and two materials: one inline with a texture file and
// one referenced by name from the top level.
const std::string kFile = R"(xof 0303txt 0032
template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 [...]
}

Material Shared {
 0.5; 0.5; 0.5; 1.0;;
 8.0;
 0.0; 0.0; 0.0;;
 0.0; 0.0; 0.0;;
}

Frame Root {
 FrameTransformMatrix {
  1.0, 0.0, 0.0, 0.0,
  0.0, 1.0, 0.0, 0.0,
  0.0, 0.0, 1.0, 0.0,
  10.0, 0.0, 0.0, 1.0;;
 }
 Mesh Box {
  5;
  0.0; 0.0; 0.0;,
  1.0; 0.0; 0.0;,
  1.0; 1.0; 0.0;,
  0.0; 1.0; 0.0;,
  2.0; 0.5; 0.0;;
  2;
  4; 0, 1, 2, 3;,
  3; 1, 4, 2;;
  MeshNormals {
   2;
   0.0; 0.0; 1.0;,
   0.0; 0.0; -1.0;;
   2;
   4; 0, 0, 0, 0;,
   3; 1, 1, 1;;
  }
  MeshTextureCoords {
   5;
   0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;, 0.5; 0.5;;
  }
  MeshMaterialList {
   2;
   2;
   0, 1;;
   Material Crate_DR1 {
    1.0; 1.0; 1.0; 1.0;;
    0.0;
    0.0; 0.0; 0.0;;
    0.0; 0.0; 0.0;;
    TextureFilename { "textures\\crate.dds"; }
   }
   { Shared }
  }
 }
}
)";

class XMesh : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = pfCreateGraphics(pfGraphicsBackend::null);
        pfPresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        ASSERT_EQ(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                         pfCreate::hardwareVertexProcessing, parameters, &device),
                  pfResults::ok);
    }
    void TearDown() override {
        EXPECT_EQ(device->release(), 0u);
        graphics->release();
    }
    // Loads text with the managed option and fills materials when a vector is passed.
    pfResult load(const std::string& text, pfMesh** mesh,
                  std::vector<pfXMaterial>* materials = nullptr) {
        return pfLoadMeshFromXInMemory(text.data(), uint32_t(text.size()), pfMeshOption::managed,
                                       device, materials, nullptr, mesh);
    }
    // Copies the vertex buffer out as floats, reading desc().size bytes from the locked pointer.
    std::vector<float> vertexFloats(pfMesh* mesh) {
        pfVertexBuffer* buffer = nullptr;
        mesh->getVertexBuffer(&buffer);
        void* data = nullptr;
        buffer->lock(0, 0, &data, pfLock::readOnly);
        std::vector<float> floats(buffer->desc().size / 4);
        std::memcpy(floats.data(), data, floats.size() * 4);
        buffer->unlock();
        buffer->release();
        return floats;
    }

    pfGraphics* graphics = nullptr;
    pfDevice* device = nullptr;
};

TEST_F(XMesh, FramesPolygonsNormalsAndMaterialsBecomeOneTriangleList) {
    pfMesh* mesh = nullptr;
    std::vector<pfXMaterial> materials;
    ASSERT_EQ(load(kFile, &mesh, &materials), pfResults::ok);
    // Corners 1 and 2 carry two normals each: seven vertices, three triangles.
    EXPECT_EQ(mesh->getNumVertices(), 7u);
    EXPECT_EQ(mesh->getNumFaces(), 3u);
    // Position, normal and texture coordinates: 12 + 12 + 8 bytes, eight floats per vertex.
    EXPECT_EQ(mesh->getNumBytesPerVertex(), 32u);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].name, "Crate_DR1");
    // The doubled backslash in the file is kept as written, not collapsed.
    EXPECT_EQ(materials[0].textureFilename, "textures\\\\crate.dds");
    EXPECT_EQ(materials[1].name, "Shared");
    EXPECT_FLOAT_EQ(materials[1].power, 8.0f);
    // At eight floats a vertex, vertex 4 starts at float 32 and its normal's z sits at 32 + 5.
    std::vector<float> v = vertexFloats(mesh);
    EXPECT_FLOAT_EQ(v[0], 10.0f);          // moved by the frame
    EXPECT_FLOAT_EQ(v[8 * 4 + 5], -1.0f);  // vertex 4: the triangle's corner 1 with normal 1

    pfIndexBuffer* indices = nullptr;
    mesh->getIndexBuffer(&indices);
    EXPECT_EQ(indices->desc().format, pfFormat::index16);
    // Three triangles take nine 16-bit indices.
    EXPECT_EQ(indices->desc().size, 9u * 2);
    indices->release();
    mesh->release();
}

TEST_F(XMesh, ClonesTakeSharedAttributesAndFillTheRest) {
    pfMesh* mesh = nullptr;
    ASSERT_EQ(load(kFile, &mesh), pfResults::ok);
    // float4 position, float2 coordinates and a 4-byte colour make 28 bytes, seven floats, with no
    // normal.
    const pfVertexElement layout[] = {
        {0, 0, pfDeclType::float4, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        {0, 16, pfDeclType::float2, pfDeclMethod::defaultMethod, pfDeclUsage::texCoord, 0},
        {0, 24, pfDeclType::color, pfDeclMethod::defaultMethod, pfDeclUsage::color, 0},
        pfDeclEnd};
    pfMesh* clone = nullptr;
    ASSERT_EQ(mesh->cloneMesh(pfMeshOption::managed | pfMeshOption::use32BitIndices, layout, device,
                              &clone),
              pfResults::ok);
    EXPECT_EQ(clone->getNumBytesPerVertex(), 28u);
    std::vector<float> v = vertexFloats(clone);
    const float first[7] = {10, 0, 0, 0, 0, 0, 0};
    // The first vertex keeps its moved position and (0, 0) coordinates, while the fourth position
    // component and the colour, which the source lacks, read as zero.
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(v[i], first[i]) << i;
    // Float 11 is the second vertex's first coordinate, (1, 0) in the file.
    EXPECT_FLOAT_EQ(v[7 + 4], 1.0f);  // the second vertex's u
    pfIndexBuffer* indices = nullptr;
    clone->getIndexBuffer(&indices);
    // use32BitIndices widens the clone's indices.
    EXPECT_EQ(indices->desc().format, pfFormat::index32);
    indices->release();
    clone->release();
    mesh->release();
    // Without the managed option the buffers live in the default pool.
    ASSERT_EQ(pfLoadMeshFromXInMemory(kFile.data(), uint32_t(kFile.size()), 0, device, nullptr,
                                      nullptr, &mesh),
              pfResults::ok);
    // The vertex and index buffers are the two default-pool objects.
    EXPECT_EQ(device->liveObjects(pfPool::defaultPool), 2u);
    mesh->release();
}

TEST_F(XMesh, MalformedFilesFailCleanly) {
    pfMesh* mesh = nullptr;
    // Every seventh prefix is loaded; each may fail or succeed, and any loaded mesh is released,
    // so only crashes and leaks are caught.
    for (size_t length = 0; length + 1 < kFile.size(); length += 7) {
        std::string cut = kFile.substr(0, length);
        if (load(cut, &mesh) == pfResults::ok) mesh->release();
    }
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Only the first match is replaced, so each entry breaks one spot.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Beyond the commented cases, the vertex count becomes 999999 with five vertices given, and
    // one text is 200 unclosed braces.
    std::string broken[] = {
        replaced(kFile, "3; 1, 4, 2;;", "3; 1, 5, 2;;"),          // index past the vertices
        replaced(kFile, "4; 0, 0, 0, 0;,", "3; 0, 0, 0;,"),       // normals of another shape
        replaced(kFile, "{ Shared }", "{ Missing }"),             // unknown material
        replaced(kFile, "xof 0303txt 0032", "xof 0303bin 0032"),  // binary form
        replaced(kFile, "   2;\n   2;\n   0, 1;;", "   3;\n   2;\n   0, 1;;"),  // count
        replaced(kFile, "  5;\n  0.0; 0.0; 0.0;,", "  999999;\n  0.0; 0.0; 0.0;,"),
        std::string("xof 0303txt 0032\n") + std::string(200, '{'),
        replaced(kFile, "Mesh", std::string("Me\0sh", 5)),  // a zero byte
    };
    for (const std::string& text : broken) {
        EXPECT_EQ(load(text, &mesh), pfResults::invalidCall);
        // A failed load must set the output to null rather than leave it as it was.
        EXPECT_EQ(mesh, nullptr);
    }
}

}  // namespace
