// Vulkan vertex, index and constant buffers: sizes, map ranges, copies recorded by unmap, and the
// transient pools over them, with validation on.

#include "engine/graphics/TransientBuffers.h"
#include "engine/vulkan/VKBuffers.h"
#include "tests/engine/vulkan/VulkanTestSupport.h"
#include "tests/engine/vulkan/resources/VKReadback.h"

#include <cstring>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Checks vertex, index and constant buffers through the storage behind them and through bytes read
// back from the GPU. SetUp registers the Vulkan backend, which the engine's create functions then
// use. For a staged buffer, map hands out host memory, unmap records a copy, and the next frame
// submits it; runFrame also waits, so readBuffer sees the result. Host-visible buffers skip the
// copy and can be read back without a frame.
class VKBuffers : public VulkanTest {
protected:
    void SetUp() override {
        startContext();
        setGraphicsBackend(VKGraphicsBackend::instance());
    }
    void TearDown() override {
        // The pools hold Vulkan buffers, so they are released while the backend is still
        // registered and the device still exists.
        releaseTransientPools();
        setGraphicsBackend(nullptr);
        VulkanTest::TearDown();
    }
    // An empty frame is enough to submit the recorded copies. The wait lets a test read the buffer
    // straight afterwards.
    void runFrame() {
        vk->beginFrame();
        vk->endFrame();
        vkDeviceWaitIdle(vk->getDevice());
    }
};

} // namespace

TEST_F(VKBuffers, SizesAndMapRanges) {
    // Three floats at 0 and two at 12 make a stride of 20 bytes, so 100 vertices take 2000. The
    // empty element ends the list.
    const VertexElement elements[] = {{0, kSemPosition, kElemF32, 3}, {12, kSemTexcoord0, kElemF32, 2}, {}};
    VertexBuffer* vertices = createVertexBuffer(elements, 100, 0);
    ASSERT_EQ(vertices->getByteSize(), 2000u);
    auto* vkVertices = static_cast<VKVertexBuffer*>(vertices);
    ASSERT_NE(vertices->map(0, kMapToEnd), nullptr);
    EXPECT_EQ(vkVertices->storage().getMappedSize(), 2000u);
    vertices->unmap();
    // Mapping to the end from 400 leaves 2000 - 400 = 1600 bytes.
    ASSERT_NE(vertices->map(400, kMapToEnd), nullptr);
    EXPECT_EQ(vkVertices->storage().getMappedOffset(), 400u);
    EXPECT_EQ(vkVertices->storage().getMappedSize(), 1600u);
    vertices->unmap();
    // 1990 + 11 is 2001, one byte past the buffer. The refusal is printed, so the output is
    // captured to look for it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vertices->map(1990, 11), nullptr); // past the end: refused, nothing recorded
    vertices->unmap();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
    // These are the copies of the two successful maps; the unmap after the refused one adds
    // nothing.
    EXPECT_EQ(vkVertices->storage().getCopyCount(), 2u);

    IndexBuffer* narrow = createIndexBuffer(6, 0);
    IndexBuffer* wide = createIndexBuffer(6, BufferFlags::kIndex32);
    // Six indices take 2 bytes apiece by default and 4 with kIndex32.
    EXPECT_EQ(narrow->getByteSize(), 12u);
    EXPECT_EQ(wide->getByteSize(), 24u);
    EXPECT_STREQ(narrow->getDebugName(), "Index Buffer");
    narrow->setDebugName("Hero Indices");
    EXPECT_STREQ(narrow->getDebugName(), "Hero Indices");
    ConstantBuffer* constants = createConstantBuffer(256, 0);
    EXPECT_STREQ(constants->getDebugName(), "Constant Buffer");
    // A staged 256-byte buffer maps (16, -1) as the range (16, 240).
    ASSERT_NE(constants->map(16, kMapToEnd), nullptr);
    EXPECT_EQ(static_cast<VKGpuBuffer*>(constants)->storage().getMappedSize(), 240u);
    constants->unmap();
    // An empty buffer has no Vulkan buffer and draws no validation error.
    IndexBuffer* empty = createIndexBuffer(0, 0);
    EXPECT_EQ(static_cast<VKIndexBuffer*>(empty)->storage().getBuffer(), VkBuffer(VK_NULL_HANDLE));
    // The copies recorded above are submitted here, while their buffers still exist.
    runFrame();
    destroyVertexBuffer(vertices);
    destroyIndexBuffer(narrow);
    destroyIndexBuffer(wide);
    destroyIndexBuffer(empty);
    destroyConstantBuffer(constants);
    runFrame();
}

TEST_F(VKBuffers, DisjointWritesInOneFrameAreBothCurrent) {
    VertexBuffer* buffer = getGraphicsBackend()->createRawVertexBuffer(64, 0);
    auto* vkBuffer = static_cast<VKVertexBuffer*>(buffer);
    std::memset(buffer->map(0, 16), 0x11, 16);
    buffer->unmap();
    std::memset(buffer->map(32, 16), 0x22, 16);
    buffer->unmap();
    // Bytes 0 to 15 and 32 to 47 keep a copy of their own; the second map does not replace the
    // first. The gap between them is not checked, as nothing wrote it.
    EXPECT_EQ(vkBuffer->storage().getCopyCount(), 2u);
    runFrame();
    const std::vector<uint8_t> bytes = readBuffer(vk, vkBuffer->storage().getBuffer(), 64);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[15], 0x11);
    EXPECT_EQ(bytes[32], 0x22);
    EXPECT_EQ(bytes[47], 0x22);
    destroyVertexBuffer(buffer);
    runFrame();
}

