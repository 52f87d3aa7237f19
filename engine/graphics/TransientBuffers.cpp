/*
 * Hands out short-lived pieces of large GPU buffers and describes whole buffers in the same slice
 * form. An alloc function works out size and alignment, takes a piece from its pool and stamps it
 * with the frame counter; the caller fills slice.data, and uploadSlice copies those bytes into the
 * GPU buffer. advanceTransientPools moves all pools to their next ring position, after which that
 * position's memory is reused. Each pool guards its own state with a lock.
 */
#include "engine/graphics/TransientBuffers.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/threads/Sync.h"
#include "engine/graphics/GraphicsBackend.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace Kesto {

namespace {

// The values index both pools() and the names in kindName, so the three must keep the same order.
enum PoolKind { kVertices,
                kIndices,
                kConstants,
                kConstantsNoCopy,
                kPoolCount };

// A bump allocator: m_position picks the ring's list, m_bufferIndex the buffer in it and m_offset
// the first free byte. Single pieces are never freed; advance reclaims a whole list at once.
class TransientPool {
public:
    static constexpr uint32_t kBufferSize = 0x400000;

    // Two ring positions until resize sets another number.
    TransientPool(PoolKind kind, uint32_t flags) : m_kind(kind), m_flags(flags) { m_ring.resize(2); }

    BufferSlice allocate(uint32_t size, uint32_t alignment, uint64_t frame) {
        BufferSlice slice;
        // A request of exactly 4 MiB still fits. Refusing larger ones here means that moving on to
        // one fresh buffer is always enough below.
        if (size > kBufferSize) {
            printText("Transient %s pool: a request of %u bytes is larger than its %u-byte buffers; refused\n",
                      kindName(), size, kBufferSize);
            return slice;
        }
        std::lock_guard<CountingLock> guard(m_lock);
        // Rounds up by division, so the alignment need not be a power of two: offset 100 becomes
        // 256 for alignment 256, and 108 for alignment 12. Alignments 0 and 1 leave the offset
        // alone.
        uint32_t aligned = alignment > 1 ? (m_offset + alignment - 1) / alignment * alignment : m_offset;
        // The sum is 64-bit so it cannot wrap. At offset 0x3FFF00 a request of 0x200 bytes does
        // not fit and starts the next buffer at 0; the tail left behind stays unused until the
        // ring returns.
        if (uint64_t(aligned) + size > kBufferSize) {
            ++m_bufferIndex;
            aligned = 0;
        }
        m_offset = aligned + size;
        std::vector<Entry>& list = m_ring[m_position];
        // Buffers are made on demand and kept for later rounds. The index is at most one past the
        // end here, so a single push_back makes it valid.
        if (m_bufferIndex >= list.size()) {
            Entry entry;
            entry.buffer = createBuffer();
            if (!(m_flags & BufferFlags::kNoCpuCopy))
                entry.copy = static_cast<uint8_t*>(KESTO_MEM_ALLOC(kBufferSize));
            list.push_back(entry);
        }
        const Entry& entry = list[m_bufferIndex];
        // The CPU copy has the same layout as the GPU buffer, so one offset serves both. Pools
        // without a copy give null.
        slice.data = entry.copy ? entry.copy + aligned : nullptr;
        slice.offset = aligned;
        slice.size = size;
        slice.buffer = entry.buffer;
        slice.frameStamp = frame;
        return slice;
    }

    void advance() {
        std::lock_guard<CountingLock> guard(m_lock);
        m_position = static_cast<uint8_t>((m_position + 1) % m_ring.size());
        // The list now current keeps its buffers; new pieces overwrite what it held in the
        // previous round.
        m_bufferIndex = 0;
        m_offset = 0;
    }

    // Restarts the current position at offset 0, so slices already taken from it would be
    // overlapped by new ones.
    void resize(uint32_t frames) {
        std::lock_guard<CountingLock> guard(m_lock);
        if (frames == 0) frames = 1;
        if (frames < m_ring.size())
            for (size_t i = frames; i < m_ring.size(); ++i) releaseList(m_ring[i]);
        m_ring.resize(frames);
        // Shrinking from 3 to 2 while at position 2 would otherwise index past the ring.
        if (m_position >= frames) m_position = 0;
        m_bufferIndex = 0;
        m_offset = 0;
    }

