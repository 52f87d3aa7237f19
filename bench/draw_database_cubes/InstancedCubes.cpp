// A minimal Vulkan program: one offscreen 1280x720 RGBA8 colour target with a depth and stencil
// target, one pipeline built from the lit shader's SPIR-V, the cube's vertex and index buffers, and
// per frame one camera block and one instance buffer written from the CPU, drawn in chunks of as many
// instances as one uniform range holds (one dynamic offset a draw). Two frames are in flight.
// Every uniform block the two stages declare gets its set and binding in the pipeline layout, found
// in the SPIR-V itself: the camera and instance blocks by name, every other block reading zeros.
#include "bench/draw_database_cubes/InstancedCubes.h"

#include "bench/support/ReferenceVulkan.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t kWidth = ReferenceVulkan::kWidth, kHeight = ReferenceVulkan::kHeight;
constexpr uint32_t kFramesInFlight = 2;
constexpr VkFormat kFormat = VK_FORMAT_R8G8B8A8_UNORM;
// The lit shader's instance: world matrix and colour (written by the cube writer), then the
// per-object parameters, left at 0.
constexpr uint32_t kInstanceBytes = 144;
// The shader's instance array: 455 instances of 144 bytes.
constexpr uint32_t kShaderInstances = 455;
// Both the size of a frame's camera buffer and the number of bytes copied from the caller's
// pointer on every frame, so that pointer must have at least this much readable behind it.
constexpr uint32_t kCameraBytes = 412;
// What every other block reads: zeros, as many as the largest of them needs.
constexpr uint32_t kZeroBlockBytes = 16384;
// Sizes the per-set arrays. A block declared in set 4 or higher is refused in makePipeline before
// it can index past them. Vulkan guarantees at least four bound sets, so no limit query is needed.
constexpr uint32_t kMaxSets = 4;

// A uniform block a stage declares: its descriptor set and binding, and its block's name.
struct DeclaredBlock {
    // Both stay 0 when the module carries no matching decoration for the variable.
    uint32_t set = 0, binding = 0;
    // The name of the struct type behind the variable, not of the variable itself. It is empty if
    // the module has had its names stripped, and such a block then counts as one that reads zeros.
    std::string name;
};

// The uniform blocks (storage class Uniform) a SPIR-V module declares, read from its names and
// decorations. False when the words are not a SPIR-V module.
bool declaredBlocks(const std::vector<uint32_t>& code, std::vector<DeclaredBlock>& out) {
    // These numbers come from the SPIR-V specification. The magic is compared in host byte order,
    // so a module stored with the other endianness is refused.
    constexpr uint32_t kMagic = 0x07230203;
    constexpr uint32_t kOpName = 5, kOpTypePointer = 32, kOpVariable = 59, kOpDecorate = 71;
    constexpr uint32_t kDecorationBinding = 33, kDecorationDescriptorSet = 34, kStorageUniform = 2;
    // The header is five words long, which is why the instruction walk below starts at index 5.
    if (code.size() < 5 || code[0] != kMagic) return false;
    std::map<uint32_t, std::string> names;
    std::map<uint32_t, uint32_t> pointee, sets, bindings;
    // Variables are collected first and resolved after the walk, so the result does not depend on
    // where names, decorations and pointer types stand relative to them.
    std::vector<std::pair<uint32_t, uint32_t>> variables; // id, pointer type
    for (size_t at = 5; at < code.size();) {
        // An instruction's first word packs its length in words, itself included, in the high half
        // and its opcode in the low half: 0x00040047 is a four-word instruction with opcode 71, a
        // decoration.
        const uint32_t words = code[at] >> 16, op = code[at] & 0xFFFF;
        // A length of zero would keep the loop at the same place for good, and a length past the
        // end would let the reads below leave the vector.
        if (words == 0 || at + words > code.size()) return false;
        const uint32_t* w = &code[at];
        if (op == kOpName && words >= 3) {
            const char* text = reinterpret_cast<const char*>(w + 2);
            // The literal starts at the third word and is padded with zeros to a whole word. The
            // bound keeps the scan inside the instruction even if the terminator is absent: a
            // five-word name has at most 12 characters.
            names[w[1]] = std::string(text, strnlen(text, size_t(words - 2) * 4));
        } else if (op == kOpDecorate && words >= 4 && w[2] == kDecorationDescriptorSet) {
            sets[w[1]] = w[3];
        } else if (op == kOpDecorate && words >= 4 && w[2] == kDecorationBinding) {
            bindings[w[1]] = w[3];
        } else if (op == kOpTypePointer && words >= 4) {
            pointee[w[1]] = w[3];
        } else if (op == kOpVariable && words >= 4 && w[3] == kStorageUniform) {
            // The result type comes before the result id in this instruction, hence the swapped
            // indices. Variables of other storage classes are passed over and so get no binding in
            // the layout.
            variables.emplace_back(w[2], w[1]);
        }
        at += words;
    }
    for (const auto& [variable, pointer] : variables) {
        DeclaredBlock block;
        block.set = sets.count(variable) ? sets[variable] : 0;
        block.binding = bindings.count(variable) ? bindings[variable] : 0;
        // Two steps lead to the name: from the variable's pointer type to the struct it points at,
        // then to that struct's name.
        block.name = pointee.count(pointer) ? names[pointee[pointer]] : std::string();
        out.push_back(block);
    }
    return true;
}

} // namespace

