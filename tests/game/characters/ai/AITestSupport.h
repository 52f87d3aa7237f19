#pragma once
// The maze, services and helpers shared by the tests of the bot and pellet AIs.

#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystems.h"
#include "game/characters/ai/BotServices.h"
#include "game/rules/RulesComponents.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KestoTest {

// Answers chosen by the test; the rest keep the defaults.
class TestBotServices : public BotServices {
public:
    int32_t getBattleDifficulty() override { return difficulty; }
    int32_t getFirstTo() override { return firstTo; }
    int32_t getPlayerWins(int32_t slot) override { return slot >= 0 && slot < 4 ? wins[slot] : 0; }
    float getGlitchSafeRadius(const Kesto::Entity*) override { return glitchRadius; }
    std::string getPlayerName(int32_t slot) override { return slot >= 0 && slot < 4 ? names[slot] : std::string(); }

    int32_t difficulty = 1;
    int32_t firstTo = 3;
    int32_t wins[4] = {0, 0, 0, 0};
    float glitchRadius = 30.0f;
    std::string names[4] = {"P1", "P2", "P3", "P4"};
};

class TestMatchServices : public MatchServices {
public:
    int32_t getGameMode() override { return mode; }
    bool isOnlineGame() override { return online; }
    int32_t mode = kModeBattle;
    bool online = false;
};

// A 12 x 8 maze: a room (columns 1 to 10, rows 2 to 6) with one pillar at (9, 3), over a
// one-tile dead end at (4, 1).
inline const std::vector<std::string>& aiTestRows() {
    static const std::vector<std::string> rows = {
        "############", // y = 7
        "#..........#", "#..........#", "#..........#", "#........#.#", "#..........#",
        "####.#######", // y = 1
        "############", // y = 0
    };
    return rows;
}

// The battle configuration is restored at the end of the test.
class AITest : public testing::Test {
protected:
    AITest() : maze(game, aiTestRows()) {
        maze.defineCharacter("bot");
        saved = getBattleConfig();
        BotServices::install(&services);
        MatchServices::install(&match);
    }
    ~AITest() override {
        getBattleConfig() = saved;
        BotServices::install(nullptr);
        MatchServices::install(nullptr);
    }

    GulperAIControllerSystem& bots() { return *game.world().m_gulperAIControllerSystem; }
    PowerUpPelletAIControllerSystem& pellets() { return *game.world().m_powerUpAIControllerSystem; }

    // A title character steered by a bot of the player number, standing at the position.
    Kesto::Entity* bot(float x, float y, int32_t playerIndex) {
        Kesto::Entity* e = maze.spawn("bot", x, y, NONE, true);
        e->addComponent<GulperAIControllerCpt>()->playerIndex = playerIndex;
        return e;
    }
    // A plain entity with a transform at the position, active, with the component C.
    template <class C>
    Kesto::Entity* actor(float x, float y) {
        Kesto::Entity* e = game.world().createEntity(false);
        e->addComponent<TransformCpt>()->setPosition({x, y});
        e->addComponent<C>();
        e->addTag(kTagActive, true);
        return e;
    }
    static GulperAIControllerCpt& ai(Kesto::Entity* e) { return *e->getComponent<GulperAIControllerCpt>(); }
    static DirectionCpt& dir(Kesto::Entity* e) { return *e->getComponent<DirectionCpt>(); }

    GameTestWorld game;
    TestMaze maze;
    TestBotServices services;
    TestMatchServices match;
    BattleConfig saved;
};

// The random state whose next step gives the largest state, 2^31 - 2 (a draw of exactly 1).
inline uint32_t stateBeforeLargestDraw() {
    // 48271 is odd: its inverse modulo 2^32 by Newton's iteration.
    uint32_t inverse = 48271u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 48271u * inverse;
    return 2147483646u * inverse;
}

} // namespace KestoTest
