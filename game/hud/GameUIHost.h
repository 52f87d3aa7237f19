#pragma once
// What the in-game interface asks of the meta state that runs the game: leaving the game for the
// menus, the tutorial's next lesson, the next round, the battle arena's reward and, at the end of
// the tutorial, its end popup. The meta state
// installs its answers; the defaults only count the calls, so a game run without a meta state
// (tests, headless battles) stays where it is.

#include <cstdint>

namespace Kesto {
class GameElement;
}

class GameUIHost {
public:
    struct Counts {
        int32_t leaveGames = 0;
        int32_t learnEndPopups = 0;
        int32_t nextLessons = 0;
        int32_t leaveToMenus = 0;
        int32_t gameStarts = 0;
        int32_t newSetupStarts = 0;
        // The last reward asked for (-1: none).
        int32_t arenaReward = -1;
    };
    virtual ~GameUIHost() = default;

    // The installed host (the defaults when none is installed).
    static GameUIHost& get();
    // Installs a host (not owned); null restores the defaults.
    static void install(GameUIHost* host);

    // Stops the level sounds and the music and leaves the game.
    virtual void leaveGame() { ++counts.leaveGames; }
    // The tutorial's end popup.
    virtual void showLearnEndPopup() { ++counts.learnEndPopups; }
    // A lesson was won: the next lesson starts for everybody once its result has been shown.
    virtual void startNextLesson() { ++counts.nextLessons; }

    // The battle arena's way back: the league screen or the main menu.
    virtual void leaveGameToMenus() { ++counts.leaveToMenus; }
    // The next round (or, with newSetup, a new match) starts for everybody.
    virtual void sendGameStart(bool newSetup) {
        ++counts.gameStarts;
        counts.newSetupStarts += newSetup ? 1 : 0;
    }
    // The medals (1 or 5) the main menu shows at its next start after a battle-arena round.
    virtual void setArenaReward(int32_t medals) { counts.arenaReward = medals; }
    // The menus' shared background (null: none); the win screen paints it under its podium.
    virtual Kesto::GameElement* getMenuBackground() { return nullptr; }

    Counts counts;
};
