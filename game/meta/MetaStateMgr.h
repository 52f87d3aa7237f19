#pragma once
// The game state that drives the whole game, from start-up through the menus into games and back.
// It owns the menu view manager that shows the one menu of the moment, the shared menu background
// and foreground under the menus, and the in-game state with the one game engine. Until the
// start-up menus exist, the menu view manager shows the view of the drawable "logos".

#include "engine/app/GameState.h"
#include "game/presentation/Scene3DHost.h"
#include "game/world/CameraAnimator.h"

#include <memory>

class GameViewMgr;
class MenuViewMgr;

class MetaStateMgr : public Kesto::GameState {
public:
    // The last of the start-up states; the menu background and foreground show above it.
    static constexpr int32_t kLastStartupState = 3;

    MetaStateMgr();
    ~MetaStateMgr() override;

    static MetaStateMgr* getInstance() { return s_instance; } // process-wide by nature: the application's states
    // Saving is unsafe while starting up, loading, choosing a save slot or on the title.
    static bool isSafeToSave(int32_t metaState);
    bool isSafeToSave() const { return isSafeToSave(m_metaState); }
    // States 46, 53 and 54: a match is being played.
    static bool isPlaying(int32_t metaState) { return metaState == 46 || metaState == 53 || metaState == 54; }
    bool isPlaying() const { return isPlaying(m_metaState); }
    bool isPastStartup() const { return m_metaState > kLastStartupState; }

    // The menu view manager, the start-up picture and the menu background and foreground
    // (plain elements until the menus' own come).
    void load() override;
    void unload() override;
    // The menu view manager starts and cuts to the start-up picture; later switches slide.
    void start() override;
    // The menu view manager runs every frame, the in-game state while a match is played.
    int32_t update(int64_t dt) override;
    // The game while a match is played; otherwise the menus, through the application's sprite
    // batcher, centred on the logical screen.
    void paintState(Kesto::Graphic* graphic) override;
    void onPause() override {}
    void onResume() override {}
    // Also ends the loading thread's work, when there is a loading thread, and stops the menus
    // and the in-game state.
    void stop() override;

    // Loading frames are long: while loading, steps up to 150 ms reach the states; afterwards the
    // game's cap of 32 ms holds again.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    int32_t getMetaState() const { return m_metaState; }
    void setMetaState(int32_t state) { m_metaState = state; }

    MenuViewMgr& getMenuViewMgr() { return *m_menuViewMgr; }
    GameViewMgr& getGameViewMgr() { return *m_gameViewMgr; }
    CameraAnimator& getCameraAnimator() { return m_cameraAnimator; }
    // The render pipeline with its menu and scene cameras; the 3D scene reads the frame step.
    Scene3DHost& getScene3D() { return m_scene3D; }
    RenderPipeLine& getRenderPipeLine() { return m_scene3D.getPipeline(); }
    Kesto::GameElement* getMenuBackground() const { return m_menuBackground.get(); }
    Kesto::GameElement* getMenuFG() const { return m_menuFG.get(); }
    // Replaces the menu background and foreground (either may be null).
    void setMenuLayers(std::unique_ptr<Kesto::GameElement> background, std::unique_ptr<Kesto::GameElement> foreground);
    // The view shown at start-up, or null without one.
    Kesto::GameElement* getStartupView() const { return m_startupView; }

private:
    static MetaStateMgr* s_instance;
    CameraAnimator m_cameraAnimator;
    Scene3DHost m_scene3D;
    int32_t m_metaState = 1;
    bool m_loading = false;
    std::unique_ptr<MenuViewMgr> m_menuViewMgr;
    std::unique_ptr<GameViewMgr> m_gameViewMgr;
    Kesto::GameElement* m_startupView = nullptr; // owned
    std::unique_ptr<Kesto::GameElement> m_menuBackground;
    std::unique_ptr<Kesto::GameElement> m_menuFG;
};
