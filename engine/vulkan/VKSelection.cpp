// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKSelection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace Kesto {

// Picks queue families, a device, its features and the swapchain's parameters from lists the
// caller has already queried, without calling Vulkan. deviceUnsuitableReason runs
// chooseQueueFamilies on a candidate, and chooseDevice ranks the candidates for which it reports
// no reason. The swapchain choosers are independent of each other and fall back to a usable value
// when the preferred one is not offered. The remaining functions turn choices into text. Nothing
// is kept between calls.
QueueFamilyChoice chooseQueueFamilies(const std::vector<VkQueueFlags>& families,
                                      const std::vector<bool>& presentSupport) {
    int32_t g = -1, p = -1, t = -1;
    // The roles are stored as int8_t, so index 127 is the last that fits.
    for (size_t i = 0; i < families.size() && i < 128; ++i) {
        const int32_t index = int32_t(i);
        // Transfer is tested first so that it, rather than graphics, moves off a shared family.
        // With two families that can do everything, the first takes all three roles; at the
        // second, transfer moves to 1, graphics stays at 0 because the two now differ, and present
        // moves to 1.
        if ((t < 0 || t == g) && (families[i] & VK_QUEUE_TRANSFER_BIT)) t = index;
        if ((g < 0 || g == t) && (families[i] & VK_QUEUE_GRAPHICS_BIT)) g = index;
        const bool presents = i < presentSupport.size() && presentSupport[i];
        if ((p < 0 || p == g) && presents) p = index;
    }
    QueueFamilyChoice choice;
    choice.graphics = int8_t(g);
    choice.present = int8_t(p);
    choice.transfer = int8_t(t);
    return choice;
}

std::vector<uint32_t> queueCreateFamilies(const QueueFamilyChoice& choice) {
    // Vulkan wants each family at most once among a device's queue create infos, so shared roles
    // collapse here: graphics 0, present 1, transfer 1 gives {0, 1}.
    std::set<uint32_t> distinct;
    for (int8_t f : {choice.graphics, choice.transfer, choice.present})
        if (f >= 0) distinct.insert(uint32_t(f));
    return {distinct.begin(), distinct.end()};
}

// Once the case of all three being equal is gone, at most one pair can still match, so the order
// of the later tests does not matter. The names follow the roles, graphics first, and not the
// ascending family order of queueCreateFamilies.
std::vector<std::string> queueNames(const QueueFamilyChoice& c) {
    const bool gp = c.graphics == c.present, gt = c.graphics == c.transfer, pt = c.present == c.transfer;
    if (gp && gt) return {"Queue: Graphic / Present / Transfer"};
    if (gp) return {"Queue: Graphic / Present", "Queue: Transfer"};
    if (gt) return {"Queue: Graphic / Transfer", "Queue: Present"};
    if (pt) return {"Queue: Graphic", "Queue: Present / Transfer"};
    return {"Queue: Graphic", "Queue: Present", "Queue: Transfer"};
}

std::string describeQueueRoles(const QueueFamilyChoice& c) {
    char text[128];
    auto role = [](int8_t f) { return int(f); };
    std::snprintf(text, sizeof text, "graphics family %d, present family %d, transfer family %d", role(c.graphics),
                  role(c.present), role(c.transfer));
    return text;
}

std::string deviceUnsuitableReason(const DeviceCandidate& device, bool needsPresent,
                                   const std::vector<const char*>& requiredExtensions) {
    // The checks run in a fixed order and the first failure is the one reported. Without
    // needsPresent a missing present family is accepted.
    const QueueFamilyChoice choice = chooseQueueFamilies(device.queueFamilies, device.presentSupport);
    if (choice.graphics < 0) return "no graphics queue family";
    if (choice.transfer < 0) return "no transfer queue family";
    if (needsPresent && choice.present < 0) return "no queue family presents to the window surface";
    for (const char* required : requiredExtensions) {
        // The list holds std::string, so this compares text and not pointers.
        if (std::find(device.extensions.begin(), device.extensions.end(), required) == device.extensions.end())
            return std::string("device extension \"") + required + "\" is missing";
    }
    return "";
}

namespace {
// Needed because Vulkan's own enum values are not in order of preference: integrated is numbered
// below discrete.
int typeRank(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}
} // namespace

int32_t chooseDevice(const std::vector<DeviceCandidate>& devices, bool needsPresent,
                     const std::vector<const char*>& requiredExtensions, const std::string& preferredName) {
    int32_t best = -1;
    // Starts below the lowest rank, so a suitable device of an unranked type, with score 0, can
    // still be chosen.
    int bestScore = -1;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (!deviceUnsuitableReason(devices[i], needsPresent, requiredExtensions).empty()) continue;
        int score = typeRank(devices[i].type);
        // 100 outweighs every type rank: a matching integrated GPU scores 103 against 4 for a
        // discrete one that does not match. Among several matches the type still decides. An
        // unsuitable device was skipped above, whatever its name.
        if (!preferredName.empty() && devices[i].name.find(preferredName) != std::string::npos) score += 100;
        if (score > bestScore) {
            bestScore = score;
            best = int32_t(i);
        }
    }
    return best;
}

