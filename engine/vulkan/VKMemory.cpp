// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKMemory.h"

#include <algorithm>
#include <bit>

#include "engine/core/log/Log.h"

namespace Kesto {

// ---- VKRangeAllocator ----

VKRangeAllocator::VKRangeAllocator(uint64_t size) : m_size(size) {
    // A size of zero leaves no free range at all, so later allocate calls find nothing and return
    // false.
    if (size) m_free.emplace(0, size);
}

// Walks the free ranges in offset order and takes the first that fits. Free range 100 to 1000,
// size 200, alignment 256: aligned becomes 256 and end 456, leaving 544 bytes free from 456; 356
// bytes are taken, 156 of them padding. On failure *offset is left untouched.
bool VKRangeAllocator::allocate(uint64_t size, uint64_t alignment, uint64_t* offset) {
    // A zero-byte request takes one byte, so that two live allocations can never share an offset,
    // which is the key in both maps.
    if (size == 0) size = 1;
    // Alignment is a divisor below, so zero must become one.
    if (alignment == 0) alignment = 1;
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        const uint64_t start = it->first, length = it->second;
        const uint64_t aligned = (start + alignment - 1) / alignment * alignment;
        // The first test catches wrap-around in the rounding. The order of the other two matters:
        // the padding must be known to fit before it is subtracted from the unsigned length.
        if (aligned < start || aligned - start > length || length - (aligned - start) < size) continue;
        const uint64_t end = aligned + size;
        const uint64_t rangeEnd = start + length;
        // start and length were copied above, since erasing invalidates the iterator.
        m_free.erase(it);
        if (rangeEnd > end) m_free.emplace(end, rangeEnd - end);
        // The padding before the aligned offset stays with the allocation and returns with it.
        m_allocated.emplace(aligned, end - start);
        m_rangeStart.emplace(aligned, start);
        m_used += end - start;
        *offset = aligned;
        return true;
    }
    return false;
}

// Gives back the whole range, padding included, and joins it to its neighbours, so that no two
// free ranges ever touch. Freeing offset 256 from the example in allocate restores start 100 and
// length 356, meets the free range at 456 and becomes 100 to 1000 again.
void VKRangeAllocator::free(uint64_t offset) {
    auto it = m_allocated.find(offset);
    // An unknown or already freed offset is ignored.
    if (it == m_allocated.end()) return;
    uint64_t start = m_rangeStart[offset];
    uint64_t length = it->second;
    m_allocated.erase(it);
    m_rangeStart.erase(offset);
    m_used -= length;
    // Merge with the free range after, then with the one before.
    auto next = m_free.lower_bound(start);
    if (next != m_free.end() && next->first == start + length) {
        length += next->second;
        next = m_free.erase(next);
    }
    // next is now the first free range beyond the freed one, so the entry before it, if there is
    // one, is the only candidate for merging on the lower side.
    if (next != m_free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            // The lower range keeps its key and only grows, so no new entry is needed.
            prev->second += length;
            return;
        }
    }
    m_free.emplace(start, length);
}

// ---- VKMemoryAllocator ----

VKMemoryAllocator::~VKMemoryAllocator() { destroy(); }

void VKMemoryAllocator::init(VkPhysicalDevice physicalDevice, VkDevice device, VkDeviceSize blockSize) {
    m_device = device;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &m_properties);
    // The limit itself is never below 1 MiB: a 256 MiB heap caps blocks at 32 MiB, a 4 MiB heap at
    // 1 MiB. A smaller blockSize from the caller is kept as it is.
    m_blockSize = blockSize;
    // Never let one block take more than an eighth of the smallest heap.
    for (uint32_t h = 0; h < m_properties.memoryHeapCount; ++h)
        m_blockSize = std::min<VkDeviceSize>(m_blockSize, std::max<VkDeviceSize>(m_properties.memoryHeaps[h].size / 8, 1 << 20));
}

void VKMemoryAllocator::destroy() {
    if (m_device == VK_NULL_HANDLE) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& type : m_pools) {
        for (Pool& pool : type) {
            for (auto& block : pool.blocks) {
                if (!block->ranges.isEmpty())
                    printText("GPU memory: a block of memory type %u is freed with %zu allocations still in it\n",
                              block->memoryType, block->ranges.getAllocationCount());
                vkFreeMemory(m_device, block->memory, nullptr);
            }
            pool.blocks.clear();
        }
    }
    if (m_dedicatedCount) printText("GPU memory: %u dedicated allocations were never freed\n", m_dedicatedCount);
    // With the device cleared, a second destroy, such as the one from the destructor, returns at
    // once, and a late free only deletes the VKAllocation without touching its block, which no
    // longer exists.
    m_device = VK_NULL_HANDLE;
    m_allocationCount = 0;
    m_dedicatedCount = 0;
}