    // Ring length and position stay, so the pool remains usable and creates buffers again on the
    // next request.
    void release() {
        std::lock_guard<CountingLock> guard(m_lock);
        for (auto& list : m_ring) releaseList(list);
        m_bufferIndex = 0;
        m_offset = 0;
    }

    uint32_t bufferCount() {
        std::lock_guard<CountingLock> guard(m_lock);
        uint32_t n = 0;
        for (const auto& list : m_ring) n += uint32_t(list.size());
        return n;
    }

private:
    struct Entry {
        GpuBufferBase* buffer = nullptr;
        uint8_t* copy = nullptr;
    };

    const char* kindName() const {
        static const char* const names[] = {"vertex", "index", "constant", "constant"};
        return names[m_kind];
    }

    GpuBufferBase* createBuffer() {
        GraphicsBackend* backend = getGraphicsBackend();
        GpuBufferBase* buffer = nullptr;
        const char* name = "Transient Constant Buffer";
        if (m_kind == kVertices) {
            buffer = backend->createRawVertexBuffer(kBufferSize, m_flags);
            name = "Transient Vertex Buffer";
        } else if (m_kind == kIndices) {
            // This call takes a count of indices, not bytes: 2,097,152 indices of 2 bytes make the
            // 4 MiB that allocate assumes.
            buffer = backend->createIndexBuffer(kBufferSize / 2, m_flags);
            name = "Transient Index Buffer";
        } else {
            buffer = backend->createConstantBuffer(kBufferSize, m_flags);
        }
        if (buffer) buffer->setDebugName(name);
        return buffer;
    }

    // Callers hold m_lock. The pool kind tells which derived type each base pointer really has.
    void releaseList(std::vector<Entry>& list) {
        GraphicsBackend* backend = getGraphicsBackend();
        for (Entry& e : list) {
            if (m_kind == kVertices) backend->destroyVertexBuffer(static_cast<VertexBuffer*>(e.buffer));
            else if (m_kind == kIndices) backend->destroyIndexBuffer(static_cast<IndexBuffer*>(e.buffer));
            else backend->destroyConstantBuffer(static_cast<ConstantBuffer*>(e.buffer));
            if (e.copy) KESTO_MEM_FREE(e.copy);
        }
        list.clear();
    }

    PoolKind m_kind;
    uint32_t m_flags;
    uint32_t m_bufferIndex = 0;
    uint32_t m_offset = 0;
    uint8_t m_position = 0;
    std::vector<std::vector<Entry>> m_ring;
    CountingLock m_lock;
};

// Made on first use and kept for the life of the program; releaseTransientPools frees the buffers.
TransientPool* pools() {
    // Rows are in PoolKind order. Only the last pool goes without CPU copies.
    static TransientPool* all = new TransientPool[kPoolCount]{
        {kVertices, 11}, {kIndices, 11}, {kConstants, 11}, {kConstantsNoCopy, 11 | BufferFlags::kNoCpuCopy}};
    return all;
}

// Relaxed access is enough because the value only labels slices and orders no other memory.
std::atomic<uint64_t> s_frameCounter{0};

} // namespace

bool uploadSlice(const BufferSlice& slice) {
    // Nothing to copy counts as success, so whole-buffer slices pass straight through.
    if (!slice.data || !slice.buffer) return true;
    // byteSize removes the 32-bit index mark, which would otherwise add 2 GiB to the range.
    const uint32_t bytes = slice.byteSize();
    uint8_t* target = slice.buffer->map(slice.offset, bytes);
    if (!target) return false;
    std::memcpy(target, slice.data, bytes);
    slice.buffer->unmap();
    return true;
}

// Covers the whole buffer from offset 0, with no CPU data. A null buffer gives an empty slice.
BufferSlice vertexBufferSlice(VertexBuffer* buffer) {
    BufferSlice slice;
    if (!buffer) return slice;
    slice.size = buffer->getStride() * buffer->getCount();
    slice.buffer = buffer;
    slice.declarationId = buffer->getDeclarationId();
    return slice;
}

