#pragma once
// Plays the icon popups of every entity once a frame and deletes each popup that has finished.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class PopUpSystem : public GameSystem<PopUpSystem> {
public:
    explicit PopUpSystem(Kesto::World* world) : GameSystem<PopUpSystem>(world, "PopUpSystem") {}

    // "Icon PopUp filter": PopUpMgrCpt and TransformCpt on active, culled entities.
    bool userActivate() override;
    bool userDeactivate() override;

    // One popup of each entity played with the game engine's frame time (PopUpMgrCpt::play).
    void update(int64_t gameTime);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
