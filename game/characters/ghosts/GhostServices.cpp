/*
 * Answers the ghosts' questions about the running game: whether a danger covers a point, and which
 * title character is powered up, nearest or threatening. The danger tests go through callbacks
 * held in the running game's character links, and an unset callback answers false. The searches
 * walk a copy of the character system's list in its order, except the nearest one, which is handed
 * to the title character system. Callers reach the services in force through get().
 */
#include "game/characters/ghosts/GhostServices.h"
#include "game/world/GameServices.h"

#include "game/characters/gulper/GulperSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleSystems.h"
#include "game/world/WorldComponents.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

using namespace Kesto;

namespace {


// The characters of the running game in the character system's order; empty without one.
std::vector<Entity*> runningCharacters() {
    const CharacterSystem* characters = runningCharacterLinks().characters;
    const EntityFilter* filter = characters ? characters->getCharacterFilter() : nullptr;
    if (!filter) return {};
    // The list is copied, so a caller's loop runs over a fixed set of pointers whatever happens to
    // the filter meanwhile.
    return std::vector<Entity*>(filter->getEntities().begin(), filter->getEntities().end());
}

template <class Pred>
Entity* firstGulper(Pred&& pred) {
    for (Entity* e : runningCharacters()) {
        const GulperCpt* gulper = e->getComponent<GulperCpt>();
        if (gulper && pred(*gulper)) return e;
    }
    return nullptr;
}

} // namespace

GhostServices& GhostServices::get() { return GameServices::current().serviceOf<GhostServices>(); }

void GhostServices::install(GhostServices* services) { GameServices::current().install(services); }

bool GhostServices::isInsideGlitch(const Vector2& position) {
    const CharacterLinks& links = runningCharacterLinks();
    return links.insideGlitch && links.insideGlitch(position, 0.0f);
}

bool GhostServices::isInLaserBeam(const Vector2& position) {
    const CharacterLinks& links = runningCharacterLinks();
    return links.inLaserBeam && links.inLaserBeam(position);
}

bool GhostServices::isInElectricField(const Vector2& position) {
    const CharacterLinks& links = runningCharacterLinks();
    return links.inElectricField && links.inElectricField(position, 0.0f, 0.0f);
}

Entity* GhostServices::findPoweredUpGulper() {
    // A powerUpType of -1 stands for no power-up, so type 0 already counts as holding one.
    return firstGulper([](const GulperCpt& g) { return g.powerUpType != -1; });
}

Entity* GhostServices::findPoweredDownGulper() {
    return firstGulper([](const GulperCpt& g) { return g.powerDownType != -1; });
}

Entity* GhostServices::findNearestGulper(Entity* seeker, bool skipPoweredUp, float maxDistance, Entity* excluded) {
    const TransformCpt* from = seeker ? seeker->getComponent<TransformCpt>() : nullptr;
    GulperSystem* gulpers = runningCharacterLinks().gulpers;
    if (!from || !gulpers) return nullptr;
    std::set<Entity*> skipped;
    // The search takes a set of entities to skip; without an exclusion the set stays empty, so no
    // null pointer gets into it.
    if (excluded) skipped.insert(excluded);
    return gulpers->findNearestGulperExcluding(*from, skipPoweredUp, skipped, maxDistance);
}

bool GhostServices::isThreatenedByPoweredUpGulper(Entity* entity) {
    // Only the first holder in list order is measured: a second powered-up character standing
    // closer does not count.
    Entity* holder = findPoweredUpGulper();
    const TransformCpt* at = entity ? entity->getComponent<TransformCpt>() : nullptr;
    const TransformCpt* from = holder ? holder->getComponent<TransformCpt>() : nullptr;
    if (!at || !from) return false;
    const float dx = at->position.x - from->position.x, dy = at->position.y - from->position.y;
    // The limit is inclusive: offsets of 3 and 4 give a distance of 5, which still counts with a
    // radius of 5.
    return std::sqrt(dx * dx + dy * dy) <= getBattleConfig().powerUpScaringRadius;
}

Entity* GhostServices::findLowestPlayerCharacter() {
    Entity* lowest = nullptr;
    int32_t lowestIndex = 0;
    for (Entity* e : runningCharacters()) {
        if (!e->getComponent<LocalPlayerControllerCpt>() && !e->getComponent<GulperAIControllerCpt>()) continue;
        const int32_t index = getCharacterPlayerIndex(e);
        // The strict comparison keeps the earlier character on a tie: with numbers 3, 1, 1 the
        // second one wins. The null test lets the first candidate in whatever its number is.
        if (!lowest || index < lowestIndex) lowest = e, lowestIndex = index;
    }
    return lowest;
}

bool GhostServices::isPlayerHuman(int32_t playerNumber) { return CollisionHooks::get().isPlayerHuman(playerNumber); }

bool GhostServices::isInAirStrikeDanger(const Kesto::Vector2& position) {
    const CharacterLinks& links = runningCharacterLinks();
    return links.inAirStrikeDanger && links.inAirStrikeDanger(position, 0.0f);
}
