// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKShaderProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/vulkan/PipelineDatabase.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKShader.h"

namespace Kesto {

namespace {

// Destination stride of a loose uniform's elements in the std140 block (0 = packed).
uint32_t looseStride(uint32_t kind) {
    // std140 rounds the stride of array elements up to 16 bytes, so these kinds are spread out
    // when written: kind 5 advances 16 bytes per element, while kind 7 is packed. The ranges
    // depend on the numbering of the parameter kinds and must follow it if it changes.
    if ((kind >= 4 && kind <= 6) || (kind >= 12 && kind <= 15) || (kind >= 20 && kind <= 23) ||
        (kind >= 28 && kind <= 31) || kind == 34 || kind == 35)
        return 16;
    return 0;
}

} // namespace

// Builds everything that does not depend on draw state: the stages are loaded, the name is put
// together, slots and loose parameters are taken from reflection, and then the pipeline layout is
// made. Graphics pipelines wait for getPipeline, because they need a state key. A failure does not
// end the constructor; it is remembered and turned into the failed state near the end.
VKShaderProgram::VKShaderProgram(const ShaderProgramDescription& description) : ShaderProgram(description) {
    m_pipelines.max_load_factor(1.0f);
    bool failed = false;
    for (uint8_t s = 0; s < ShaderStage::kCount; ++s) {
        Shader* shader = m_shaders[s];
        if (!shader) continue;
        // A shader with an owner is loaded through the resource system; one without is loaded here
        // unless it already has a module. Either way the module must exist right afterwards, or
        // the program counts as failed.
        if (shader->getOwner()) Resource::requestLoad(shader);
        else if (!shader->isCreated()) shader->load();
        if (!shader->isCreated() || shader->getState() == kResourceStateFailed) failed = true;
    }
    // "Shader Program: <path>[ <id>] - <path>[ <id>]"
    for (uint8_t s = 0; s < ShaderStage::kCount; ++s) {
        if (!m_shaders[s]) continue;
        const ShaderDescription& d = m_shaders[s]->getDescription();
        char part[1100];
        // An empty name marks the first stage present, which gets the prefix; later ones get the
        // separator. The id is added in hexadecimal, and only for shaders with defines, whose path
        // alone would not tell the variants apart.
        std::snprintf(part, sizeof(part), m_name.empty() ? "Shader Program: %s" : " - %s", d.path.c_str());
        m_name += part;
        if (d.hasDefines()) {
            std::snprintf(part, sizeof(part), " %x", m_shaders[s]->getId());
            m_name += part;
        }
    }
    // Both read the shaders' reflection, so they must come after the loading loop.
    bindSlots();
    createLooseParams();

    VKGraphicContext* context = VKGraphicContext::get();
    VkDevice device = context->getDevice();
    if (device != VK_NULL_HANDLE) {
        VKShader* compute = getStageShader(ShaderStage::kCompute);
        VKShader* vertex = getStageShader(ShaderStage::kVertex);
        VKShader* fragment = getStageShader(ShaderStage::kFragment);
        // The position in this array is the descriptor set number: a compute program uses set 0, a
        // graphics program has its vertex stage in set 0 and its fragment stage in set 1. If
        // either graphics layout is missing, no pipeline layout is made, and createPipeline then
        // returns null for every key.
        VkDescriptorSetLayout layouts[2] = {};
        uint32_t layoutCount = 0;
        if (compute) {
            if (compute->getDescriptorSetLayout()) layouts[layoutCount++] = compute->getDescriptorSetLayout();
        } else if (vertex && fragment && vertex->getDescriptorSetLayout() && fragment->getDescriptorSetLayout()) {
            layouts[layoutCount++] = vertex->getDescriptorSetLayout();
            layouts[layoutCount++] = fragment->getDescriptorSetLayout();
        }
        if (layoutCount > 0) {
            VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
            info.setLayoutCount = layoutCount;
            info.pSetLayouts = layouts;
            if (!KESTO_VK_REPORT(vkCreatePipelineLayout(device, &info, nullptr, &m_pipelineLayout)))
                m_pipelineLayout = VK_NULL_HANDLE;
        }
        // A compute pipeline depends on no render state, so it is created at once. It is the
        // program's single pipeline and is stored under key 0. The counter goes up even when
        // creation fails.
        if (compute && compute->getModule() && m_pipelineLayout) {
            VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
            info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
            info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
            info.stage.module = compute->getModule();
            info.stage.pName = "main";
            info.layout = m_pipelineLayout;
            info.basePipelineIndex = -1;
            VkPipeline pipeline = VK_NULL_HANDLE;
            if (KESTO_VK_REPORT(vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline)))
                context->setObjectName(uint64_t(pipeline), VK_OBJECT_TYPE_PIPELINE, m_name.c_str());
            else
                pipeline = VK_NULL_HANDLE;
            m_pipelines[0] = pipeline;
            m_lastPipeline = pipeline;
            ++m_createdPipelines;
        }
    }
    // Without a compute stage, both of the first two stages have to be present.
    if (failed || (!isCompute() && (!m_shaders[0] || !m_shaders[1]))) m_state = kResourceStateFailed;
    // Comes last because the database is handed this program, which by now has its slots,
    // parameters and pipeline layout.
    if (PipelineDatabase* database = PipelineDatabase::get(); database && !isCompute()) database->prewarmProgram(this);
}

