#pragma once
// The pipeline database: for every shader program (by its id) the pipeline states for which a
// pipeline was created. Read from "shaders/pipelineDB.bin" at start-up, so that each program
// creates the pipelines of a previous run while it is created (on the loading thread) instead of at
// its first draws; new states met while drawing are appended and the whole list is written at
// termination. Records are kept in the file's terms (state descriptions, vertex elements,
// render-pass attachments), not as the run's ids and handles.
//
// File: u32 magic 0x00D5CE50, u32 group count; per group u32 program id, u32 record count, then
// the records (see serializeRecord). Little-endian, no padding.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "engine/graphics/RenderStates.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKRenderPass.h"

namespace Kesto {

class VKShaderProgram;

struct PipelineRecord {
    uint8_t hasBlend = 0, hasDepth = 0, hasStencil = 0, hasRasterizer = 0;
    BlendState blend;
    DepthState depth;
    StencilState stencil;
    RasterizerState rasterizer;
    std::vector<VertexElement> elements;
    std::vector<RenderPassAttachment> attachments;
    uint8_t targetIsSwapchain = 0;
    uint32_t fileHash = 0; // as the writer computed it; not used when reading
    // The key hash in this run (0 until known).
    uint32_t runHash = 0;
};

using PipelineGroups = std::map<uint32_t, std::vector<PipelineRecord>>;

// Reads or writes the byte form. Reading never reads past the end and refuses what would.
class PipelineStream {
public:
    PipelineStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit PipelineStream(std::vector<uint8_t>* out) : m_out(out) {}
    bool isReading() const { return m_out == nullptr; }
    bool bytes(void* value, size_t n);
    bool u8(uint8_t& v) { return bytes(&v, 1); }
    bool u32(uint32_t& v) { return bytes(&v, 4); }
    size_t remaining() const { return m_size - m_position; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
    std::vector<uint8_t>* m_out = nullptr;
};

namespace PipelineFile {
constexpr uint32_t kMagic = 0x00D5CE50u;
// The smallest record: four presence bytes, two counts, the swapchain byte and the hash.
constexpr size_t kMinRecordSize = 4 + 4 + 4 + 1 + 4;
constexpr uint32_t kMaxAttachments = 9;

// One routine for both directions. Reading drops (with a message) every record that is cut short
// or holds values outside the engine's tables, and every group whose counts exceed the bytes left;
// it stops at the first group it cannot read whole. False when the header is refused.
bool serialize(PipelineStream& stream, PipelineGroups& groups);
// One record; reading: false when it is cut short (the stream cannot go on), and *valid false
// when it was read whole but holds values outside the tables.
bool serializeRecord(PipelineStream& stream, PipelineRecord& record, bool* valid);
bool parse(const uint8_t* data, size_t size, PipelineGroups& groups);
std::vector<uint8_t> write(const PipelineGroups& groups);
} // namespace PipelineFile

class PipelineDatabase {
public:
    // Creates the empty database, publishes it and loads the file when it exists.
    explicit PipelineDatabase(const char* path);
    ~PipelineDatabase();
    PipelineDatabase(const PipelineDatabase&) = delete;
    PipelineDatabase& operator=(const PipelineDatabase&) = delete;

    static PipelineDatabase* get(); // process-wide by nature: the graphics device

    // The program's database: the list a previous run saved (savedName through the persistence
    // layer, in the documents folder) when there is one, the shipped list (shippedPath under the
    // resource root) otherwise.
    PipelineDatabase(const char* savedName, const char* shippedPath);

    static constexpr const char* kSavedName = "pipelineDB.bin";
    static constexpr const char* kShippedPath = "shaders/pipelineDB.bin";

    // Replaces the groups the file names; a missing or refused file changes nothing. False when
    // nothing was read (no file, or no pipeline list header).
    bool load(const char* path);
    bool loadFromBytes(const uint8_t* data, size_t size);
    enum class Source { kNone,
                        kSaved,
                        kShipped };
    Source loadSavedOrShipped(const char* savedName, const char* shippedPath);
    // Through the persistence layer (documents folder, written atomically); false, with a
    // warning, when it could not be written.
    static bool save(PipelineDatabase* database, const char* name);
    // The file's bytes.
    std::vector<uint8_t> toBytes();

    // Records a state a program has created a pipeline for (once per key hash).
    void addPipelineState(uint32_t programKey, PipelineStateKey& key);
    // Gives the program a group and creates the pipelines its records describe.
    void prewarmProgram(VKShaderProgram* program);

    // Copies for inspection.
    PipelineGroups getGroups();
    size_t getGroupCount();

    static PipelineRecord recordFromKey(const PipelineStateKey& key);
    // False when the record cannot make a key: no render pass could be had, or a state table has
    // no place to spare for one of its states (*fullTable then names the table).
    static bool keyFromRecord(const PipelineRecord& record, PipelineStateKey& key, const char** fullTable = nullptr);

private:
    std::mutex m_mutex;
    PipelineGroups m_groups;
};

} // namespace Kesto
