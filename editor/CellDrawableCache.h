#pragma once
// The drawable views the editor paints cell contents with, kept per content type (the template hash
// of the cell's entity): one view per tile variation of the content's "drawable", view i in state i,
// and one view of its "cursorDrawable". The cache owns its views.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kesto {
class Entity;
class GameElement;
} // namespace Kesto
class PaletteElement;

class CellDrawableCache {
public:
    // The variations made for one content at most; a tileset asking for more gets this many.
    static constexpr int32_t kMaxVariations = 256;

    CellDrawableCache() = default;
    ~CellDrawableCache() { clear(); }
    CellDrawableCache(const CellDrawableCache&) = delete;
    CellDrawableCache& operator=(const CellDrawableCache&) = delete;

    // For an entity whose template (or cell component) defines editor drawables: its variation views
    // ("atlasSize" of its tileset, 1 without one, brought to 1 to kMaxVariations with a message) and
    // its cursor view, each made once per template. Nothing is kept of a drawable no repository has.
    void registerCellDrawables(const Kesto::Entity* entity);
    // registerCellDrawables for the prototype of every palette element.
    void registerPaletteDrawables(const std::vector<PaletteElement*>& palette);
    // The cursor view when asked for and made; otherwise the variation view of the entity's current
    // tile variant (0 without a tileset; the first view for a variant the content does not have).
    // Null when nothing was made for the entity's template.
    Kesto::GameElement* getView(const Kesto::Entity* entity, bool wantCursor) const;
    // Stops, unloads and deletes every view, once.
    void clear();

    size_t getEntryCount() const { return m_entries.size(); }
    size_t getCursorCount() const { return m_cursors.size(); }
    // The variation views of a template, or null.
    const std::vector<Kesto::GameElement*>* findVariations(uint32_t templateHash) const;

private:
    struct Entry {
        uint32_t key = 0;
        std::vector<Kesto::GameElement*> views;
    };

    std::vector<Entry> m_entries;                                    // sorted by key
    std::vector<std::pair<uint32_t, Kesto::GameElement*>> m_cursors; // sorted by key
};
