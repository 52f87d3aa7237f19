/*
 * Keeps, per shader program, records of the pipeline states it used, filled from a saved or
 * shipped list and from states met while drawing. Constructing a database publishes it and then
 * loads; prewarmProgram turns a program's records into keys and asks for their pipelines,
 * addPipelineState turns new keys into records, and save writes everything out. One mutex guards
 * the groups. It is held for lookups, merges, copies and writing the bytes, but not while records
 * and keys are converted or pipelines are created.
 */
#include "engine/vulkan/PipelineDatabase.h"

#include <atomic>
#include <memory>

#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/core/log/Log.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKShader.h"
#include "engine/vulkan/VKShaderProgram.h"

namespace Kesto {

namespace {
std::atomic<PipelineDatabase*> s_database{nullptr};
}

PipelineDatabase::PipelineDatabase(const char* path) {
    // Published before loading, so get can already return this object while its groups are still
    // empty; the loaded groups are merged under the lock.
    s_database.store(this);
    load(path);
}

PipelineDatabase::~PipelineDatabase() {
    PipelineDatabase* self = this;
    // Clears the pointer only if it still names this object; a database created later stays
    // published when an earlier one is destroyed.
    s_database.compare_exchange_strong(self, nullptr);
}

PipelineDatabase* PipelineDatabase::get() { return s_database.load(); }

PipelineDatabase::PipelineDatabase(const char* savedName, const char* shippedPath) {
    s_database.store(this);
    loadSavedOrShipped(savedName, shippedPath);
}

bool PipelineDatabase::load(const char* path) {
    std::vector<uint8_t> bytes;
    if (!path || !readResourceBytes(path, bytes)) return false;
    return loadFromBytes(bytes.data(), bytes.size());
}

bool PipelineDatabase::loadFromBytes(const uint8_t* data, size_t size) {
    PipelineGroups groups;
    // Parsing fills a local map without the lock. The merge then replaces each named program's
    // records as a whole and leaves other programs alone. A refused header leaves the local map
    // empty, so nothing changes. Accepted only means that the header was read: a list cut short
    // further on still counts, with the groups read before the cut.
    const bool accepted = PipelineFile::parse(data, size, groups);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [key, records] : groups) m_groups[key] = std::move(records);
    return accepted;
}

PipelineDatabase::Source PipelineDatabase::loadSavedOrShipped(const char* savedName, const char* shippedPath) {
    PersistentMgr* persistence = PersistentMgr::getSingleton();
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (savedName && persistence && persistence->load(savedName, &data, &size) == PersistentMgr::kOk) {
        const bool accepted = loadFromBytes(data, size);
        // A successful load hands over an array that is freed here, whether or not the bytes were
        // accepted; the parsed records are copies.
        delete[] data;
        if (accepted) {
            logMessage("[graphics] pipeline database: the list saved by an earlier run\n");
            return Source::kSaved;
        }
        printText("Warning: pipeline database: the saved \"%s\" is not a pipeline list; the shipped one is read\n",
                  savedName);
    }
    if (shippedPath && load(shippedPath)) {
        logMessage("[graphics] pipeline database: the shipped list %s\n", shippedPath);
        return Source::kShipped;
    }
    return Source::kNone;
}

std::vector<uint8_t> PipelineDatabase::toBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return PipelineFile::write(m_groups);
}

bool PipelineDatabase::save(PipelineDatabase* database, const char* name) {
    if (!database || !name) return false;
    PersistentMgr* persistence = PersistentMgr::getSingleton();
    if (!persistence) {
        printText("Warning: pipeline database: no save storage; \"%s\" not written\n", name);
        return false;
    }
    // A temporary file, synced, then renamed over the old list: an interrupted or failed save
    // leaves the previous list whole.
    const std::vector<uint8_t> bytes = database->toBytes();
    if (persistence->save(name, bytes.data(), uint32_t(bytes.size())) != PersistentMgr::kOk) {
        printText("Warning: pipeline database: could not save \"%s\"; the next run prewarms from the previous list\n",
                  name);
        return false;
    }
    return true;
}

// State ids and the render pass handle mean something only in this run, so the descriptions behind
// them are copied. An id of kNoRenderState clears the presence flag and leaves that description at
// its default.
PipelineRecord PipelineDatabase::recordFromKey(const PipelineStateKey& key) {
    PipelineRecord r;
    if ((r.hasBlend = key.blendStateId != kNoRenderState)) r.blend = getBlendStateRecord(key.blendStateId);
    if ((r.hasDepth = key.depthStateId != kNoRenderState)) r.depth = getDepthStateRecord(key.depthStateId);
    if ((r.hasStencil = key.stencilStateId != kNoRenderState)) r.stencil = getStencilStateRecord(key.stencilStateId);
    if ((r.hasRasterizer = key.rasterizerStateId != kNoRenderState))
        r.rasterizer = getRasterizerStateRecord(key.rasterizerStateId);
    if (key.vertexDeclarationId != kNoRenderState) {
        const VertexElement* elements = getVertexElements(key.vertexDeclarationId);
        // Stops at the end marker or after kMaxVertexElements, whichever comes first; a
        // declaration without elements gives an empty list.
        for (int i = 0; elements && i < kMaxVertexElements && !elements[i].isEnd(); ++i) r.elements.push_back(elements[i]);
    }
    if (key.renderPass != VK_NULL_HANDLE)
        r.attachments = VKGraphicContext::get()->getRenderPassDescription(key.renderPass).attachments;
    r.targetIsSwapchain = key.targetIsSwapchain;
    r.fileHash = key.hash;
    return r;
}

