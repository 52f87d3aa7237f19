// Validation layer request, debug messenger callback, object names, labels and result names.
// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log/Log.h"
#include "engine/core/memory/OutOfMemory.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

namespace {
// Turns what the Vulkan validation layer and driver report into readable text, and marks Vulkan
// objects and command buffers for debugging tools. The messenger callback passes each message to
// formatDebugMessage, which builds the whole text or returns an empty string for a filtered
// warning; only messages with text are counted and printed. The error and warning counts are
// atomics shared by the whole process, since Vulkan may invoke the callback from whichever thread
// makes the offending call. Labels go to the context's main command buffer and to the shared
// transfer command buffer, which is locked around each use. Failed results are given a name and
// then either end in an assertion or out-of-memory exit, or are printed and returned as false.
const char* const kValidationLayer = "VK_LAYER_KHRONOS_validation";
std::atomic<uint32_t> s_errorCount{0};
std::atomic<uint32_t> s_warningCount{0};

// Formats into a stack buffer first and goes to the heap only for long text. The format attribute
// lets the compiler check the arguments, counting from 1: the format is parameter 2 and its values
// start at parameter 3.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count is an encoding error; the output string is then left as it was.
    if (n < 0) return;
    // The count leaves out the terminating zero, so 511 characters still fit in the 512 bytes,
    // while 512 characters take the second pass with a 513-byte string.
    if (size_t(n) < sizeof buffer) {
        out.append(buffer, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again before the
    // arguments can be read a second time.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    // Appends the count without the terminator, so no zero byte ends up inside the text.
    out.append(big.data(), size_t(n));
}
} // namespace

// The cases are plain numbers rather than enumerators, so the function compiles whether or not the
// Vulkan headers declare the extension types. The result is a string literal that the caller may
// keep and must not free.
const char* objectTypeName(VkObjectType type) {
    switch (uint32_t(type)) {
    case 1: return "INSTANCE";
    case 2: return "PHYSICAL_DEVICE";
    case 3: return "DEVICE";
    case 4: return "QUEUE";
    case 5: return "SEMAPHORE";
    case 6: return "COMMAND_BUFFER";
    case 7: return "FENCE";
    case 8: return "DEVICE_MEMORY";
    case 9: return "BUFFER";
    case 10: return "IMAGE";
    case 11: return "EVENT";
    case 12: return "QUERY_POOL";
    case 13: return "BUFFER_VIEW";
    case 14: return "IMAGE_VIEW";
    case 15: return "SHADER_MODULE";
    case 16: return "PIPELINE_CACHE";
    case 17: return "PIPELINE_LAYOUT";
    case 18: return "RENDER_PASS";
    case 19: return "PIPELINE";
    case 20: return "DESCRIPTOR_SET_LAYOUT";
    case 21: return "SAMPLER";
    case 22: return "DESCRIPTOR_POOL";
    case 23: return "DESCRIPTOR_SET";
    case 24: return "FRAMEBUFFER";
    case 25: return "COMMAND_POOL";
    case 1000000000: return "SURFACE_KHR";
    case 1000001000: return "SWAPCHAIN_KHR";
    case 1000002000: return "DISPLAY_KHR";
    case 1000002001: return "DISPLAY_MODE_KHR";
    case 1000011000: return "DEBUG_REPORT_CALLBACK_EXT";
    case 1000085000: return "DESCRIPTOR_UPDATE_TEMPLATE";
    case 1000086000: return "OBJECT_TABLE_NVX";
    case 1000086001: return "INDIRECT_COMMANDS_LAYOUT_NVX";
    case 1000128000: return "DEBUG_UTILS_MESSENGER_EXT";
    case 1000156000: return "SAMPLER_YCBCR_CONVERSION";
    case 1000160000: return "VALIDATION_CACHE_EXT";
    default: return "UNKNOWN";
    }
}

// Matches by substring, so a warning is dropped wherever one of the phrases occurs in it. The
// search is case-sensitive; "ayout for" leaves out the first letter and so catches both "Layout
// for" and "layout for". A null message is not filtered.
bool isFilteredWarning(const char* message) {
    if (!message) return false;
    return std::strstr(message, "LOAD_OP_CLEAR") || std::strstr(message, "layout should be") ||
           std::strstr(message, "ayout for");
}

std::string formatDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT types,
                               const VkDebugUtilsMessengerCallbackDataEXT* data) {
    // A missing data block or message becomes an empty string, so the code below can use the text
    // without further checks.
    const char* message = data && data->pMessage ? data->pMessage : "";
    std::string header;
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT) header += "VERBOSE";
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT) header += "INFO";
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        // Only warnings are filtered. The empty result tells debugCallback to neither count nor
        // print the message, which is why an accepted message must never produce empty text.
        if (isFilteredWarning(message)) return "";
        header += "WARNING";
    }
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) header += "ERROR";
    // GENERAL hides the other types, whereas SPEC and PERF can appear together: a warning with
    // both bits gives "VULKAN WARNING - SPEC - PERF :".
    if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT) {
        header += " - GENERAL";
    } else {
        if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT) header += " - SPEC";
        if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT) header += " - PERF";
    }
    std::string text;
    appendf(text, "VULKAN %s :\n", header.c_str());
    // The message is appended directly rather than used as a format, so percent signs in it stay
    // as they are.
    text += message;
    text += '\n';
    if (data && data->objectCount > 0 && data->pObjects) {
        appendf(text, "  Objects - %d\n", int(data->objectCount));
        for (uint32_t i = 0; i < data->objectCount; ++i) {
            const VkDebugUtilsObjectNameInfoEXT& object = data->pObjects[i];
            appendf(text, "    Object[%d] - Type %s, Handle 0x%p, Name \"%s\"\n", int(i),
                    objectTypeName(object.objectType), reinterpret_cast<void*>(uintptr_t(object.objectHandle)),
                    object.pObjectName ? object.pObjectName : "");
        }
    }
    // Labels are those open on the command buffers involved, so the names given to beginDebugLabel
    // can show up here and help to place a message within the frame.
    if (data && data->cmdBufLabelCount > 0 && data->pCmdBufLabels) {
        appendf(text, "  Command Buffer Labels - %d\n", int(data->cmdBufLabelCount));
        for (uint32_t i = 0; i < data->cmdBufLabelCount; ++i) {
            const VkDebugUtilsLabelEXT& label = data->pCmdBufLabels[i];
            appendf(text, "    Label[%d] - %s { %f, %f, %f, %f }\n", int(i), label.pLabelName ? label.pLabelName : "",
                    double(label.color[0]), double(label.color[1]), double(label.color[2]), double(label.color[3]));
        }
    }
    return text;
}