VKShaderProgram::~VKShaderProgram() {
    // The pipelines and their layout go before the references to the shaders they were built from
    // are given up.
    releaseGpuObjects();
    for (Shader* shader : m_shaders)
        if (shader) Resource::releaseIfManaged(shader);
}

// May run more than once, for instance from releaseShaderGpuObjects and later from the destructor,
// because every handle is forgotten after it is destroyed. Null entries in the map are creations
// that failed. Afterwards getPipeline yields null for any key: the map is empty and createPipeline
// finds no pipeline layout.
void VKShaderProgram::releaseGpuObjects() {
    VkDevice device = VKGraphicContext::get()->getDevice();
    for (auto& [hash, pipeline] : m_pipelines)
        if (device && pipeline) vkDestroyPipeline(device, pipeline, nullptr);
    m_pipelines.clear();
    m_lastPipeline = VK_NULL_HANDLE;
    if (device && m_pipelineLayout) vkDestroyPipelineLayout(device, m_pipelineLayout, nullptr);
    m_pipelineLayout = VK_NULL_HANDLE;
}

// Walks the program manager and then each stage's shader manager, and destroys the Vulkan objects
// while the resources themselves live on. It has to run while the device exists, since both
// releaseGpuObjects and unload skip the Vulkan call without one. The destructors that follow later
// then find null handles.
void releaseShaderGpuObjects() {
    std::vector<uint32_t> ids;
    auto each = [&ids](ThreadSafeResourceMgr* mgr, auto&& action) {
        // The list gets 16 entries more than the reported count and is then cut to the number
        // listIds returns. An id that find no longer knows is skipped.
        ids.resize(mgr->getResourceCount() + 16);
        ids.resize(mgr->listIds(ids.data(), uint32_t(ids.size())));
        for (uint32_t id : ids)
            if (Resource* r = mgr->find(id)) action(r);
    };
    // A custom program manager takes precedence over the default one; with neither, only the
    // shaders are unloaded.
    if (ShaderProgResMgr* programs = ShaderProgResMgrHandle::s_customResMgr ? ShaderProgResMgrHandle::s_customResMgr
                                                                            : ShaderProgResMgrHandle::s_defaultResMgr)
        each(programs, [](Resource* r) { static_cast<VKShaderProgram*>(r)->releaseGpuObjects(); });
    for (uint8_t stage = 0; stage < ShaderStage::kCount; ++stage)
        each(ShaderResMgr::getInstance(stage), [](Resource* r) { r->unload(); });
}

// The shaders the backend's createShader returns are VKShader objects, which is what the cast
// relies on. The result is null for a stage the program lacks.
VKShader* VKShaderProgram::getStageShader(uint32_t stage) const { return static_cast<VKShader*>(m_shaders[stage]); }

