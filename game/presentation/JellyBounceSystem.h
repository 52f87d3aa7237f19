#pragma once
// Runs the jelly envelopes of the maze cubes once a frame: each active cube with a JellyBounceCpt
// gets its height from the product of its envelopes and its colour faded towards rest; finished
// envelopes are dropped, and a cube whose envelopes are all done and whose colour is back at rest
// loses the component.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}
class CubeJellyCpt;
class JellyBounceCpt;
class JellyBounceCptGD;

class JellyBounceSystem : public GameSystem<JellyBounceSystem> {
public:
    explicit JellyBounceSystem(Kesto::World* world) : GameSystem<JellyBounceSystem>(world, "JellyBounceSystem") {}

    // "Jelly FX Filter": JellyBounceCpt, CubeJellyCpt and the tag Active.
    bool userActivate() override;
    bool userDeactivate() override;

    // One frame of dt ms.
    void update(int64_t dt);

    // One cube's frame: its height and colour; answers whether the component is done (no envelope
    // left and the colour at rest).
    static bool updateCube(JellyBounceCpt& bounce, const JellyBounceCptGD* gd, CubeJellyCpt& cube, int32_t dt);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
