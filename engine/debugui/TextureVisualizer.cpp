/*
 * Keeps textures in one flat list, with groups stored only as names and entry counts, and draws
 * them each frame either as a grid or as one focused image. The focused index selects the view:
 * clicking a thumbnail sets it, and clicking the large image resets it to -1. Both views write the
 * mip and layer parameters into an entry before handing that same entry to ImGui as the texture
 * id. Entries must be added in group order, since a new one counts towards the last group.
 */
#include "engine/debugui/TextureVisualizer.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureFormat.h"

#include <imgui.h>

#include <algorithm>

namespace Kesto {

// The unnamed first group lets addEntry use the last group before addGroup was ever called;
// drawGrid gives it no heading.
TextureVisualizer::TextureVisualizer() { m_groups.emplace_back("", 0); }

TextureVisualizer::~TextureVisualizer() = default;

TextureVisualizer::Entry& TextureVisualizer::addEntry(Texture* texture, const char* label, const char* information) {
    Entry& entry = m_entries.emplaceBack();
    entry.texture = texture;
    entry.label = label ? label : "";
    entry.information = information ? information : "";
    ++m_groups.back().second;
    return entry;
}

void TextureVisualizer::addGroup(const char* name) { m_groups.emplace_back(name ? name : "", 0); }

// The height is fixed and the width follows the aspect ratio: 512x256 at size 100 gives 200x100. A
// zero height gives width 0 instead of a division by zero.
void TextureVisualizer::thumbnailSize(uint32_t width, uint32_t height, int32_t size, float& outWidth, float& outHeight) {
    outHeight = static_cast<float>(size);
    outWidth = height > 0 ? static_cast<float>(width) * static_cast<float>(size) / static_cast<float>(height) : 0.0f;
}

// Level 7 of a texture with 4 mips becomes 3; a mip count of 0 still gives level 0.
int32_t TextureVisualizer::limitMip(int32_t level, int32_t mipCount) { return std::clamp(level, 0, std::max(mipCount - 1, 0)); }

// A 256-texel texture shown 512 units wide gives a side of 64. With the pointer at 500 the corner
// would be 468, but is held at 448 so that the square stays inside the image. When the square is
// larger than the image, the inner max keeps the upper bound at 0, as std::clamp needs bounds in
// order.
void TextureVisualizer::zoomSquare(float px, float py, float dw, float dh, uint32_t width, float& a, float& b, float& w) {
    w = width > 0 ? 32.0f / static_cast<float>(width) * dw : dw;
    a = std::clamp(px - w / 2.0f, 0.0f, std::max(dw - w, 0.0f));
    b = std::clamp(py - w / 2.0f, 0.0f, std::max(dh - w, 0.0f));
}

void TextureVisualizer::applyParameters(Entry& entry) {
    if (!entry.texture) return;
    if (!m_mipParameter.empty())
        entry.setFloat(m_mipParameter.c_str(), static_cast<float>(limitMip(m_mipLevel, entry.texture->getMipCount())));
    entry.setFloat("uLayer", static_cast<float>(m_layer));
}

void TextureVisualizer::tooltip(const Entry& entry) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(entry.label.c_str());
    const ImVec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    if (entry.texture) {
        ImGui::TextColored(grey, "%dx%d", entry.texture->getWidth(), entry.texture->getHeight());
        ImGui::TextColored(grey, "%s", textureFormatName(entry.texture->getFormat()));
    }
    if (!entry.information.empty()) ImGui::TextColored(grey, "%s", entry.information.c_str());
    ImGui::EndTooltip();
}

void TextureVisualizer::draw(bool* openFlag, const ImVec2& windowSize, int32_t windowFlags) {
    // Cleared before the early return below, so a collapsed window reports no menus or settings
    // from an earlier frame.
    m_shownMenus.clear();
    m_shownSettings.clear();
    ImGui::SetNextWindowBgAlpha(0.65f);
    ImGui::SetNextWindowSize(windowSize, ImGuiCond_Always);
    if (!ImGui::Begin(m_title.c_str(), openFlag, windowFlags)) {
        // ImGui requires End for every Begin, even one that returned false.
        ImGui::End();
        return;
    }
    if (ImGui::BeginMenuBar()) {
        m_shownMenus.push_back("Settings");
        if (ImGui::BeginMenu("Settings")) {
            ImGui::DragInt("Thumbnail Size", &m_thumbnailSize, 1.0f, 0, 0, "%d");
            ImGui::Checkbox("Zoom On Hover", &m_zoomOnHover);
            m_shownSettings = {"Thumbnail Size", "Zoom On Hover"};
            // The mip and layer sliders take their ranges from the focused texture, so they are
            // left out in the grid view.
            if (validFocus() && m_entries[uint64_t(m_focused)].texture) {
                Texture* texture = m_entries[uint64_t(m_focused)].texture;
                ImGui::SliderInt("Mip Level", &m_mipLevel, 0, std::max(texture->getMipCount() - 1, 0), "%d");
                ImGui::SliderInt("Layer", &m_layer, 0, std::max(texture->getDepth() - 1, 0), "%d");
                m_shownSettings.push_back("Mip Level");
                m_shownSettings.push_back("Layer");
            }
            ImGui::EndMenu();
        }
        if (m_textureMenu && validFocus()) {
            m_shownMenus.push_back("Texture");
            if (ImGui::BeginMenu("Texture")) {
                m_textureMenu(m_entries[uint64_t(m_focused)].texture);
                ImGui::EndMenu();
            }
        }
        ImGui::EndMenuBar();
    }
    if (validFocus()) drawFocused();
    else drawGrid();
    ImGui::End();
}

