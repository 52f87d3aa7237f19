#pragma once
// What the in-game interface asks of the game engine of a match, over what the presentation asks
// (game/root's HudEngine answers).

#include "game/presentation/PresentationEngine.h"

class HudEngine : public PresentationEngine {
public:
    // The running game's engine (WorldEngine::getInstance) as the in-game interface sees it.
    static HudEngine* getInstance() { return static_cast<HudEngine*>(WorldEngine::getInstance()); }

    // The debug windows switch (a debug key toggles it in debug builds).
    virtual bool isDebugWindowsShown() const = 0;
    // Online, no player slot is waiting; offline, every assigned game pad is connected (and the
    // application is not in the background).
    virtual bool arePlayersReady() = 0;
};
