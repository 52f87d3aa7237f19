#pragma once
// Reading GPU buffers and images back in the Vulkan tests (a one-off command buffer, waited for).

// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstring>
#include <vector>

#include "engine/vulkan/VKGraphicContext.h"

namespace KestoTest {

// Copies bytes of a buffer (transfer-source or not: the copy is recorded by the test) to the host.
template <typename Record>
std::vector<uint8_t> readBack(Kesto::VKGraphicContext* vk, VkDeviceSize bytes, Record record) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = bytes;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkBuffer host = VK_NULL_HANDLE;
    Kesto::VKAllocation* allocation = nullptr;
    if (vk->getAllocator()->createBuffer(info, Kesto::VKMemoryUsage::GpuToCpu, &host, &allocation) != VK_SUCCESS)
        return {};
    VkCommandBuffer commandBuffer = vk->beginOneTimeCommands();
    record(commandBuffer, host);
    vk->endOneTimeCommands(commandBuffer);
    std::vector<uint8_t> out(bytes);
    std::memcpy(out.data(), vk->getAllocator()->map(allocation), bytes);
    vk->getAllocator()->destroyBuffer(host, allocation);
    return out;
}

inline std::vector<uint8_t> readBuffer(Kesto::VKGraphicContext* vk, VkBuffer buffer, VkDeviceSize bytes) {
    return readBack(vk, bytes, [&](VkCommandBuffer commandBuffer, VkBuffer host) {
        VkBufferCopy region{0, 0, bytes};
        vkCmdCopyBuffer(commandBuffer, buffer, host, 1, &region);
    });
}

} // namespace KestoTest
