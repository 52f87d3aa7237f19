#pragma once
// The game state that drives the whole game, from start-up through the menus into games and back.
// Until the start-up menus exist, its root shows the view of the drawable "logos".

#include "engine/app/GameState.h"

class MetaStateMgr : public Kesto::GameState {
public:
    MetaStateMgr();
    ~MetaStateMgr() override;

    static MetaStateMgr* getInstance() { return s_instance; } // process-wide by nature: the application's states
    // Saving is unsafe while starting up, loading, choosing a save slot or on the title.
    static bool isSafeToSave(int32_t metaState);
    bool isSafeToSave() const { return isSafeToSave(m_metaState); }

    int32_t update(int64_t dt) override;
    // The start-up root is painted through the application's sprite batcher, centred on the
    // logical screen.
    void paintState(Kesto::Graphic* graphic) override;
    void onPause() override {}
    void onResume() override {}
    // Also ends the loading thread's work, when there is a loading thread.
    void stop() override;

    // Loading frames are long: while loading, steps up to 150 ms reach the states; afterwards the
    // game's cap of 32 ms holds again.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    int32_t getMetaState() const { return m_metaState; }
    void setMetaState(int32_t state) { m_metaState = state; }

private:
    static MetaStateMgr* s_instance;
    int32_t m_metaState = 1;
    bool m_loading = false;
};