VKAPI_ATTR VkBool32 VKAPI_CALL VKGraphicContext::debugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                               VkDebugUtilsMessageTypeFlagsEXT types,
                                                               const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    const std::string text = formatDebugMessage(severity, types, data);
    // A filtered message returns before the counters, so the warning count covers printed warnings
    // only.
    if (text.empty()) return VK_FALSE;
    // Errors are tested first, so a message adds to one counter at most. Verbose and info messages
    // are printed without being counted.
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) s_errorCount.fetch_add(1);
    else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) s_warningCount.fetch_add(1);
    // Goes through "%s" because the text holds arbitrary layer output that may itself contain
    // percent signs. The flush after it gets the message out even if the program crashes right
    // afterwards.
    printText("%s", text.c_str());
    std::fflush(stdout);
    // VK_FALSE lets the Vulkan call that triggered the message carry on; VK_TRUE would ask the
    // layer to abort it.
    return VK_FALSE;
}

uint32_t VKGraphicContext::getValidationErrorCount() { return s_errorCount.load(); }
uint32_t VKGraphicContext::getValidationWarningCount() { return s_warningCount.load(); }
// The two counters are cleared one after the other, not as a unit, so a message arriving on
// another thread in between may be counted or lost.
void VKGraphicContext::resetValidationCounts() {
    s_errorCount = 0;
    s_warningCount = 0;
}

