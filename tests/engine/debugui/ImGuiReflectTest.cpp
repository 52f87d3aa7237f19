// Reflected fields edited with widgets: what counts as a completed edit, and hidden sub-trees.

#include <gtest/gtest.h>

#include "ImGuiTestContext.h"
#include "engine/debugui/ImGuiReflect.h"

#include <imgui.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

// The order of the calls in reflect is the order in which fields are drawn. The tests index the
// drawn list by it: 0 is hp, 1 is on, 2 is label.
struct Fields {
    int32_t hp = 3;
    bool on = false;
    std::string label = "door";
    std::vector<int32_t> list{1, 2};
    float inner = 0.5f;
    void reflect(JReflect& j) {
        j.reflect(&hp, "hp");
        j.reflect(&on, "on");
        j.reflect(&label, "label");
        // Elements have no name of their own, so a null name is passed and they are listed by
        // index, as "[0]" and "[1]".
        reflectJsonVector(j, list, "list", [&](int32_t& v) { j.reflect(&v, nullptr); });
        j.beginObject("inner");
        j.reflect(&inner, "value");
        j.endObject("inner", false);
    }
};

// Draws the fields in a window for one frame with the mouse as given; answers the visitor.
struct Frame {
    std::vector<ImGuiReflect::Drawn> drawn;
    bool changed = false;
};

Frame drawFields(KestoTest::ImGuiTestContext& imgui, Fields& fields, ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    // The mouse is set before the frame begins, because NewFrame is where Dear ImGui compares it
    // with the previous frame to detect clicks.
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    imgui.beginFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 600));
    ImGui::Begin("fields");
    // A new visitor for each frame, so changed tells about this frame alone. What is being edited
    // or opened is remembered by the ImGui context.
    ImGuiReflect visitor;
    fields.reflect(visitor);
    ImGui::End();
    imgui.endFrame();
    return Frame{visitor.getDrawn(), visitor.changed};
}

ImVec2 centreOf(const Frame& frame, const std::string& name) {
    for (const auto& d : frame.drawn) {
        if (d.name == name) return ImVec2((d.x0 + d.x1) * 0.5f, (d.y0 + d.y1) * 0.5f);
    }
    ADD_FAILURE() << name << " was not drawn";
    // A point outside the window, so clicks that follow a failed lookup do not land on a field by
    // chance.
    return ImVec2(-1, -1);
}

TEST(ImGuiReflect, ToggledCheckboxAndLeftInputFieldCountAsEdits) {
    KestoTest::ImGuiTestContext imgui;
    Fields fields;
    // Inside the 600x600 window near its corner, used where the mouse should touch no field.
    const ImVec2 away(590, 590);
    Frame f = drawFields(imgui, fields, away, false);
    std::vector<std::string> names;
    for (const auto& d : f.drawn) names.push_back(d.name);
    // The closed nodes hide their fields.
    EXPECT_EQ(names, (std::vector<std::string>{"hp", "on", "label", "list", "inner"}));
    EXPECT_FALSE(f.changed);

    const ImVec2 box = centreOf(f, "on");
    const ImVec2 checkbox(f.drawn[1].x0 + 6.0f, box.y);
    // A click takes two frames, pressed and then released, and the checkbox toggles on release.
    // The second frame is therefore the one that reports the change.
    drawFields(imgui, fields, checkbox, true);
    f = drawFields(imgui, fields, checkbox, false);
    EXPECT_TRUE(fields.on);
    EXPECT_TRUE(f.changed);

    // Typing into "hp" changes the field at once; the edit counts when the field is left.
    const ImVec2 hp(f.drawn[0].x0 + 10.0f, centreOf(f, "hp").y);
    drawFields(imgui, fields, hp, true);
    f = drawFields(imgui, fields, hp, false);
    ImGui::GetIO().AddInputCharacter('7');
    f = drawFields(imgui, fields, hp, false);
    // The result depends on the caret or selection left by the click, so the test asks just
    // whether the value moved away from 3.
    EXPECT_NE(fields.hp, 3);
    EXPECT_FALSE(f.changed) << "still editing";
    int reported = 0;
    // The mouse is pressed in the first frame and released in the others. Summing over three
    // frames accepts the report in whichever one it comes, but not twice.
    for (int i = 0; i < 3; ++i) {
        f = drawFields(imgui, fields, away, i == 0);
        reported += f.changed;
    }
    EXPECT_EQ(reported, 1) << "the click elsewhere ends the edit";

    // Opening "list" shows its elements.
    const ImVec2 list = centreOf(f, "list");
    drawFields(imgui, fields, list, true);
    f = drawFields(imgui, fields, list, false);
    names.clear();
    for (const auto& d : f.drawn) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"hp", "on", "label", "list", "[0]", "[1]", "inner"}));
}

TEST(ImGuiReflect, LeavingAnEditedTextFieldIsReportedOnce) {
    KestoTest::ImGuiTestContext imgui;
    Fields fields;
    const ImVec2 away(590, 590);
    Frame f = drawFields(imgui, fields, away, false);
    // Aims near the left end of the rectangle, inside the edit box, since Dear ImGui puts the
    // label to the right of it.
    const ImVec2 label(f.drawn[2].x0 + 10.0f, centreOf(f, "label").y);
    drawFields(imgui, fields, label, true);
    drawFields(imgui, fields, label, false);
    ImGui::GetIO().AddInputCharacter('s');
    f = drawFields(imgui, fields, label, false);
    EXPECT_NE(fields.label, "door");
    EXPECT_FALSE(f.changed);
    int reported = 0;
    // Counts as above: one click outside the field, then two idle frames that must not repeat the
    // report.
    for (int i = 0; i < 3; ++i) reported += drawFields(imgui, fields, away, i == 0).changed;
    EXPECT_EQ(reported, 1);
}

} // namespace
