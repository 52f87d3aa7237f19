#pragma once
// Steers the characters of the players sitting at this device: once a frame, for each character
// with a LocalPlayerControllerCpt, the direction action of the player's device that was just
// pressed or, failing that and when the device includes the touch screen, a swipe becomes the
// character's wished direction. While the character's inverted-controls power-down is active the
// direction is turned around. A frame without a new press or swipe leaves the wish as it was.

#include "game/characters/CharacterComponents.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class TouchInputSystem;

// What the controls need of a character's power-down: its type (-1 none, 0 inverted controls)
// and its phase (0 in, 1 active, 2 out).
struct PowerDownStatus {
    int32_t type = -1;
    int32_t phase = 0;
};

class LocalPlayerControllerSystem : public GameSystem<LocalPlayerControllerSystem> {
public:
    static constexpr int32_t kOppositeControls = 0;
    static constexpr int32_t kPhaseActive = 1;
    using PowerDownReader = PowerDownStatus (*)(const Kesto::Entity& entity);

    explicit LocalPlayerControllerSystem(Kesto::World* world)
        : GameSystem<LocalPlayerControllerSystem>(world, "LocalPlayerControllerSystem") {}

    // The filter "Local Player controller filter": TransformCpt, LocalPlayerControllerCpt, Active.
    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override {}

    // Steers every character of the filter, in the filter's order.
    void update(int64_t ms);
    // The just-pressed direction action of the player's device, testing DOWN, UP, LEFT, RIGHT in
    // this order; NONE without one, without a mapper or for a device without direction actions.
    static Direction getInputDirection(int32_t controllerNum);
    // The work for one character (the entity of the controller component).
    void updateEntity(LocalPlayerControllerCpt& controller, DirectionCpt& direction);
    // The direction after the power-down: inverted while inverted controls are active.
    static Direction applyPowerDown(Direction direction, const PowerDownStatus& powerDown);

    // The power-down of a character as its title-character component says; none without one.
    static PowerDownStatus readPowerDown(const Kesto::Entity& entity);
    // Replaces how power-downs are read (null restores readPowerDown).
    static void setPowerDownReader(PowerDownReader reader);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    TouchInputSystem* touchInput() const;

    Kesto::EntityFilter* m_filter = nullptr;
};
