#pragma once
// What the online code asks of the game engine of a match, over what the rules ask (game/root's
// OnlineEngine answers): the online manager the engine plays with.

#include "game/rules/RulesEngine.h"

class OnlineMgr;

class OnlineEngine : public RulesEngine {
public:
    // The running game's engine (WorldEngine::getInstance) as the online code sees it.
    static OnlineEngine* getInstance() { return static_cast<OnlineEngine*>(WorldEngine::getInstance()); }

    virtual OnlineMgr& getOnlineMgr() = 0;
};
