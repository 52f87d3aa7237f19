// Buffer slices, map ranges and the transient pools: offsets, overflow into the next buffer, reuse
// after the frames in flight, refusals.

#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TransientBuffers.h"
#include "support/CountingBackend.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kesto;
using KestoTest::CountingBackend;

namespace {


// Checks how transient vertex, index and constant memory is cut from per-frame buffers, and how
// whole buffers become slices and map ranges. The fixture installs a counting backend, sets up two
// frames in flight and starts the first frame. Allocations then advance through the current
// buffer, and advancing the pools moves to the next frame's position. The remaining tests use
// ordinary buffers without the fixture. Backend and pools are global state, so they must be set up
// and released in order.
class TransientPools : public testing::Test {
protected:
    void SetUp() override {
        // Installed before the pools are sized, so the buffers they make are counted by this
        // backend.
        setGraphicsBackend(&backend);
        resizeTransientPools(2);
        advanceTransientPools();
        // One four-byte element; the empty entry ends the list.
        const VertexElement four[] = {{0, kSemColor, kElemU8Norm, 4}, {}};
        stride4 = registerVertexDeclaration(four);
    }
    void TearDown() override {
        // The pools go first: their buffers must be returned for the counts to match, and while
        // the backend that made them is still installed.
        releaseTransientPools();
        EXPECT_EQ(backend.created, backend.destroyed);
        setGraphicsBackend(nullptr);
    }
    CountingBackend backend;
    // Holds the declaration's id, not its stride, which is 4 bytes. 255 stands for no declaration.
    uint8_t stride4 = 255;
};

} // namespace

TEST_F(TransientPools, OffsetsWithinOneFrame) {
    const BufferSlice a = allocTransientVertices(stride4, 3, 0);
    const BufferSlice b = allocTransientVertices(stride4, 5, 0);
    // Constants have a buffer of their own and start at 0 despite the 32 vertex bytes already
    // taken. These 64 bytes end at 64, and the next constants are rounded up to 256.
    const BufferSlice c = allocTransientConstants(64, 0);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(a.size, 12u);
    EXPECT_EQ(b.offset, 12u);
    EXPECT_EQ(b.size, 20u);
    EXPECT_EQ(a.buffer, b.buffer);
    EXPECT_EQ(b.declarationId, stride4);
    EXPECT_EQ(c.offset, 0u);
    EXPECT_NE(c.data, nullptr);
    EXPECT_EQ(a.frameStamp, getGraphicsFrameCounter());
    // Constants are aligned to the backend's uniform alignment.
    EXPECT_EQ(allocTransientConstants(4, 0).offset, 256u);
    EXPECT_EQ(std::string(a.buffer->getDebugName()), "Transient Vertex Buffer");
    EXPECT_EQ(std::string(c.buffer->getDebugName()), "Transient Constant Buffer");
}

TEST_F(TransientPools, OverflowMovesToTheNextBuffer) {
    const uint32_t pool = getTransientVertexPoolSize();
    // Leaves room for two vertices (8 bytes), so the following request for four (16 bytes) can't
    // fit and opens a second buffer.
    const BufferSlice big = allocTransientVertices(stride4, pool / 4 - 2, 0);
    const BufferSlice next = allocTransientVertices(stride4, 4, 0);
    // One vertex would still fit in the first buffer, but the pool doesn't go back to it; it
    // continues at 4 * 4 = 16 in the second.
    const BufferSlice after = allocTransientVertices(stride4, 1, 0);
    EXPECT_EQ(big.offset, 0u);
    EXPECT_NE(next.buffer, big.buffer);
    EXPECT_EQ(next.offset, 0u);
    EXPECT_EQ(after.buffer, next.buffer);
    EXPECT_EQ(after.offset, 16u);
    EXPECT_EQ(backend.created, 2);
}

TEST_F(TransientPools, RingPositionsAreReusedAfterTheFramesInFlight) {
    const BufferSlice first = allocTransientIndices(3, 0);
    advanceTransientPools();
    const BufferSlice second = allocTransientIndices(3, 0);
    EXPECT_NE(second.buffer, first.buffer);
    EXPECT_EQ(second.offset, 0u);
    // With two frames in flight, the third frame takes up the first one's buffer again from offset
    // 0, so the total stays at two buffers.
    advanceTransientPools();
    const BufferSlice third = allocTransientIndices(3, 0);
    EXPECT_EQ(third.buffer, first.buffer);
    EXPECT_EQ(third.offset, 0u);
    EXPECT_EQ(backend.created, 2);
    EXPECT_EQ(getTransientBufferCount(), 2u);
}