BufferSlice indexBufferSlice(IndexBuffer* buffer) {
    BufferSlice slice;
    if (!buffer) return slice;
    // 600 bytes of 32-bit indices are stored as 0x80000258.
    slice.size = buffer->getByteSize() | (buffer->has32BitIndices() ? BufferSlice::kIndex32Bit : 0u);
    slice.buffer = buffer;
    return slice;
}

BufferSlice makeBufferSlice(ConstantBuffer* buffer) {
    BufferSlice slice;
    if (!buffer) return slice;
    slice.size = buffer->getByteSize();
    slice.buffer = buffer;
    return slice;
}

BufferSlice allocTransientVertices(uint8_t declarationId, uint32_t count, uint32_t flags) {
    // Rounds the stride up to a multiple of 4: 14 becomes 16.
    const uint32_t stride = (getVertexStride(declarationId) + 3) / 4 * 4;
    const uint64_t size = uint64_t(stride) * count;
    // Clamping keeps an oversized request oversized, so the pool refuses it. Plain truncation
    // would turn 0x10000001 vertices of 16 bytes into a 16-byte request.
    BufferSlice slice = pools()[kVertices].allocate(size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(size),
                                                    getGraphicsBackend()->vertexAlignment(flags),
                                                    s_frameCounter.load(std::memory_order_relaxed));
    // A refused slice keeps declaration 255.
    if (slice.buffer) slice.declarationId = declarationId;
    // This pool does keep a CPU copy, but hiding its address makes uploadSlice leave the buffer's
    // contents alone.
    if (flags & BufferFlags::kNoCpuCopy) slice.data = nullptr;
    return slice;
}

BufferSlice allocTransientIndices(uint32_t count, uint32_t flags) {
    const bool wide = (flags & BufferFlags::kIndex32) != 0;
    const uint64_t size = uint64_t(count) * (wide ? 4 : 2);
    // Clamped to 31 bits because the top bit of a slice's size is the index-width mark.
    BufferSlice slice = pools()[kIndices].allocate(size > 0x7FFFFFFFull ? 0x7FFFFFFFu : uint32_t(size),
                                                   getGraphicsBackend()->indexAlignment(flags),
                                                   s_frameCounter.load(std::memory_order_relaxed));
    // Set after allocation so that the pool sees plain bytes: 100 wide indices give 400, stored as
    // 0x80000190. A refused slice keeps size 0.
    if (slice.buffer && wide) slice.size |= BufferSlice::kIndex32Bit;
    if (flags & BufferFlags::kNoCpuCopy) slice.data = nullptr;
    return slice;
}

BufferSlice allocTransientConstants(uint32_t size, uint32_t flags) {
    // The flag selects a separate pool here, so data is already null when the slice comes back.
    TransientPool& pool = pools()[(flags & BufferFlags::kNoCpuCopy) ? kConstantsNoCopy : kConstants];
    return pool.allocate(size, getGraphicsBackend()->uniformAlignment(flags),
                         s_frameCounter.load(std::memory_order_relaxed));
}

uint32_t getTransientVertexPoolSize() { return TransientPool::kBufferSize; }
uint32_t getTransientIndexPoolSize() { return TransientPool::kBufferSize; }

uint64_t getGraphicsFrameCounter() { return s_frameCounter.load(std::memory_order_relaxed); }

void advanceTransientPools() {
    // Counted before the pools move, so slices taken after this call carry the new frame's number.
    s_frameCounter.fetch_add(1, std::memory_order_relaxed);
    for (int i = 0; i < kPoolCount; ++i) pools()[i].advance();
}

void resizeTransientPools(uint32_t frameCount) {
    for (int i = 0; i < kPoolCount; ++i) pools()[i].resize(frameCount);
}

void releaseTransientPools() {
    for (int i = 0; i < kPoolCount; ++i) pools()[i].release();
}

// Locks the pools one after another, so the sum is no single snapshot while other threads
// allocate.
uint32_t getTransientBufferCount() {
    uint32_t n = 0;
    for (int i = 0; i < kPoolCount; ++i) n += pools()[i].bufferCount();
    return n;
}

} // namespace Kesto
