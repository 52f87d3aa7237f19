#pragma once
// A debug window, "Texture Visualizer", that shows textures as a grid of thumbnails in named
// groups, focuses one at the window's size with a chosen mip level and layer, and zooms into a
// 32-texel square under the pointer.

#include "engine/core/debug/PersistentVector.h"
#include "engine/graphics/ImGuiBridge.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ImVec2;

namespace Kesto {

class Texture;

class TextureVisualizer {
public:
    // A listed texture: its binding (so the entry itself is the texture id), a label and extra text.
    struct Entry : ImGuiTextureBinding {
        std::string label;
        std::string information;
    };

    TextureVisualizer();
    ~TextureVisualizer();
    TextureVisualizer(const TextureVisualizer&) = delete;
    TextureVisualizer& operator=(const TextureVisualizer&) = delete;

    // Draws the window for one frame.
    void draw(bool* openFlag, const ImVec2& windowSize, int32_t windowFlags);

    // Appends an entry to the last group; addGroup starts a new group.
    Entry& addEntry(Texture* texture, const char* label, const char* information = "");
    void addGroup(const char* name);

    void setFocused(int32_t index) { m_focused = index; }
    int32_t getFocused() const { return m_focused; }
    void setMipLevel(int32_t level) { m_mipLevel = level; }
    void setLayer(int32_t layer) { m_layer = layer; }
    void setThumbnailSize(int32_t size) { m_thumbnailSize = size; }
    void setMipParameterName(const char* name) { m_mipParameter = name ? name : ""; }
    void setTextureMenuCallback(std::function<void(Texture*)> callback) { m_textureMenu = std::move(callback); }
    void setTexelCallback(std::function<void(Texture*, int32_t, int32_t, int32_t)> callback) {
        m_texelCallback = std::move(callback);
    }
    uint64_t getEntryCount() const { return m_entries.size(); }
    Entry& getEntry(uint64_t index) { return m_entries[index]; }
    // Menus the last draw showed in its menu bar, in order.
    const std::vector<std::string>& getShownMenus() const { return m_shownMenus; }
    // Items the last draw showed in the "Settings" menu, when it was open.
    const std::vector<std::string>& getShownSettings() const { return m_shownSettings; }

    // Width and height of a thumbnail `size` pixels high.
    static void thumbnailSize(uint32_t width, uint32_t height, int32_t size, float& outWidth, float& outHeight);
    // The mip level passed to a texture of `mipCount` mips.
    static int32_t limitMip(int32_t level, int32_t mipCount);
    // The zoom square's corner (a, b) and side w, in display units, for a pointer at (px, py)
    // relative to an image of display size (dw, dh) showing a texture `width` texels wide.
    static void zoomSquare(float px, float py, float dw, float dh, uint32_t width, float& a, float& b, float& w);

private:
    bool validFocus() const { return m_focused >= 0 && uint64_t(m_focused) < m_entries.size(); }
    void applyParameters(Entry& entry);
    void tooltip(const Entry& entry);
    void drawGrid();
    void drawFocused();

    PersistentVector<Entry, 64> m_entries;
    std::vector<std::pair<std::string, uint32_t>> m_groups;
    int32_t m_focused = -1;
    int32_t m_mipLevel = 0;
    int32_t m_layer = 0;
    int32_t m_thumbnailSize = 100;
    float m_savedScroll = 0.0f;
    bool m_zoomOnHover = true;
    std::string m_title = "Texture Visualizer";
    std::string m_mipParameter;
    std::function<void(Texture*)> m_textureMenu;
    std::function<void(Texture*, int32_t, int32_t, int32_t)> m_texelCallback;
    std::vector<std::string> m_shownMenus;
    std::vector<std::string> m_shownSettings;
};

} // namespace Kesto