// Owns the Vulkan objects behind InstancedCubes. init must succeed before draw is called, since it
// fixes the chunk size, capacity and descriptor sets that draw relies on. If init stops halfway,
// the destructor still releases what was made, because handles start out null.
class InstancedCubes::Program {
public:
    // The body runs before the members are torn down, so the device in m_vk can still be used to
    // release the rest.
    ~Program() { destroy(); }

    bool init(const CubeRun& run, std::string& error, bool& noDevice);
    double draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer, double& cpuSeconds,
                std::string& error);
    // Holds the shader's full 455 until init lowers it to what the device's uniform range allows,
    // so read it after init.
    uint32_t perDraw() const { return m_perDraw; }

private:
    static bool check(VkResult result, const char* what, std::string& error) {
        return ReferenceVulkan::check(result, what, error);
    }
    bool makePipeline(const CubeRun& run, std::string& error);
    void destroy();

    ReferenceVulkan m_vk;
    VkFormat m_depthFormat = VK_FORMAT_UNDEFINED;
    ReferenceImage m_target, m_depth;
    ReferenceDraw m_draw;
    ReferenceBuffer m_vertices, m_indices;
    uint32_t m_indexCount = 0;
    // What one frame in flight needs for itself. Camera and instance buffers are rewritten by the
    // CPU every frame, so sharing them would change data that the GPU may still be reading for the
    // previous frame.
    struct Frame {
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        ReferenceBuffer camera, instances;
        VkDescriptorSet sets[kMaxSets] = {};
    } m_frames[kFramesInFlight];
    // The bindings of each set, by binding index: which stages read it and what it holds.
    struct Binding {
        enum Kind { Camera,
                    Instances,
                    Zeros } kind = Zeros;
        VkShaderStageFlags stages = 0;
    };
    // An ordered map, so a set's bindings are walked in ascending order. makePipeline fills it,
    // and init walks it again to write descriptors whose types must match the layouts.
    std::map<uint32_t, Binding> m_bindings[kMaxSets];
    VkDescriptorSetLayout m_setLayouts[kMaxSets] = {};
    // The set count is the highest used set plus one, gaps included. The instance set is
    // remembered because draw binds it separately, with an offset.
    uint32_t m_setCount = 0, m_instanceSet = 0;
    ReferenceBuffer m_zeros;
    // The largest count draw accepts; the instance buffers are sized for it.
    uint32_t m_capacity = 0;
    uint32_t m_perDraw = kShaderInstances;
    // The distance between chunk starts in the instance buffer, rounded up to the device's offset
    // alignment. It is at least m_range, the bytes of a chunk that the shader can see.
    VkDeviceSize m_chunkStride = 0;
    VkDeviceSize m_range = 0;
};

