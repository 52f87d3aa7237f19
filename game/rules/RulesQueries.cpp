/*
 * Answers questions about title characters by handing small callbacks to one shared walk,
 * forEachTitleCharacter, which visits nothing when the character system or its filter is missing.
 * The walk can't be stopped early, so the finders keep their first match and ignore later ones.
 * Only countTitleCharactersInGame looks beyond the filter, adding the engine's spawned actors.
 */
#include "game/rules/RulesQueries.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/rules/RulesEngine.h"
#include "game/world/LifeCycleComponents.h"
#include "game/rules/maze/WormholeSystem.h"
#include "game/world/RunningWorld.h"

#include <algorithm>
#include <vector>

using Kesto::Entity;

namespace {

bool isAlive(const Entity* e) { return e->getComponent<DeadCpt>() == nullptr; }

} // namespace

void forEachTitleCharacter(const std::function<void(Entity*)>& f) {
    CharacterSystem* characters = runningWorldSystem<CharacterSystem>();
    Kesto::EntityFilter* filter = characters ? characters->getCharacterFilter() : nullptr;
    if (!filter) return;
    // A copy: the callback may change what the filter holds.
    const std::vector<Entity*> all(filter->getEntities().begin(), filter->getEntities().end());
    // The copy holds pointers, not entities, so a callback must not destroy a character that comes
    // later in the walk.
    for (Entity* e : all) {
        if (e && e->getComponent<GulperCpt>()) f(e);
    }
}

int32_t countAliveTitleCharacters() {
    int32_t count = 0;
    forEachTitleCharacter([&](Entity* e) { count += isAlive(e) ? 1 : 0; });
    return count;
}

int32_t countTitleCharactersInGame() {
    std::vector<Entity*> counted;
    forEachTitleCharacter([&](Entity* e) {
        if (isAlive(e)) counted.push_back(e);
    });
    if (RulesEngine* engine = RulesEngine::getInstance()) {
        for (Entity* e : engine->getSpawnedActors()) {
            if (!e || !e->getComponent<GulperCpt>() || !isAlive(e)) continue;
            // An actor may be in both lists and must count once: living A and B in the filter with
            // B and C spawned give 3.
            if (std::find(counted.begin(), counted.end(), e) == counted.end()) counted.push_back(e);
        }
    }
    return static_cast<int32_t>(counted.size());
}

Entity* findGulperOfPlayer(int32_t slot) {
    // A negative slot finds nobody, even if some character's own player index is negative.
    if (slot < 0) return nullptr;
    Entity* found = nullptr;
    forEachTitleCharacter([&](Entity* e) {
        if (!found && e->getComponent<GulperCpt>()->playerIndex == slot) found = e;
    });
    return found;
}

Entity* findFirstLivingGulper() {
    Entity* found = nullptr;
    forEachTitleCharacter([&](Entity* e) {
        if (!found && isAlive(e)) found = e;
    });
    return found;
}

bool runningLevelHasWormholes() {
    const WormholeSystem* wormholes = runningWorldSystem<WormholeSystem>();
    return wormholes && wormholes->hasWormholes();
}
