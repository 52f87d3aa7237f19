// Choices made from what the driver reports, on made-up queue families, devices and surfaces.
#include <gtest/gtest.h>

#include "engine/vulkan/VKSelection.h"

using namespace Kesto;

namespace {
// Feeds hand-written queue families, devices, features and surface data to the selection functions
// and checks each choice, with no Vulkan device involved. chooseQueueFamilies returns a family
// index per role; queueCreateFamilies and queueNames turn that result into the distinct families
// and their labels. Devices are judged by the same kind of family flags, plus extensions and type.
// The surface tests cover the format, present mode, extent and image count of a swapchain.
constexpr VkQueueFlags G = VK_QUEUE_GRAPHICS_BIT;
constexpr VkQueueFlags T = VK_QUEUE_TRANSFER_BIT;
constexpr VkQueueFlags C = VK_QUEUE_COMPUTE_BIT;
} // namespace

TEST(QueueFamilies, OneFamilyDoingEverythingGivesOneQueueAndOneName) {
    // The first list holds the flags of each family, the second whether that family can present;
    // the position is the family index.
    const QueueFamilyChoice c = chooseQueueFamilies({G | C | T}, {true});
    EXPECT_EQ(c.graphics, 0);
    EXPECT_EQ(c.present, 0);
    EXPECT_EQ(c.transfer, 0);
    EXPECT_EQ(queueCreateFamilies(c), std::vector<uint32_t>{0});
    EXPECT_EQ(queueNames(c), std::vector<std::string>{"Queue: Graphic / Present / Transfer"});
}

