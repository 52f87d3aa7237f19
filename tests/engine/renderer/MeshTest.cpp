// Meshes read from hand-written mesh files: GPU buffers, bones, strides, areas, and the files
// that are refused without creating any GPU buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/files/FileResMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/TextureTestFiles.h"
#include "engine/renderer/Mesh.h"
#include "tests/engine/renderer/MeshFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Loads meshes from files built in memory and checks what is left behind: the mesh state, the
// submeshes, the buffer contents and the number of buffers the backend made. The fixture points
// global backend and manager pointers at its own members; load() stores bytes under a path and
// asks the mesh manager for it, and drop() gives the mesh back. State 0 is loaded, 1 is a file not
// found and 2 is a refused file. Drop a mesh before the pointers are cleared, as unloading reaches
// the backend.
class MeshTest : public testing::Test {
protected:
    void SetUp() override {
        setGraphicsBackend(&backend);
        FileResMgrHandle::s_customResMgr = &fileResources;
        MeshResH::s_customResMgr = &meshes;
        fileResources.setFlags(0);
        meshes.setFlags(0);
    }
    // GoogleTest runs this before it destroys the fixture object, so the globals let go of the
    // managers and the backend while those still exist. Left set, they would dangle.
    void TearDown() override {
        MeshResH::s_customResMgr = nullptr;
        FileResMgrHandle::s_customResMgr = nullptr;
        setGraphicsBackend(nullptr);
    }
    // Loading has finished on return, as the tests read the state at once. A missing or refused
    // file still gives a mesh object, which the caller has to drop too.
    Mesh* load(const std::string& path, const Bytes& file) {
        files.add(path, file.b);
        return meshes.useAndLoad(path.c_str());
    }
    // Undoes useAndLoad: release, then unuse. The unload test finds the buffers destroyed as soon
    // as this returns, so don't touch the mesh or its buffers afterwards.
    static void drop(Mesh* mesh) {
        Resource::release(mesh);
        Resource::unuse(mesh);
    }

    CountingBackend backend;
    MemoryFileMgr files;
    FileResMgr fileResources;
    MeshResourceMgr meshes;
};

} // namespace

TEST_F(MeshTest, BuffersOfEachIndexType) {
    struct Case {
        const char* name;
        uint32_t type;
        bool wide;
    };
    const Case cases[] = {{"32-bit", 5, true}, {"16-bit", 3, false}, {"8-bit widened", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubMesh sub;
        sub.indexType = c.type;
        sub.indices = {2, 1, 0};
        Mesh* mesh = load(std::string("mesh/index") + c.name, meshFile({sub}));
        ASSERT_EQ(mesh->getState(), 0);
        ASSERT_EQ(mesh->getSubMeshes().size(), 1u);
        IndexBuffer* indices = mesh->getSubMeshes()[0].indexBuffer;
        EXPECT_EQ(indices->has32BitIndices(), c.wide);
        EXPECT_EQ(indices->getCount(), 3u);
        const uint8_t* bytes = indices->map(0, kMapToEnd);
        for (uint32_t i = 0; i < 3; ++i) {
            // Starts at 0 because a 16-bit index fills just two of the four bytes. The 8-bit file
            // is read this way too, its indices having been widened.
            uint32_t v = 0;
            std::memcpy(&v, bytes + i * (c.wide ? 4 : 2), c.wide ? 4 : 2);
            EXPECT_EQ(v, 2 - i);
        }
        indices->unmap();
        // Three 12-byte vertices make 36; three indices add 12 bytes at 4 each or 6 at 2 each. The
        // 8-bit file counts 6, its size once widened, not the 3 bytes stored.
        EXPECT_EQ(mesh->getSubMeshes()[0].gpuBytes, 36u + (c.wide ? 12u : 6u));
        EXPECT_EQ(mesh->getSubMeshes()[0].materialIndex, 0);
        drop(mesh);
    }
}

TEST_F(MeshTest, MissingAndOtherVersionFiles) {
    Mesh* missing = meshes.useAndLoad("mesh/none");
    EXPECT_EQ(missing->getState(), 1);
    drop(missing);
    Bytes other;
    other.u32(4).u32(0xFFFFFFFF);
    Mesh* mesh = load("mesh/v4", other);
    EXPECT_EQ(mesh->getState(), 2);
    EXPECT_TRUE(mesh->getSubMeshes().empty());
    drop(mesh);
    EXPECT_EQ(backend.created, 0);
}

TEST_F(MeshTest, BonesAndPose) {
    Brim::SkeletonPose pose;
    pose.setBoneCount(5);
    // Room for 5 bones grows to 8, and the three spare matrices must be identity as well, so the
    // loop below runs to 8.
    EXPECT_EQ(pose.getCapacity(), 8u);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(pose.getMatrix(i), identity, 64), 0) << i;

    Mesh* none = load("mesh/bones0", meshFile({SubMesh{}}, 0));
    EXPECT_EQ(none->getBoneBuffer(), nullptr);
    EXPECT_EQ(none->getBoneCount(), 0u);
    drop(none);
    Mesh* five = load("mesh/bones5", meshFile({SubMesh{}}, 5));
    ASSERT_NE(five->getBoneBuffer(), nullptr);
    EXPECT_EQ(five->getBoneCount(), 5u);
    float last;
    // meshFile numbers the pose floats i * 16 + k. The last float of five 64-byte matrices starts
    // at byte 5 * 64 - 4 = 316 and holds 4 * 16 + 15 = 79.
    std::memcpy(&last, five->getBoneBuffer()->map(0, kMapToEnd) + 5 * 64 - 4, 4);
    five->getBoneBuffer()->unmap();
    EXPECT_EQ(last, 79.0f);
    drop(five);
}