// Returns the layers to request for the instance: the validation layer if validation is enabled
// and the layer is installed, otherwise an empty list. A missing layer is printed but is not
// fatal.
std::vector<const char*> VKGraphicContext::getValidationLayers() {
    std::vector<const char*> layers;
    if (!m_validationEnabled) return layers;
    uint32_t count = 0;
    // The first call only asks for the number of layers, the second fills an array of that size.
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> available(count);
    if (count) vkEnumerateInstanceLayerProperties(&count, available.data());
    for (const VkLayerProperties& layer : available) {
        if (std::strcmp(layer.layerName, kValidationLayer) == 0) {
            // Stores the constant and not layer.layerName, whose memory goes away with the local
            // array when the function returns.
            layers.push_back(kValidationLayer);
            return layers;
        }
    }
    printText("ERROR: Missing Vulkan validation layer \"%s\"\n", kValidationLayer);
    return layers;
}

void VKGraphicContext::setObjectName(uint64_t handle, VkObjectType objectType, const char* name) {
    // Does nothing when the naming function was not loaded, the handle is zero or there is no
    // device yet, so callers may name objects without checking whether debugging is on.
    if (!m_setObjectName || !handle || m_device == VK_NULL_HANDLE) return;
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = objectType;
    info.objectHandle = handle;
    info.pObjectName = name;
    m_setObjectName(m_device, &info);
}

// Opens a label on the main command buffer and one prefixed with "Transfer - " on the transfer
// command buffer; a pass named "Shadows" shows there as "Transfer - Shadows". Each call needs a
// matching endDebugLabel, as labels nest. The name must not be null, because it is joined to a
// std::string before any extension is looked at.
void VKGraphicContext::beginDebugLabel(GraphicContext* context, const char* name) {
    if (!context) return;
    VkCommandBuffer main = vkCommands(context)->getMainCommandBuffer();
    const std::string transferName = std::string("Transfer - ") + name;
    // Debug markers are preferred over debug utils labels, and only one of them is used.
    // endDebugLabel picks in the same order, which keeps begins and ends in the same extension.
    if (cmdDebugMarkerBegin) {
        VkDebugMarkerMarkerInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_MARKER_MARKER_INFO_EXT};
        info.pMarkerName = name;
        cmdDebugMarkerBegin(main, &info);
        info.pMarkerName = transferName.c_str();
        // Other users share the transfer command buffer, so it is recorded into only between lock
        // and unlock.
        VkCommandBuffer transfer = lockTransferCommandBuffer();
        cmdDebugMarkerBegin(transfer, &info);
        unlockTransferCommandBuffer();
    } else if (cmdBeginDebugUtilsLabel) {
        VkDebugUtilsLabelEXT label{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
        label.pLabelName = name;
        cmdBeginDebugUtilsLabel(main, &label);
        label.pLabelName = transferName.c_str();
        VkCommandBuffer transfer = lockTransferCommandBuffer();
        cmdBeginDebugUtilsLabel(transfer, &label);
        unlockTransferCommandBuffer();
    }
}

// Closes the innermost label on both command buffers, undoing one beginDebugLabel.
void VKGraphicContext::endDebugLabel(GraphicContext* context) {
    if (!context) return;
    VkCommandBuffer main = vkCommands(context)->getMainCommandBuffer();
    if (cmdDebugMarkerEnd) {
        cmdDebugMarkerEnd(main);
        VkCommandBuffer transfer = lockTransferCommandBuffer();
        cmdDebugMarkerEnd(transfer);
        unlockTransferCommandBuffer();
    } else if (cmdEndDebugUtilsLabel) {
        cmdEndDebugUtilsLabel(main);
        VkCommandBuffer transfer = lockTransferCommandBuffer();
        cmdEndDebugUtilsLabel(transfer);
        unlockTransferCommandBuffer();
    }
}

