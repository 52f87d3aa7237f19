#pragma once
// What the in-game interface asks of the meta state that runs the game: leaving the game for the
// menus, the tutorial's next lesson and, at the end of the tutorial, its end popup. The meta state
// installs its answers; the defaults only count the calls, so a game run without a meta state
// (tests, headless battles) stays where it is.

#include <cstdint>

class GameUIHost {
public:
    struct Counts {
        int32_t leaveGames = 0;
        int32_t learnEndPopups = 0;
        int32_t nextLessons = 0;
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

    Counts counts;
};
