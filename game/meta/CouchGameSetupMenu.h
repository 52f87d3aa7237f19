#pragma once
// The setup screen of a game on this device. Until its cards and buttons come, starting it gives
// player 1 the keyboard's first key set, presses "Go" (a lone player gets bots in the free places),
// starts the match for everybody with a new setup, and the launch is asked for once the launch
// delay has run out.

#include "game/menus/LaunchDelay.h"
#include "game/meta/MetaMenu.h"

class CouchGameSetupMenu : public MetaMenu {
public:
    // The input device kind player 1 takes (the keyboard's first key set).
    static constexpr int32_t kKeyboardDevice = 3;

    CouchGameSetupMenu() : MetaMenu("CouchGameSetupMenu") {}

    void start() override;
    // Runs the launch delay; once it ran out the launch flag is set.
    int32_t execute(int64_t dt) override;
    bool isLaunchRequested() const { return m_launch.isLaunchRequested(); }

private:
    LaunchDelay m_launch;
};
