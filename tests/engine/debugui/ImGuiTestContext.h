#pragma once
// A Dear ImGui context of its own for one test: fonts built, a 1280x720 display, frames begun and
// ended by hand, nothing drawn.

#include <imgui.h>

namespace KestoTest {

class ImGuiTestContext {
public:
    ImGuiTestContext() {
        m_previous = ImGui::GetCurrentContext();
        m_context = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~ImGuiTestContext() {
        if (m_inFrame) ImGui::EndFrame();
        ImGui::DestroyContext(m_context);
        ImGui::SetCurrentContext(m_previous);
    }
    void beginFrame() {
        if (m_inFrame) ImGui::EndFrame();
        ImGui::NewFrame();
        m_inFrame = true;
    }
    void endFrame() {
        if (m_inFrame) ImGui::Render();
        m_inFrame = false;
    }

private:
    ImGuiContext* m_context = nullptr;
    ImGuiContext* m_previous = nullptr;
    bool m_inFrame = false;
};

} // namespace KestoTest
