#pragma once
// The meta state with the real game engine, the game's level editor, the shipped levels and rules,
// fixed 16 ms frames and the menus' stand-ins, for the match tests of the meta state (the level
// jobs' own in the threads program, the long matches in the main one).

#include "support/GameEngineOf.h"
#include "game/meta/CouchGameSetupMenu.h"
#include "game/widgets/MyButton.h"
#include "game/meta/MetaStateMgr.h"
#include "editor/BrovaEditor.h"
#include "editor/LevelView.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/World.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Graphic.h"
#include "game/characters/PlayerServices.h"
#include "game/hud/GameUI.h"
#include "game/level/Level.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/GenericErrorMenu.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MetaMenu.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/BattleMode.h"
#include "game/rules/LearnMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/CubeSkinSetting.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "platform/IPFileMgr.h"
#include "support/MemorySaveStores.h"
#include <gtest/gtest.h>
#include <condition_variable>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MetaTest {


// Every event posted on this device, in order, as its type and its payload's bytes.
class RecordingEvents : public EventMgr {
public:
    using EventMgr::EventMgr;
    using EventMgr::postEvent;
    void postEvent(uint16_t typeId, const void* payload, uint32_t length) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::string line = std::to_string(typeId) + ":";
            const auto* bytes = static_cast<const unsigned char*>(payload);
            for (uint32_t i = 0; bytes && i < length; ++i) line += std::to_string(bytes[i]) + ",";
            posted.push_back(std::move(line));
        }
        EventMgr::postEvent(typeId, payload, length);
    }
    std::vector<std::string> takePosted() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(posted);
    }
    std::vector<std::string> posted;

private:
    std::mutex m_mutex;
};

// Every rectangle with the colour and alpha it was filled with.
class RectGraphic : public Kesto::Graphic {
public:
    struct Rect {
        float x, y, w, h, red, green, blue, alpha;
    };
    void drawRect(float x, float y, float w, float h, float) override {
        rects.push_back({x, y, w, h, getRed(), getGreen(), getBlue(), getAlpha()});
    }
    std::vector<Rect> rects;
};

