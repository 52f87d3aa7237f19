#pragma once
// The bot AI: steers the title characters played by bots. A bot decides when it enters a new tile,
// and again after "gulpBotForcedDecisionFrequency" ms on one tile. For each open direction it
// scores a probe just ahead: every title character, lethal ghost, pellet, pickable and hazard near
// the probe adds an influence times the weight of the bot's mode, and a U-turn costs extra. The
// cheapest directions within a tolerance are drawn with the game's random state, the better ones
// more often. The U-turn cool-down, the decision blocker (Kill, Fear and Bait) and the
// inverted-controls flip shape the result, which becomes the bot's wished direction. Bots are
// steered offline and on the host of an online game.

#include "engine/core/math/Vector2.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class GulperAIControllerSystem : public GameSystem<GulperAIControllerSystem> {
public:
    explicit GulperAIControllerSystem(Kesto::World* world)
        : GameSystem<GulperAIControllerSystem>(world, "GulperAIControllerSystem") {}

    // "gulper AI filter" (TransformCpt, DirectionCpt, GulperCpt, GulperAIControllerCpt, Active)
    // and the filters of the influence sources.
    bool userActivate() override;
    bool userDeactivate() override;
    // Debug view off; every bot takes its personality; the difficulty of the game mode.
    void onLevelStart() override;

    // Per frame: decides for every bot, then draws the debug view; nothing on a client of an
    // online game.
    void update(int64_t ms);
    void decideAll(int64_t ms);

    // Kill when the bot holds the first power-up, Fear when another title character does, else
    // its personality.
    void updateMode(GulperAIControllerCpt& bot);
    // The tile next to tile along the way is blocked.
    static bool isBlockedFrom(const Vector2i& tile, const Kesto::Vector2& way);
    // The wish points into a blocked tile and the motion is none or blocked too: the character
    // stands still against a wall.
    static bool isStandingIntoWall(const Vector2i& tile, const DirectionCpt& direction);
    // Player number + title characters alive: 7 Defensive, 8 Neutral, else Aggressive.
    void setPersonalityMode(GulperAIControllerCpt& bot);
    // One of the candidates drawn by cost; (0, 0) for no candidate.
    Kesto::Vector2 chooseDirection(const std::vector<Kesto::Vector2>& candidates, const Kesto::Vector2& position,
                                   GulperAIControllerCpt& bot);
    // The summed weighted influences at the probe under the bot's mode.
    float computeCost(GulperAIControllerCpt& bot, float probeX, float probeY, float radius);

    // 0 for a dead or inactive entity; else 4 / max(d, 0.5) within the radius (d through wormholes).
    static float proximityInfluence(const Kesto::Entity* entity, const Kesto::Vector2& probe, float radius);
    // 2^(d - safe radius + "glitchwavePowerUpFearBuffer"); 0 without a GlitchwaveCpt.
    static float glitchInfluence(const Kesto::Entity* glitch, const Kesto::Vector2& probe);
    // The same with the wormholes read once for a whole cost.
    static float proximityInfluence(const Kesto::Entity* entity, const Kesto::Vector2& probe, float radius,
                                    const WormholeRoutes& routes);
    static float glitchInfluence(const Kesto::Entity* glitch, const Kesto::Vector2& probe, const WormholeRoutes& routes);
    // 0 for the bot's own laser or field; halved reach while charging or outside the active phase.
    static float laserInfluence(const Kesto::Entity* laser, const Kesto::Vector2& probe, float radius, const Kesto::Entity* bot);
    static float electricFieldInfluence(const Kesto::Entity* field, const Kesto::Vector2& probe, float radius,
                                        const Kesto::Entity* bot);
    static float electricFieldInfluence(const Kesto::Entity* field, const Kesto::Vector2& probe, float radius,
                                        const Kesto::Entity* bot, const WormholeRoutes& routes);
    static float airStrikeInfluence(const Kesto::Entity* strike, const Kesto::Vector2& probe, float radius);

    // The "GulpBots AIs" debug window, while showDebugView is on.
    void drawDebugView();

    Kesto::EntityFilter* getFilter() const { return m_filter; }
    const std::vector<Kesto::Entity*>& getTitleCharacters() const;
    int32_t getDifficultyIndex() const { return difficultyIndex; }
    // Clamped to 0 to 2.
    void setDifficultyIndex(int32_t index);

    bool showDebugView = false;
    int32_t difficultyIndex = 1;

private:
    Kesto::EntityFilter* makeFilter(const char* name, std::initializer_list<uint32_t> components);

    Kesto::EntityFilter* m_filter = nullptr;
    Kesto::EntityFilter* m_gulpers = nullptr;
    Kesto::EntityFilter* m_ghosts = nullptr;
    Kesto::EntityFilter* m_powerDownPellets = nullptr;
    Kesto::EntityFilter* m_powerUpPellets = nullptr;
    Kesto::EntityFilter* m_pickables = nullptr;
    Kesto::EntityFilter* m_glitches = nullptr;
    Kesto::EntityFilter* m_lasers = nullptr;
    Kesto::EntityFilter* m_fields = nullptr;
    Kesto::EntityFilter* m_airStrikes = nullptr;
};
