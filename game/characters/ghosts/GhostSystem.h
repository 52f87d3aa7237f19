#pragma once
// The ghosts: a dead character's respawn (a dead ghost in place, a dead title character as its
// player's new ghost), the ghost side of a death, the come-back of a player's ghost that ate a
// title character, the glitch rule, the ghosts' 3D animation and the questions other systems ask
// about ghosts.

#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
struct RespawnGhostEvent;

// max(1200, the battle parameter gulpGhostRespawnTime - 1300) ms: the wait after a death before
// the respawn is asked for.
int64_t getGhostRespawnDelay();

class GhostSystem : public GameSystem<GhostSystem> {
public:
    // A ghost that appears (or reappears) stands still this long while it plays "Spawn".
    static constexpr int64_t kSpawnStopMs = 1300;
    // A dead ghost's body stays on the spot this long.
    static constexpr int64_t kDeadBodyStopMs = 10000;
    // Collision types of a ghost and of a power-down pellet's ghost.
    static constexpr uint8_t kGhostCollisionType = CollisionType::Ghost;
    static constexpr uint8_t kPowerDownGhostCollisionType = CollisionType::PowerDownGhost;
    // Online player index of a character played at no other device.
    static constexpr uint16_t kNoOnlinePlayer = 0xFFFF;

    // Everything a new ghost takes over from the character it replaces.
    struct Spawn {
        uint32_t templateHash = 0;
        Kesto::Vector2 position;
        ActorGUID guid = 0xFFFFFFFFu;
        uint16_t onlineIndex = kNoOnlinePlayer;
        // Controller number (1 to 4) of its player, -1 for none.
        int32_t playerNumber = -1;
        bool bot = false;
        // Player slot (0 to 3) it belongs to, -1 for none.
        int32_t ownerIndex = -1;
        float characterOffset = 0.0f;
        Kesto::Vector2 motion;
        Kesto::Vector2 wish;
        int32_t dots = 0;
    };

    explicit GhostSystem(Kesto::World* world) : GameSystem<GhostSystem>(world, "GhostSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Per frame: a ghost marked to come back does so once its "EatPlayer" clip has finished, at
    // once when coming back is no longer allowed.
    void update(int64_t ms);
    // Per frame: the ghosts' animation states and their clips on layers 1 and 0.
    void updateAnims(float ms);

    // A respawn asked for by a peer or by this device: refused (false) when its position is not a
    // finite point of the level; an unknown identifier is ignored.
    bool onRespawnGhost(const RespawnGhostEvent& event);
    static bool isAcceptableRespawnEvent(const RespawnGhostEvent& event);
    // A dead title character turns into its player's ghost at the position; a dead ghost comes back
    // in place. Nothing during the hurry-up, for a living or unknown entity.
    void respawnCharacter(Kesto::Entity* entity, const Kesto::Vector2& position);
    // The ghost that follows the character (same identifier, player, bindings, part of its dots).
    Kesto::Entity* spawnSuccessorGhost(Kesto::Entity* character, const Kesto::Vector2& position);
    // Null when the spot lies inside a glitch zone or the template makes no actor.
    Kesto::Entity* createGhost(const Spawn& spawn);
    // The hat of the player's costume on a ghost (part types 2 and above); not on a bot's ghost
    // outside the battle arena, nor on an entity without a skinned 3D object.
    static void applyPlayerHat(Kesto::Entity* ghost, const SkinElement& element);
    // The dots a ghost keeps of those its character carried (percentageGulpDotLostOnDeath lost).
    static int32_t keptDots(int32_t dots);

    // The ghost side of a handled death.
    void onCharacterDeath(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause);
    // Every living ghost not marked to come back dies at once.
    void onGlitchStart();

    // A player's ghost (a bot's, a local or an online player's) while coming back is allowed.
    static bool canComeBack(Kesto::Entity* ghost);
    // Turns the ghost back into its player's title character when it may, or when forced.
    static void tryComeBack(Kesto::Entity* ghost, bool force);

    // The first lethal ghost of the player slot, or null.
    Kesto::Entity* findGhostOfPlayer(int32_t playerIndex) const;
    // Lethal ghosts marked to come back.
    int32_t countComeBackGhosts() const;

    // The direction clip index (0 to 11) of a motion and a wish; a standing ghost uses its wish.
    static int32_t getGhostDirectionClipIndex(const Kesto::Vector2& motion, const Kesto::Vector2& wish);
    // Hashed names of the layer-0 clips (0 to 14) and of the layer-1 clip of an animation state.
    static uint32_t getLayer0Clip(int32_t index);
    static uint32_t getStateClip(int32_t animState);

    // "All Ghosts Filter": GhostCpt, Active and Culled.
    Kesto::EntityFilter* getAllGhostsFilter() const { return m_allGhosts; }
    // "Lethal Ghosts Filter": the same without power-down pellets.
    Kesto::EntityFilter* getLethalGhostsFilter() const { return m_lethalGhosts; }

private:
    int32_t nextAnimState(Kesto::Entity* ghost) const;

    Kesto::EntityFilter* m_allGhosts = nullptr;
    Kesto::EntityFilter* m_lethalGhosts = nullptr;
};