TEST_F(TransientPools, IndexSizesAndCopies) {
    const BufferSlice wide = allocTransientIndices(3, BufferFlags::kIndex32);
    const BufferSlice narrow = allocTransientIndices(3, 0);
    // The index width travels as a flag bit inside size, so size isn't a plain byte count for
    // 32-bit indices; byteSize() removes the bit.
    EXPECT_EQ(wide.size, 12u | BufferSlice::kIndex32Bit);
    EXPECT_EQ(wide.byteSize(), 12u);
    EXPECT_EQ(narrow.size, 6u);
    // Both widths are cut from the same run: the 16-bit indices start right after the 3 * 4 bytes
    // of the wide ones.
    EXPECT_EQ(narrow.offset, 12u);
    // Without a CPU copy there is no memory to write through, so data is null although the
    // allocation succeeds.
    EXPECT_EQ(allocTransientConstants(16, BufferFlags::kNoCpuCopy).data, nullptr);
    EXPECT_EQ(allocTransientVertices(stride4, 1, BufferFlags::kNoCpuCopy).data, nullptr);
}

TEST_F(TransientPools, OversizedRequestsAreRefused) {
    testing::internal::CaptureStdout();
    // One byte more than a whole buffer can hold, so moving on to a fresh one wouldn't help. The
    // request is turned down before a buffer is created and yields an empty slice.
    const BufferSlice slice = allocTransientConstants(getTransientVertexPoolSize() + 1, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slice.buffer, nullptr);
    EXPECT_EQ(slice.size, 0u);
    EXPECT_EQ(slice.data, nullptr);
    EXPECT_EQ(backend.created, 0);
    EXPECT_NE(out.find("refused"), std::string::npos);
    // The pool goes on from where it was.
    EXPECT_EQ(allocTransientConstants(16, 0).offset, 0u);
}

TEST_F(TransientPools, BoundSlicesUploadTheirBytes) {
    BufferSlice slice = allocTransientVertices(stride4, 2, 0);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(slice.data, bytes, 8);
    // Writes to data stay on the CPU side until this call copies them into the buffer. The slice
    // is the frame's first, so its bytes are read back from offset 0.
    ASSERT_TRUE(uploadSlice(slice));
    EXPECT_EQ(std::memcmp(slice.buffer->map(0, 8), bytes, 8), 0);
    slice.buffer->unmap();
}

TEST(GpuBuffers, WholeBufferSlices) {
    // Three floats at 0 and two at 12 give a stride of 20, so ten vertices take 200 bytes.
    const VertexElement elements[] = {{0, kSemPosition, kElemF32, 3}, {12, kSemTexcoord0, kElemF32, 2}, {}};
    VertexBuffer* vertices = createVertexBuffer(elements, 10, 0);
    IndexBuffer* wide = createIndexBuffer(6, BufferFlags::kIndex32);
    IndexBuffer* narrow = createIndexBuffer(6, 0);
    ConstantBuffer* constants = createConstantBuffer(80, 0);
    EXPECT_EQ(vertices->getStride(), 20u);
    EXPECT_EQ(vertexBufferSlice(vertices).size, 200u);
    EXPECT_EQ(vertexBufferSlice(vertices).declarationId, vertices->getDeclarationId());
    EXPECT_EQ(vertexBufferSlice(nullptr).declarationId, 255);
    EXPECT_EQ(indexBufferSlice(wide).size, 24u | BufferSlice::kIndex32Bit);
    EXPECT_EQ(indexBufferSlice(narrow).size, 12u);
    EXPECT_EQ(makeBufferSlice(constants).size, 80u);
    EXPECT_EQ(makeBufferSlice(nullptr).buffer, nullptr);
    EXPECT_STREQ(vertices->getDebugName(), "Vertex Buffer");
    destroyVertexBuffer(vertices);
    destroyIndexBuffer(wide);
    destroyIndexBuffer(narrow);
    destroyConstantBuffer(constants);
    destroyVertexBuffer(nullptr);
    destroyIndexBuffer(nullptr);
    destroyConstantBuffer(nullptr);
}

TEST(GpuBuffers, MapRanges) {
    // Against 2000 bytes, a range may end exactly at the end (1990 + 10) but not one past it.
    // Mapping to the end from 2000 is valid and yields 0 bytes. In the last case a 32-bit sum
    // would wrap to 0x10 and look in range, so the check has to hold without relying on that sum.
    const struct {
        uint32_t offset, size;
        bool ok;
        uint32_t bytes;
    } cases[] = {
        {0, kMapToEnd, true, 2000},
        {400, kMapToEnd, true, 1600},
        {2000, kMapToEnd, true, 0},
        {1990, 10, true, 10},
        {1990, 11, false, 0},
        {2001, kMapToEnd, false, 0},
        {0xFFFFFFF0u, 0x20, false, 0},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        uint32_t bytes = 0;
        EXPECT_EQ(resolveMapRange(c.offset, c.size, 2000, "test", &bytes), c.ok) << c.offset << " " << c.size;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.offset;
        }
    }
    VertexBuffer* raw = getGraphicsBackend()->createRawVertexBuffer(16, 0);
    // The buffer has 16 bytes: 8 + 9 passes the end and gives null, while 8 + 8 just fits.
    EXPECT_EQ(raw->map(8, 9), nullptr);
    EXPECT_NE(raw->map(8, 8), nullptr);
    raw->unmap();
    destroyVertexBuffer(raw);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
}