// Each missing preferred flag and each present unwanted flag costs one point. For GpuOnly, a type
// that is only device-local costs 0, one that is also host-visible and coherent costs 2, and a
// host-visible, coherent type that is not device-local costs 3, yet still qualifies because
// nothing is required.
int32_t VKMemoryAllocator::chooseMemoryType(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                                            VKMemoryUsage usage) {
    VkMemoryPropertyFlags required = 0, preferred = 0, unwanted = 0;
    switch (usage) {
    case VKMemoryUsage::GpuOnly:
        preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        unwanted = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
                   VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        break;
    case VKMemoryUsage::CpuOnly:
        required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        unwanted = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        break;
    case VKMemoryUsage::CpuToGpu:
        required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        break;
    case VKMemoryUsage::GpuToCpu:
        required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        preferred = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        break;
    }
    // Lazily allocated and protected memory is never wanted here.
    const VkMemoryPropertyFlags excluded = VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT | VK_MEMORY_PROPERTY_PROTECTED_BIT;
    int32_t best = -1;
    int bestCost = 1 << 30;
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
        if (!(typeBits & (1u << i))) continue;
        const VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & required) != required || (flags & excluded)) continue;
        const int cost = std::popcount(uint32_t(preferred & ~flags)) + std::popcount(uint32_t(unwanted & flags));
        // The strict comparison lets the lowest index win a tie, which keeps the driver's own
        // ordering of equal types.
        if (cost < bestCost) {
            bestCost = cost;
            best = int32_t(i);
        }
    }
    return best;
}

// The caller must already hold m_mutex; it is not recursive, so locking here would deadlock. The
// result keeps a null block and offset 0, and the null block is how free recognises it.
VkResult VKMemoryAllocator::allocateDedicated(VkDeviceSize size, uint32_t type, VKAllocation** allocation) {
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = size;
    info.memoryTypeIndex = type;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkResult result = vkAllocateMemory(m_device, &info, nullptr, &memory);
    if (result != VK_SUCCESS) return result;
    auto* a = new VKAllocation;
    a->memory = memory;
    a->size = size;
    a->memoryType = type;
    if (m_properties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
        result = vkMapMemory(m_device, memory, 0, VK_WHOLE_SIZE, 0, &a->mapped);
        if (result != VK_SUCCESS) {
            vkFreeMemory(m_device, memory, nullptr);
            delete a;
            return result;
        }
    }
    ++m_dedicatedCount;
    ++m_allocationCount;
    *allocation = a;
    return VK_SUCCESS;
}

VkResult VKMemoryAllocator::allocate(const VkMemoryRequirements& requirements, VKMemoryUsage usage, bool dedicated,
                                     bool optimalImage, VKAllocation** allocation) {
    *allocation = nullptr;
    const int32_t type = chooseMemoryType(m_properties, requirements.memoryTypeBits, usage);
    if (type < 0) return VK_ERROR_FEATURE_NOT_PRESENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Requests above half a block would leave too much of it unused. With 64 MiB blocks, 33 MiB
    // goes to its own memory, while exactly 32 MiB is still placed in a block.
    if (dedicated || requirements.size > m_blockSize / 2) return allocateDedicated(requirements.size, uint32_t(type), allocation);

    Pool& pool = m_pools[type][optimalImage ? 1 : 0];
    uint64_t offset = 0;
    VKMemoryBlock* block = nullptr;
    for (auto& candidate : pool.blocks) {
        if (candidate->ranges.allocate(requirements.size, requirements.alignment, &offset)) {
            block = candidate.get();
            break;
        }
    }
    if (!block) {
        VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        info.allocationSize = m_blockSize;
        info.memoryTypeIndex = uint32_t(type);
        // The unique_ptr owns only the bookkeeping object. Device memory has no owner that frees
        // it automatically, so the failed mapping below must release it by hand.
        auto fresh = std::make_unique<VKMemoryBlock>(m_blockSize);
        fresh->memoryType = uint32_t(type);
        VkResult result = vkAllocateMemory(m_device, &info, nullptr, &fresh->memory);
        if (result != VK_SUCCESS) return result;
        if (m_properties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
            result = vkMapMemory(m_device, fresh->memory, 0, VK_WHOLE_SIZE, 0, &fresh->mapped);
            if (result != VK_SUCCESS) {
                vkFreeMemory(m_device, fresh->memory, nullptr);
                return result;
            }
        }
        // This cannot fail: the request is at most half the block, and offset 0 of an empty block
        // suits any alignment.
        fresh->ranges.allocate(requirements.size, requirements.alignment, &offset);
        // The raw pointer stays valid when the vector grows, because only the unique_ptrs move,
        // not the blocks.
        block = fresh.get();
        pool.blocks.push_back(std::move(fresh));
    }
    auto* a = new VKAllocation;
    a->block = block;
    a->memory = block->memory;
    a->offset = offset;
    a->size = requirements.size;
    a->memoryType = uint32_t(type);
    // Vulkan does not allow a memory object to be mapped twice at once, so allocations share the
    // block's single mapping and each adds its own offset.
    a->mapped = block->mapped ? static_cast<uint8_t*>(block->mapped) + offset : nullptr;
    ++m_allocationCount;
    *allocation = a;
    return VK_SUCCESS;
}

