#include "game/rules/GameModeServices.h"

#include "game/characters/CharacterServices.h"
#include "game/rules/RulesQueries.h"
#include "game/world/GameEngine.h"

void GameModeServices::startOutro(int32_t winnerSlot) {
    if (GameEngine* engine = GameEngine::getInstance()) engine->getWorld().m_ingameOutroSystem->startOutro(winnerSlot);
}

int32_t GameModeServices::countPlayersInGame() {
    return countTitleCharactersInGame() + CharacterServices::get().countComeBackGhosts();
}

int32_t GameModeServices::countAliveGulpers() { return countAliveTitleCharacters(); }