void TextureVisualizer::drawGrid() {
    // Puts the grid back where it was when a thumbnail was clicked. It is applied once, then
    // zeroed so that the user can scroll freely; zero means there is nothing to restore.
    if (m_savedScroll != 0.0f) {
        ImGui::SetScrollY(m_savedScroll);
        m_savedScroll = 0.0f;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    uint64_t index = 0;
    for (const auto& [name, count] : m_groups) {
        if (!name.empty()) {
            ImGui::Separator();
            ImGui::TextUnformatted(name.c_str());
        }
        float rowWidth = 0.0f;
        const float available = ImGui::GetContentRegionAvail().x;
        // The index runs on across groups and also advances past entries without a texture, so it
        // keeps matching the position in the entry list that the focus uses.
        for (uint32_t i = 0; i < count && index < m_entries.size(); ++i, ++index) {
            Entry& entry = m_entries[index];
            if (!entry.texture) continue;
            applyParameters(entry);
            float width = 0.0f, height = 0.0f;
            thumbnailSize(entry.texture->getWidth(), entry.texture->getHeight(), m_thumbnailSize, width, height);
            // With 350 units available, thumbnails 100 wide and a spacing of 8, the row width
            // grows 110, 220, 330; a fourth would reach 430, so it starts a new row.
            if (i > 0 && rowWidth + width < available) {
                ImGui::SameLine();
            } else {
                rowWidth = 0.0f;
            }
            rowWidth += width + style.ItemSpacing.x + 2.0f;
            ImGui::PushID(static_cast<int>(index));
            if (ImGui::ImageButton(static_cast<ImGuiTextureBinding*>(&entry), ImVec2(width, height), ImVec2(0, 0),
                                   ImVec2(1, 1), 1, ImVec4(0, 0, 0, 1), ImVec4(1, 1, 1, 1))) {
                m_focused = static_cast<int32_t>(index);
                m_savedScroll = ImGui::GetScrollY();
            }
            if (ImGui::IsItemHovered()) tooltip(entry);
            ImGui::PopID();
        }
    }
}

void TextureVisualizer::drawFocused() {
    Entry& entry = m_entries[uint64_t(m_focused)];
    Texture* texture = entry.texture;
    // Guards the divisions by width and height below. Dropping the focus brings the grid back on
    // the next frame.
    if (!texture || texture->getWidth() == 0 || texture->getHeight() == 0) {
        m_focused = -1;
        return;
    }
    applyParameters(entry);
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const float tw = texture->getWidth(), th = texture->getHeight();
    // The longer side fills the available space: in 400x300, a 200x100 texture is drawn 400x200
    // and a 100x200 one 150x300.
    ImVec2 size = tw > th ? ImVec2(available.x, available.x * th / tw) : ImVec2(available.y * tw / th, available.y);
    // Taken before the button is submitted, because that moves the cursor; the pointer position is
    // measured from here.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    if (ImGui::ImageButton(static_cast<ImGuiTextureBinding*>(&entry), size, ImVec2(0, 0), ImVec2(1, 1), 1,
                           ImVec4(0, 0, 0, 1), ImVec4(1, 1, 1, 1))) {
        m_focused = -1;
        return;
    }
    if (!m_zoomOnHover || !ImGui::IsItemHovered()) return;
    tooltip(entry);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float px = mouse.x - origin.x, py = mouse.y - origin.y;
    float a = 0, b = 0, w = 0;
    zoomSquare(px, py, size.x, size.y, texture->getWidth(), a, b, w);
    ImGui::BeginTooltip();
    ImGui::TextUnformatted("Focus:");
    // Converts display units back to texels: a corner at 448 in a 256-texel texture shown 512 wide
    // reads 224. The image below uses the same corner as a fraction, 0.875.
    ImGui::Text("Min: (%.2f, %.2f)", a * tw / size.x, b * th / size.y);
    ImGui::Text("Max: (%.2f, %.2f)", (a + w) * tw / size.x, (b + w) * th / size.y);
    ImGui::Image(static_cast<ImGuiTextureBinding*>(&entry), ImVec2(128, 128), ImVec2(a / size.x, b / size.y),
                 ImVec2((a + w) / size.x, (b + w) / size.y), ImVec4(1, 1, 1, 1), ImVec4(1, 1, 1, 128.0f / 255.0f));
    ImGui::EndTooltip();
    if (m_texelCallback) {
        // The callback gets coordinates in the selected mip, not in the full-size texture: 256
        // texels at mip 2 leave 64, so a pointer halfway across gives x 32.
        const int32_t m = limitMip(m_mipLevel, texture->getMipCount());
        const int32_t mw = std::max(texture->getWidth() >> m, 1), mh = std::max(texture->getHeight() >> m, 1);
        const int32_t x = std::clamp(static_cast<int32_t>(px / size.x * static_cast<float>(mw)), 0, mw - 1);
        // Rows count from the bottom: with 64 rows, the top edge gives 63, and the bottom edge
        // gives -1, which the clamp raises to 0.
        const int32_t y = std::clamp(static_cast<int32_t>(static_cast<float>(mh) - 1.0f - py / size.y * static_cast<float>(mh)), 0,
                                     mh - 1);
        m_texelCallback(texture, x, y, m);
    }
}

} // namespace Kesto
