/*
 * Hands out draw calls with their culling data, and constant-buffer slices, from storage that is
 * either static or renewed each frame. allocate appends one element to each of five arrays, so one
 * index names the same draw call in all of them, and reset has to empty them together. Per-frame
 * pools are only marked between frames and reset themselves on their next allocation.
 */
#include "engine/renderer/DrawCallPool.h"

#include "engine/renderer/View.h"

#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/GraphicsBackend.h"

namespace Kesto::BrimCpu {

DrawDatabase::DrawCallPool::DrawCallPool() = default;

DrawDatabase::DrawCallPool::~DrawCallPool() {
    reset();
    m_drawCalls.clear();
    m_rows.clear();
    m_keys.clear();
    m_boxes.clear();
    m_spheres.clear();
}

DrawCallSlot DrawDatabase::DrawCallPool::allocate(uint8_t row) {
    constexpr float k = kUnboundedExtent;
    DrawCallSlot slot;
    slot.drawCall = &m_drawCalls.emplaceBack();
    m_rows.emplaceBack(row);
    slot.key = &m_keys.emplaceBack(TemplateKey{0});
    slot.box = &m_boxes.emplaceBack(BoundingBox{{-k, -k, -k}, {k, k, k}});
    // The sphere is as unbounded as the box, so an entry counts as visible until the caller writes
    // real bounds through the slot.
    slot.sphere = &m_spheres.emplaceBack(BoundingSphere{{0.0f, 0.0f, 0.0f}, k});
    return slot;
}

void DrawDatabase::DrawCallPool::reset() {
    m_drawCalls.reset();
    m_rows.reset();
    m_keys.reset();
    m_boxes.reset();
    m_spheres.reset();
}

DrawDatabase::DrawCallPool::ChunkCounts DrawDatabase::DrawCallPool::chunkCounts() const {
    return {m_drawCalls.pageCount(), m_rows.pageCount(), m_keys.pageCount(), m_boxes.pageCount(),
            m_spheres.pageCount()};
}

DrawCallSlot DrawDatabase::DynamicDrawCallPool::allocate(uint8_t row) {
    // Until this point the old draw calls still exist, though count already answers 0; the reset
    // must come before the new entry is appended, or it would destroy it.
    if (m_resetPending) {
        m_resetPending = 0;
        reset();
    }
    return DrawCallPool::allocate(row);
}

DrawDatabase::StaticCBufferPool::~StaticCBufferPool() {
    for (ConstantBuffer* buffer : m_buffers) destroyConstantBuffer(buffer);
}

BufferSlice DrawDatabase::StaticCBufferPool::allocate(uint32_t size) {
    ConstantBuffer* buffer = createConstantBuffer(size, 0);
    // Only buffers that were created are recorded, so the destruction loops meet no null.
    if (buffer) m_buffers.push_back(buffer);
    return makeBufferSlice(buffer);
}

void DrawDatabase::StaticCBufferPool::clear() {
    for (ConstantBuffer* buffer : m_buffers) destroyConstantBuffer(buffer);
    m_buffers.clear();
}

// The pool without CPU copies: the rows are written once, straight into the frame's buffer.
BufferSlice DrawDatabase::DynamicCBufferPool::allocate(uint32_t size) {
    return allocTransientConstants(size, BufferFlags::kNoCpuCopy);
}

DrawDatabase::DrawDatabase()
    : m_threadPools(new ThreadPools()), m_threadBuilders(new ThreadBuilders()), m_groups(new DrawGroup[kGroupCount]) {}
DrawDatabase::~DrawDatabase() {
    // Groups go first, last to first, while the views and thread pools still exist.
    for (uint32_t i = kGroupCount; i-- > 0;) m_groups[i].clear();
    m_groups.reset();
    m_views.clear();
    delete m_threadBuilders;
    delete m_threadPools;
}

void DrawDatabase::markDynamicPoolsForReset() {
    const uint32_t used = m_threadPools->count();
    for (uint32_t i = 0; i < used; ++i) m_threadPools->at(i).markForReset();
}

DrawDatabase::DynamicDrawCallPool* DrawDatabase::getThreadPool() { return m_threadPools->get(); }

} // namespace Kesto::BrimCpu
