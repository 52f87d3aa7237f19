/*
 * Finds the character links of a given world or of the running game, and falls back to one shared
 * empty instance. Callers therefore get a valid reference, but must still test each pointer or
 * function in it.
 */
#include "game/characters/CharacterLinks.h"

#include "engine/ecs/World.h"
#include "game/characters/CharacterEngine.h"

namespace {
const CharacterLinks& noLinks() {
    static const CharacterLinks none;
    return none;
}
} // namespace

const CharacterLinks& characterLinksOf(const Kesto::World* world) {
    const CharacterLinks* links = world ? world->find<CharacterLinks>() : nullptr;
    return links ? *links : noLinks();
}

const CharacterLinks& runningCharacterLinks() {
    const CharacterEngine* engine = CharacterEngine::getInstance();
    const CharacterLinks* links = engine ? engine->getCharacterLinks() : nullptr;
    return links ? *links : noLinks();
}