TEST_F(VKBuffers, OnlyFramesWithCopiesSubmitATransferBatch) {
    // This first frame takes any transfers left from set-up, so that they do not count in the
    // baseline.
    runFrame();
    const uint64_t start = vk->getStats().transferSubmits;
    runFrame();
    runFrame();
    EXPECT_EQ(vk->getStats().transferSubmits, start);
    VertexBuffer* buffer = getGraphicsBackend()->createRawVertexBuffer(64, 0);
    auto* vkBuffer = static_cast<VKVertexBuffer*>(buffer);
    std::memset(buffer->map(0, 64), 0x33, 64);
    buffer->unmap();
    runFrame();
    EXPECT_EQ(vk->getStats().transferSubmits, start + 1);
    // The frames after one without copies still see every copy of their own.
    std::memset(buffer->map(16, 16), 0x44, 16);
    buffer->unmap();
    runFrame();
    runFrame();
    // Two frames ran but one had a copy, so the count rises by one.
    EXPECT_EQ(vk->getStats().transferSubmits, start + 2);
    const std::vector<uint8_t> bytes = readBuffer(vk, vkBuffer->storage().getBuffer(), 64);
    ASSERT_EQ(bytes.size(), 64u);
    // The second write covers bytes 16 to 31; the bytes outside it must keep 0x33 from the first.
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[16], 0x44);
    EXPECT_EQ(bytes[31], 0x44);
    EXPECT_EQ(bytes[63], 0x33);
    destroyVertexBuffer(buffer);
    runFrame();
}

TEST_F(VKBuffers, HostVisibleVerticesAndIndicesAreWrittenInPlace) {
    VertexBuffer* vertices = getGraphicsBackend()->createRawVertexBuffer(64, BufferFlags::kHostVisible);
    IndexBuffer* indices = createIndexBuffer(8, BufferFlags::kHostVisible);
    const auto& vertexStorage = static_cast<VKVertexBuffer*>(vertices)->storage();
    const auto& indexStorage = static_cast<VKIndexBuffer*>(indices)->storage();
    EXPECT_EQ(vertexStorage.getStagingBuffer(), VkBuffer(VK_NULL_HANDLE));
    EXPECT_EQ(indexStorage.getStagingBuffer(), VkBuffer(VK_NULL_HANDLE));
    runFrame();
    const uint64_t batches = vk->getStats().transferSubmits;
    std::memset(vertices->map(16, 16), 0x6B, 16);
    vertices->unmap();
    // Eight 16-bit indices fill the 16 bytes that are set here.
    std::memset(indices->map(0, kMapToEnd), 0x2D, 16);
    indices->unmap();
    // No copy is recorded: the bytes are in the buffers the draws read, before any frame.
    EXPECT_EQ(vertexStorage.getCopyCount(), 0u);
    EXPECT_EQ(indexStorage.getCopyCount(), 0u);
    const std::vector<uint8_t> vertexBytes = readBuffer(vk, vertexStorage.getBuffer(), 64);
    ASSERT_EQ(vertexBytes.size(), 64u);
    EXPECT_EQ(vertexBytes[16], 0x6B);
    EXPECT_EQ(vertexBytes[31], 0x6B);
    EXPECT_EQ(readBuffer(vk, indexStorage.getBuffer(), 16), std::vector<uint8_t>(16, 0x2D));
    runFrame();
    // Neither the frame nor the readbacks, which use one-off command buffers, count as a transfer
    // batch.
    EXPECT_EQ(vk->getStats().transferSubmits, batches);
    destroyVertexBuffer(vertices);
    destroyIndexBuffer(indices);
    runFrame();
}

TEST_F(VKBuffers, TransientSlicesReachTheirBuffers) {
    const VertexElement four[] = {{0, kSemColor, kElemU8Norm, 4}, {}};
    const uint8_t declaration = registerVertexDeclaration(four);
    advanceTransientPools();
    // One element of four bytes makes a 4-byte vertex, so two vertices are the 8 bytes written and
    // read below.
    const BufferSlice a = allocTransientVertices(declaration, 2, 0);
    const BufferSlice b = allocTransientConstants(16, 0);
    const BufferSlice c = allocTransientConstants(16, 0);
    // The slice before it is just 16 bytes long, so this one has to move up where the device asks
    // for a larger alignment.
    EXPECT_EQ(c.offset % vk->getConstantBufferAlignment(0), 0u);
    std::memset(a.data, 0x5A, 8);
    ASSERT_TRUE(uploadSlice(a));
    std::memset(b.data, 0x3C, 16);
    ASSERT_TRUE(uploadSlice(b));
    runFrame();
    const auto* vertices = static_cast<VKVertexBuffer*>(a.buffer);
    // Reading starts at byte 0, which relies on this slice being the first in its buffer; byte 7
    // is its last.
    const std::vector<uint8_t> bytes = readBuffer(vk, vertices->storage().getBuffer(), 8);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[7], 0x5A);
    EXPECT_EQ(std::string(vertices->getDebugName()), "Transient Vertex Buffer");
    // The pools' memory is host-visible: their slices reach the buffers without a copy.
    EXPECT_EQ(vertices->storage().getCopyCount(), 0u);
}
