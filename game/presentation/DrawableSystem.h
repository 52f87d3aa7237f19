#pragma once
// The system of the entities' 2D views: its filter of every entity with a DrawableCpt, and the
// reservation of the shared view pools when a level loads.

#include "game/presentation/DrawableCpt.h"
#include "game/world/GameComponent.h"

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class DrawableManager;
class LevelLayout;

class DrawableSystem : public GameSystem<DrawableSystem> {
public:
    explicit DrawableSystem(Kesto::World* world) : GameSystem<DrawableSystem>(world, "DrawableSystem") {}

    // "Drawable filter": every entity with a DrawableCpt.
    bool userActivate() override;
    bool userDeactivate() override;
    Kesto::EntityFilter* getFilter() const { return m_filter; }

    // Before a level's entities are made: for each palette entry whose first prototype has a
    // DrawableCpt with "useSharedPool", reserves its template's pool in the manager (the global
    // one when none is given): one row per picture of its tileset ("atlasSize", 1 without one) of
    // "poolSize" views of its drawable.
    static void preparePooledDrawables(const LevelLayout& palette, DrawableManager* manager = nullptr);
    // The same for one prototype.
    static void preparePooledDrawable(const Kesto::Entity* prototype, DrawableManager& manager);

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