// Deletes the VKAllocation in every case, so the caller's pointer is dead afterwards. Null is
// accepted.
void VKMemoryAllocator::free(VKAllocation* allocation) {
    if (!allocation || m_device == VK_NULL_HANDLE) {
        delete allocation;
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_allocationCount;
    if (!allocation->block) {
        vkFreeMemory(m_device, allocation->memory, nullptr); // unmaps implicitly
        --m_dedicatedCount;
        delete allocation;
        return;
    }
    VKMemoryBlock* block = allocation->block;
    block->ranges.free(allocation->offset);
    delete allocation;
    if (!block->ranges.isEmpty()) return;
    // Keep one empty block per pool; give the others back.
    for (auto& type : m_pools) {
        for (Pool& pool : type) {
            // A block does not record its pool, so the owner is found by comparing pointers.
            auto it = std::find_if(pool.blocks.begin(), pool.blocks.end(), [&](auto& b) { return b.get() == block; });
            if (it == pool.blocks.end()) continue;
            // The count includes the block just emptied: a result of 1 means it is the only spare
            // and stays, 2 means another spare exists and this one goes.
            size_t empty = 0;
            for (auto& b : pool.blocks) empty += b->ranges.isEmpty() ? 1 : 0;
            if (empty > 1) {
                vkFreeMemory(m_device, block->memory, nullptr);
                pool.blocks.erase(it);
            }
            return;
        }
    }
}

VkResult VKMemoryAllocator::createBuffer(const VkBufferCreateInfo& info, VKMemoryUsage usage, VkBuffer* buffer,
                                         VKAllocation** allocation, bool dedicated) {
    *buffer = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult result = vkCreateBuffer(m_device, &info, nullptr, buffer);
    if (result != VK_SUCCESS) return result;
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(m_device, *buffer, &requirements);
    // m_mutex is not held here; allocate and free each take it themselves.
    result = allocate(requirements, usage, dedicated, false, allocation);
    if (result == VK_SUCCESS) result = vkBindBufferMemory(m_device, *buffer, (*allocation)->memory, (*allocation)->offset);
    if (result != VK_SUCCESS) {
        // If allocate failed, *allocation is still null and this does nothing; if binding failed,
        // it returns the memory.
        free(*allocation);
        vkDestroyBuffer(m_device, *buffer, nullptr);
        *buffer = VK_NULL_HANDLE;
        *allocation = nullptr;
    }
    return result;
}

// The GPU must have finished with the buffer, as its range can be handed out again at once. Either
// argument may be null.
void VKMemoryAllocator::destroyBuffer(VkBuffer buffer, VKAllocation* allocation) {
    if (buffer != VK_NULL_HANDLE && m_device != VK_NULL_HANDLE) vkDestroyBuffer(m_device, buffer, nullptr);
    free(allocation);
}

VkResult VKMemoryAllocator::createImage(const VkImageCreateInfo& info, VKMemoryUsage usage, VkImage* image,
                                        VKAllocation** allocation, bool dedicated) {
    *image = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult result = vkCreateImage(m_device, &info, nullptr, image);
    if (result != VK_SUCCESS) return result;
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(m_device, *image, &requirements);
    // Linear images go into the same pool as buffers; only optimal tiling selects the other one.
    result = allocate(requirements, usage, dedicated, info.tiling == VK_IMAGE_TILING_OPTIMAL, allocation);
    if (result == VK_SUCCESS) result = vkBindImageMemory(m_device, *image, (*allocation)->memory, (*allocation)->offset);
    if (result != VK_SUCCESS) {
        free(*allocation);
        vkDestroyImage(m_device, *image, nullptr);
        *image = VK_NULL_HANDLE;
        *allocation = nullptr;
    }
    return result;
}

void VKMemoryAllocator::destroyImage(VkImage image, VKAllocation* allocation) {
    if (image != VK_NULL_HANDLE && m_device != VK_NULL_HANDLE) vkDestroyImage(m_device, image, nullptr);
    free(allocation);
}

// blockBytes and usedBytes cover pooled blocks only, and usedBytes includes alignment padding.
// allocationCount includes dedicated allocations, whose sizes appear nowhere here.
VKMemoryAllocator::Stats VKMemoryAllocator::getStats() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Stats stats;
    stats.dedicatedCount = m_dedicatedCount;
    stats.allocationCount = m_allocationCount;
    for (auto& type : m_pools)
        for (Pool& pool : type)
            for (auto& block : pool.blocks) {
                ++stats.blockCount;
                stats.blockBytes += block->ranges.getSize();
                stats.usedBytes += block->ranges.getUsedBytes();
            }
    return stats;
}

} // namespace Kesto