// Connects the engine's numbered slots with the binding numbers in the shaders. Each reflected
// descriptor is looked up by name hash in the program's binding table, and a match records the
// pair of slot and binding for its stage. A descriptor whose name has no slot is neither recorded
// nor counted. The two totals run over all stages.
void VKShaderProgram::bindSlots() {
    // One array holds the limits of four groups, each indexed by stage: constant buffers from 0,
    // textures from 3, storage buffers from 6 and storage images from 9. The texture limit of
    // stage 1 is therefore counts[4].
    const uint8_t* counts = getGraphicsSettings().slotCounts;
    m_bufferDescriptorCount = 0;
    m_imageDescriptorCount = 0;
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
        const VKShader* shader = getStageShader(s);
        if (!shader) continue;
        auto findSlot = [&](uint32_t group, uint32_t limit, uint32_t nameHash) -> int32_t {
            // Searches no further than the smaller of the configured limit and the table's size.
            // With a limit of 8 and 12 names in the table, the last four are never matched. On
            // duplicate names the lowest slot wins.
            const uint32_t n = std::min(limit, m_bindings.size(group, s));
            for (uint32_t j = 0; j < n; ++j)
                if (m_bindings.get(group, s, j) == nameHash) return int32_t(j);
            return -1;
        };
        for (const ShaderBinding& b : shader->getBindings()) {
            int32_t slot = -1;
            switch (b.descriptorType) {
            case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
                if ((slot = findSlot(kBindTexture, counts[3 + s], b.nameHash)) >= 0) {
                    m_textureSlots[s].push_back({uint32_t(slot), b.binding});
                    ++m_imageDescriptorCount;
                }
                break;
            case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
                if ((slot = findSlot(kBindRWTexture, counts[9 + s], b.nameHash)) >= 0) {
                    m_storageImageSlots[s].push_back({uint32_t(slot), b.binding});
                    ++m_imageDescriptorCount;
                }
                break;
            case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
                // The loose block has no slot, because its contents come from the program's own
                // memory through getLooseUniformBuffer. Its descriptor is counted once after the
                // loop instead.
                if (b.nameHash == kLooseUniformsHash) break;
                if ((slot = findSlot(kBindConstantBuffer, counts[s], b.nameHash)) >= 0) {
                    m_constantBufferSlots[s].push_back({uint32_t(slot), b.binding});
                    ++m_bufferDescriptorCount;
                }
                break;
            case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
                if ((slot = findSlot(kBindRWBuffer, counts[6 + s], b.nameHash)) >= 0) {
                    m_storageBufferSlots[s].push_back({uint32_t(slot), b.binding});
                    ++m_bufferDescriptorCount;
                }
                break;
            default: break;
            }
        }
        if (shader->getLooseUniformSize() > 0) ++m_bufferDescriptorCount;
    }
}

// Gives each stage with loose uniforms a block of memory and creates one parameter per distinct
// member name. A name used by two stages becomes one parameter with a destination in each stage's
// block, and it keeps the kind and count of the stage seen first.
void VKShaderProgram::createLooseParams() {
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
        const VKShader* shader = getStageShader(s);
        if (!shader || shader->getLooseUniformSize() == 0) continue;
        // Sized once and zeroed, so a uniform that is never set reads as zero. The parameters hold
        // raw addresses into this vector, so it must not be resized while they exist.
        m_looseUniformData[s].assign(shader->getLooseUniformSize(), 0);
        uint8_t* base = m_looseUniformData[s].data();
        for (const ShaderUniformMember& member : shader->getLooseUniforms()) {
            // A member that starts at or past the end of the block gets no parameter from this
            // stage.
            if (member.offset >= m_looseUniformData[s].size()) continue;
            uint8_t* destination = base + member.offset;
            if (ShaderParam* existing = getParam(findParam(member.name))) {
                existing->addDestination(destination);
                continue;
            }
            // A count of 0 is taken as a single element.
            const uint16_t count = uint16_t(member.arrayCount ? member.arrayCount : 1);
            addParam(new VKShaderParam(member.name, member.kind, count, destination, looseStride(member.kind)));
        }
        m_looseUniformBinding[s] = shader->getLooseUniformBinding();
    }
}

