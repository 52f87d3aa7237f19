#include "game/characters/CharacterLinks.h"

#include "game/world/GameEngine.h"

const CharacterLinks& runningCharacterLinks() {
    static const CharacterLinks none;
    const GameEngine* engine = GameEngine::getInstance();
    const CharacterLinks* links = engine ? engine->getCharacterLinks() : nullptr;
    return links ? *links : none;
}
