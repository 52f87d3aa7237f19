#pragma once
// The in-game state: it owns the one game engine and loads, starts, runs and paints it through a
// view switcher whose background the engine is. The meta state owns the one instance.

#include "engine/app/GameState.h"
#include "engine/app/ViewMgr.h"
#include "game/presentation/ShakeFX.h"

#include <cstdint>
#include <memory>

class MetaEngine;

class GameViewMgr : public Kesto::GameState {
public:
    // Makes the game's engine.
    GameViewMgr();
    // Takes the engine given (the game's own, from the composition root, when null).
    explicit GameViewMgr(std::unique_ptr<MetaEngine> engine);
    // The switcher lets the engine go first, then the engine is deleted.
    ~GameViewMgr() override;
    GameViewMgr(const GameViewMgr&) = delete;
    GameViewMgr& operator=(const GameViewMgr&) = delete;

    static GameViewMgr* getInstance() { return s_instance; } // process-wide by nature: the one game state

    MetaEngine& getEngine() { return *m_engine; }
    Kesto::ViewMgr& getViewSwitcher() { return m_viewSwitcher; }
    ShakeFX& getScreenShake() { return m_screenShake; }

    // The state, the switcher, then the engine; unloading runs the other way.
    void load() override;
    void unload() override;
    // Starts the match the engine holds.
    void loadAndStart() override;
    // The switcher runs the engine once, then the state's own frame.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // The engine starts through the switcher and the camera animator stops.
    void startEngine();
    void stopEngine();
    // The world's template and layer libraries, then the tile affinities of its templates.
    void initWorldData();

    // Told of a local player's notable action, character event and interface event.
    void onLocalPlayerAction() {}
    void onLocalCharacterEvent() {}
    void onLocalUIEvent() {}

private:
    static GameViewMgr* s_instance;

    Kesto::ViewMgr m_viewSwitcher;
    std::unique_ptr<MetaEngine> m_engine;
    // Shakes the game camera; wraps nothing.
    ShakeFX m_screenShake;
};
