#pragma once
// The GPU memory layer: picks a memory type for each use, sub-allocates buffers and images from a
// few large device-memory blocks per memory type (buffers and optimal-tiling images in separate
// blocks, so they never share a granularity page), gives images and buffers that ask for it a
// dedicated allocation, keeps host-visible blocks mapped for their whole life and returns a
// block's memory to the driver when its last allocation is freed (one empty block per pool is
// kept for reuse).

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Kesto {

enum class VKMemoryUsage : uint8_t {
    GpuOnly,  // device-local, never mapped
    CpuOnly,  // host-visible and coherent, preferably not device-local (staging)
    CpuToGpu, // host-visible and coherent, preferably device-local (written every frame)
    GpuToCpu, // host-visible and coherent, preferably cached (read back)
};

// First-fit allocator of byte ranges inside one block; merges neighbouring free ranges.
class VKRangeAllocator {
public:
    explicit VKRangeAllocator(uint64_t size);
    // Finds room for size bytes at an offset that is a multiple of alignment.
    bool allocate(uint64_t size, uint64_t alignment, uint64_t* offset);
    // Frees the range that allocate returned at offset.
    void free(uint64_t offset);
    uint64_t getSize() const { return m_size; }
    uint64_t getUsedBytes() const { return m_used; }
    size_t getAllocationCount() const { return m_allocated.size(); }
    size_t getFreeRangeCount() const { return m_free.size(); }
    bool isEmpty() const { return m_allocated.empty(); }

private:
    uint64_t m_size;
    uint64_t m_used = 0;
    std::map<uint64_t, uint64_t> m_free;       // offset -> size
    std::map<uint64_t, uint64_t> m_allocated;  // returned offset -> length taken (padding included)
    std::map<uint64_t, uint64_t> m_rangeStart; // returned offset -> start of its range (alignment padding)
};

// One VkDeviceMemory of blockSize bytes, mapped for its whole life when host-visible.
struct VKMemoryBlock {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t memoryType = 0;
    void* mapped = nullptr;
    VKRangeAllocator ranges;
    explicit VKMemoryBlock(VkDeviceSize size) : ranges(size) {}
};

// One piece of device memory handed out by the allocator.
struct VKAllocation {
    VKMemoryBlock* block = nullptr; // null for a dedicated allocation
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    uint32_t memoryType = 0;
    void* mapped = nullptr; // CPU address of offset for host-visible memory
};

class VKMemoryAllocator {
public:
    struct Stats {
        uint32_t blockCount = 0;
        uint32_t dedicatedCount = 0;
        uint32_t allocationCount = 0;
        uint64_t blockBytes = 0;
        uint64_t usedBytes = 0;
    };

    static constexpr VkDeviceSize kDefaultBlockSize = 64ull << 20;

    VKMemoryAllocator() = default;
    ~VKMemoryAllocator();
    VKMemoryAllocator(const VKMemoryAllocator&) = delete;
    VKMemoryAllocator& operator=(const VKMemoryAllocator&) = delete;

    void init(VkPhysicalDevice physicalDevice, VkDevice device, VkDeviceSize blockSize = kDefaultBlockSize);
    // Frees every block; every allocation must have been freed before.
    void destroy();
    bool isInitialised() const { return m_device != VK_NULL_HANDLE; }

    // The memory type for a use among those allowed by typeBits: it has every required property,
    // then the fewest missing preferred and present unwanted properties; -1 when none qualifies.
    static int32_t chooseMemoryType(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                                    VKMemoryUsage usage);

    VkResult allocate(const VkMemoryRequirements& requirements, VKMemoryUsage usage, bool dedicated, bool optimalImage,
                      VKAllocation** allocation);
    void free(VKAllocation* allocation);

    // Buffers and images created and bound to their memory in one call, destroyed with it.
    VkResult createBuffer(const VkBufferCreateInfo& info, VKMemoryUsage usage, VkBuffer* buffer,
                          VKAllocation** allocation, bool dedicated = false);
    void destroyBuffer(VkBuffer buffer, VKAllocation* allocation);
    VkResult createImage(const VkImageCreateInfo& info, VKMemoryUsage usage, VkImage* image, VKAllocation** allocation,
                         bool dedicated = false);
    void destroyImage(VkImage image, VKAllocation* allocation);

    // Host-visible memory stays mapped: map returns its address, unmap does nothing.
    void* map(VKAllocation* allocation) { return allocation ? allocation->mapped : nullptr; }
    void unmap(VKAllocation*) {}

    Stats getStats();
    const VkPhysicalDeviceMemoryProperties& getMemoryProperties() const { return m_properties; }

private:
    struct Pool {
        std::vector<std::unique_ptr<VKMemoryBlock>> blocks;
    };
    VkResult allocateDedicated(VkDeviceSize size, uint32_t type, VKAllocation** allocation);

    VkDevice m_device = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties m_properties{};
    VkDeviceSize m_blockSize = kDefaultBlockSize;
    std::mutex m_mutex;
    Pool m_pools[VK_MAX_MEMORY_TYPES][2]; // [memory type][optimal image]
    uint32_t m_dedicatedCount = 0;
    uint32_t m_allocationCount = 0;
};

} // namespace Kesto
