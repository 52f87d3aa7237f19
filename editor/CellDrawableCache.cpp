/*
 * Builds the editor's drawable views, keeps them by template hash and hands out borrowed pointers
 * to them. Registration finds the drawable hashes in an entity's definition, makes started views
 * through the drawable manager's factory and inserts them into two vectors sorted by key, which
 * the lookups bisect. Content has to be registered before getView can find it, and a pointer
 * obtained here must not be used after clear.
 */
#include "editor/CellDrawableCache.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityGD.h"
#include "engine/sprites/Drawable.h"
#include "game/level/PaletteElement.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/TilesetCpt.h"
#include "game/world/EditorComponents.h"

#include <algorithm>

using namespace Kesto;

namespace {

// The editor drawables of the entity: its cell component's definition, else its template's.
const EditorCellCptGD* editorDefinition(const Entity* entity) {
    // A cell component without a definition of this type does not end the search: the template is
    // tried next.
    if (const auto* cell = entity->getComponent<EditorCellCpt>()) {
        if (const auto* gd = dynamic_cast<const EditorCellCptGD*>(cell->getGD())) return gd;
    }
    const EntityGD* gd = entity->getGD();
    return gd ? dynamic_cast<const EditorCellCptGD*>(gd->findComponentGD(Component<EditorCellCpt>::GetTypeId())) : nullptr;
}

// The number of tile variations of the entity's tileset (1 without one).
int32_t variationCount(const Entity* entity) {
    if (const auto* tile = entity->getComponent<TilesetCpt>()) return tile->getAtlasSize();
    const EntityGD* gd = entity->getGD();
    const auto* tileGD = gd ? dynamic_cast<const TilesetCptGD*>(gd->findComponentGD(Component<TilesetCpt>::GetTypeId())) : nullptr;
    return tileGD ? tileGD->atlasSize : 1;
}

// The two overloads let lowerBound search both lists, whose items hold the key in different
// places.
template <class Item>
uint32_t keyOf(const Item& item) {
    return item.key;
}
template <class Item>
uint32_t keyOf(const std::pair<uint32_t, Item>& item) {
    return item.first;
}

// The caller owns the returned view and releases it with deleteView. Null means the factory gave
// no view for the hash.
GameElement* makeView(uint32_t drawableHash, int32_t state) {
    GameElement* view = createDrawableView(drawableHash, DrawableManager::getViewFactory());
    if (!view) return nullptr;
    view->load();
    view->start();
    view->setState(state);
    return view;
}

void deleteView(GameElement* view) {
    if (!view) return;
    view->stop();
    view->unload();
    delete view;
}

// Gives the first item whose key is not below the one sought, which is either the match or the
// place to insert. With keys 3 and 8, a search for 5 yields the item of 8, so callers must compare
// the key themselves.
template <class List>
auto lowerBound(List& list, uint32_t key) {
    return std::lower_bound(list.begin(), list.end(), key, [](const auto& item, uint32_t k) { return keyOf(item) < k; });
}

} // namespace

void CellDrawableCache::registerCellDrawables(const Entity* entity) {
    if (!entity) return;
    const EditorCellCptGD* gd = editorDefinition(entity);
    if (!gd) return;
    const uint32_t key = entity->getGDHash();

    // This position is reused for the insertion below, which holds because m_entries is not
    // changed in between.
    auto entry = lowerBound(m_entries, key);
    if (gd->drawable != 0 && (entry == m_entries.end() || entry->key != key)) {
        int32_t count = variationCount(entity);
        if (count < 1 || count > kMaxVariations) {
            const int32_t kept = std::clamp(count, 1, kMaxVariations);
            printText("[editor] a tileset of %d variations: %d views are made for its cells\n", count, kept);
            count = kept;
        }
        Entry made;
        made.key = key;
        for (int32_t i = 0; i < count; ++i) {
            GameElement* view = makeView(gd->drawable, i);
            // Stopping at the first failure leaves no gaps, so index i in the list still means
            // state i.
            if (!view) break;
            made.views.push_back(view);
        }
        // Without the drawable nothing is kept: a later registration tries again.
        if (!made.views.empty()) m_entries.insert(entry, std::move(made));
    }

    // Handled apart from the variations, so a template that defines a cursor drawable alone still
    // gets its view.
    auto cursor = lowerBound(m_cursors, key);
    if (gd->cursorDrawable != 0 && (cursor == m_cursors.end() || cursor->first != key)) {
        if (GameElement* view = makeView(gd->cursorDrawable, 0)) m_cursors.insert(cursor, {key, view});
    }
}

void CellDrawableCache::registerPaletteDrawables(const std::vector<PaletteElement*>& palette) {
    for (const PaletteElement* element : palette) {
        if (element) registerCellDrawables(element->getPrototype());
    }
}

const std::vector<GameElement*>* CellDrawableCache::findVariations(uint32_t templateHash) const {
    auto entry = lowerBound(m_entries, templateHash);
    return entry == m_entries.end() || entry->key != templateHash ? nullptr : &entry->views;
}

GameElement* CellDrawableCache::getView(const Entity* entity, bool wantCursor) const {
    if (!entity) return nullptr;
    const uint32_t key = entity->getGDHash();
    // A cursor that was never made falls through to the variation view.
    if (wantCursor) {
        auto cursor = lowerBound(m_cursors, key);
        if (cursor != m_cursors.end() && cursor->first == key) return cursor->second;
    }
    const std::vector<GameElement*>* views = findVariations(key);
    if (!views || views->empty()) return nullptr;
    const auto* tile = entity->getComponent<TilesetCpt>();
    const int32_t variant = tile ? tile->atlasState : 0;
    // With 4 views, variant 2 gives the third view, while 6 or -1 gives the first.
    return variant >= 0 && static_cast<size_t>(variant) < views->size() ? (*views)[static_cast<size_t>(variant)]
                                                                        : views->front();
}

// Both lists are emptied after the deletions, so the destructor finds nothing left to delete after
// an explicit call.
void CellDrawableCache::clear() {
    for (Entry& entry : m_entries) {
        for (GameElement* view : entry.views) deleteView(view);
    }
    m_entries.clear();
    for (auto& cursor : m_cursors) deleteView(cursor.second);
    m_cursors.clear();
}