// Builds the render pass, descriptor layouts, pool and pipeline. The images must exist already
// because the framebuffer uses their views, and init depends on the bindings, layouts and pool
// left here when it allocates descriptor sets.
bool InstancedCubes::Program::makePipeline(const CubeRun& run, std::string& error) {
    VkAttachmentDescription attachments[2] = {ReferenceVulkan::colourAttachment(kFormat), {}};
    attachments[1].format = m_depthFormat;
    attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[1].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    // Depth and stencil are needed only within the pass, so their contents may be dropped at its
    // end. Both are cleared at the next start, which also makes the undefined initial layout
    // acceptable.
    attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[1].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    // The order must match the attachment descriptions above and the clear values in draw: colour
    // at 0, depth at 1.
    const VkImageView views[2] = {m_target.view, m_depth.view};
    if (!m_vk.makeTargetPass(attachments, views, 2, m_draw.pass, m_draw.framebuffer, error)) return false;

    // Every block either stage declares, each set's bindings in order; the instances take a dynamic
    // offset per draw, every other block is a plain uniform buffer.
    std::vector<DeclaredBlock> vertexBlocks, fragmentBlocks;
    if (!declaredBlocks(run.vertexCode, vertexBlocks) || !declaredBlocks(run.fragmentCode, fragmentBlocks))
        return error = "the lit shader's SPIR-V cannot be read", false;
    for (auto [blocks, stage] : {std::pair{&vertexBlocks, VK_SHADER_STAGE_VERTEX_BIT},
                                 std::pair{&fragmentBlocks, VK_SHADER_STAGE_FRAGMENT_BIT}})
        for (const DeclaredBlock& block : *blocks) {
            // The comma form stores the message and then yields false as the return value.
            if (block.set >= kMaxSets) return error = "the lit shader uses set " + std::to_string(block.set), false;
            // A block that both stages declare at the same place lands on one entry, so the layout
            // gets one binding with both stage flags instead of a duplicate binding number.
            Binding& binding = m_bindings[block.set][block.binding];
            binding.stages |= VkShaderStageFlags(stage);
            // The match is on exact, case-sensitive block names. Renaming either block in the
            // shader makes it a zero block here; for the instances that ends in the error below.
            binding.kind = block.name == "CB_INSTANCE" ? Binding::Instances
                           : block.name == "CB_CAMERA" ? Binding::Camera
                                                       : Binding::Zeros;
        }
    uint32_t uniforms = 0, dynamics = 0;
    for (uint32_t set = 0; set < kMaxSets; ++set)
        for (const auto& [index, binding] : m_bindings[set]) {
            if (binding.kind == Binding::Instances) {
                // The post-increment lets the first instance block through and stops at the
                // second. One is the rule because draw passes exactly one dynamic offset and the
                // pool holds one dynamic descriptor a frame.
                if (dynamics++) return error = "the lit shader has two instance blocks", false;
                m_instanceSet = set;
            } else {
                ++uniforms;
            }
        }
    if (dynamics == 0) return error = "the lit shader has no instance block", false;
    m_setCount = 0;
    // If blocks use sets 0 and 2, the count becomes 3. Set 1 then gets a layout without bindings,
    // because the pipeline layout is an array indexed by set number and cannot skip one.
    for (uint32_t set = 0; set < kMaxSets; ++set)
        if (!m_bindings[set].empty()) m_setCount = set + 1;
    for (uint32_t set = 0; set < m_setCount; ++set) {
        std::vector<VkDescriptorSetLayoutBinding> bindings;
        for (const auto& [index, binding] : m_bindings[set])
            bindings.push_back({index,
                                binding.kind == Binding::Instances ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC
                                                                   : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                                1, binding.stages, nullptr});
        VkDescriptorSetLayoutCreateInfo setInfo{};
        setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        setInfo.bindingCount = uint32_t(bindings.size());
        setInfo.pBindings = bindings.data();
        if (!check(vkCreateDescriptorSetLayout(m_vk.device, &setInfo, nullptr, &m_setLayouts[set]),
                   "vkCreateDescriptorSetLayout", error))
            return false;
    }
    // Both frames allocate from this pool, so it holds twice what one frame uses: with three plain
    // blocks, six uniform descriptors and two dynamic ones. The floor of one avoids a pool size of
    // zero when the instance block stands alone.
    const VkDescriptorPoolSize poolSizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, std::max(1u, uniforms) * kFramesInFlight},
                                               {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, kFramesInFlight}};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = m_setCount * kFramesInFlight;
    poolInfo.poolSizeCount = 2;
    poolInfo.pPoolSizes = poolSizes;
    if (!check(vkCreateDescriptorPool(m_vk.device, &poolInfo, nullptr, &m_draw.descriptorPool), "vkCreateDescriptorPool",
               error))
        return false;
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = m_setCount;
    layoutInfo.pSetLayouts = m_setLayouts;
    if (!check(vkCreatePipelineLayout(m_vk.device, &layoutInfo, nullptr, &m_draw.layout), "vkCreatePipelineLayout", error))
        return false;

    auto module = [&](const std::vector<uint32_t>& code) {
        // Vulkan takes the code size in bytes, while the vector counts 32-bit words.
        return m_vk.shaderModule(code.data(), code.size() * sizeof(uint32_t));
    };
    VkShaderModule vertex = module(run.vertexCode);
    VkShaderModule fragment = module(run.fragmentCode);
    // Either module may have been created although the other failed, so the one that exists is
    // released before leaving.
    if (!vertex || !fragment) {
        if (vertex) vkDestroyShaderModule(m_vk.device, vertex, nullptr);
        if (fragment) vkDestroyShaderModule(m_vk.device, fragment, nullptr);
        return error = "the lit shader's SPIR-V is refused", false;
    }
    ReferencePipeline what;
    what.vertex = vertex;
    what.fragment = fragment;
    // A vertex is 24 bytes, two groups of three floats, with the second group at byte 12. The data
    // in run.vertices must be packed this way.
    what.binding = {0, 24, VK_VERTEX_INPUT_RATE_VERTEX};
    const VkVertexInputAttributeDescription attributes[2] = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                             {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12}};
    what.attributes = attributes;
    what.attributeCount = 2;
    what.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Flipped like a presented frame, so that the camera's projection reads the same way up.
    what.viewport = {0, float(kHeight), float(kWidth), -float(kHeight), 0, 1};
    // The lit material's states: no face culling, depth tested (less or equal) and written.
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = VK_TRUE;
    depth.depthWriteEnable = VK_TRUE;
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    what.depth = &depth;
    // Enables writes to all four colour channels.
    what.blend.colorWriteMask = 0xF;
    what.layout = m_draw.layout;
    what.pass = m_draw.pass;
    return m_vk.makePipeline(what, m_draw.pipeline, error);
}

