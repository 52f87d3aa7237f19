// The text of validation messages and the names of Vulkan results.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/vulkan/VKDebug.h"
#include "engine/vulkan/VKGraphicContext.h"

using namespace Kesto;

namespace {
VkDebugUtilsMessengerCallbackDataEXT message(const char* text) {
    VkDebugUtilsMessengerCallbackDataEXT data{};
    data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
    data.pMessage = text;
    return data;
}
constexpr auto kWarning = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
constexpr auto kError = VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
constexpr VkDebugUtilsMessageTypeFlagsEXT kGeneral = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
constexpr VkDebugUtilsMessageTypeFlagsEXT kSpec = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
constexpr VkDebugUtilsMessageTypeFlagsEXT kPerf = VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
} // namespace

// Severity and type words, the warning filter and the message text, one case per row.
TEST(DebugMessages, Formats) {
    const struct {
        VkDebugUtilsMessageSeverityFlagBitsEXT severity;
        VkDebugUtilsMessageTypeFlagsEXT types;
        const char* message;
        const char* expected;
    } cases[] = {
        // The header names severity and type; the message follows on its own line.
        {kError, kSpec, "something is wrong", "VULKAN ERROR - SPEC :\nsomething is wrong\n"},
        // Known noise among warnings prints nothing.
        {kWarning, kPerf, "uses LOAD_OP_CLEAR after a draw", ""},
        {kWarning, kSpec, "the layout should be GENERAL", ""},
        {kWarning, kSpec, "Layout for image", ""},
        // The filter only applies to warnings.
        {kError, kSpec, "the layout should be GENERAL", "VULKAN ERROR - SPEC :\nthe layout should be GENERAL\n"},
        // Type suffixes: validation and performance together; general wins over validation.
        {kWarning, kSpec | kPerf, "m", "VULKAN WARNING - SPEC - PERF :\nm\n"},
        {kWarning, kGeneral | kSpec, "m", "VULKAN WARNING - GENERAL :\nm\n"},
        // The message is text, never a format.
        {kError, kSpec, "100% of %s and %d", "VULKAN ERROR - SPEC :\n100% of %s and %d\n"},
    };
    for (const auto& c : cases) {
        const auto data = message(c.message);
        EXPECT_EQ(formatDebugMessage(c.severity, c.types, &data), c.expected) << c.message;
    }
}

TEST(DebugMessages, ObjectsAndLabels) {
    VkDebugUtilsObjectNameInfoEXT objects[2]{};
    objects[0].objectType = VK_OBJECT_TYPE_IMAGE;
    objects[0].objectHandle = 0x1234;
    objects[0].pObjectName = "Swapchain Image 0";
    objects[1].objectType = VkObjectType(1000165000);
    objects[1].objectHandle = 0;
    VkDebugUtilsLabelEXT label{};
    label.pLabelName = "Frame";
    label.color[0] = 1.0f;
    auto data = message("bad");
    data.objectCount = 2;
    data.pObjects = objects;
    data.cmdBufLabelCount = 1;
    data.pCmdBufLabels = &label;
    const std::string text = formatDebugMessage(kError, kSpec, &data);
    EXPECT_NE(text.find("  Objects - 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Object[0] - Type IMAGE, Handle 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("1234, Name \"Swapchain Image 0\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Object[1] - Type UNKNOWN, "), std::string::npos) << text;
    EXPECT_NE(text.find("  Command Buffer Labels - 1\n    Label[0] - Frame { 1.000000, 0.000000, 0.000000, 0.000000 }\n"),
              std::string::npos)
        << text;
}

TEST(DebugMessages, ObjectTypeWords) {
    EXPECT_STREQ(objectTypeName(VK_OBJECT_TYPE_INSTANCE), "INSTANCE");
    EXPECT_STREQ(objectTypeName(VK_OBJECT_TYPE_COMMAND_POOL), "COMMAND_POOL");
    EXPECT_STREQ(objectTypeName(VK_OBJECT_TYPE_SWAPCHAIN_KHR), "SWAPCHAIN_KHR");
    EXPECT_STREQ(objectTypeName(VK_OBJECT_TYPE_DEBUG_UTILS_MESSENGER_EXT), "DEBUG_UTILS_MESSENGER_EXT");
    EXPECT_STREQ(objectTypeName(VK_OBJECT_TYPE_UNKNOWN), "UNKNOWN");
    EXPECT_STREQ(objectTypeName(VkObjectType(1000165000)), "UNKNOWN");
}

TEST(ResultNames, KnownAndUnknown) {
    EXPECT_STREQ(VKGraphicContext::getResultName(VkResult(-1000001004)), "VK_ERROR_OUT_OF_DATE_KHR");
    EXPECT_STREQ(VKGraphicContext::getResultName(VkResult(7)), "Invalid Vulkan Result");
    EXPECT_STREQ(VKGraphicContext::getResultName(VK_SUCCESS), "VK_SUCCESS");
    EXPECT_STREQ(VKGraphicContext::getResultName(VK_SUBOPTIMAL_KHR), "VK_SUBOPTIMAL_KHR");
    EXPECT_STREQ(VKGraphicContext::getResultName(VK_ERROR_EXTENSION_NOT_PRESENT), "VK_ERROR_EXTENSION_NOT_PRESENT");
    EXPECT_STREQ(VKGraphicContext::getResultName(VK_ERROR_FEATURE_NOT_PRESENT), "VK_ERROR_FEATURE_NOT_PRESENT");
    EXPECT_STREQ(VKGraphicContext::getResultName(VK_ERROR_NOT_PERMITTED_EXT), "VK_ERROR_NOT_PERMITTED_EXT");
    EXPECT_STREQ(VKGraphicContext::getResultName(VK_ERROR_FRAGMENTATION_EXT), "VK_ERROR_FRAGMENTATION_EXT");
}

TEST(ResultNames, AFailedCallIsAFatalMessageNamingTheResult) {
    // The fatal message is printed on standard output: send it where the death test reads.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            KESTO_VK_CHECK(VK_ERROR_INITIALIZATION_FAILED);
        },
        "VK_ERROR_INITIALIZATION_FAILED");
}

// Memory that ran out is no programming fault: the program says what ran out and ends with
// status 1, without an assertion or a core dump.
TEST(ResultNames, OutOfMemoryEndsWithStatusOneNamingWhatRanOut) {
    const struct {
        VkResult result;
        const char* message;
    } cases[] = {
        {VK_ERROR_OUT_OF_HOST_MEMORY, "out of memory: the graphics driver's host memory ran out.*VK_ERROR_OUT_OF_HOST_MEMORY"},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, "out of memory: the graphics device's memory ran out.*VK_ERROR_OUT_OF_DEVICE_MEMORY"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(KESTO_VK_CHECK(c.result), ::testing::ExitedWithCode(1), c.message);
    }
}

// Creations the program survives without report a failure with the call and its result.
TEST(DebugMessages, AFailedCreationIsReportedAndAnswersFalse) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(KESTO_VK_REPORT(VK_SUCCESS));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(KESTO_VK_REPORT(VK_ERROR_OUT_OF_DEVICE_MEMORY));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Vulkan error: VK_ERROR_OUT_OF_DEVICE_MEMORY failed: VK_ERROR_OUT_OF_DEVICE_MEMORY", 0), 0u)
        << out;
}
