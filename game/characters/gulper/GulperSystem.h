#pragma once
// The system of the title characters: once a frame it runs their power timelines and
// invincibility and later chooses their animations; between frames it applies and ends powers,
// sets collision types from the power state, answers who holds a power and whom it threatens,
// finds the nearest title character, counts the players still in the game, grants time to a
// power-up holder that eats an opponent, handles a title character's death and brings a player's
// ghost back as a title character.

#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <set>
#include <string>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class GulperCpt;
class TransformCpt;

// The online player index of a character played from this device (no online player).
inline constexpr uint16_t kNoOnlinePlayer = 0xFFFF;

// What a title character that comes back carries over from the entity it replaces.
struct GulperSpawn {
    uint32_t name = 0;
    Kesto::Vector2 position;
    Kesto::Vector2 motion;
    Kesto::Vector2 wish;
    ActorGUID guid = 0xFFFFFFFFu;
    uint16_t onlineIndex = kNoOnlinePlayer;
    int32_t controllerNum = -1;
    float characterOffset = 0.0f;
    int32_t playerIndex = -1;
    bool bot = false;
    int32_t dots = 0;
};

class GulperSystem : public GameSystem<GulperSystem> {
public:
    // Speed of the "No Gnap" clip per tile-per-second of movement.
    static constexpr float kNoGnapSpeedScale = 0.4f;

    explicit GulperSystem(Kesto::World* world) : GameSystem<GulperSystem>(world, "GulperSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Power timelines and invincibility; dt in ms, scaled by the game's time speed factor.
    void update(int64_t dt);
    // Animation states and clips of every title character.
    void updateAnims(float dt);
    void updateAnimsOf(Kesto::Entity* entity, const GulperCpt* holder);

    // --- Powers ---
    // Starts the power of the type (the same type already held changes nothing; -1 ends the held
    // one; a type outside -1..3 is ignored), then refreshes the collision type.
    static void applyPowerUp(GulperCpt& gulper, int32_t type);
    static void applyPowerDown(GulperCpt& gulper, int32_t type);
    static void endPowerUp(GulperCpt& gulper);
    static void endPowerDown(GulperCpt& gulper);
    void endAllPowerUps();
    void endAllPowerDowns();
    // The collision type of the power state, on all four sides of its CollisionCpt.
    static void refreshCollisionType(GulperCpt& gulper);
    static void refreshCollisionTypeOf(Kesto::Entity* entity);
    static uint8_t collisionTypeFor(const GulperCpt& gulper, bool local);

    // --- Queries ---
    GulperCpt* findPoweredUpGulper() const;
    GulperCpt* findPoweredDownGulper() const;
    Kesto::Entity* findGulperOfPlayer(int32_t playerIndex) const;
    // Within the power-up scaring radius of the first power-up holder (holder included).
    bool isThreatening(Kesto::Entity* entity) const;
    // The entity lies within a power-up holder's scaring radius and is not the holder; ending:
    // that holder's power is ending too.
    void getScareState(Kesto::Entity* entity, bool& scared, bool& ending) const;
    Kesto::Entity* findNearestGulper(const TransformCpt& seeker, bool onlyUnpowered, float maxDistance) const;
    Kesto::Entity* findNearestGulperExcluding(const TransformCpt& seeker, bool onlyUnpowered, const std::set<Kesto::Entity*>& excluded,
                                              float maxDistance) const;
    uint32_t countAliveGulpers() const;
    int32_t countPlayersInGame() const;
    float getMaxPowerUpEndingProgress() const;
    float getMaxPowerDownEndingProgress() const;
    static bool isMoving(const GulperCpt& gulper);

    // --- Deaths, kills and coming back ---
    void refreshPowerUpTimer(Kesto::Entity* killer, Kesto::Entity* victim, DeathCause cause);
    void onGulperKilled(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause);
    static bool canComeBack(Kesto::Entity* entity);
    void tryComeBack(Kesto::Entity* entity, bool force);
    // The entity's player as a new title character in its place; the old entity is destroyed.
    GulperCpt* comeBackAsGulper(Kesto::Entity* entity);
    GulperCpt* spawnGulperCharacter(const GulperSpawn& spawn);
    // Puts the hat on the character (arms and legs are not applied here; bots outside the arena
    // keep theirs).
    static void applySkinElement(Kesto::Entity* entity, const SkinElement& element);

    // "Gulper Filter": GulperCpt, tags Active and Culled.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};

// The title character's player index; -1 without a GulperCpt.
int32_t getGulperPlayerIndex(const Kesto::Entity* entity);
// Whole seconds a power-up time bonus shows (2500 ms: 2), and the label text built with them.
int32_t getTimeBonusSeconds(int32_t bonusMs);
std::string makeTimeBonusText(int32_t bonusMs);
// The direction clip index (0 to 11) of a facing and a wished direction; 3 for any other facing.
int32_t getGulperDirectionIndex(const Kesto::Vector2& facing, const Kesto::Vector2& wished);
