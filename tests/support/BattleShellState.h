#pragma once
// A shell state for the battle screenshots: it plays a shipped 4-player battle level (11) with 4
// bots and paints each frame through the game engine's display, the whole level in the 2D camera's
// view so that every actor stays active (unless the test keeps the level camera as it was framed).
// As the game's view manager does, it loads the engine (its in-game interface, drawn over the
// frame) before the match and unloads it at the end. A test derives from it to set things up
// before the level loads or once the match has started, and to record what each painted frame
// showed; whether the match started (and why not) goes to the test's own flags, since the state
// is gone when the shell returns its picture.
#include "engine/app/GameState.h"
#include "engine/graphics/Graphic.h"
#include "game/presentation/Display.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GulperTest {

class BattleShellState : public Kesto::GameState {
public:
    // Sprite units per world unit of the 2D camera: small enough for the level to be seen whole.
    static constexpr float kZoom = 20.0f;

    BattleShellState(uint32_t seed, bool& started, std::string& error) : m_seed(seed), m_started(started), m_error(error) {}
    ~BattleShellState() override {
        if (m_battle && m_engineLoaded) {
            auto running = m_battle->engine().run();
            m_battle->engine().unload();
        }
        m_battle.reset();
        m_host.unload();
    }

    void paintState(Kesto::Graphic* graphic) override {
        if (!m_battle && !setUp()) return;
        if (!keepsLevelCamera()) m_battle->engine().getCamera().setZoom(kZoom);
        if (keepsStepping(m_battle->engine())) m_battle->step();
        m_host.setFrameStepMs(16);
        m_host.update(16);
        GameEngine& engine = m_battle->engine();
        engine.paint(graphic);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
        record(engine);
    }

protected:
    // Before the scene host and the level load.
    virtual void beforeLoad() {}
    // Once the match has started, before the first frame.
    virtual void afterStart(BotBattle&) {}
    // After each painted frame.
    virtual void record(GameEngine& engine) = 0;
    // Whether this frame steps the match; a test that pictures one moment holds it there, whatever
    // number of frames the shell paints (the shell may paint a state more than once in a frame).
    virtual bool keepsStepping(GameEngine&) const { return true; }
    // The level camera is left as the level load framed it (no zoom of the state's own).
    virtual bool keepsLevelCamera() const { return false; }
    // The shipped 4-player battle level played.
    virtual int32_t levelIndex() const { return 11; }

private:
    bool setUp() {
        ScenePresets::resetAll();
        beforeLoad();
        m_host.load();
        BotBattleOptions options;
        options.seed = m_seed;
        options.players = 4;
        options.levelIndex = levelIndex();
        m_battle = std::make_unique<BotBattle>(options);
        m_started = m_battle->prepare();
        if (m_started) {
            auto running = m_battle->engine().run();
            m_battle->engine().load();
            m_engineLoaded = true;
        }
        m_started = m_started && m_battle->postMatchStart() && m_battle->loadLevel() && m_battle->startMatch();
        m_error = m_battle->result().error;
        if (!m_started) return false;
        afterStart(*m_battle);
        m_battle->engine().getDisplay().createRenderStates();
        return true;
    }

    uint32_t m_seed;
    bool& m_started;
    std::string& m_error;
    Scene3DHost m_host;
    std::unique_ptr<BotBattle> m_battle;
    bool m_engineLoaded = false;
};

// The game's application whose first state is the battle state S.
template <class S>
class BattleShellApplication : public GAMEApplication {
public:
    Kesto::GameState* createState(int32_t kind) override { return kind == 0 ? new S() : GAMEApplication::createState(kind); }
};

} // namespace GulperTest
