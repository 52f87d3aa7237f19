#pragma once
// Text of the validation messages the debug messenger prints.

#include <vulkan/vulkan.h>

#include <string>

namespace Kesto {

// The word printed for a Vulkan object type ("UNKNOWN" for any type without one).
const char* objectTypeName(VkObjectType type);
// Whether a warning is one of the kinds that are never printed.
bool isFilteredWarning(const char* message);
// The full text printed for one message: the "VULKAN <severity> - <type> :" line, the message,
// its objects and its command-buffer labels. Empty when the message is filtered out.
std::string formatDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT types,
                               const VkDebugUtilsMessengerCallbackDataEXT* data);

} // namespace Kesto
