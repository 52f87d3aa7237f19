#pragma once
// Process-wide caches of the draw path: descriptor-set layouts keyed by a stage's (binding,
// descriptor type) list, and samplers keyed by their sampler state. Both live until the context
// shuts down (destroyDescriptorCaches).

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace Kesto {

struct ShaderBinding;

// FNV-1a of (stage, then each binding's number and descriptor type).
uint32_t descriptorSetLayoutKey(const std::vector<ShaderBinding>& bindings, uint32_t stage);
// The shared layout of a binding list for a stage, created on first request.
VkDescriptorSetLayout getDescriptorSetLayout(const std::vector<ShaderBinding>& bindings, uint32_t stage);
uint32_t getDescriptorSetLayoutCount();

// Sampler state: the texture flag bits 2-12 (bits 2-3, 4-5, 6-7 address modes U, V, W: repeat,
// mirrored repeat, clamp to edge, clamp to border; bits 8-9 and 10-11 minification and
// magnification filter, 1 point, 2-3 anisotropic; bit 12 point mip filter) and the mip range.
uint64_t samplerStateKey(uint32_t flags, uint8_t firstMip, uint8_t lastMip);
// The shared sampler of a state, created on first request.
VkSampler getSampler(uint64_t stateKey);
uint32_t getSamplerCount();

// Destroys every cached layout and sampler (the context's shutdown, before the device goes).
void destroyDescriptorCaches();

} // namespace Kesto
