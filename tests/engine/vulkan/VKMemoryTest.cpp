// The GPU memory layer: range sub-allocation, memory-type choice and real allocations.
#include <gtest/gtest.h>

#include <cstring>

#include "VulkanTestSupport.h"
#include "engine/vulkan/VKMemory.h"

using namespace Kesto;

// Checks GPU memory handling at three levels. The first tests carve aligned ranges out of a plain
// span of numbers, the next pick a memory type from made-up property tables, and neither needs a
// device. The GpuMemory tests then create real buffers and images through the context's allocator
// and look at the block, offset or mapping behind them. They destroy these resources again at
// their end.
TEST(RangeAllocator, AlignsAndReusesFreedRanges) {
    VKRangeAllocator ranges(1024);
    uint64_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(ranges.allocate(100, 1, &a));
    ASSERT_TRUE(ranges.allocate(100, 256, &b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 256u);
    // The second request counts as 256 and not 100, since its size is rounded up to its alignment;
    // the gap from 100 to 255 is not counted.
    EXPECT_EQ(ranges.getUsedBytes(), 100u + 256u);
    ranges.free(a);
    ASSERT_TRUE(ranges.allocate(64, 64, &c));
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(ranges.getAllocationCount(), 2u);
}

TEST(RangeAllocator, MergesNeighboursAndRefusesWhatDoesNotFit) {
    VKRangeAllocator ranges(300);
    uint64_t o[3];
    for (uint64_t& offset : o) ASSERT_TRUE(ranges.allocate(100, 4, &offset));
    uint64_t extra = 0;
    EXPECT_FALSE(ranges.allocate(1, 1, &extra));
    ranges.free(o[0]);
    ranges.free(o[2]);
    EXPECT_EQ(ranges.getFreeRangeCount(), 2u);
    // 200 bytes are free, but as two ranges of 100 on either side of the middle one, so 150 has no
    // place.
    EXPECT_FALSE(ranges.allocate(150, 1, &extra));
    ranges.free(o[1]);
    // Freeing the middle range joins it with both neighbours, 0 to 100 and 200 to 300, into one
    // range.
    EXPECT_EQ(ranges.getFreeRangeCount(), 1u);
    EXPECT_TRUE(ranges.isEmpty());
    EXPECT_TRUE(ranges.allocate(300, 1, &extra));
    EXPECT_EQ(extra, 0u);
}

TEST(MemoryType, ChoosesByUse) {
    VkPhysicalDeviceMemoryProperties p{};
    p.memoryTypeCount = 3;
    p.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    p.memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    p.memoryTypes[2].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
                                     VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    // Bit i of the mask admits memory type i, so 0x7 allows all three types.
    EXPECT_EQ(VKMemoryAllocator::chooseMemoryType(p, 0x7, VKMemoryUsage::GpuOnly), 0);
    EXPECT_EQ(VKMemoryAllocator::chooseMemoryType(p, 0x7, VKMemoryUsage::CpuOnly), 1);
    EXPECT_EQ(VKMemoryAllocator::chooseMemoryType(p, 0x7, VKMemoryUsage::GpuToCpu), 2);
    EXPECT_EQ(VKMemoryAllocator::chooseMemoryType(p, 0x1, VKMemoryUsage::CpuToGpu), -1); // nothing host-visible allowed
    // Device-local memory is a preference for GpuOnly and not a condition, unlike host visibility
    // for CpuToGpu above.
    EXPECT_EQ(VKMemoryAllocator::chooseMemoryType(p, 0x6, VKMemoryUsage::GpuOnly), 1);   // only host types allowed
}

TEST(MemoryType, UnifiedMemoryServesEveryUse) {
    VkPhysicalDeviceMemoryProperties p{};
    p.memoryTypeCount = 1;
    // 0xF sets device-local, host-visible, host-coherent and host-cached together.
    p.memoryTypes[0].propertyFlags = 0xF;
    for (VKMemoryUsage u : {VKMemoryUsage::GpuOnly, VKMemoryUsage::CpuOnly, VKMemoryUsage::CpuToGpu, VKMemoryUsage::GpuToCpu})
        EXPECT_EQ(VKMemoryAllocator::chooseMemoryType(p, 1, u), 0);
}

class GpuMemory : public KestoTest::VulkanTest {};

TEST_F(GpuMemory, BuffersShareABlockAndHostMemoryStaysMapped) {
    startContext();
    VKMemoryAllocator* allocator = vk->getAllocator();
    // The context may hold allocations of its own, so later counts are compared with this start
    // value.
    const VKMemoryAllocator::Stats before = allocator->getStats();
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = 4096;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    VkBuffer buffers[8];
    VKAllocation* allocations[8];
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(allocator->createBuffer(info, VKMemoryUsage::CpuToGpu, &buffers[i], &allocations[i]), VK_SUCCESS);
        ASSERT_NE(allocator->map(allocations[i]), nullptr);
        // Each buffer is filled with its own index, so an overlap with a later buffer would show
        // when buffer 5 is read back below.
        std::memset(allocator->map(allocations[i]), i, 4096);
    }
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(allocations[i]->memory, allocations[0]->memory);
        // At least 4096 apart rules out overlap and still leaves room for alignment padding.
        EXPECT_GE(allocations[i]->offset, allocations[i - 1]->offset + 4096);
    }
    EXPECT_EQ(static_cast<uint8_t*>(allocator->map(allocations[5]))[100], 5);
    const VKMemoryAllocator::Stats during = allocator->getStats();
    EXPECT_EQ(during.allocationCount, before.allocationCount + 8);
    for (int i = 0; i < 8; ++i) allocator->destroyBuffer(buffers[i], allocations[i]);
    EXPECT_EQ(allocator->getStats().allocationCount, before.allocationCount);
}

TEST_F(GpuMemory, ImagesAndLargeRequestsGetTheirOwnMemory) {
    startContext();
    VKMemoryAllocator* allocator = vk->getAllocator();
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = VK_FORMAT_R8G8B8A8_UNORM;
    info.extent = {64, 64, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_SAMPLED_BIT;
    VkImage image;
    VKAllocation* imageMemory;
    ASSERT_EQ(allocator->createImage(info, VKMemoryUsage::GpuOnly, &image, &imageMemory), VK_SUCCESS);
    // A block means the memory was cut from a shared one; null, as in the next two cases, means
    // the resource has its own.
    EXPECT_NE(imageMemory->block, nullptr);
    VkImage dedicated;
    VKAllocation* dedicatedMemory;
    ASSERT_EQ(allocator->createImage(info, VKMemoryUsage::GpuOnly, &dedicated, &dedicatedMemory, true), VK_SUCCESS);
    EXPECT_EQ(dedicatedMemory->block, nullptr);
    VkBufferCreateInfo big{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // A request as large as a whole default block gets its own memory without the dedicated flag.
    big.size = VKMemoryAllocator::kDefaultBlockSize;
    big.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkBuffer bigBuffer;
    VKAllocation* bigMemory;
    ASSERT_EQ(allocator->createBuffer(big, VKMemoryUsage::GpuToCpu, &bigBuffer, &bigMemory), VK_SUCCESS);
    EXPECT_EQ(bigMemory->block, nullptr);
    // Host memory is already mapped after creation; map() was not called.
    EXPECT_NE(bigMemory->mapped, nullptr);
    allocator->destroyBuffer(bigBuffer, bigMemory);
    allocator->destroyImage(dedicated, dedicatedMemory);
    allocator->destroyImage(image, imageMemory);
}
