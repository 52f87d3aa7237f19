// The byte form of the pipeline database and its checks. Kept free of device calls so that the
// reader can be fuzzed on its own.
#include <cmath>
#include <cstring>

#include "engine/core/log/Log.h"
#include "engine/vulkan/PipelineDatabase.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

// Writing appends and always succeeds. Reading copies n bytes and moves on, or leaves the value
// untouched and fails. A failed read also moves to the end, so that no later field can be read
// from the middle of a broken one. Bytes go through in memory order, so the file has the byte
// order of the machine that writes it.
bool PipelineStream::bytes(void* value, size_t n) {
    if (m_out) {
        const auto* p = static_cast<const uint8_t*>(value);
        m_out->insert(m_out->end(), p, p + n);
        return true;
    }
    if (n > remaining()) {
        m_position = m_size;
        return false;
    }
    std::memcpy(value, m_data + m_position, n);
    m_position += n;
    return true;
}

namespace {

bool isEngineAttachmentFormat(uint32_t format) {
    // Refused first, so that an engine code which maps to the undefined format cannot let it
    // through below.
    if (format == VK_FORMAT_UNDEFINED) return false;
    for (uint32_t code = 0; code < 50; ++code)
        if (uint32_t(VKGraphicContext::toVkFormat(code)) == format) return true;
    // Swapchain surfaces may use the BGRA order.
    return format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
}

bool isAttachmentLayout(uint32_t layout) {
    return layout == VK_IMAGE_LAYOUT_GENERAL || layout == VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL ||
           layout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL ||
           layout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL || layout == VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL ||
           layout == VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
}

// The values of a record that was read whole lie inside the engine's tables.
const char* recordProblem(const PipelineRecord& r) {
    // Only descriptions marked present are checked; the others were not in the file and keep their
    // defaults.
    if (r.hasBlend) {
        const BlendState& b = r.blend;
        if (b.srcColor > kBlendSrcAlphaSaturate || b.dstColor > kBlendSrcAlphaSaturate ||
            b.srcAlpha > kBlendSrcAlphaSaturate || b.dstAlpha > kBlendSrcAlphaSaturate || b.op > kBlendOpMax)
            return "a blend value outside the tables";
    }
    if (r.hasDepth && r.depth.compare > kCompareAlways) return "a depth compare function outside the table";
    if (r.hasStencil) {
        const StencilState& s = r.stencil;
        if (s.compare > kCompareAlways || s.depthFailOp > kStencilDecrClamp || s.failOp > kStencilDecrClamp ||
            s.passOp > kStencilDecrClamp)
            return "a stencil value outside the tables";
    }
    // A NaN would pass a plain upper-limit test, since every comparison with it is false, so the
    // depth biases are tested for being finite.
    if (r.hasRasterizer && (r.rasterizer.cull > kCullNone || !std::isfinite(r.rasterizer.depthBiasConstant) ||
                            !std::isfinite(r.rasterizer.depthBiasSlope)))
        return "a rasterizer value outside the tables";
    for (const VertexElement& e : r.elements)
        if (e.semantic > kSemPadding || e.type > kElemU16Norm || e.count < 1 || e.count > 4)
            return "a vertex element outside the tables";
    return nullptr;
}

// A presence byte and, when present, the bytes of the description.
template <typename State>
bool serializeState(PipelineStream& stream, uint8_t& present, State& state) {
    // Any nonzero byte counts as present and is brought to 1, whichever way the stream runs.
    uint8_t flag = present ? 1 : 0;
    if (!stream.u8(flag)) return false;
    present = flag ? 1 : 0;
    // The struct's raw bytes are the file form, so adding, removing or reordering a field of a
    // state changes the format and makes older lists unreadable.
    return !present || stream.bytes(&state, sizeof(State));
}

} // namespace

