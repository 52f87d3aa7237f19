#include "engine/vulkan/PipelineDatabase.h"

#include <atomic>
#include <memory>

#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKShader.h"
#include "engine/vulkan/VKShaderProgram.h"

namespace Kesto {

namespace {
std::atomic<PipelineDatabase*> s_database{nullptr};
}

PipelineDatabase::PipelineDatabase(const char* path) {
    s_database.store(this);
    load(path);
}

PipelineDatabase::~PipelineDatabase() {
    PipelineDatabase* self = this;
    s_database.compare_exchange_strong(self, nullptr);
}

PipelineDatabase* PipelineDatabase::get() { return s_database.load(); }

void PipelineDatabase::load(const char* path) {
    std::vector<uint8_t> bytes;
    if (!path || !readResourceBytes(path, bytes)) return;
    loadFromBytes(bytes.data(), bytes.size());
}

void PipelineDatabase::loadFromBytes(const uint8_t* data, size_t size) {
    PipelineGroups groups;
    PipelineFile::parse(data, size, groups);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [key, records] : groups) m_groups[key] = std::move(records);
}

std::vector<uint8_t> PipelineDatabase::toBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return PipelineFile::write(m_groups);
}

void PipelineDatabase::save(PipelineDatabase* database, const char* path) {
    FileMgr* files = FileMgr::getSingleton();
    if (!database || !files || !path) return;
    std::unique_ptr<File> file(files->openFile(path));
    if (!file || !file->open(File::kModeWrite)) return;
    const std::vector<uint8_t> bytes = database->toBytes();
    file->write(bytes.data(), uint32_t(bytes.size()));
    file->close();
}

PipelineRecord PipelineDatabase::recordFromKey(const PipelineStateKey& key) {
    PipelineRecord r;
    if ((r.hasBlend = key.blendStateId != kNoRenderState)) r.blend = getBlendStateRecord(key.blendStateId);
    if ((r.hasDepth = key.depthStateId != kNoRenderState)) r.depth = getDepthStateRecord(key.depthStateId);
    if ((r.hasStencil = key.stencilStateId != kNoRenderState)) r.stencil = getStencilStateRecord(key.stencilStateId);
    if ((r.hasRasterizer = key.rasterizerStateId != kNoRenderState))
        r.rasterizer = getRasterizerStateRecord(key.rasterizerStateId);
    if (key.vertexDeclarationId != kNoRenderState) {
        const VertexElement* elements = getVertexElements(key.vertexDeclarationId);
        for (int i = 0; elements && i < kMaxVertexElements && !elements[i].isEnd(); ++i) r.elements.push_back(elements[i]);
    }
    if (key.renderPass != VK_NULL_HANDLE)
        r.attachments = VKGraphicContext::get()->getRenderPassDescription(key.renderPass).attachments;
    r.targetIsSwapchain = key.targetIsSwapchain;
    r.fileHash = key.hash;
    return r;
}

bool PipelineDatabase::keyFromRecord(const PipelineRecord& r, PipelineStateKey& key) {
    key = PipelineStateKey{};
    if (r.hasBlend) key.blendStateId = registerBlendState(r.blend);
    if (r.hasDepth) key.depthStateId = registerDepthState(r.depth);
    if (r.hasStencil) key.stencilStateId = registerStencilState(r.stencil);
    if (r.hasRasterizer) key.rasterizerStateId = registerRasterizerState(r.rasterizer);
    VertexElement elements[kMaxVertexElements + 1] = {};
    for (size_t i = 0; i < r.elements.size() && i < size_t(kMaxVertexElements); ++i) elements[i] = r.elements[i];
    key.vertexDeclarationId = registerVertexDeclaration(elements);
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
        records = m_groups[id];
    }
    const VKShader* fragment = program->getStageShader(ShaderStage::kFragment);
    const uint32_t outputs = fragment ? fragment->getOutputCount() : 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const PipelineRecord& r = records[i];
        // Only targets whose colour attachments match the program's outputs can be built.
        uint32_t colours = 0;
        for (const RenderPassAttachment& a : r.attachments) colours += isDepthStencilFormat(a.format) ? 0 : 1;
        if (colours != outputs) continue;
        PipelineStateKey key;
        if (!keyFromRecord(r, key)) continue;
        const uint32_t hash = key.getHash();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<PipelineRecord>& group = m_groups[id];
            if (i < group.size()) group[i].runHash = hash;
        }
        program->getPipeline(key);
    }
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
