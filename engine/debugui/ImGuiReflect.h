#pragma once
// A reflection visitor that edits fields in place with Dear ImGui widgets: numbers, booleans and
// strings become input fields, objects and arrays tree nodes. Component inspectors run a
// component's reflect operation through it, so every reflected field is editable.

#include "engine/reflection/JReflect.h"

#include <string>
#include <vector>

namespace Kesto {

class ImGuiReflect : public JReflect {
public:
    ImGuiReflect() : JReflect(false) {}

    KESTO_JREFLECT_OVERRIDES;

    // Whether an edit was completed during the visit: a checkbox toggled, or an input field left
    // after its value was edited (the field itself follows every keystroke).
    bool changed = false;

    // Where each field widget was drawn (screen rectangle), in visiting order.
    struct Drawn {
        std::string name;
        float x0, y0, x1, y1;
    };
    const std::vector<Drawn>& getDrawn() const { return m_drawn; }

private:
    // Whether the widgets of the current level are shown (every enclosing node open).
    bool visible() const { return m_hidden == 0; }
    // The label of a field: its name, or "[i]" for an array element.
    std::string label(const char* name) const;
    void note(const std::string& name);
    bool open(const char* name);
    void close();

    // One entry per open object or array: drawn flat, an open tree node, or hidden.
    enum Level : uint8_t { kFlat,
                           kOpen,
                           kClosed };
    std::vector<Level> m_levels;
    std::vector<bool> m_elementPushed;
    uint32_t m_hidden = 0;
    std::vector<uint32_t> m_elements;
    std::vector<Drawn> m_drawn;
};

} // namespace Kesto
