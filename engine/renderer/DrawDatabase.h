#pragma once
// The draw database: the home of the renderer's pools and of the per-thread dynamic draw-call
// pools. Each thread that builds draw calls writes into a pool of its own, emptied lazily on its
// first allocation after markDynamicPoolsForReset.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/core/threads/ThreadIDMap.h"
#include "engine/graphics/TransientBuffers.h"

namespace Kesto {
class Texture;
struct Sampler;
} // namespace Kesto

namespace Kesto::BrimCpu {

// "CB_INVERSE_BIND_POSE": the constant buffer of a mesh's inverse bind pose.
extern const HashedName cbInverseBindPoseName;

// What a view is created with: LOD mode, LOD camera, two LOD factors and the fading flag.
struct ViewDescription {
    uint32_t lodMode = 0;
    const void* lodCamera = nullptr;
    float lodFactors[2] = {1.0f, 1.0f};
    uint8_t fading = 0;
};

class DrawDatabase {
public:
    class DrawCallPool;
    class DynamicDrawCallPool;
    class StaticDrawCallPool;
    class CBufferPool;
    class StaticCBufferPool;
    class DynamicCBufferPool;
    class View;
    class Node;
    class NodeBucket;
    class NodeTree;
    class NodeGrid;

    static constexpr uint32_t kThreadSlots = 33;
    using ThreadPools = ThreadIDMap<DynamicDrawCallPool, kThreadSlots>;

    DrawDatabase();
    ~DrawDatabase();
    DrawDatabase(const DrawDatabase&) = delete;
    DrawDatabase& operator=(const DrawDatabase&) = delete;

    // Marks the dynamic pool of every thread slot in use for reset (once per frame, before the
    // frame's jobs).
    void markDynamicPoolsForReset();
    // The calling thread's dynamic pool; null for a thread beyond the 33 slots (reported once).
    DynamicDrawCallPool* getThreadPool();
    ThreadPools& threadPools() { return *m_threadPools; }

    // Views, in creation order; the view copies its name.
    uint32_t createView(const ViewDescription& description, const char* name);
    View* getView(uint32_t index) const { return index < m_views.size() ? m_views[index].get() : nullptr; }
    uint32_t getViewCount() const { return uint32_t(m_views.size()); }
    // Withdraws the pool from every view.
    void unregisterPoolFromViews(DrawCallPool* pool);

    // The registry bindings looked up by name: textures, constant buffers and read-write
    // resources. An entry's address stays for the database's life; null when the name is absent.
    Texture** findTextureBinding(uint32_t name);
    const BufferSlice* findBufferBinding(uint32_t name);
    const Sampler* findRWBinding(uint32_t name);
    Texture*& textureBinding(uint32_t name) { return m_textureBindings[name]; }
    BufferSlice& bufferBinding(uint32_t name) { return m_bufferBindings[name]; }
    const Sampler*& rwBinding(uint32_t name) { return m_rwBindings[name]; }

private:
    ThreadPools* m_threadPools;
    std::vector<std::unique_ptr<View>> m_views;
    std::unordered_map<uint32_t, Texture*> m_textureBindings;
    std::unordered_map<uint32_t, BufferSlice> m_bufferBindings;
    std::unordered_map<uint32_t, const Sampler*> m_rwBindings;
};

} // namespace Kesto::BrimCpu
