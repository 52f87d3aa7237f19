#pragma once
// The choices the Vulkan context makes from what the driver reports, as pure functions over
// plain lists so that they can be exercised on made-up devices and surfaces.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

// Queue family of each role; -1 = none found.
struct QueueFamilyChoice {
    int8_t graphics = -1;
    int8_t present = -1;
    int8_t transfer = -1;
};

// Walks the families in order: a family with transfer takes the transfer role while that role is
// free or shared with graphics; a family with graphics takes the graphics role while it is free or
// shared with transfer; a family that can present takes the present role while it is free or
// shared with graphics. presentSupport may be shorter than families (missing = cannot present).
QueueFamilyChoice chooseQueueFamilies(const std::vector<VkQueueFlags>& families,
                                      const std::vector<bool>& presentSupport);
// The distinct families of the roles that were found, ascending: one queue is created in each.
std::vector<uint32_t> queueCreateFamilies(const QueueFamilyChoice& choice);
// Debug names of the queues, one per distinct queue.
std::vector<std::string> queueNames(const QueueFamilyChoice& choice);
// "graphics 0, present 0, transfer 0" style description for the log.
std::string describeQueueRoles(const QueueFamilyChoice& choice);

// What a physical device offers, as far as the choice of a device goes.
struct DeviceCandidate {
    std::string name;
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    std::vector<VkQueueFlags> queueFamilies;
    std::vector<bool> presentSupport;
    std::vector<std::string> extensions;
};
// Why a device cannot be used ("" when it can): no graphics queue, no queue that presents to the
// surface (when one is needed), a missing required device extension.
std::string deviceUnsuitableReason(const DeviceCandidate& device, bool needsPresent,
                                   const std::vector<const char*>& requiredExtensions);
// Index of the device to use, -1 when none is suitable: a suitable device whose name contains
// preferredName wins; otherwise discrete before integrated before virtual before CPU before
// others, the first enumerated on a tie.
int32_t chooseDevice(const std::vector<DeviceCandidate>& devices, bool needsPresent,
                     const std::vector<const char*>& requiredExtensions, const std::string& preferredName);
const char* deviceTypeName(VkPhysicalDeviceType type);

// Features the backend would like, reduced to those the device reports.
VkPhysicalDeviceFeatures chooseFeatures(const VkPhysicalDeviceFeatures& supported,
                                        std::vector<std::string>* missing = nullptr);

// What a surface offers to a swapchain.
struct SwapchainSupport {
    VkSurfaceCapabilitiesKHR capabilities{};
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> presentModes; // ascending
};
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
VkPresentModeKHR choosePresentMode(const std::vector<VkPresentModeKHR>& modes);
VkExtent2D chooseSwapchainExtent(const VkSurfaceCapabilitiesKHR& caps, uint32_t width, uint32_t height);
uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& caps);
// A swapchain can only be built while the surface's largest image has a size (not minimised).
inline bool surfaceHasSize(const VkSurfaceCapabilitiesKHR& caps) {
    if (caps.maxImageExtent.width == 0 || caps.maxImageExtent.height == 0) return false;
    if (caps.currentExtent.width != 0xFFFFFFFFu && (caps.currentExtent.width == 0 || caps.currentExtent.height == 0))
        return false;
    return true;
}
const char* presentModeName(VkPresentModeKHR mode);
const char* formatName(VkFormat format);

} // namespace Kesto
