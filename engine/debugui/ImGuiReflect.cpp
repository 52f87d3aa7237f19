/*
 * Turns one reflection pass into ImGui widgets bound directly to the visited fields, so edits land
 * in the object as they are made. The begin and end calls keep a stack of levels and a count of
 * the hidden ones; while that count is above zero, field visits draw nothing and leave the values
 * alone. Every begin call needs its matching end call, or ImGui's tree and id stacks go out of
 * balance. Completed edits accumulate in the changed flag, which is not cleared here.
 */
#include "engine/debugui/ImGuiReflect.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace Kesto {

// An unnamed field takes the index of the innermost open element, so index 3 gives "[3]"; outside
// any element the text is "[0]".
std::string ImGuiReflect::label(const char* name) const {
    if (name && *name) return name;
    return "[" + std::to_string(m_elements.empty() ? 0u : m_elements.back()) + "]";
}

// Reads the rectangle of the last submitted ImGui item, so it must run right after the widget and
// before another one is drawn.
void ImGuiReflect::note(const std::string& name) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    m_drawn.push_back(Drawn{name, a.x, a.y, b.x, b.y});
}

bool ImGuiReflect::open(const char* name) {
    if (!visible()) {
        m_levels.push_back(kClosed);
        ++m_hidden;
        return false;
    }
    // An unnamed object (the component itself, an array element) is drawn flat.
    if (!name || !*name) {
        m_levels.push_back(kFlat);
        return true;
    }
    const bool shown = ImGui::TreeNode(name);
    note(name);
    m_levels.push_back(shown ? kOpen : kClosed);
    // A collapsed node and each level opened beneath it add one, and close takes it back: one
    // object inside a collapsed node moves the count 1, 2, 1, 0.
    if (!shown) ++m_hidden;
    return shown;
}

void ImGuiReflect::close() {
    if (m_levels.empty()) return;
    if (m_levels.back() == kOpen) ImGui::TreePop();
    else if (m_levels.back() == kClosed) --m_hidden;
    m_levels.pop_back();
}

void ImGuiReflect::reflect(int32_t* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    ImGui::InputInt(text.c_str(), v);
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    note(text);
}

void ImGuiReflect::reflect(uint32_t* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    ImGui::InputScalar(text.c_str(), ImGuiDataType_U32, v);
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    note(text);
}

void ImGuiReflect::reflect(float* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    ImGui::InputFloat(text.c_str(), v, 0.0f, 0.0f, "%.4f");
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    note(text);
}

void ImGuiReflect::reflect(bool* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    changed |= ImGui::Checkbox(text.c_str(), v);
    note(text);
}

void ImGuiReflect::reflect(int64_t* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    ImGui::InputScalar(text.c_str(), ImGuiDataType_S64, v);
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    note(text);
}

void ImGuiReflect::reflect(uint64_t* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    ImGui::InputScalar(text.c_str(), ImGuiDataType_U64, v);
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    note(text);
}

void ImGuiReflect::reflect(std::string* v, const char* name) {
    if (!visible()) return;
    const std::string text = label(name);
    // The zero filling terminates the copied text and leaves room for typing: a 10-character
    // string gets 266 bytes.
    std::vector<char> buffer(std::max<size_t>(256, v->size() + 256), '\0');
    std::memcpy(buffer.data(), v->data(), v->size());
    if (ImGui::InputText(text.c_str(), buffer.data(), buffer.size())) *v = buffer.data();
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    note(text);
}

bool ImGuiReflect::beginArray(const char* name, uint32_t* count) {
    (void)count;
    const std::string text = label(name);
    // Passing the label rather than the raw name gives an unnamed array its own "[i]" node, where
    // open would draw it flat.
    return open(text.c_str());
}

void ImGuiReflect::endArray(const char*) { close(); }

bool ImGuiReflect::beginObject(const char* name) { return open(name); }

void ImGuiReflect::endObject(const char*, bool) { close(); }

void ImGuiReflect::beginElement(uint32_t index) {
    m_elements.push_back(index);
    if (visible()) ImGui::PushID(static_cast<int>(index));
    // Remembered so that endElement pops an id exactly when one was pushed.
    m_elementPushed.push_back(visible());
}

bool ImGuiReflect::endElement() {
    if (!m_elementPushed.empty()) {
        if (m_elementPushed.back()) ImGui::PopID();
        m_elementPushed.pop_back();
    }
    if (!m_elements.empty()) m_elements.pop_back();
    return true;
}

} // namespace Kesto
