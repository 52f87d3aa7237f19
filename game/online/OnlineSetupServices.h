#pragma once
// What the online manager asks of the front end before a host starts a match: whether the game
// is in a setup menu, whether a level runs, the kind of the game being set up and whether that
// kind's setup menu is ready to start. The defaults answer from the game's own records (the
// current game kind, the running game engine) and let every setup start; the menus install their
// own answers.

#include <cstdint>

class OnlineSetupServices {
public:
    virtual ~OnlineSetupServices() = default;

    // The installed services (the defaults when none is installed).
    static OnlineSetupServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(OnlineSetupServices* services);

    // The front end shows a game-setup menu (default: true, no other front end runs online).
    virtual bool isInGameSetup() { return true; }
    // A level is being played (default: the current game engine has started its game).
    virtual bool isGameRunning();
    // The kind of the game being set up: 1 online party, 3 battle arena (default: the user data's).
    virtual int32_t getSetupKind();
    // A game is being played on this device (default: a level is running).
    virtual bool isPlaying() { return isGameRunning(); }
    // The host was lost during play: the running game goes on as a solo game on this device
    // (default: nothing to switch, the game goes on as it is).
    virtual void switchToEmergencySolo() {}
    // The online setup menu is shown and told that the host changed (default: no menu).
    virtual void onHostChanged() {}
    // The setup menu of the kind agrees to start (default: yes).
    virtual bool isSetupReadyToStart(int32_t kind) {
        (void)kind;
        return true;
    }
};
