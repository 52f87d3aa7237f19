#pragma once
// The fleeing power-up pellet: every frame each pellet with a PowerUpPelletAIControllerCpt sums
// the threat of the title characters, lethal ghosts and glitch zones around it and flees along
// the least threatened directions; with no threat left it stops on a tile well inside the maze.
// One threat that comes too close in straight sight (or a glitch zone at any distance) sets off a
// panic: the pellet may turn back at once, remembers the threat as its nemesis, and the change is
// posted as a PowerPelletPanicEvent to every peer.

#include "engine/core/math/Vector2.h"
#include "game/characters/ai/PowerUpPelletAIControllerCpt.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

struct PowerPelletPanicPayload;

class PowerUpPelletAIControllerSystem : public GameSystem<PowerUpPelletAIControllerSystem> {
public:
    explicit PowerUpPelletAIControllerSystem(Kesto::World* world)
        : GameSystem<PowerUpPelletAIControllerSystem>(world, "PowerUpPelletAIControllerSystem") {}

    // "PowerUp filter" (TransformCpt, DirectionCpt, PowerUpPelletAIControllerCpt, Active) and the
    // filters of the threats.
    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override { showDebugView = false; }

    // Per frame: steers every pellet of the filter.
    void update(int64_t ms) { steer(ms); }
    void steer(int64_t ms);

    // The state change of one frame (idle, fleeing, panic), posting the panic events.
    void updatePanicState(const Kesto::Vector2& position, PowerUpPelletAIControllerCpt& pellet);
    // The summed threat at the point; top (may be null) receives the strongest title character or
    // glitch zone (the first of equals), or null.
    float computeGlobalThreat(PowerUpPelletAIControllerCpt& pellet, const Kesto::Vector2& point, float radius,
                              Kesto::Entity** top);
    // The threat of one entity at the point: 2^(d - safe radius + buffer) for a glitch zone, else
    // 1 / the distance weighed by who it is, sight and nemesis (2^126 at distance 0 or less).
    float computeThreat(const Kesto::Entity* entity, const PowerUpPelletAIControllerCpt& pellet, const Kesto::Vector2& point);
    // One of the least threatened candidates drawn with the game's random state; (0, 0) for none.
    Kesto::Vector2 chooseDirection(const std::vector<Kesto::Vector2>& candidates, const Kesto::Vector2& position,
                                   PowerUpPelletAIControllerCpt& pellet);
    // The "PowerUp AI" debug window, while showDebugView is on.
    void drawDebugView(const std::vector<Kesto::Vector2>& candidates, const Kesto::Vector2& position,
                       PowerUpPelletAIControllerCpt& pellet);

    // The panic event of the pellet (game time, flag, actor identifier) as it is posted.
    static PowerPelletPanicPayload makePanicEvent(const Kesto::Entity* pellet, bool panic);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

    bool showDebugView = false;

private:
    Kesto::EntityFilter* makeFilter(const char* name, std::initializer_list<uint32_t> components);
    // The nemesis is still one of the threats this system sees (not destroyed nor deactivated).
    bool isKnownThreat(Kesto::Entity* entity) const;
    void postPanic(const Kesto::Entity* pellet, bool panic);

    Kesto::EntityFilter* m_filter = nullptr;
    Kesto::EntityFilter* m_gulpers = nullptr;
    Kesto::EntityFilter* m_ghosts = nullptr;
    Kesto::EntityFilter* m_glitches = nullptr;
};

// The panic event's local handling: the power-up pellet with the event's identifier takes the
// event's panic flag (its PowerUpPelletCpt runs faster while it is set). Nothing for an unknown
// identifier.
void applyPowerPelletPanic(const PowerPelletPanicPayload& event);