// Copies a stage's loose uniforms as they stand now into a newly allocated slice, so it has to be
// called after the parameters for a draw are set. Without a buffer the slice is returned as it is,
// and the caller has to test for that.
BufferSlice VKShaderProgram::getLooseUniformBuffer(uint32_t stage) {
    const std::vector<uint8_t>& data = m_looseUniformData[stage];
    BufferSlice slice = allocTransientConstants(uint32_t(data.size()), 0);
    if (!slice.buffer) return slice;
    // The slice either brings memory to fill, which uploadSlice then passes on, or has to be
    // written by mapping its range of the buffer.
    if (slice.data) {
        std::memcpy(slice.data, data.data(), data.size());
        uploadSlice(slice);
    } else if (uint8_t* p = slice.buffer->map(slice.offset, slice.size)) {
        std::memcpy(p, data.data(), data.size());
        slice.buffer->unmap();
    }
    // The contents are complete, so the caller gets the buffer range without a pointer to write
    // through.
    slice.data = nullptr;
    return slice;
}

// Looks a pipeline up by the hash of its state, first against the one used last, then in the map,
// and creates it on the first request.
VkPipeline VKShaderProgram::getPipeline(PipelineStateKey& key) {
    const uint32_t h = key.getHash();
    // A null last pipeline does not take this shortcut. It falls through to the map, where the
    // stored null is found and returned without another attempt at creation.
    if (h == m_lastHash && m_lastPipeline) return m_lastPipeline;
    m_lastHash = h;
    auto it = m_pipelines.find(h);
    if (it != m_pipelines.end()) {
        m_lastPipeline = it->second;
        return m_lastPipeline;
    }
    VkPipeline pipeline = createPipeline(key);
    m_lastPipeline = pipeline;
    // Stored even when null, so a state that failed is not tried again until releaseGpuObjects
    // clears the map.
    m_pipelines[h] = pipeline;
    // Reached only when the state was not in the map, so repeated draws with it do not report it
    // again.
    if (PipelineDatabase* database = PipelineDatabase::get()) database->addPipelineState(getId(), key);
    return pipeline;
}

