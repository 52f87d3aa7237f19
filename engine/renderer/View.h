#pragma once
// Views, draw-call templates and instanced draw calls. A view is one camera queue of the draw
// database: its passes, pass rows, this frame's draw-call ranges, the static pools registered with
// it, its named constant buffers and the draw-call templates of every object type it can draw.
// Object jobs turn templates and draw-object instances into instanced draw calls through a batch
// builder: one draw call per template draws every instance whose per-instance data fits its
// constant-buffer rows (at most 64 KiB each).

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer/DrawCallPool.h"
#include "engine/renderer/DrawDatabase.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/PassRow.h"

namespace Kesto::BrimCpu {

struct SubMeshGpu;

struct DrawCallTemplate {
    static constexpr uint32_t kMaxRows = 3;
    static constexpr uint32_t kMaxInstanceBuffers = 6;
    static constexpr uint8_t kNoRow = 255;

    DrawCall drawCall;
    TemplateKey key = 0;
    uint8_t rowCount = 0;
    uint8_t firstInstanceBinding = 0;
    uint8_t bindingRow[kMaxInstanceBuffers] = {kNoRow, kNoRow, kNoRow, kNoRow, kNoRow, kNoRow};
    uint8_t rowBuffer[8] = {};
    const uint8_t* rowCommonData[kMaxRows] = {};
    uint16_t rowCommonSize[4] = {};
};

// One list of templates per LOD.
struct TemplateSet {
    std::vector<DrawCallTemplate> rows[DrawResource::kMaxLods];
};

// Fills one template from a submesh and a compiled pass; mesh buffer is the mesh's bone buffer.
void buildTemplate(DrawCallTemplate& t, const DrawObject::ObjectType& object, const SubMeshGpu& submesh,
                   const Material::Pass& pass, DrawDatabase& database, DrawDatabase::View& view,
                   ConstantBuffer* meshBuffer);

class DrawDatabase::View {
public:
    struct Range {
        DrawCallPool* pool;
        uint32_t first;
        uint32_t count;
    };
    struct Transition {
        int32_t from;
        int32_t to;
        float progress;
    };
    struct InstanceKey {
        const DrawObject* object;
        uint32_t instance;
        bool operator==(const InstanceKey&) const = default;
    };
    // FNV-1a 64 over the object's address (8 bytes) and the instance (4 bytes).
    struct InstanceKeyHash {
        size_t operator()(const InstanceKey& key) const;
    };

    View(const ViewDescription& description, const char* name);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // A name the full registry gives no index adds no bit (logged); the name is still listed.
    void addPass(uint32_t nameHash);
    uint32_t addPassRow(const PassRow& row);
    // The entry of the name (added when new) set to the empty slice; its address never changes.
    void addConstantBuffer(uint32_t nameHash);
    BufferSlice* findConstantBuffer(uint32_t nameHash);

    void beginFrame();
    void addRange(DrawCallPool* pool, uint32_t first, uint32_t count);
    void registerPool(DrawCallPool* pool, uint32_t first, uint32_t count);
    void unregisterPool(DrawCallPool* pool);
    // Queues the ranges' draw calls with instances in the rows of their row bytes, then adds every
    // registered pool to every pass row with culling.
    void executeQuery();
    uint32_t countQueued() const;

    void buildTemplates(const DrawObject::ObjectType& object, DrawDatabase& database);
    void removeTemplates(uint64_t typeHash);
    const TemplateSet* findTemplates(uint64_t typeHash) const;

    void advanceTransitions(float step);
    void addLodStates(const DrawObject& object);
    void removeLodStates(const DrawObject& object);

    bool isFading() const { return (flags & 2) != 0; }

    uint8_t flags = 1;
    ViewDescription description;
    uint64_t passMask = 0;
    std::vector<uint32_t> passNames;
    std::vector<PassRow> passRows;
    std::vector<Range> ranges;
    std::vector<Range> registeredPools;
    std::vector<uint32_t> freeSlots;
    std::string name;
    std::unordered_map<uint32_t, BufferSlice> constantBuffers;
    std::unordered_map<uint64_t, TemplateSet> templates;
    std::unordered_map<InstanceKey, int32_t, InstanceKeyHash> lodStates;
    std::unordered_map<InstanceKey, Transition, InstanceKeyHash> transitions;

private:
    std::mutex m_rangeLock;
    std::mutex m_poolLock;
    std::mutex m_lodStateLock;
    std::mutex m_transitionLock;
};

class BatchBuilder;

class InstancedDrawCall {
public:
    // A row is closed before one more piece of the same size would pass this many bytes, or the
    // device's uniform-buffer range when that is smaller.
    static constexpr uint32_t kRowLimit = 65536;
    static uint32_t rowLimitFor(uint32_t deviceRange) {
        return deviceRange && deviceRange < kRowLimit ? deviceRange : kRowLimit;
    }

