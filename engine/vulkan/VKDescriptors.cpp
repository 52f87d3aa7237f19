// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKDescriptors.h"

#include <mutex>
#include <unordered_map>

#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKShader.h"
#include "engine/vulkan/VKTexture.h"

namespace Kesto {

namespace {

// Finds or creates descriptor-set layouts and samplers, so that equal requests share one Vulkan
// object. A request is reduced to an integer key, looked up in a map and, if absent, created and
// stored while the map's mutex is held, which keeps two threads from creating the same object
// twice. Each map has its own mutex. The maps own the handles: callers must not destroy them, and
// destroyDescriptorCaches has to run while the device still exists.
std::mutex s_layoutMutex;
std::unordered_map<uint32_t, VkDescriptorSetLayout> s_layouts;
std::mutex s_samplerMutex;
std::unordered_map<uint64_t, VkSampler> s_samplers;

} // namespace

// The order of the list matters: the same bindings in another order give another key. An empty
// list still gets a key of its own for each stage.
uint32_t descriptorSetLayoutKey(const std::vector<ShaderBinding>& bindings, uint32_t stage) {
    uint32_t h = (0x811C9DC5u ^ stage) * 16777619u;
    auto fold = [&h](uint32_t v) {
        // Folds the value a byte at a time, lowest first: 258 (0x102) goes in as 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    };
    for (const ShaderBinding& b : bindings) {
        fold(b.binding);
        fold(b.descriptorType);
    }
    return h;
}

VkDescriptorSetLayout getDescriptorSetLayout(const std::vector<ShaderBinding>& bindings, uint32_t stage) {
    const uint32_t key = descriptorSetLayoutKey(bindings, stage);
    std::lock_guard<std::mutex> lock(s_layoutMutex);
    auto it = s_layouts.find(key);
    if (it != s_layouts.end()) return it->second;
    std::vector<VkDescriptorSetLayoutBinding> entries;
    entries.reserve(bindings.size());
    for (const ShaderBinding& b : bindings) {
        VkDescriptorSetLayoutBinding e{};
        e.binding = b.binding;
        e.descriptorType = VkDescriptorType(b.descriptorType);
        // Always a single descriptor, so the count is not part of the key. A property that can
        // vary between entries would also have to be folded into descriptorSetLayoutKey.
        e.descriptorCount = 1;
        e.stageFlags = VKGraphicContext::toVkShaderStage(stage);
        entries.push_back(e);
    }
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = uint32_t(entries.size());
    info.pBindings = entries.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (!KESTO_VK_REPORT(vkCreateDescriptorSetLayout(VKGraphicContext::get()->getDevice(), &info, nullptr, &layout)))
        layout = VK_NULL_HANDLE;
    s_layouts[key] = layout;
    return layout;
}

uint32_t getDescriptorSetLayoutCount() {
    std::lock_guard<std::mutex> lock(s_layoutMutex);
    return uint32_t(s_layouts.size());
}

uint64_t samplerStateKey(uint32_t flags, uint8_t firstMip, uint8_t lastMip) {
    // The mask drops flag bits that do not affect sampling, so textures differing only in those
    // share a sampler. Flags 0x1003 with mips 0 to 9 give 0x90000001000: 0x1000 in the low half,
    // the first mip in bits 32-39 and the last in bits 40-47.
    return uint64_t(flags & 0x1FFCu) | (uint64_t(firstMip) << 32) | (uint64_t(lastMip) << 40);
}

VkSampler getSampler(uint64_t stateKey) {
    std::lock_guard<std::mutex> lock(s_samplerMutex);
    auto it = s_samplers.find(stateKey);
    if (it != s_samplers.end()) return it->second;
    // Unpacks the key again; the narrowing casts cut off the fields above the one wanted.
    VkSampler sampler = VKTexture::createSampler(uint32_t(stateKey), uint8_t(stateKey >> 32), uint8_t(stateKey >> 40));
    s_samplers[stateKey] = sampler;
    return sampler;
}

uint32_t getSamplerCount() {
    std::lock_guard<std::mutex> lock(s_samplerMutex);
    return uint32_t(s_samplers.size());
}

// Handles given out earlier are invalid after this, and the GPU must have finished with them. Null
// entries, left by a failed creation, are skipped.
void destroyDescriptorCaches() {
    VkDevice device = VKGraphicContext::get()->getDevice();
    {
        // The inner scope releases the layout lock before the sampler lock is taken, so the two
        // are never held together.
        std::lock_guard<std::mutex> lock(s_layoutMutex);
        for (auto& [key, layout] : s_layouts)
            if (device && layout) vkDestroyDescriptorSetLayout(device, layout, nullptr);
        s_layouts.clear();
    }
    std::lock_guard<std::mutex> lock(s_samplerMutex);
    for (auto& [key, sampler] : s_samplers)
        if (device && sampler) vkDestroySampler(device, sampler, nullptr);
    s_samplers.clear();
}

} // namespace Kesto