// For results the caller cannot recover from. Running out of host or device memory takes the
// out-of-memory path with a text that says which memory ran out; other results become a failed
// assertion at the caller's file and line.
void VKGraphicContext::failedCall(VkResult result, const char* call, const char* file, int line) {
    if (result == VK_ERROR_OUT_OF_HOST_MEMORY || result == VK_ERROR_OUT_OF_DEVICE_MEMORY) {
        char what[256];
        std::snprintf(what, sizeof what, "%s memory ran out (%s failed: %s)",
                      result == VK_ERROR_OUT_OF_HOST_MEMORY ? "the graphics driver's host" : "the graphics device's",
                      call, getResultName(result));
        exitOutOfMemory(what);
    }
    assertFailed("result == VK_SUCCESS", file, line, "%s failed: %s", call, getResultName(result));
}

// Counts nothing but VK_SUCCESS as success: positive status codes such as VK_INCOMPLETE or
// VK_SUBOPTIMAL_KHR are printed and return false too. Calls for which those are acceptable must
// check the result themselves.
bool VKGraphicContext::reportResult(VkResult result, const char* call, const char* file, int line) {
    if (result == VK_SUCCESS) return true;
    printText("Vulkan error: %s failed: %s (%s:%d)\n", call, getResultName(result), file, line);
    return false;
}

const char* VKGraphicContext::getResultName(VkResult result) {
    switch (int32_t(result)) {
// Turns each enumerator into a case that returns its own spelling. Two names with the same value
// would be duplicate cases and fail to compile, so aliases of a listed result cannot be added.
#define NAME(x) \
    case x: return #x;
        NAME(VK_SUCCESS)
        NAME(VK_NOT_READY)
        NAME(VK_TIMEOUT)
        NAME(VK_EVENT_SET)
        NAME(VK_EVENT_RESET)
        NAME(VK_INCOMPLETE)
        NAME(VK_ERROR_OUT_OF_HOST_MEMORY)
        NAME(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        NAME(VK_ERROR_INITIALIZATION_FAILED)
        NAME(VK_ERROR_DEVICE_LOST)
        NAME(VK_ERROR_MEMORY_MAP_FAILED)
        NAME(VK_ERROR_LAYER_NOT_PRESENT)
        NAME(VK_ERROR_EXTENSION_NOT_PRESENT)
        NAME(VK_ERROR_FEATURE_NOT_PRESENT)
        NAME(VK_ERROR_INCOMPATIBLE_DRIVER)
        NAME(VK_ERROR_TOO_MANY_OBJECTS)
        NAME(VK_ERROR_FORMAT_NOT_SUPPORTED)
        NAME(VK_ERROR_FRAGMENTED_POOL)
        NAME(VK_ERROR_OUT_OF_POOL_MEMORY)
        NAME(VK_ERROR_INVALID_EXTERNAL_HANDLE)
        NAME(VK_ERROR_SURFACE_LOST_KHR)
        NAME(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
        NAME(VK_SUBOPTIMAL_KHR)
        NAME(VK_ERROR_OUT_OF_DATE_KHR)
        NAME(VK_ERROR_INCOMPATIBLE_DISPLAY_KHR)
        NAME(VK_ERROR_VALIDATION_FAILED_EXT)
        NAME(VK_ERROR_INVALID_SHADER_NV)
        NAME(VK_ERROR_FRAGMENTATION_EXT)
        NAME(VK_ERROR_NOT_PERMITTED_EXT)
#undef NAME
    default: return "Invalid Vulkan Result";
    }
}

} // namespace Kesto
