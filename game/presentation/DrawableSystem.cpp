/*
 * Keeps a filter of drawable entities between activation and deactivation, and separately reserves
 * shared view pools from a level's palette. The pool functions are static and never touch the
 * filter, so they need no active system. The palette version settles on a manager once, then hands
 * each prototype to the single-prototype version, which decides whether a pool is wanted.
 */
#include "game/presentation/DrawableSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/TilesetCpt.h"
#include "game/world/LevelLayout.h"

using namespace Kesto;

bool DrawableSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("Drawable filter", 0);
    m_filter->addRequiredComponent(Component<DrawableCpt>::GetTypeId());
    return true;
}

bool DrawableSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void DrawableSystem::preparePooledDrawable(const Entity* prototype, DrawableManager& manager) {
    const DrawableCpt* drawable = prototype ? prototype->getComponent<DrawableCpt>() : nullptr;
    const auto* gd = drawable ? static_cast<const DrawableCptGD*>(drawable->getGD()) : nullptr;
    // Each lookup above falls through to null, so this one test covers a null prototype, a missing
    // DrawableCpt and a missing definition.
    if (!gd || !gd->useSharedPool) return;
    const TilesetCpt* tile = prototype->getComponent<TilesetCpt>();
    const int32_t rows = tile ? tile->getAtlasSize() : 1;
    // A tileset of 4 pictures with a poolSize of 10 asks for 4 rows of 10 views.
    manager.reservePool(prototype->getGDHash(), gd->nameHash, rows, gd->poolSize);
}

void DrawableSystem::preparePooledDrawables(const LevelLayout& palette, DrawableManager* manager) {
    DrawableManager* pools = manager ? manager : DrawableManager::get();
    if (!pools) return;
    const size_t count = palette.getPaletteCount();
    for (size_t i = 0; i < count; ++i) preparePooledDrawable(palette.getPalettePrototype(i), *pools);
}