TEST_F(MeshTest, StrideAreasAndNames) {
    // Float position + float normal: stride 24. A 2 x 1 quad of two triangles: mean area 1.
    SubMesh quad;
    quad.elements = {kPosition, kNormal};
    quad.vertexCount = 4;
    // Position, then normal, for the corners (0, 0), (2, 0), (2, 1) and (0, 1). Triangles 0 1 2
    // and 0 2 3 each have area 2 * 1 / 2 = 1.
    quad.vertices = {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    quad.indices = {0, 1, 2, 0, 2, 3};
    Mesh* mesh = load("mesh/quad", meshFile({quad}));
    ASSERT_EQ(mesh->getState(), 0);
    VertexBuffer* vertices = mesh->getSubMeshes()[0].vertexBuffer;
    EXPECT_EQ(vertices->getStride(), 24u);
    EXPECT_FLOAT_EQ(mesh->getMeanTriangleArea(), 1.0f);
    EXPECT_STREQ(vertices->getDebugName(), "mesh/quad");
    EXPECT_STREQ(mesh->getSubMeshes()[0].indexBuffer->getDebugName(), "mesh/quad");
    EXPECT_EQ(mesh->getBoundingBox()[5], 3.0f);
    EXPECT_EQ(mesh->getBoundingSphere()[3], 4.0f);
    drop(mesh);

    // A stream 0 without a position uploads but adds no area; no triangles at all: 0, not NaN.
    SubMesh normalsOnly;
    normalsOnly.elements = {Element{0, kSemNormal, kElemF32, 3}};
    SubMesh noTriangles;
    // This submesh has positions but no indices, and normalsOnly has indices but no positions, so
    // neither gives a triangle to average over.
    noTriangles.indices.clear();
    Mesh* flat = load("mesh/flat", meshFile({normalsOnly, noTriangles}));
    ASSERT_EQ(flat->getState(), 0);
    EXPECT_EQ(flat->getSubMeshes().size(), 2u);
    EXPECT_NE(flat->getSubMeshes()[0].vertexBuffer, nullptr);
    EXPECT_EQ(flat->getMeanTriangleArea(), 0.0f);
    drop(flat);
}

TEST_F(MeshTest, UnroundedDeclarationsAndOtherPositionTypes) {
    // Float position + three bytes of colour end at 15: the buffer's stride is the stream's 16.
    SubMesh coloured;
    coloured.elements = {kPosition, Element{12, kSemColor, kElemU8Norm, 3}};
    coloured.vertices.clear();
    // Four floats fill the 16-byte stride: three for the position, and a fourth that covers the
    // three colour bytes and one byte of padding.
    for (int v = 0; v < 3; ++v) coloured.vertices.insert(coloured.vertices.end(), {float(v), 0.0f, 1.0f, 0.0f});
    Mesh* mesh = load("mesh/coloured", meshFile({coloured}));
    ASSERT_EQ(mesh->getState(), 0);
    EXPECT_EQ(mesh->getSubMeshes()[0].vertexBuffer->getStride(), 16u);
    EXPECT_EQ(mesh->getSubMeshes()[0].vertexBuffer->getByteSize(), 48u);
    drop(mesh);
    // 16-bit positions are not measured.
    SubMesh shortPositions;
    shortPositions.elements = {Element{0, kSemPosition, kElemS16, 2}};
    shortPositions.vertices = {0, 0, 0};
    Mesh* flat = load("mesh/short", meshFile({shortPositions}));
    ASSERT_EQ(flat->getState(), 0);
    EXPECT_EQ(flat->getMeanTriangleArea(), 0.0f);
    drop(flat);
}

TEST_F(MeshTest, UnloadQueuesEveryBuffer) {
    Mesh* mesh = load("mesh/unload", meshFile({SubMesh{}, SubMesh{}}, 2));
    // A vertex and an index buffer for each of two submeshes, plus one bone buffer: 2 * 2 + 1 = 5.
    EXPECT_EQ(backend.created, 5);
    drop(mesh);
    EXPECT_EQ(backend.destroyed, 5);
}

TEST_F(MeshTest, RefusedFilesCreateNoBuffer) {
    SubMesh fiveStreams;
    fiveStreams.streams = 5;
    SubMesh pastIndex;
    // Three vertices allow indices 0 to 2. The expected message gives the position of the bad
    // index, 2, not its value, 3.
    pastIndex.indices = {0, 1, 3};
    SubMesh packedType;
    packedType.elements = {Element{0, kSemPosition, 12, 1}};
    packedType.vertices = {0, 0, 0};
    SubMesh noComponents;
    noComponents.elements = {Element{0, kSemPosition, kElemF32, 0}, Element{4, kSemNormal, kElemF32, 3}};
    SubMesh fiveComponents;
    fiveComponents.elements = {Element{0, kSemPosition, kElemF32, 5}};
    fiveComponents.vertices.resize(15);
    SubMesh noStream;
    noStream.streams = 0;
    SubMesh badIndexType;
    badIndexType.indexType = 4;
    badIndexType.indices = {0, 1, 2};
    // The stride is the end of the last element (12 here, 8 below): an element listed before it
    // that ends further would be read past each vertex and past the vertex data.
    SubMesh positionAfterNormal;
    positionAfterNormal.elements = {Element{12, kSemPosition, kElemF32, 3}, Element{0, kSemNormal, kElemF32, 3}};
    SubMesh narrowLast;
    // The last element ends at 4 + 1 = 5, rounded up to a stride of 8, while the position reaches
    // byte 16. Three vertices at that stride take 24 bytes, the six floats below, so the file is
    // not short.
    narrowLast.elements = {Element{0, kSemPosition, kElemF32, 4}, Element{4, kSemColor, kElemU8, 1}};
    narrowLast.vertices.resize(6);
    SubMesh secondStreamPastStride;
    secondStreamPastStride.streams = 2;
    secondStreamPastStride.laterElements = positionAfterNormal.elements;
    struct Case {
        const char* name;
        Bytes file;
        const char* why;
    };
    const Case cases[] = {
        {"five streams", meshFile({fiveStreams}), "malformed or truncated"},
        {"an index past the vertices", meshFile({pastIndex}), "index 2 lies past the 3 vertices"},
        {"element type 12", meshFile({packedType}), "element type 12 has no vertex format"},
        {"component count 0", meshFile({noComponents}), "a component count of 0"},
        {"component count 5", meshFile({fiveComponents}), "a component count of 5"},
        {"index type 4", meshFile({badIndexType}), "index type 4"},
        {"no vertex stream", meshFile({noStream}), "no vertex stream"},
        {"512 bones", meshFile({SubMesh{}}, 512), "malformed or truncated"},
        {"position after the normal", meshFile({positionAfterNormal}),
         "stream 0 element 0 ends at byte 24, past the stride of 12"},
        {"a wide element before a narrow last one", meshFile({narrowLast}),
         "stream 0 element 0 ends at byte 16, past the stride of 8"},
        {"the second submesh", meshFile({SubMesh{}, positionAfterNormal}), "submesh 1: stream 0 element 0"},
        {"the second stream", meshFile({secondStreamPastStride}), "stream 1 element 0 ends at byte 24"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string path = "bad/" + std::to_string(i);
        Mesh* mesh = load(path, c.file);
        EXPECT_EQ(mesh->getState(), 2);
        EXPECT_TRUE(mesh->getSubMeshes().empty());
        EXPECT_EQ(mesh->getBoneBuffer(), nullptr);
        // One line names the file and the reason.
        EXPECT_EQ(log.count(("Mesh " + path + ": ").c_str()), 1u) << log.text();
        EXPECT_EQ(log.count(c.why), 1u) << log.text();
        drop(mesh);
    }
    // A short file at every field.
    const Bytes whole = meshFile({SubMesh{}}, 1);
    // Cuts inside the header, the submesh and the bone matrix in turn; the longest cut lacks just
    // the final byte of the matrix.
    for (size_t n = 1; n < whole.b.size(); ++n) {
        Bytes cut;
        cut.b.assign(whole.b.begin(), whole.b.begin() + long(n));
        Mesh* mesh = load("bad/short" + std::to_string(n), cut);
        EXPECT_EQ(mesh->getState(), 2) << n << " bytes";
        drop(mesh);
    }
    // Counted over the whole test. It stays 0 even when a valid submesh precedes the bad one or
    // the pose is cut short, so checking has to finish before the first buffer is made.
    EXPECT_EQ(backend.created, 0);
}

TEST(MeshDeclarations, ADeclarationTheTableRefusesRefusesTheMesh) {
    CountingBackend backend;
    MemoryFileMgr files;
    FileResMgr fileResources;
    MeshResourceMgr meshes;
    setGraphicsBackend(&backend);
    FileResMgrHandle::s_customResMgr = &fileResources;
    fileResources.setFlags(0);
    meshes.setFlags(0);
    // Fill the declarations open to file data.
    for (uint8_t i = 1; i < 200; ++i) {
        // The empty second element ends the list. Offset i / 4 and count 1 + i % 4 form a new pair
        // for each i (5 gives 1 and 2, 6 gives 1 and 3), so no declaration repeats an earlier one
        // and the table fills.
        VertexElement elements[2] = {{0, kSemTexcoord3, kElemU8, uint8_t(1 + i % 4)}, {}};
        elements[0].offset = uint8_t(i / 4);
        if (tryRegisterVertexDeclaration(elements) == kNoRenderState) break;
    }
    SubMesh sub;
    sub.elements = {kPosition, Element{12, kSemTangent, kElemF32, 4}};
    // Three vertices of 12 + 16 = 28 bytes take 84 bytes, or 21 floats. The file is complete,
    // which leaves the declaration as the reason for refusal.
    sub.vertices.resize(21);
    files.add("mesh/decl", meshFile({sub}).b);
    Mesh* mesh = meshes.useAndLoad("mesh/decl");
    EXPECT_EQ(mesh->getState(), 2);
    EXPECT_EQ(backend.created, 0);
    Resource::release(mesh);
    Resource::unuse(mesh);
    FileResMgrHandle::s_customResMgr = nullptr;
    setGraphicsBackend(nullptr);
}