namespace PipelineFile {

bool serializeRecord(PipelineStream& stream, PipelineRecord& r, bool* valid) {
    *valid = true;
    // The order of these calls is the file layout in both directions. A record with no states,
    // elements or attachments takes 4 + 4 + 4 + 1 + 4 = 17 bytes, which is kMinRecordSize; a new
    // field must be counted there too.
    if (!serializeState(stream, r.hasBlend, r.blend) || !serializeState(stream, r.hasDepth, r.depth) ||
        !serializeState(stream, r.hasStencil, r.stencil) || !serializeState(stream, r.hasRasterizer, r.rasterizer))
        return false;
    uint32_t count = uint32_t(r.elements.size());
    if (!stream.u32(count)) return false;
    if (stream.isReading()) {
        // The count is checked against the bytes left before the resize, so that a damaged count
        // cannot ask for a huge allocation.
        if (size_t(count) * sizeof(VertexElement) > stream.remaining()) return false;
        r.elements.resize(count);
    }
    // An empty vector may have a null data pointer, so a count of zero skips the copy.
    if (count && !stream.bytes(r.elements.data(), count * sizeof(VertexElement))) return false;
    count = uint32_t(r.attachments.size());
    if (!stream.u32(count)) return false;
    if (stream.isReading()) {
        if (size_t(count) * sizeof(RenderPassAttachment) > stream.remaining()) return false;
        r.attachments.resize(count);
    }
    // Read as plain numbers: only values inside the tables become Vulkan enumerations.
    bool attachmentsValid = true;
    for (RenderPassAttachment& a : r.attachments) {
        uint32_t format = uint32_t(a.format), layout = uint32_t(a.layout);
        if (!stream.u32(format) || !stream.u32(layout)) return false;
        if (!isEngineAttachmentFormat(format) || !isAttachmentLayout(layout)) {
            // The loop goes on after a bad value, so that the whole record is consumed and the
            // next one starts at the right byte. The undefined values are placeholders: the record
            // is dropped below.
            attachmentsValid = false;
            format = VK_FORMAT_UNDEFINED;
            layout = VK_IMAGE_LAYOUT_UNDEFINED;
        }
        a = {VkFormat(format), VkImageLayout(layout)};
    }
    if (!stream.u8(r.targetIsSwapchain) || !stream.u32(r.fileHash)) return false;
    if (stream.isReading()) {
        // Checked only after the last field, when the stream already stands at the next record. A
        // problem therefore clears valid but still returns true, and the reader carries on; false
        // is kept for a record that is cut short. The first problem found is the one reported.
        const char* problem = r.elements.size() > size_t(kMaxVertexElements) ? "more than 12 vertex elements"
                              : r.attachments.size() > kMaxAttachments       ? "more attachments than a target has"
                              : !attachmentsValid                            ? "an attachment format or layout outside the tables"
                                                                             : recordProblem(r);
        if (problem) {
            printText("Warning: pipeline database: a record with %s dropped\n", problem);
            *valid = false;
        }
    }
    return true;
}

bool serialize(PipelineStream& stream, PipelineGroups& groups) {
    uint32_t magic = kMagic;
    if (!stream.u32(magic)) {
        // An empty or cut file: the database stays empty, as without a file.
        logMessage("[graphics] pipeline database: no header; nothing read\n");
        return false;
    }
    if (magic != kMagic) {
        printText("Warning: pipeline database: not a pipeline list (magic %08x); nothing read\n", magic);
        return false;
    }
    uint32_t groupCount = uint32_t(groups.size());
    if (!stream.u32(groupCount)) {
        printText("Warning: pipeline database: no group count; nothing read\n");
        return false;
    }
    if (!stream.isReading()) {
        // Appending to memory cannot fail, so the results are not looked at. The map is ordered by
        // program id, so equal groups come out in the same order.
        for (auto& [key, records] : groups) {
            uint32_t k = key;
            uint32_t n = uint32_t(records.size());
            stream.u32(k);
            stream.u32(n);
            bool valid = true;
            for (PipelineRecord& record : records) serializeRecord(stream, record, &valid);
        }
        return true;
    }
    for (uint32_t g = 0; g < groupCount; ++g) {
        uint32_t key = 0, n = 0;
        if (!stream.u32(key) || !stream.u32(n)) {
            printText("Warning: pipeline database: group %u cut short; it and later groups dropped\n", g);
            return true;
        }
        // Dividing the bytes left avoids a product that could overflow. With 100 bytes left, 100 /
        // 17 gives 5, so a claim of 6 records is refused before any is read.
        if (size_t(n) > stream.remaining() / kMinRecordSize) {
            printText(
                "Warning: pipeline database: group %u claims %u records, more than the file holds; it and "
                "later groups dropped\n",
                g, n);
            return true;
        }
        // Records gather here and reach the map only once the whole group has been read, so a cut
        // group leaves nothing behind. Invalid records are left out one by one, which can leave a
        // group empty.
        std::vector<PipelineRecord> records;
        for (uint32_t i = 0; i < n; ++i) {
            PipelineRecord record;
            bool valid = true;
            if (!serializeRecord(stream, record, &valid)) {
                printText(
                    "Warning: pipeline database: group %u record %u cut short; the group and later groups "
                    "dropped\n",
                    g, i);
                return true;
            }
            if (valid) records.push_back(std::move(record));
        }
        // A program id that appears twice keeps the records of its last group.
        groups[key] = std::move(records);
    }
    return true;
}

bool parse(const uint8_t* data, size_t size, PipelineGroups& groups) {
    PipelineStream stream(data, size);
    return serialize(stream, groups);
}

std::vector<uint8_t> write(const PipelineGroups& groups) {
    std::vector<uint8_t> out;
    PipelineStream stream(&out);
    // The shared routine needs a mutable map for reading. When writing, it only stores back the
    // values it has just taken, so the caller's groups keep their contents.
    serialize(stream, const_cast<PipelineGroups&>(groups));
    return out;
}

} // namespace PipelineFile

} // namespace Kesto