    // Grows the box by the instance's bounds and appends its pieces; with fade above 0 and a second
    // parameter selector on one row's buffer, that piece is a scratch copy with the selected
    // colour's alpha multiplied by fade.
    void addInstance(const DrawObject& object, uint32_t instance, float fade);
    void addRowData(uint32_t row, const uint8_t* data, uint32_t size);
    void addRowDataDirect(uint32_t row, const uint8_t* data, uint32_t size);
    // Sphere from the box, one slice per row with the pieces copied once, in order, straight into
    // it, bound to its instance buffers. A row whose slice the pool refuses (no buffer) or whose
    // buffer cannot be written leaves the call with no instances, so that it is never drawn with a
    // null buffer bound (reported once per frame).
    void finish(DrawDatabase::CBufferPool& pool);
    // Back to a fresh record; the piece lists keep their storage.
    void clear();

    DrawCall* drawCall = nullptr;
    BoundingSphere* sphere = nullptr;
    BoundingBox* box = nullptr;
    TemplateKey* keySlot = nullptr;
    BatchBuilder* builder = nullptr;
    uint32_t rowBytes[DrawCallTemplate::kMaxRows] = {};
    std::vector<const uint8_t*> rowData[DrawCallTemplate::kMaxRows];
    std::vector<uint16_t> rowSizes[DrawCallTemplate::kMaxRows];
    uint8_t rowBuffer[DrawCallTemplate::kMaxRows] = {};
    uint8_t bindingRow[DrawCallTemplate::kMaxInstanceBuffers] = {};
    uint8_t firstInstanceBinding = 0;
    uint16_t rowCount = 0;
    uint8_t full = 0;
    // The limit of the backend in use when the call was opened.
    uint32_t rowLimit = kRowLimit;
};

class BatchBuilder {
public:
    static constexpr uint32_t kFirstScratchChunk = 0x40000;
    static constexpr uint32_t kMinScratchChunk = 0x10000;

    explicit BatchBuilder(DrawDatabase::DrawCallPool* pool = nullptr, uint8_t mode = 0);
    BatchBuilder(const BatchBuilder&) = delete;
    BatchBuilder& operator=(const BatchBuilder&) = delete;

    // The pool and mode of the next calls; a builder kept between jobs is pointed at each job's pool.
    void setPool(DrawDatabase::DrawCallPool* pool, uint8_t mode);
    void setView(DrawDatabase::View* view);
    // Records are kept for reuse (with their piece lists' storage), not destroyed.
    void reset();
    // One instanced draw call per (template, column) of the type's row; nothing for a type without
    // templates.
    void openRow(uint32_t row, uint64_t typeHash);
    // A fresh call for one (template, column), replacing the one at its place; null without it.
    InstancedDrawCall* openOne(const DrawCallTemplate& t, uint32_t row, uint32_t column, uint32_t templateIndex);
    void finish(DrawDatabase::CBufferPool& pool);
    // The device's uniform-buffer range (0 unknown): calls opened from now on close their rows
    // before passing it when it is below 64 KiB.
    void setDeviceUniformRange(uint32_t range) { m_rowLimit = InstancedDrawCall::rowLimitFor(range); }

    // Scratch bytes for faded copies, valid until reset.
    uint8_t* scratch(uint32_t size);

    uint32_t getColumns() const { return m_columns; }
    uint32_t getOpenRows() const { return m_openRows; }
    const std::vector<InstancedDrawCall*>& getRow(uint32_t row) const { return m_rows[row]; }
    // Records in use since the last reset, and records kept in all.
    size_t getStoreSize() const { return m_used; }
    size_t getStoreCapacity() const { return m_store.size(); }
    // The view's templates of the type, looked up once while the type stays the same.
    const TemplateSet* templatesOf(uint64_t typeHash);

private:
    InstancedDrawCall* open(const DrawCallTemplate& t, uint32_t column);

    uint8_t m_mode;
    DrawDatabase::DrawCallPool* m_pool;
    DrawDatabase::View* m_view = nullptr;
    uint32_t m_columns = 1;
    uint32_t m_openRows = 0;
    std::vector<InstancedDrawCall*> m_rows[DrawResource::kMaxLods];
    // Records never move: calls hold pointers to them while they are filled.
    std::deque<InstancedDrawCall> m_store;
    size_t m_used = 0;
    const TemplateSet* m_set = nullptr;
    uint64_t m_setType = 0;
    bool m_setValid = false;
    std::vector<std::unique_ptr<uint8_t[]>> m_chunks;
    uint32_t m_chunkSize = kFirstScratchChunk;
    uint32_t m_bytesLeft = 0;
    uint32_t m_rowLimit = InstancedDrawCall::kRowLimit;
};

} // namespace Kesto::BrimCpu