// Translates a state key into a graphics pipeline and returns null when something it needs is
// missing. State ids equal to kNoRenderState leave the matching part at its default. The create
// info points at locals throughout, so all of them, including the attribute and attachment
// vectors, must stay in scope and unmoved until the Vulkan call.
VkPipeline VKShaderProgram::createPipeline(PipelineStateKey& key) {
    VKGraphicContext* context = VKGraphicContext::get();
    if (context->getDevice() == VK_NULL_HANDLE || !m_pipelineLayout || key.renderPass == VK_NULL_HANDLE) return VK_NULL_HANDLE;
    VkPipelineShaderStageCreateInfo stages[ShaderStage::kCount];
    uint32_t stageCount = 0;
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
        const VKShader* shader = getStageShader(s);
        if (!shader) continue;
        // A stage that belongs to the program but has no module rules out the whole pipeline;
        // leaving it out would build a different program.
        if (!shader->getModule()) return VK_NULL_HANDLE;
        VkPipelineShaderStageCreateInfo& stage = stages[stageCount++];
        stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        stage.stage = VKGraphicContext::toVkShaderStage(s);
        stage.module = shader->getModule();
        stage.pName = "main";
    }
    const VKShader* vertex = getStageShader(ShaderStage::kVertex);
    const VKShader* fragment = getStageShader(ShaderStage::kFragment);
    if (!vertex || !fragment) return VK_NULL_HANDLE;

    // Vertex input: inputs the declaration lacks read zeros from binding 1.
    const VertexElement* elements = key.vertexDeclarationId != kNoRenderState ? getVertexElements(key.vertexDeclarationId) : nullptr;
    // Without a declaration the stride is 0 and there are no elements, so every input of the
    // vertex shader takes the fallback below.
    const uint32_t stride = key.vertexDeclarationId != kNoRenderState ? getVertexStride(key.vertexDeclarationId) : 0;
    std::vector<VkVertexInputAttributeDescription> attributes;
    bool needZeros = false;
    for (const ShaderVertexInput& input : vertex->getVertexInputs()) {
        const VertexElement* found = nullptr;
        // Matching takes two steps: the input's name hash gives an attribute slot u, and the
        // declaration is then searched for an element whose semantic equals u. If the hash sits in
        // slot 3, the element with semantic 3 supplies the data. When that element is absent, the
        // search goes on with later slots of the same name.
        for (uint32_t u = 0; u < BindingTable::kAttributeCount && !found && elements; ++u) {
            if (m_bindings.get(kBindAttribute, 0, u) != input.nameHash) continue;
            for (int e = 0; e < kMaxVertexElements && !elements[e].isEnd(); ++e)
                if (elements[e].semantic == u) {
                    found = &elements[e];
                    break;
                }
        }
        VkVertexInputAttributeDescription a{};
        a.location = input.location;
        if (found) {
            a.binding = 0;
            a.format = VKGraphicContext::toVkVertexFormat(found->type, found->count);
            a.offset = found->offset;
        } else {
            a.binding = 1;
            // Vulkan wants integer inputs fed from integer formats and float inputs from float or
            // normalised ones, so the format comes from the input itself.
            a.format = VkFormat(input.fallbackFormat);
            a.offset = 0;
            needZeros = true;
        }
        attributes.push_back(a);
    }
    // Binding 1 has stride 0, so every vertex reads the same four bytes however many are drawn. It
    // is declared only when some input needs it.
    VkVertexInputBindingDescription bindings[2] = {{0, stride, VK_VERTEX_INPUT_RATE_VERTEX},
                                                   {1, 0, VK_VERTEX_INPUT_RATE_VERTEX}};
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = needZeros ? 2 : 1;
    vertexInput.pVertexBindingDescriptions = bindings;
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    // A kind outside 0 to 4 is drawn as kind 0.
    assembly.topology = VKGraphicContext::toVkTopology(key.primitiveKind < 5 ? key.primitiveKind : 0);

    // Only the counts are fixed here. The rectangles are dynamic state, so a change of target size
    // needs no new pipeline, but they must be set in the command buffer before a draw.
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    const VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    // The key holds Vulkan's own numeric value, unlike the states below that go through a
    // conversion. Modes other than fill depend on fillModeNonSolid, which chooseFeatures requests.
    raster.polygonMode = VkPolygonMode(key.polygonMode);
    // Other widths would need the wideLines feature, which chooseFeatures does not enable.
    raster.lineWidth = 1.0f;
    raster.cullMode = VK_CULL_MODE_NONE;
    if (key.rasterizerStateId != kNoRenderState) {
        const RasterizerState& r = getRasterizerStateRecord(key.rasterizerStateId);
        raster.cullMode = VKGraphicContext::toVkCullMode(r.cull);
        raster.depthBiasEnable = r.depthBiasConstant != 0.0f ? VK_TRUE : VK_FALSE;
        raster.depthBiasConstantFactor = r.depthBiasConstant;
        raster.depthBiasSlopeFactor = r.depthBiasSlope;
    }
    // The winding that counts as front depends on the kind of target. With one-sided culling, a
    // pipeline built for the swapchain would drop the opposite faces on any other target.
    raster.frontFace = key.targetIsSwapchain ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;

    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // Must agree with the single sample that makeRenderPassLayout gives every attachment.
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    multisample.minSampleShading = 1.0f;

    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // With no depth state the zeroed structure leaves the test off, and Vulkan then writes no
    // depth either. Otherwise bit 0 of the flags decides about writing: flags 1 tests and writes,
    // flags 2 only tests.
    if (key.depthStateId != kNoRenderState) {
        const DepthState& d = getDepthStateRecord(key.depthStateId);
        depth.depthTestEnable = VK_TRUE;
        depth.depthWriteEnable = (d.flags & 1) ? VK_TRUE : VK_FALSE;
        depth.depthCompareOp = VKGraphicContext::toVkCompareOp(d.compare);
    }
    if (key.stencilStateId != kNoRenderState) {
        const StencilState& st = getStencilStateRecord(key.stencilStateId);
        depth.stencilTestEnable = VK_TRUE;
        VkStencilOpState face{};
        // Part of the pipeline and not dynamic, so two states that differ only in the reference
        // value need separate pipelines. Front and back faces share all settings.
        face.reference = st.reference;
        face.compareMask = st.readMask;
        face.writeMask = st.writeMask;
        face.compareOp = VKGraphicContext::toVkCompareOp(st.compare);
        face.depthFailOp = VKGraphicContext::toVkStencilOp(st.depthFailOp);
        face.failOp = VKGraphicContext::toVkStencilOp(st.failOp);
        face.passOp = VKGraphicContext::toVkStencilOp(st.passOp);
        depth.front = face;
        depth.back = face;
    }

    // Without a blend state, all four channels are written unblended.
    VkPipelineColorBlendAttachmentState attachment{};
    attachment.colorWriteMask = 0xF;
    if (key.blendStateId != kNoRenderState) {
        const BlendState& b = getBlendStateRecord(key.blendStateId);
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = VKGraphicContext::toVkBlendFactor(b.srcColor);
        attachment.dstColorBlendFactor = VKGraphicContext::toVkBlendFactor(b.dstColor);
        attachment.srcAlphaBlendFactor = VKGraphicContext::toVkBlendFactor(b.srcAlpha);
        attachment.dstAlphaBlendFactor = VKGraphicContext::toVkBlendFactor(b.dstAlpha);
        attachment.colorBlendOp = VKGraphicContext::toVkBlendOp(b.op);
        attachment.alphaBlendOp = attachment.colorBlendOp;
        attachment.colorWriteMask = b.writeMask & 0xF;
    }
    // Every colour output gets the same blending, which avoids the need for the independentBlend
    // feature. Vulkan expects this number to equal the subpass's colour attachment count, so the
    // fragment shader's outputs have to match the pass in the key.
    std::vector<VkPipelineColorBlendAttachmentState> attachments(fragment->getOutputCount(), attachment);
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = uint32_t(attachments.size());
    blend.pAttachments = attachments.data();

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = stageCount;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = m_pipelineLayout;
    info.renderPass = key.renderPass;
    // The passes built by createRenderPass have a single subpass.
    info.subpass = 0;
    info.basePipelineIndex = -1;
    VkPipeline pipeline = VK_NULL_HANDLE;
    // Counts attempts, since it runs before the result is known.
    ++m_createdPipelines;
    if (!KESTO_VK_REPORT(vkCreateGraphicsPipelines(context->getDevice(), VK_NULL_HANDLE, 1, &info, nullptr, &pipeline)))
        return VK_NULL_HANDLE; // stored, so the draws with this state are skipped
    context->setObjectName(uint64_t(pipeline), VK_OBJECT_TYPE_PIPELINE, m_name.c_str());
    return pipeline;
}