const char* deviceTypeName(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "INTEGRATED GPU";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "DISCRETE GPU";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "VIRTUAL GPU";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "CPU";
    default: return "OTHER";
    }
}

VkPhysicalDeviceFeatures chooseFeatures(const VkPhysicalDeviceFeatures& supported, std::vector<std::string>* missing) {
    // Starts with everything off, so a feature the device supports but that is not asked for below
    // stays disabled. Enabling an unsupported one would make device creation fail, so those are
    // only reported through missing, which may be null.
    VkPhysicalDeviceFeatures enabled{};
    auto want = [&](VkBool32 VkPhysicalDeviceFeatures::*field, const char* name) {
        if (supported.*field) enabled.*field = VK_TRUE;
        else if (missing) missing->push_back(name);
    };
    want(&VkPhysicalDeviceFeatures::depthClamp, "depthClamp");
    want(&VkPhysicalDeviceFeatures::fillModeNonSolid, "fillModeNonSolid");
    want(&VkPhysicalDeviceFeatures::samplerAnisotropy, "samplerAnisotropy");
    want(&VkPhysicalDeviceFeatures::shaderStorageImageExtendedFormats, "shaderStorageImageExtendedFormats");
    want(&VkPhysicalDeviceFeatures::shaderClipDistance, "shaderClipDistance");
    return enabled;
}

VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
    const VkSurfaceFormatKHR wanted{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    if (formats.empty()) return wanted;
    // A single undefined entry is the surface's way of saying it has no preference, so the wanted
    // format may be used although it is not listed.
    if (formats.size() == 1 && formats[0].format == VK_FORMAT_UNDEFINED) return wanted;
    for (const VkSurfaceFormatKHR& f : formats)
        if (f.format == wanted.format && f.colorSpace == wanted.colorSpace) return f;
    return formats[0];
}

VkPresentModeKHR choosePresentMode(const std::vector<VkPresentModeKHR>& modes) {
    for (VkPresentModeKHR m : modes)
        if (m == VK_PRESENT_MODE_FIFO_RELAXED_KHR) return m;
    // FIFO is the mode Vulkan requires every surface to support, so it needs no search, even with
    // an empty list.
    return VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D chooseSwapchainExtent(const VkSurfaceCapabilitiesKHR& caps, uint32_t width, uint32_t height) {
    // This special width means that the swapchain decides the surface's size; with any other value
    // the extent has to follow the surface.
    if (caps.currentExtent.width != 0xFFFFFFFFu) return caps.currentExtent;
    VkExtent2D extent;
    // std::clamp is undefined when the upper bound is below the lower, hence the inner max. A
    // request of 5000 with limits 1 and 4096 gives 4096; limits 64 and 0 give 64.
    extent.width = std::clamp(width, caps.minImageExtent.width, std::max(caps.minImageExtent.width, caps.maxImageExtent.width));
    extent.height =
        std::clamp(height, caps.minImageExtent.height, std::max(caps.minImageExtent.height, caps.maxImageExtent.height));
    return extent;
}

uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& caps) {
    // One image above the minimum, within the limit, where a maximum of 0 means no limit: minimum
    // 2 gives 3 with maximum 0 or 8, but 2 with maximum 2.
    uint32_t count = caps.minImageCount + 1;
    if (caps.maxImageCount != 0 && caps.maxImageCount < count) count = caps.maxImageCount;
    return count;
}

const char* presentModeName(VkPresentModeKHR mode) {
    switch (mode) {
    case VK_PRESENT_MODE_IMMEDIATE_KHR: return "IMMEDIATE";
    case VK_PRESENT_MODE_MAILBOX_KHR: return "MAILBOX";
    case VK_PRESENT_MODE_FIFO_KHR: return "FIFO";
    case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return "FIFO_RELAXED";
    default: return "OTHER";
    }
}

const char* formatName(VkFormat format) {
    switch (format) {
    case VK_FORMAT_B8G8R8A8_UNORM: return "B8G8R8A8_UNORM";
    case VK_FORMAT_B8G8R8A8_SRGB: return "B8G8R8A8_SRGB";
    case VK_FORMAT_R8G8B8A8_UNORM: return "R8G8B8A8_UNORM";
    case VK_FORMAT_R8G8B8A8_SRGB: return "R8G8B8A8_SRGB";
    case VK_FORMAT_A2R10G10B10_UNORM_PACK32: return "A2R10G10B10_UNORM_PACK32";
    case VK_FORMAT_D32_SFLOAT_S8_UINT: return "D32_SFLOAT_S8_UINT";
    case VK_FORMAT_D32_SFLOAT: return "D32_SFLOAT";
    case VK_FORMAT_S8_UINT: return "S8_UINT";
    case VK_FORMAT_D24_UNORM_S8_UINT: return "D24_UNORM_S8_UINT";
    case VK_FORMAT_UNDEFINED: return "UNDEFINED";
    default: return "OTHER";
    }
}

} // namespace Kesto