bool PipelineDatabase::keyFromRecord(const PipelineRecord& r, PipelineStateKey& key, const char** fullTable) {
    key = PipelineStateKey{};
    // The file's states only take places the tables can spare; a record that needs more is
    // dropped, the game goes on.
    const char* full = nullptr;
    // Each registration runs only while no table has been full, so the first full table is the one
    // named and the later tables are not asked for places.
    if (r.hasBlend && (key.blendStateId = tryRegisterBlendState(r.blend)) == kNoRenderState) full = "blend state";
    if (!full && r.hasDepth && (key.depthStateId = tryRegisterDepthState(r.depth)) == kNoRenderState)
        full = "depth state";
    if (!full && r.hasStencil && (key.stencilStateId = tryRegisterStencilState(r.stencil)) == kNoRenderState)
        full = "stencil state";
    if (!full && r.hasRasterizer &&
        (key.rasterizerStateId = tryRegisterRasterizerState(r.rasterizer)) == kNoRenderState)
        full = "rasterizer state";
    // One longer than the limit, so that a zeroed element follows the copied ones even when the
    // list is full.
    VertexElement elements[kMaxVertexElements + 1] = {};
    for (size_t i = 0; i < r.elements.size() && i < size_t(kMaxVertexElements); ++i) elements[i] = r.elements[i];
    if (!full && (key.vertexDeclarationId = tryRegisterVertexDeclaration(elements)) == kNoRenderState)
        full = "vertex declaration";
    // Set to null when the tables had room, even if the call fails further down. prewarmProgram
    // relies on this: it drops a record only when a table is named, and keeps one that merely got
    // no render pass this time.
    if (fullTable) *fullTable = full;
    if (full) return false;
    RenderPassDescription description;
    description.attachments = r.attachments;
    VKGraphicContext* context = VKGraphicContext::get();
    if (!context->isInitialised()) return false;
    key.renderPass = context->getRenderPass(description);
    key.targetIsSwapchain = r.targetIsSwapchain;
    key.primitiveKind = 0;
    key.polygonMode = 0;
    key.dirty = 1;
    return key.renderPass != VK_NULL_HANDLE;
}

void PipelineDatabase::addPipelineState(uint32_t programKey, PipelineStateKey& key) {
    const uint32_t hash = key.getHash();
    {
        // The first check spares known states the work of building a record. The lock is then
        // released while the record is built, so another thread may add the same hash meanwhile;
        // the second check below catches that. Records from a file match only once prewarmProgram
        // has set their runHash.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const PipelineRecord& r : m_groups[programKey])
            if (r.runHash == hash) return;
    }
    PipelineRecord record = recordFromKey(key);
    record.runHash = hash;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<PipelineRecord>& records = m_groups[programKey];
    for (const PipelineRecord& r : records)
        if (r.runHash == hash) return;
    records.push_back(std::move(record));
}

void PipelineDatabase::prewarmProgram(VKShaderProgram* program) {
    const uint32_t id = program->getId();
    std::vector<PipelineRecord> records;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Works on a copy, so the lock is free while pipelines are created. The lookup also makes
        // an empty group for a program that has none.
        records = m_groups[id];
    }
    const VKShader* fragment = program->getStageShader(ShaderStage::kFragment);
    // A program without a fragment shader has no outputs, so only records without colour
    // attachments match it.
    const uint32_t outputs = fragment ? fragment->getOutputCount() : 0;
    std::vector<size_t> dropped;
    for (size_t i = 0; i < records.size(); ++i) {
        const PipelineRecord& r = records[i];
        // Only targets whose colour attachments match the program's outputs can be built.
        uint32_t colours = 0;
        for (const RenderPassAttachment& a : r.attachments) colours += isDepthStencilFormat(a.format) ? 0 : 1;
        // Two colour attachments and a depth one count as 2. Records that do not match are passed
        // over but stay in the list, and are written again by the next save.
        if (colours != outputs) continue;
        PipelineStateKey key;
        const char* fullTable = nullptr;
        if (!keyFromRecord(r, key, &fullTable)) {
            if (fullTable) {
                printText(
                    "Warning: pipeline database: a record of program %08x needs more %s records than the "
                    "table can hold; dropped\n",
                    id, fullTable);
                dropped.push_back(i);
            }
            continue;
        }
        const uint32_t hash = key.getHash();
        {
            // The hash is stored before the pipeline is asked for, so an addPipelineState call for
            // this key finds the record and adds no second one. The index is checked because the
            // group may have changed since it was copied.
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<PipelineRecord>& group = m_groups[id];
            if (i < group.size()) group[i].runHash = hash;
        }
        program->getPipeline(key);
    }
    if (dropped.empty()) return;
    // Records are only ever appended meanwhile, so the indices still name the dropped ones.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<PipelineRecord>& group = m_groups[id];
    // Erases from the highest index down, because each erase shifts the records behind it. With 1
    // and 3 dropped, erasing 3 first leaves index 1 correct.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        if (*it < group.size()) group.erase(group.begin() + std::ptrdiff_t(*it));
}

PipelineGroups PipelineDatabase::getGroups() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups;
}

size_t PipelineDatabase::getGroupCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups.size();
}

} // namespace Kesto