// The backend's program creation.
ShaderProgram* createShaderProgram(const ShaderProgramDescription& description) {
    return new VKShaderProgram(description);
}

// Hands the program to the context's deferred destruction instead of deleting it, because frames
// already recorded may still use its pipelines. The callback casts back to the same ShaderProgram
// pointer type that was passed in. Null is ignored.
void destroyShaderProgram(ShaderProgram* program) {
    if (!program) return;
    // At once when no frames exist (the context queues nothing then).
    VKGraphicContext::get()->deferDestroy(DeferredDestructionBlock::kShaderPrograms, program,
                                          [](void* object) { delete static_cast<ShaderProgram*>(object); });
}

void destroyShaderProgramInPlace(ShaderProgram* program) {
    // Its pipelines may still be used by frames in flight.
    if (VkDevice device = VKGraphicContext::get()->getDevice()) vkDeviceWaitIdle(device);
    static_cast<VKShaderProgram*>(program)->~VKShaderProgram();
}

// Runs the full constructor in the existing storage, so the shaders are requested again and the
// pipelines start empty while pointers to the program stay usable. The old object must have been
// ended by destroyShaderProgramInPlace, or its Vulkan objects and shader references would leak.
void reinitShaderProgram(ShaderProgram* program, const ShaderProgramDescription& description) {
    new (program) VKShaderProgram(description);
}

} // namespace Kesto
