/*
 * Wraps ImGui windows and text so that debug output can also be captured as lines of text, with or
 * without an open ImGui frame. While a capture list is set, titles and texts are appended to it.
 */
#include "game/characters/ai/AIDebugUI.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Not owned: the list must outlive the capture, which ends by setting null.
std::vector<std::string>* s_capture = nullptr;

bool imguiFrameOpen() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context && context->WithinFrameScope;
}

} // namespace

bool isDebugUIFrameOpen() { return s_capture || imguiFrameOpen(); }

bool beginDebugWindow(const char* title) {
    if (s_capture) s_capture->push_back(std::string("[") + title + "]");
    // With no frame open, true still lets the caller produce its text for the capture.
    if (!imguiFrameOpen()) return s_capture != nullptr;
    return ImGui::Begin(title);
}

void endDebugWindow() {
    if (imguiFrameOpen()) ImGui::End();
}

// Lines are cut to 255 characters.
void debugText(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (s_capture) s_capture->push_back(line);
    if (imguiFrameOpen()) ImGui::TextUnformatted(line);
}

void setDebugTextCapture(std::vector<std::string>* lines) { s_capture = lines; }
