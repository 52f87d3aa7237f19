/*
 * Checks how input and drawing data are turned into what Dear ImGui expects, first through static
 * helpers given plain numbers and then through whole frames. For the frames, DeskInput plays the
 * mouse and keyboard: a test sets its fields, and newFrame carries them into ImGuiIO, where a
 * callback inspects them. The fixture starts the bridge before a test and shuts it down
 * afterwards, and the text buffer lives across frames so that typing can be followed. In a frame,
 * newFrame has to come before the widgets and render after them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "ImGuiTestContext.h"
#include "engine/graphics/ImGuiBridge.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"

using namespace Kesto;

namespace {

// The arguments are the previous and current time in microseconds and the result is in seconds:
// 21000 - 5000 = 16000, or 0.016. Equal or backward times give the minimum, since Dear ImGui
// requires a positive time step.
TEST(ImGuiBridgePieces, TimeStepIsAtLeastOneMicrosecond) {
    EXPECT_FLOAT_EQ(ImGuiBridge::timeStep(5000, 5000), 1e-6f);
    EXPECT_FLOAT_EQ(ImGuiBridge::timeStep(5000, 4000), 1e-6f);
    EXPECT_FLOAT_EQ(ImGuiBridge::timeStep(5000, 21000), 0.016f);
}

TEST(ImGuiBridgePieces, WheelAndStickLimits) {
    struct WheelCase {
        float in, out;
    };
    for (const WheelCase& c : {WheelCase{-3.0f, -1.0f}, WheelCase{0.5f, 0.5f}, WheelCase{4.0f, 1.0f}, WheelCase{0.0f, 0.0f}})
        EXPECT_FLOAT_EQ(ImGuiBridge::limitWheel(c.in), c.out) << c.in;

    float inputs[4] = {0, 0, 0, 0}; // up, down, left, right
    // Upward deflection fills the first slot and leaves its opposite at zero. The value is
    // rescaled, not passed on: 0.6 gives 0.5 while full deflection gives 1, which fits a dead zone
    // of 0.2, as (0.6 - 0.2) / (1 - 0.2) = 0.5.
    ImGuiBridge::stickInputs(0.0f, 0.6f, inputs);
    EXPECT_FLOAT_EQ(inputs[0], 0.5f);
    EXPECT_FLOAT_EQ(inputs[1], 0.0f);
    EXPECT_FLOAT_EQ(inputs[2], 0.0f);
    EXPECT_FLOAT_EQ(inputs[3], 0.0f);
    float full[4] = {0, 0, 0, 0};
    ImGuiBridge::stickInputs(-1.0f, 1.0f, full);
    EXPECT_FLOAT_EQ(full[0], 1.0f);
    EXPECT_FLOAT_EQ(full[2], 1.0f);
    // A value already there is only raised.
    float kept[4] = {0.9f, 0, 0, 0};
    // The stick alone would give 0.5 here, which is below the 0.9 already stored, so the larger
    // value stays.
    ImGuiBridge::stickInputs(0.0f, 0.6f, kept);
    EXPECT_FLOAT_EQ(kept[0], 0.9f);
}

TEST(ImGuiBridgePieces, ClipRectanglesBecomeScissors) {
    // The sevens are a marker that shows whether a refused rectangle wrote to the output.
    int32_t scissor[4] = {7, 7, 7, 7};
    EXPECT_FALSE(ImGuiBridge::clipToScissor(ImVec4(50, 10, 50, 90), ImVec2(0, 0), ImVec2(1, 1), scissor));
    EXPECT_FALSE(ImGuiBridge::clipToScissor(ImVec4(50, 10, 80, 10), ImVec2(0, 0), ImVec2(1, 1), scissor));
    EXPECT_EQ(scissor[0], 7) << "a rectangle without area leaves the scissor alone";
    // The input holds two corners, the output a position and a size. The display origin is
    // subtracted before scaling: x = (50 - 10) * 2 = 80, y = 10 * 2 = 20, width = (80 - 50) * 2 =
    // 60, height = (90 - 10) * 2 = 160.
    ASSERT_TRUE(ImGuiBridge::clipToScissor(ImVec4(50, 10, 80, 90), ImVec2(10, 0), ImVec2(2, 2), scissor));
    EXPECT_EQ(scissor[0], 80);
    EXPECT_EQ(scissor[1], 20);
    EXPECT_EQ(scissor[2], 60);
    EXPECT_EQ(scissor[3], 160);
}

TEST(ImGuiBridgePieces, DoublingTheWidthScalesWindows) {
    KestoTest::ImGuiTestContext imgui;
    imgui.beginFrame();
    ImGui::SetNextWindowPos(ImVec2(100, 50));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Scaled");
    ImGui::End();
    imgui.endFrame();
    // Called between frames, when the window already exists from the finished one.
    ImGuiBridge::scaleWindows(2.0f);
    ImGuiWindow* window = ImGui::FindWindowByName("Scaled");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Pos.x, 200.0f);
    EXPECT_FLOAT_EQ(window->Pos.y, 100.0f);
    EXPECT_FLOAT_EQ(window->Size.x, 600.0f);
    // Dear ImGui derives Size from SizeFull at the next Begin, so scaling Size alone would not
    // last.
    EXPECT_FLOAT_EQ(window->SizeFull.x, 600.0f);
}

TEST(ImGuiBridgePieces, BindingParametersStaySortedByName) {
    ImGuiTextureBinding binding;
    binding.setFloat("uMip", 2.0f);
    binding.setFloat("uLayer", 1.0f);
    // Setting a name again replaces its value, so two entries remain, and uLayer comes first
    // although it was added second.
    binding.setFloat("uMip", 3.0f);
    ASSERT_EQ(binding.parameters.size(), 2u);
    EXPECT_EQ(binding.parameters[0].name, "uLayer");
    EXPECT_EQ(binding.parameters[1].name, "uMip");
    float mip = 0;
    std::memcpy(&mip, &binding.parameters[1].value, 4);
    EXPECT_FLOAT_EQ(mip, 3.0f);
}

TEST(ImGuiBridgePieces, FormattingCutsToTheBuffer) {
    char buffer[1024];
    EXPECT_EQ(imguiFormat(buffer, "%s-%d", "a", 5), 3);
    EXPECT_STREQ(buffer, "a-5");
    const std::string longText(3000, 'x');
    // The result is the number of characters stored, 1024 minus the terminator, and not the 3000
    // that snprintf would report.
    EXPECT_EQ(imguiFormat(buffer, "%s", longText.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
}

// A mouse and keyboard set by hand: the pointer position, the touch (left button), the other
// buttons, the wheel and the text typed before this frame.
class DeskInput : public InputMgr {
public:
    void init() override {}
    void close() override {}
    void reset() override {}
    bool isTouching() override { return touching; }
    bool wasTouching() override { return wasTouchingBefore; }
    // The position is filled in even when no button is held, and the return value tells about the
    // button. This is what lets the pointer hover.
    bool getTouchPosition(int32_t& px, int32_t& py) override {
        px = x, py = y;
        return touching;
    }
    float getValue(int32_t device, int32_t code) override {
        if (device != InputDevice::kMouse) return 0.0f;
        if (code == InputCode::kPointerMiddle) return middle ? 1.0f : 0.0f;
        if (code == InputCode::kPointerRight) return right ? 1.0f : 0.0f;
        if (code == InputCode::kPointerWheel) return wheel;
        return 0.0f;
    }
    // The pointer stays valid until typed is changed, which frame() does after rendering.
    const char* getTypedText() override { return typed.c_str(); }

    int32_t x = 0, y = 0;
    bool touching = false, wasTouchingBefore = false, middle = false, right = false;
    float wheel = 0.0f;
    std::string typed;
};

class ImGuiBridgeFrame : public ::testing::Test {
protected:
    void SetUp() override { ImGuiBridge::init(); }
    void TearDown() override { ImGuiBridge::shutdown(); }
    // One debug-UI frame with a text field that asks for the keyboard focus; inside calls `during`
    // after the frame began.
    void frame(const std::function<void(const ImGuiIO&)>& during = nullptr) {
        ImGuiBridge::newFrame();
        if (during) during(ImGui::GetIO());
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("Typing");
        // Asks again until the field is active, because focus takes effect in a later frame. Once
        // it is active, the request stops.
        if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("field", text, sizeof text);
        ImGui::End();
        ImGuiBridge::render(nullptr);
        // Typed text belongs to one frame. Left in place, it would be entered again by the next
        // one.
        input.typed.clear();
    }

    DeskInput input;
    char text[32] = {};
};

TEST_F(ImGuiBridgeFrame, ThePointerMovesWithoutAButtonAndTheOtherButtonsAndTheWheelArrive) {
    input.x = 200, input.y = 120;
    input.right = true;
    // Beyond the limit, so it arrives as -1, while the 0.5 further down passes unchanged. In
    // MouseDown, index 1 is the right button and 2 the middle one.
    input.wheel = -3.0f;
    frame([](const ImGuiIO& io) {
        EXPECT_EQ(io.MousePos.x, 200.0f);
        EXPECT_EQ(io.MousePos.y, 120.0f);
        EXPECT_FALSE(io.MouseDown[0]);
        EXPECT_TRUE(io.MouseDown[1]);
        EXPECT_FALSE(io.MouseDown[2]);
        EXPECT_EQ(io.MouseWheel, -1.0f);
    });
    input.x = 210;
    input.right = false, input.middle = true;
    input.wheel = 0.5f;
    frame([](const ImGuiIO& io) {
        EXPECT_EQ(io.MousePos.x, 210.0f);
        EXPECT_FALSE(io.MouseDown[1]);
        EXPECT_TRUE(io.MouseDown[2]);
        EXPECT_EQ(io.MouseWheel, 0.5f);
    });
}

TEST_F(ImGuiBridgeFrame, TypedCharactersReachTheFieldBeingEdited) {
    frame(); // the field asks for the keyboard focus ...
    frame(); // ... takes it ...
    frame(); // ... and the next frame starts with the debug UI wanting the keys and text
    EXPECT_TRUE(input.debugWantsText);
    EXPECT_TRUE(input.debugCapturesKeyboard);
    // Two characters in three bytes of UTF-8, so the text has to be decoded before it is passed on
    // as characters.
    input.typed = "h\xc3\xa9";
    frame();
    input.typed = "!";
    frame();
    frame();
    EXPECT_STREQ(text, "h\xc3\xa9!");
}

} // namespace