// The program's editor, and the log lines the meta state writes.
class MetaMatch : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = Kesto::FileMgr::getRoot();
        Kesto::FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        getConfig().useDevMenu = false;
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        registerEventTypes();
        loadBrovaGlobalParams();
        loadBattleConfig();
        loadLearnConfig();
        BattleMode::install(&BattleRules::instance());
        LearnMode::install(&LearnRules::instance());
        MetaEditor::setFactory(&BrovaEditor::create);
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) PlayerServices::get().setPlayerDevice(n, PlayerServices::kNoDevice);
        m_savedConsole = Kesto::getLogConsole();
        Kesto::setLogConsole(stdout);
        testing::internal::CaptureStdout();
        m_capturing = true;
    }
    void TearDown() override {
        EventMgr::setInstance(nullptr);
        m_events.reset();
        m_meta.reset();
        if (m_capturing) {
            const std::string out = testing::internal::GetCapturedStdout();
            // What went wrong was printed among the log lines.
            if (HasFailure()) std::fputs(out.c_str(), stderr);
        }
        Kesto::setLogConsole(m_savedConsole);
        MetaEditor::setFactory(nullptr);
        BattleMode::install(nullptr);
        LearnMode::install(nullptr);
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
        UserData::get().reset();
    }

    // The meta state with its world's data and all menus, shown nothing yet.
    template <class Meta = MetaStateMgr>
    Meta& make() {
        auto meta = std::make_unique<Meta>();
        Meta& made = *meta;
        m_meta = std::move(meta);
        m_events = std::make_unique<RecordingEvents>(KestoTest::gameEngineOf(m_meta->getGameViewMgr()).getEventLink());
        EventMgr::setInstance(m_events.get());
        m_events->setServices(&MatchEventServices::get());
        m_meta->getGameViewMgr().load();
        m_meta->getGameViewMgr().initWorldData();
        m_meta->load();
        m_meta->createMenus();
        m_meta->start();
        m_meta->setGameClock(5000);
        return made;
    }
    // Enters the state at the next frame.
    void enter(uint32_t state) {
        m_meta->setMetaState(0);
        m_meta->setNextState(state);
    }
    // A 2-player level of the chosen mode opened in the editor from LEVEL_LOADING, as the control
    // panel's "Editor" does; the states entered on the way to editing.
    std::vector<uint32_t> openInEditor() {
        UserData::get().playerIndexPool.setCount(2);
        m_meta->chooseModeLevel();
        m_meta->setOpenEditorAfterLoading(true);
        enter(MetaStateMgr::LEVEL_LOADING);
        return run(MetaStateMgr::EDITING, 800);
    }
    // Frames of 16 ms until the state is `until` (or the frame limit); the states entered.
    std::vector<uint32_t> run(uint32_t until, int frames) {
        std::vector<uint32_t> entered;
        for (int frame = 0; frame < frames; ++frame) {
            waitForJob();
            m_meta->update(16);
            paintGame();
            if (entered.empty() || entered.back() != m_meta->getCurrentState()) entered.push_back(m_meta->getCurrentState());
            if (m_meta->getCurrentState() == until) break;
            if (m_meta->getCurrentState() == MetaStateMgr::GAME_SETUP_COUCH) pressGoInCouchSetup();
        }
        return entered;
    }
    // The couch setup as a lone player on the keyboard leaves it: player 1 on the keyboard's first
    // key set, bots in the other places, "Go" (at every frame until the started screen launches).
    void pressGoInCouchSetup() {
        CouchGameSetupMenu* couch = m_meta->getCouchGameSetupMenu();
        if (!couch || couch->isBusy()) return;
        PlayerServices& players = PlayerServices::get();
        if (players.getPlayerDevice(1) == PlayerServices::kNoDevice) players.setPlayerDevice(1, 3);
        for (int32_t n = 2; n <= PlayerServices::kPlayerCount; ++n)
            if (players.getPlayerDevice(n) == PlayerServices::kNoDevice) players.setPlayerDevice(n, PlayerServices::kBotDevice);
        // Without the screen's layout (no drawables here) there is no button to click: its launch.
        if (MenuUtils::MyButton* go = couch->getDrawable()->getGo()) couch->buttonClickFinished(go);
        else couch->launch();
    }
    // The frames do not outrun the job thread: a loading state's frame waits (a while at most) for
    // the state's job to be done.
    void waitForJob() {
        int32_t job = -1;
        switch (m_meta->getCurrentState()) {
        case 11: job = MetaStateMgr::kJobLoadLevel; break;
        case 12: job = MetaStateMgr::kJobInstantiateLevel; break;
        case 13: job = MetaStateMgr::kJobLoadEditorResources; break;
        case 55: job = MetaStateMgr::kJobChangeLevel; break;
        case 56: job = MetaStateMgr::kJobApplyEditor; break;
        default: return;
        }
        for (int wait = 0; wait < 5000 && !MetaStateMgr::isJobDone(job); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What was logged up to now (the capture ends at the first look).
    // The game's frame is painted after its update: the interface knows it was drawn.
    void paintGame() {
        if (!m_meta->isPlaying()) return;
        if (GameUI* ui = m_meta->getGameViewMgr().getEngine().getGameUI()) ui->m_painted = true;
    }
    bool logged(const std::string& line) {
        if (m_capturing) m_log = testing::internal::GetCapturedStdout();
        m_capturing = false;
        return m_log.find(line) != std::string::npos;
    }

    KestoTest::MemoryPersistentMgr m_store;
    Kesto::IPFileMgr m_files;
    std::string m_savedRoot;
    std::string m_log;
    std::mutex m_progressMutex;
    std::vector<uint32_t> m_progress;
    std::FILE* m_savedConsole = nullptr;
    bool m_capturing = false;
    std::unique_ptr<RecordingEvents> m_events;
    std::unique_ptr<MetaStateMgr> m_meta;
};

} // namespace MetaTest
