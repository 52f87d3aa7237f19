#pragma once
// Steerable stand-ins for what the player characters, the player slots and the game modes ask of
// the rest of the game: the match setup (mode word, online flag, game kind), the input mapper and
// the title-character systems, and the game mode's player data, outro and achievements. Each
// installs itself on construction and restores the defaults when destroyed; the match record, the
// player tables and the spawn order start afresh.

#include "game/characters/PlayerServices.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/root/GameEngine.h"
#include "game/world/MatchServices.h"

#include <string>
#include <utility>
#include <vector>

namespace KestoTest {

class TestMatchSetup : public MatchServices {
public:
    TestMatchSetup() { install(this); }
    ~TestMatchSetup() override { install(nullptr); }
    int32_t getGameMode() override { return mode; }
    bool isOnlineGame() override { return online; }
    int32_t getGameKind() override { return kind; }

    int32_t mode = kModeBattle;
    bool online = false;
    int32_t kind = 0;
};

class TestPlayerServices : public PlayerServices {
public:
    TestPlayerServices() { install(this); }
    ~TestPlayerServices() override { install(nullptr); }
    int32_t findPlayerWithDisconnectedPad() override { return padMissing; }
    std::string getText(const std::string& key) override { return "text:" + key; }
    std::string getLocalAccountName() override { return account; }
    bool isOnlineGameState() override { return onlineState; }
    void applyCostumeElement(Kesto::Entity* character, const SkinElement& element) override {
        hats.emplace_back(character, element.name);
        PlayerServices::applyCostumeElement(character, element);
    }
    void refreshCollisionType(Kesto::Entity* character) override { refreshed.push_back(character); }
    void attachChildTransforms(Kesto::Entity* character) override { attached.push_back(character); }

    int32_t padMissing = -1;
    std::string account = "me";
    bool onlineState = true;
    std::vector<std::pair<Kesto::Entity*, std::string>> hats;
    std::vector<Kesto::Entity*> refreshed;
    std::vector<Kesto::Entity*> attached;
};

class TestModeServices : public GameModeServices {
public:
    TestModeServices() { install(this); }
    ~TestModeServices() override { install(nullptr); }
    bool isGlitchActive() override { return glitch; }
    void onRoundWon(int32_t roundsWon) override { achievements.emplace_back(true, roundsWon); }
    void onRoundNotWon(int32_t roundsWon) override { achievements.emplace_back(false, roundsWon); }
    void startOutro(int32_t winnerSlot) override { outros.push_back(winnerSlot); }
    void onPlayerDisconnected(int32_t gameKind, int32_t slot) override { disconnected.emplace_back(gameKind, slot); }

    bool glitch = false;
    // (won, rounds won) per achievement call.
    std::vector<std::pair<bool, int32_t>> achievements;
    std::vector<int32_t> outros;
    std::vector<std::pair<int32_t, int32_t>> disconnected;
};

// A fresh match record, default player tables and the identity spawn order.
inline void resetPlayerRecords() {
    PlayerSlots::get() = PlayerSlots();
    static const int16_t identity[4] = {0, 1, 2, 3};
    GameEngine::setSpawnOrder(identity);
    for (int32_t slot = 0; slot < 4; ++slot) {
        GameEngine::setPlayerName(slot, GameEngine::getPlayerColorKey(slot));
        GameEngine::setPlayerRanking(slot, LeagueRanking());
        GameEngine::setPlayerCostume(slot, SkinCostume());
    }
}

} // namespace KestoTest
