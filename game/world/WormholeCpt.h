#pragma once
// A wormhole's cell data, kept in the level: the destination cell and the entry direction, and
// whether the wormhole is still open.

#include "engine/reflection/JReflect.h"
#include "game/world/EditorComponents.h"
#include "game/world/GameComponent.h"

#include <cstdint>

struct WormholeState {
    WormholeState() { destinationRef.column = destinationRef.row = -1; }
    // The destination cell; (-1, -1) for none.
    EntityRef destinationRef;
    // The entry direction (LEFT 0, RIGHT 1, UP 2, DOWN 3, NONE 4).
    int32_t direction = 4;
    // Cleared when the glitch zone closes the wormhole.
    bool m_active = true;
};

class WormholeCpt : public GameComponent<WormholeCpt, WormholeState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "WormholeCpt"; }

    // Destination (-1, -1) and direction NONE.
    void reset() override {
        destinationRef.column = destinationRef.row = -1;
        direction = 4;
    }
    // "destinationRef" ({"x", "y"}) then "direction".
    void reflect(Kesto::JReflect& visitor) override {
        int32_t xy[2] = {destinationRef.column, destinationRef.row};
        visitor.reflectInt2(xy, "destinationRef");
        destinationRef.column = xy[0];
        destinationRef.row = xy[1];
        visitor.reflect(&direction, "direction");
    }
};
GULPER_COMPONENT_GD(WormholeCpt, ::Kesto::ComponentGD<WormholeCpt>)
