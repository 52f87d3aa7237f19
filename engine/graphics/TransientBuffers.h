#pragma once
// Buffer slices, the unit of vertex, index and constant binding, and the transient pools from
// which draws take memory that lives for one frame. Each pool is a bump allocator over buffers of
// 4 MiB, with one list of buffers per frame in flight; a list's memory is handed out again when
// the ring comes back to it, after the backend has waited for the GPU to finish that frame.

#include <cstdint>

namespace Kesto {

class ConstantBuffer;
class GpuBufferBase;
class IndexBuffer;
class VertexBuffer;

struct BufferSlice {
    // CPU bytes copied into the buffer at offset when the slice is bound; null when the buffer
    // already holds them.
    void* data = nullptr;
    uint32_t offset = 0;
    // Index slices: the top bit set means 32-bit indices; the other bits are the size.
    uint32_t size = 0;
    GpuBufferBase* buffer = nullptr;
    uint8_t declarationId = 255; // vertex slices
    uint64_t frameStamp = 0;     // frame counter when a transient slice was made; 0 for whole buffers

    static constexpr uint32_t kIndex32Bit = 0x80000000u;
    uint32_t byteSize() const { return size & ~kIndex32Bit; }
    bool operator==(const BufferSlice& o) const {
        return data == o.data && offset == o.offset && size == o.size && buffer == o.buffer &&
               declarationId == o.declarationId && frameStamp == o.frameStamp;
    }
};

// Copies the slice's CPU bytes (when it has any) into its buffer: map, copy, unmap. False when the
// buffer refused the range.
bool uploadSlice(const BufferSlice& slice);

BufferSlice vertexBufferSlice(VertexBuffer* buffer);
BufferSlice indexBufferSlice(IndexBuffer* buffer);
BufferSlice makeBufferSlice(ConstantBuffer* buffer);

// Transient memory of the current frame. A request larger than a pool buffer is refused with a
// warning: the slice then has no buffer and size 0 (callers with such data make their own buffer).
BufferSlice allocTransientVertices(uint8_t declarationId, uint32_t count, uint32_t flags);
// flags 0x04: 32-bit indices.
BufferSlice allocTransientIndices(uint32_t count, uint32_t flags);
// flags 0x10: the pool without CPU copies (the slice has no data address).
BufferSlice allocTransientConstants(uint32_t size, uint32_t flags);

uint32_t getTransientVertexPoolSize();
uint32_t getTransientIndexPoolSize();

// The graphics frame counter (0 before the first frame).
uint64_t getGraphicsFrameCounter();
// Frame counter + 1, and every pool moves to its next ring position at offset 0 of its first buffer.
void advanceTransientPools();
// Sizes the rings to the frames in flight (before the first frame).
void resizeTransientPools(uint32_t frameCount);
// Hands every pool buffer to the backend's deferred destruction and frees the CPU copies.
void releaseTransientPools();
// Pool buffers created so far (all ring positions), for tests and statistics.
uint32_t getTransientBufferCount();

} // namespace Kesto