// Sets everything up in dependency order: device, chunk sizes from its limits, images, pipeline,
// then buffers and descriptor sets. It returns false at the first failure with the reason in
// error.
bool InstancedCubes::Program::init(const CubeRun& run, std::string& error, bool& noDevice) {
    if (!m_vk.init("instanced cubes", error, noDevice)) return false;
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(m_vk.physical, &properties);
    const VkPhysicalDeviceLimits& limits = properties.limits;
    // With a limit of 65536 bytes the division gives 455, the shader's full array; with 16384 it
    // gives 113, and more draws are needed for the same count.
    m_perDraw = std::min<uint32_t>(kShaderInstances, limits.maxUniformBufferRange / kInstanceBytes);
    if (m_perDraw == 0) return error = "the device's uniform range holds no instance", false;
    m_range = VkDeviceSize(m_perDraw) * kInstanceBytes;
    const VkDeviceSize alignment = std::max<VkDeviceSize>(1, limits.minUniformBufferOffsetAlignment);
    // Dynamic offsets must be multiples of the device's alignment. For 455 instances the range is
    // 65520 bytes; with an alignment of 256 the stride becomes 65536, leaving 16 unused bytes
    // between chunks.
    m_chunkStride = (m_range + alignment - 1) / alignment * alignment;

    // The engine's frame has depth and stencil (the game's views use both): the same format here.
    for (VkFormat format : {VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT}) {
        VkFormatProperties support;
        vkGetPhysicalDeviceFormatProperties(m_vk.physical, format, &support);
        // The first format the device can use as a depth attachment wins, so the one without
        // stencil, last in the list, is a fallback.
        if (support.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) {
            m_depthFormat = format;
            break;
        }
    }
    if (m_depthFormat == VK_FORMAT_UNDEFINED) return error = "no depth format", false;
    // The view may name only aspects the format has, so the stencil bit is left out for the
    // depth-only fallback.
    const VkImageAspectFlags depthAspect = m_depthFormat == VK_FORMAT_D32_SFLOAT
                                               ? VK_IMAGE_ASPECT_DEPTH_BIT
                                               : VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    if (!m_vk.makeImage(kFormat, kWidth, kHeight, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                        VK_IMAGE_ASPECT_COLOR_BIT, m_target, error) ||
        !m_vk.makeImage(m_depthFormat, kWidth, kHeight, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, depthAspect,
                        m_depth, error))
        return false;
    if (!makePipeline(run, error)) return false;

    if (!m_vk.makeBuffer(run.vertices.size() * sizeof(float), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, m_vertices, error))
        return false;
    std::memcpy(m_vertices.mapped, run.vertices.data(), run.vertices.size() * sizeof(float));
    // The indices are 16 bits wide, which must agree with the index type given when draw binds
    // this buffer.
    if (!m_vk.makeBuffer(run.indices.size() * sizeof(uint16_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT, m_indices, error))
        return false;
    std::memcpy(m_indices.mapped, run.indices.data(), run.indices.size() * sizeof(uint16_t));
    m_indexCount = uint32_t(run.indices.size());

    // The descriptor range may not exceed the device's limit, so the same capped size is used for
    // the buffer, the clearing and the descriptor.
    const VkDeviceSize zeroRange = std::min<VkDeviceSize>(kZeroBlockBytes, limits.maxUniformBufferRange);
    if (!m_vk.makeBuffer(zeroRange, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, m_zeros, error)) return false;
    std::memset(m_zeros.mapped, 0, size_t(zeroRange));

    // At least one, because Vulkan does not allow a buffer of size zero.
    m_capacity = std::max(1u, run.capacity);
    // Rounds up to whole chunks: a capacity of 1000 at 455 a draw gives 1454 / 455 = 3. The last
    // chunk also gets its full stride, so the fixed descriptor range stays inside the buffer at
    // the last offset, even when few of its instances are used.
    const uint32_t chunks = (m_capacity + m_perDraw - 1) / m_perDraw;
    for (Frame& frame : m_frames) {
        if (!m_vk.makeFrame(frame.commands, frame.fence, error) ||
            !m_vk.makeBuffer(kCameraBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, frame.camera, error) ||
            !m_vk.makeBuffer(VkDeviceSize(chunks) * m_chunkStride, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, frame.instances,
                             error))
            return false;
        // Clears the per-object parameters once. Later frames do not clear them again, so a writer
        // that goes beyond the matrix and colour leaves its values in place.
        std::memset(frame.instances.mapped, 0, size_t(chunks) * m_chunkStride);
        VkDescriptorSetAllocateInfo setAlloc{};
        setAlloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        setAlloc.descriptorPool = m_draw.descriptorPool;
        setAlloc.descriptorSetCount = m_setCount;
        // One layout for each set number from 0, so frame.sets can be indexed by set number, as
        // the writes below and draw do.
        setAlloc.pSetLayouts = m_setLayouts;
        if (!check(vkAllocateDescriptorSets(m_vk.device, &setAlloc, frame.sets), "vkAllocateDescriptorSets", error))
            return false;
        const VkDescriptorBufferInfo cameraInfo{frame.camera.buffer, 0, kCameraBytes};
        // Describes the first chunk. The dynamic offset given at bind time is added to the 0 here,
        // so one descriptor set serves all chunks of the frame.
        const VkDescriptorBufferInfo instanceInfo{frame.instances.buffer, 0, m_range};
        const VkDescriptorBufferInfo zeroInfo{m_zeros.buffer, 0, zeroRange};
        std::vector<VkWriteDescriptorSet> writes;
        for (uint32_t set = 0; set < m_setCount; ++set)
            for (const auto& [index, binding] : m_bindings[set]) {
                VkWriteDescriptorSet write{};
                write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
                write.dstSet = frame.sets[set];
                write.dstBinding = index;
                write.descriptorCount = 1;
                // Must be the same choice as in the set layout, or the write does not match the
                // binding it targets.
                write.descriptorType = binding.kind == Binding::Instances ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC
                                                                          : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                // The writes hold pointers to the three infos above, which therefore have to live
                // until vkUpdateDescriptorSets has run.
                write.pBufferInfo = binding.kind == Binding::Instances ? &instanceInfo
                                    : binding.kind == Binding::Camera  ? &cameraInfo
                                                                       : &zeroInfo;
                writes.push_back(write);
            }
        vkUpdateDescriptorSets(m_vk.device, uint32_t(writes.size()), writes.data(), 0, nullptr);
    }
    return true;
}

// Records and submits frames through a lambda that m_vk.measure drives. Its result is returned as
// it is; a count above the capacity gives -1 and a message before anything is recorded. A count of
// zero still clears the targets but issues no draw.
double InstancedCubes::Program::draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer,
                                     double& cpuSeconds, std::string& error) {
    if (count > m_capacity) return error = "more cubes than the capacity", -1.0;
    auto frame = [&](uint32_t index) {
        // Frames 0, 2, 4 use the first slot and 1, 3, 5 the second. beginFrame gets the slot's
        // fence before the mapped buffers are overwritten, and that order has to stay.
        Frame& f = m_frames[index % kFramesInFlight];
        m_vk.beginFrame(f.commands, f.fence);
        // The camera and every instance are handed over every frame, as a game that moves them would.
        std::memcpy(f.camera.mapped, camera, kCameraBytes);
        auto* chunks = static_cast<uint8_t*>(f.instances.mapped);
        // The address comes from the chunk and the place within it. At 455 a draw and a stride of
        // 65536, instance 460 is place 5 of chunk 1: 65536 + 5 * 144 = 66256. Plain i * 144 would
        // ignore the padding between chunks. The writer also gets the frame index, so it can vary
        // its output over time.
        for (uint32_t i = 0; i < count; ++i)
            writer(i, index, reinterpret_cast<float*>(chunks + (i / m_perDraw) * m_chunkStride + (i % m_perDraw) * kInstanceBytes));
        VkClearValue clear[2] = {};
        clear[0].color = {{0.1f, 0.1f, 0.2f, 1.0f}};
        // Depth starts at 1.0, the far end of the viewport's range, so that the less-or-equal test
        // lets the first surface at a pixel through.
        clear[1].depthStencil = {1.0f, 0};
        m_vk.beginPass(f.commands, m_draw.pass, m_draw.framebuffer, clear, 2);
        vkCmdBindPipeline(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_draw.pipeline);
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(f.commands, 0, 1, &m_vertices.buffer, &offset);
        // The sets without the instances are bound once; the instances' set once per draw.
        for (uint32_t set = 0; set < m_setCount; ++set)
            if (set != m_instanceSet)
                vkCmdBindDescriptorSets(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_draw.layout, set, 1, &f.sets[set],
                                        0, nullptr);
        vkCmdBindIndexBuffer(f.commands, m_indices.buffer, 0, VK_INDEX_TYPE_UINT16);
        // For 1000 cubes at 455 a draw, this gives draws of 455, 455 and 90.
        for (uint32_t first = 0; first < count; first += m_perDraw) {
            // Must use the same stride as the writer's address above. The second draw starts at
            // 65536 when the stride is 65536, not at 455 * 144 = 65520.
            const uint32_t dynamicOffset = uint32_t((first / m_perDraw) * m_chunkStride);
            vkCmdBindDescriptorSets(f.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_draw.layout, m_instanceSet, 1,
                                    &f.sets[m_instanceSet], 1, &dynamicOffset);
            // The first instance stays 0 in every draw, because the dynamic offset already moves
            // the block to the chunk and the shader's instance index has to start again at the
            // beginning of its array.
            vkCmdDrawIndexed(f.commands, m_indexCount, std::min(m_perDraw, count - first), 0, 0, 0);
        }
        vkCmdEndRenderPass(f.commands);
        return m_vk.submit(f.commands, f.fence);
    };
    return m_vk.measure(frame, frames, &cpuSeconds, error);
}