TEST(QueueFamilies, ATransferOnlyFamilyTakesTheTransferRole) {
    const QueueFamilyChoice c = chooseQueueFamilies({G | T, T}, {true, false});
    EXPECT_EQ(c.graphics, 0);
    // Family 0 could transfer as well, but a family other than the graphics one is preferred.
    EXPECT_EQ(c.transfer, 1);
    EXPECT_EQ(c.present, 0);
    EXPECT_EQ(queueCreateFamilies(c), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(queueNames(c), (std::vector<std::string>{"Queue: Graphic / Present", "Queue: Transfer"}));
}

TEST(QueueFamilies, ALaterPresentingFamilyTakesThePresentRoleFromGraphics) {
    // Family 1 takes transfer (shared with graphics so far) and present (shared with graphics).
    const QueueFamilyChoice c = chooseQueueFamilies({G | T, G | T, T}, {true, true, false});
    EXPECT_EQ(c.graphics, 0);
    EXPECT_EQ(c.present, 1);
    // Family 2 has nothing but transfer, yet comes too late: transfer already left the graphics
    // family for family 1.
    EXPECT_EQ(c.transfer, 1);
    EXPECT_EQ(queueCreateFamilies(c), (std::vector<uint32_t>{0, 1}));
    // Three distinct families: graphics 0, present 1, transfer 2.
    const QueueFamilyChoice three = chooseQueueFamilies({G, C, T}, {false, true, false});
    EXPECT_EQ(three.graphics, 0);
    // Family 1 has neither graphics nor transfer; being able to present is enough for this role.
    EXPECT_EQ(three.present, 1);
    EXPECT_EQ(three.transfer, 2);
    EXPECT_EQ(queueNames(three), (std::vector<std::string>{"Queue: Graphic", "Queue: Present", "Queue: Transfer"}));
}

TEST(QueueFamilies, PresentAndTransferSharingAFamily) {
    const QueueFamilyChoice c = chooseQueueFamilies({G, T}, {false, true});
    EXPECT_EQ(c.graphics, 0);
    EXPECT_EQ(c.present, 1);
    EXPECT_EQ(c.transfer, 1);
    // Roles on one family share a label, joined in the order graphic, present, transfer.
    EXPECT_EQ(queueNames(c), (std::vector<std::string>{"Queue: Graphic", "Queue: Present / Transfer"}));
}

TEST(QueueFamilies, MissingRolesStayMinusOne) {
    // An empty present list counts as no family being able to present, so it may be shorter than
    // the family list.
    const QueueFamilyChoice none = chooseQueueFamilies({C}, {});
    EXPECT_EQ(none.graphics, -1);
    EXPECT_EQ(none.present, -1);
    EXPECT_EQ(none.transfer, -1);
    EXPECT_TRUE(queueCreateFamilies(none).empty());
    const QueueFamilyChoice headless = chooseQueueFamilies({G | T}, {});
    EXPECT_EQ(headless.present, -1);
    EXPECT_EQ(queueCreateFamilies(headless), std::vector<uint32_t>{0});
}

TEST(DeviceChoice, PrefersASuitableDeviceOverTheFirstOne) {
    DeviceCandidate noGraphics{"compute only", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {C | T}, {true}, {"VK_KHR_swapchain"}};
    DeviceCandidate noSwapchain{"no swapchain", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {G | T}, {true}, {}};
    DeviceCandidate cpu{"llvmpipe", VK_PHYSICAL_DEVICE_TYPE_CPU, {G | C | T}, {true}, {"VK_KHR_swapchain"}};
    const std::vector<const char*> required = {"VK_KHR_swapchain"};
    // Both discrete GPUs are passed over: suitability is settled before the device type counts.
    EXPECT_EQ(chooseDevice({noGraphics, noSwapchain, cpu}, true, required, ""), 2);
    EXPECT_EQ(deviceUnsuitableReason(noGraphics, true, required), "no graphics queue family");
    EXPECT_EQ(deviceUnsuitableReason(noSwapchain, true, required), "device extension \"VK_KHR_swapchain\" is missing");
}

TEST(DeviceChoice, DiscreteBeforeIntegratedBeforeCpuAndANamedDeviceFirst) {
    DeviceCandidate cpu{"llvmpipe", VK_PHYSICAL_DEVICE_TYPE_CPU, {G | T}, {true}, {}};
    DeviceCandidate integrated{"igpu", VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, {G | T}, {true}, {}};
    DeviceCandidate discrete{"dgpu", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {G | T}, {true}, {}};
    EXPECT_EQ(chooseDevice({cpu, integrated, discrete}, true, {}, ""), 2);
    EXPECT_EQ(chooseDevice({cpu, integrated}, true, {}, ""), 1);
    // Part of a name is enough: "llvm" matches llvmpipe and beats the better device types.
    EXPECT_EQ(chooseDevice({cpu, integrated, discrete}, true, {}, "llvm"), 0);
    EXPECT_EQ(chooseDevice({}, true, {}, ""), -1);
}

TEST(DeviceChoice, ADeviceThatCannotPresentIsOnlyUsableHeadless) {
    DeviceCandidate blind{"blind", VK_PHYSICAL_DEVICE_TYPE_CPU, {G | T}, {false}, {}};
    EXPECT_EQ(chooseDevice({blind}, true, {}, ""), -1);
    EXPECT_EQ(deviceUnsuitableReason(blind, true, {}), "no queue family presents to the window surface");
    // The flag says whether presenting is required; without it the same device becomes usable and
    // index 0 is returned.
    EXPECT_EQ(chooseDevice({blind}, false, {}, ""), 0);
}

TEST(DeviceChoice, TypeNames) {
    EXPECT_STREQ(deviceTypeName(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU), "INTEGRATED GPU");
    EXPECT_STREQ(deviceTypeName(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU), "DISCRETE GPU");
    EXPECT_STREQ(deviceTypeName(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU), "VIRTUAL GPU");
    EXPECT_STREQ(deviceTypeName(VK_PHYSICAL_DEVICE_TYPE_CPU), "CPU");
    EXPECT_STREQ(deviceTypeName(VK_PHYSICAL_DEVICE_TYPE_OTHER), "OTHER");
    // 42 is no known device type, and the result is still a usable string and not null.
    EXPECT_STREQ(deviceTypeName(VkPhysicalDeviceType(42)), "OTHER");
}

TEST(Features, OnlyReportedFeaturesAreEnabled) {
    VkPhysicalDeviceFeatures supported{};
    supported.depthClamp = VK_TRUE;
    supported.samplerAnisotropy = VK_TRUE;
    supported.geometryShader = VK_TRUE;
    std::vector<std::string> missing;
    const VkPhysicalDeviceFeatures enabled = chooseFeatures(supported, &missing);
    EXPECT_EQ(enabled.depthClamp, VK_TRUE);
    EXPECT_EQ(enabled.samplerAnisotropy, VK_TRUE);
    EXPECT_EQ(enabled.fillModeNonSolid, VK_FALSE);
    EXPECT_EQ(enabled.geometryShader, VK_FALSE); // not wanted
    // Lists what was wanted but not reported; geometryShader appears in neither result.
    EXPECT_EQ(missing, (std::vector<std::string>{"fillModeNonSolid", "shaderStorageImageExtendedFormats",
                                                 "shaderClipDistance"}));
}

TEST(SurfaceFormat, SingleUndefinedFormatMeansAnyAndGivesBgra) {
    const VkSurfaceFormatKHR f = chooseSurfaceFormat({{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}});
    // UNDEFINED cannot be used for swapchain images, so a concrete format has to replace it.
    EXPECT_EQ(f.format, VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(f.colorSpace, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);
}

TEST(SurfaceFormat, PrefersBgraUnormElseTheFirst) {
    const std::vector<VkSurfaceFormatKHR> withBgra = {{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                                      {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    // The sRGB variant comes first but does not count as a match; the UNORM entry is found behind
    // it.
    EXPECT_EQ(chooseSurfaceFormat(withBgra).format, VK_FORMAT_B8G8R8A8_UNORM);
    const std::vector<VkSurfaceFormatKHR> without = {{VK_FORMAT_R8G8B8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                                     {VK_FORMAT_A2R10G10B10_UNORM_PACK32, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    EXPECT_EQ(chooseSurfaceFormat(without).format, VK_FORMAT_R8G8B8A8_SRGB);
}

TEST(PresentMode, FifoRelaxedWhenOfferedElseFifo) {
    EXPECT_EQ(choosePresentMode({VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_FIFO_KHR,
                                 VK_PRESENT_MODE_FIFO_RELAXED_KHR}),
              VK_PRESENT_MODE_FIFO_RELAXED_KHR);
    // FIFO comes back although the list lacks it, which works because Vulkan requires every
    // presentable surface to support it.
    EXPECT_EQ(choosePresentMode({VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR}), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_STREQ(presentModeName(VK_PRESENT_MODE_FIFO_KHR), "FIFO");
}

TEST(Extent, CurrentExtentWinsElseTheResolutionClamped) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.currentExtent = {800, 600};
    caps.minImageExtent = {1, 1};
    caps.maxImageExtent = {4096, 4096};
    EXPECT_EQ(chooseSwapchainExtent(caps, 1280, 720).width, 800u);
    // This special value means that the surface takes its size from the swapchain, so the
    // requested size is used.
    caps.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
    caps.maxImageExtent = {1024, 1024};
    const VkExtent2D e = chooseSwapchainExtent(caps, 1280, 720);
    // Width and height are clamped separately: 1280 is cut to 1024, while 720 fits and stays, so
    // the aspect ratio may change.
    EXPECT_EQ(e.width, 1024u);
    EXPECT_EQ(e.height, 720u);
}

TEST(ImageCount, OneAboveTheMinimumWithinTheMaximum) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.minImageCount = 2;
    // A maximum of 0 means no upper limit, so 2 + 1 = 3 stands.
    caps.maxImageCount = 0;
    EXPECT_EQ(chooseImageCount(caps), 3u);
    caps.maxImageCount = 2;
    // 2 + 1 would be 3, but the maximum of 2 caps it.
    EXPECT_EQ(chooseImageCount(caps), 2u);
}

TEST(SurfaceSize, AZeroSizedSurfaceCannotHaveASwapchain) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.currentExtent = {640, 480};
    caps.maxImageExtent = {640, 480};
    EXPECT_TRUE(surfaceHasSize(caps));
    // A zero maximum is enough to refuse, even with a current extent of 640 x 480.
    caps.maxImageExtent = {0, 0};
    EXPECT_FALSE(surfaceHasSize(caps));
    caps.maxImageExtent = {640, 480};
    caps.currentExtent = {0, 0};
    EXPECT_FALSE(surfaceHasSize(caps));
    caps.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
    // The special value is not a size of zero; with a non-zero maximum the swapchain may choose
    // its own size.
    EXPECT_TRUE(surfaceHasSize(caps));
}
