#pragma once
// Draw-call pools and constant-buffer pools. A draw-call pool keeps, per draw call, four parallel
// arrays that culling and queueing read without touching the draw call: the pass-row byte, the
// template key, the world bounding box and the world bounding sphere. Every array is a paged
// vector whose pages are kept when the pool is reset, so that frames reuse the same memory.

#include <cstdint>
#include <vector>

#include "engine/core/debug/PersistentVector.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/renderer/DrawCall.h"
#include "engine/renderer/DrawDatabase.h"

namespace Kesto {
class ConstantBuffer;
}

namespace Kesto::BrimCpu {

// One tenth of the largest float (bit pattern 0x7dcccccc): the bounds of an entry whose bounds
// are not written yet, never culled.
constexpr float kUnboundedExtent = 3.4028235e37f;

struct BoundingBox {
    float min[3];
    float max[3];
};
struct BoundingSphere {
    float center[3];
    float radius;
};

struct DrawCallSlot {
    DrawCall* drawCall;
    TemplateKey* key;
    BoundingBox* box;
    BoundingSphere* sphere;
};

class DrawDatabase::DrawCallPool {
public:
    static constexpr uint32_t kChunk = 64;
    static constexpr uint32_t kRowChunk = 1024;

    DrawCallPool();
    virtual ~DrawCallPool();
    DrawCallPool(const DrawCallPool&) = delete;
    DrawCallPool& operator=(const DrawCallPool&) = delete;

    virtual uint32_t count() const { return static_cast<uint32_t>(m_drawCalls.size()); }
    // A default draw call with key 0 and unbounded bounds, its row byte recorded.
    virtual DrawCallSlot allocate(uint8_t row);
    // Destroys the draw calls in index order and empties the arrays, keeping their chunks.
    void reset();

    DrawCall& drawCall(uint32_t i) { return m_drawCalls[i]; }
    uint8_t row(uint32_t i) const { return m_rows[i]; }
    TemplateKey key(uint32_t i) const { return m_keys[i]; }
    const BoundingBox& box(uint32_t i) const { return m_boxes[i]; }
    const BoundingSphere& sphere(uint32_t i) const { return m_spheres[i]; }

    // Chunks owned by each array: draw calls, row bytes, keys, boxes, spheres.
    struct ChunkCounts {
        size_t drawCalls, rows, keys, boxes, spheres;
        bool operator==(const ChunkCounts&) const = default;
    };
    ChunkCounts chunkCounts() const;

private:
    PersistentVector<DrawCall, kChunk> m_drawCalls{8};
    PersistentVector<uint8_t, kRowChunk> m_rows{1};
    PersistentVector<TemplateKey, kChunk> m_keys{8};
    PersistentVector<BoundingBox, kChunk> m_boxes{4};
    PersistentVector<BoundingSphere, kChunk> m_spheres{4};
};

// The pool of one thread's per-frame draw calls: reset on its first allocation after being marked.
class DrawDatabase::DynamicDrawCallPool : public DrawDatabase::DrawCallPool {
public:
    // 0 while a reset is pending.
    uint32_t count() const override { return m_resetPending ? 0u : DrawCallPool::count(); }
    DrawCallSlot allocate(uint8_t row) override;
    void markForReset() { m_resetPending = 1; }
    bool isResetPending() const { return m_resetPending != 0; }

private:
    uint8_t m_resetPending = 0;
};

// The pool of a static node or group, reset only when its owner is rebuilt.
class DrawDatabase::StaticDrawCallPool : public DrawDatabase::DrawCallPool {
public:
    ~StaticDrawCallPool() override = default;
};

class DrawDatabase::CBufferPool {
public:
    virtual ~CBufferPool() = default;
    virtual BufferSlice allocate(uint32_t size) = 0;
};

// Owns a GPU constant buffer per allocation.
class DrawDatabase::StaticCBufferPool : public DrawDatabase::CBufferPool {
public:
    StaticCBufferPool() = default;
    ~StaticCBufferPool() override;
    StaticCBufferPool(const StaticCBufferPool&) = delete;
    StaticCBufferPool& operator=(const StaticCBufferPool&) = delete;

    // A new constant buffer of size bytes; the slice covers all of it.
    BufferSlice allocate(uint32_t size) override;
    // Hands every buffer to the deferred destruction of the frame; the list's storage is kept.
    void clear();
    size_t bufferCount() const { return m_buffers.size(); }

private:
    std::vector<ConstantBuffer*> m_buffers;
};

// Slices of this frame's transient constant buffer.
class DrawDatabase::DynamicCBufferPool : public DrawDatabase::CBufferPool {
public:
    BufferSlice allocate(uint32_t size) override;
};

} // namespace Kesto::BrimCpu
