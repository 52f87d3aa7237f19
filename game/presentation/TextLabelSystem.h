#pragma once
// Starts the view of each text label whose entity joined, then runs every label's view each frame.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class TextLabelSystem : public GameSystem<TextLabelSystem> {
public:
    explicit TextLabelSystem(Kesto::World* world) : GameSystem<TextLabelSystem>(world, "TextLabelSystem") {}

    // "TextLabel filter": entities with a TextLabelCpt, newcomers kept.
    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override {}

    // The newcomers' views loaded and started, then every label's view executed with ms.
    void update(int64_t ms);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