void InstancedCubes::Program::destroy() {
    VkDevice device = m_vk.device;
    if (!device) return;
    // Submitted frames may still be using these objects, and Vulkan forbids destroying them until
    // that work has finished.
    vkDeviceWaitIdle(device);
    for (Frame& f : m_frames) {
        if (f.fence) vkDestroyFence(device, f.fence, nullptr);
        m_vk.destroy(f.camera);
        m_vk.destroy(f.instances);
    }
    m_vk.destroy(m_vertices);
    m_vk.destroy(m_indices);
    m_vk.destroy(m_zeros);
    m_vk.destroy(m_draw);
    // Covers all four slots, not just m_setCount, so layouts made before a failure partway through
    // makePipeline are released too; unused slots are null and skipped.
    for (VkDescriptorSetLayout& layout : m_setLayouts) {
        if (layout) vkDestroyDescriptorSetLayout(device, layout, nullptr);
        layout = VK_NULL_HANDLE;
    }
    // The images go after m_draw, whose framebuffer refers to their views.
    m_vk.destroy(m_depth);
    m_vk.destroy(m_target);
}

// The program is created empty here and owned through this pointer until the destructor deletes
// it. No Vulkan call is made before init.
InstancedCubes::InstancedCubes() : m_program(new Program()) {}
InstancedCubes::~InstancedCubes() { delete m_program; }
bool InstancedCubes::init(const CubeRun& run, std::string& error, bool& noDevice) {
    return m_program->init(run, error, noDevice);
}
uint32_t InstancedCubes::instancesPerDraw() const { return m_program->perDraw(); }
double InstancedCubes::draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer,
                            double& cpuSeconds, std::string& error) {
    return m_program->draw(count, frames, camera, writer, cpuSeconds, error);
}
