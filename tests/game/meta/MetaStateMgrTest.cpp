// The meta state runs what it owns: one menu view manager that runs and paints the menus with the
// shared background and foreground, and one in-game state with the one engine that runs and
// paints while a match is played.

#include "game/meta/MetaStateMgr.h"

#include "game/meta/GameViewMgr.h"
#include "game/meta/MenuViewMgr.h"
#include "game/world/GameEngine.h"

#include "MenuTestViews.h"

#include <gtest/gtest.h>

#include <memory>

using namespace MetaTest;

namespace {

class MetaStateMgrTest : public testing::Test {
protected:
    MetaStateMgrTest() {
        auto background = std::make_unique<RecordingView>("background", &log);
        auto foreground = std::make_unique<RecordingView>("foreground", &log);
        meta.setMenuLayers(std::move(background), std::move(foreground));
        meta.start();
        meta.getMenuViewMgr().setTransitionKind(MenuViewMgr::kCut);
        meta.getMenuViewMgr().show(&view);
        log.clear();
    }

    Log log;
    RecordingView view{"view", &log};
    MetaStateMgr meta;
};

TEST_F(MetaStateMgrTest, OwnsOneMenuViewManagerAndOneGameStateWithTheOneEngine) {
    EXPECT_EQ(MetaStateMgr::getInstance(), &meta);
    EXPECT_EQ(GameViewMgr::getInstance(), &meta.getGameViewMgr());
    EXPECT_EQ(GameEngine::getInstance(), &meta.getGameViewMgr().getEngine());
    EXPECT_EQ(CameraAnimator::getInstance(), &meta.getCameraAnimator());
}

// Without a drawable repository there is no start-up view: the menus show none, and later
// switches slide.
TEST(MetaStateStart, StartShowsTheStartupViewAndLaterSwitchesSlide) {
    MetaStateMgr meta;
    meta.start();
    EXPECT_EQ(meta.getStartupView(), nullptr);
    EXPECT_EQ(meta.getMenuViewMgr().getBackgroundElement(), nullptr);
    EXPECT_EQ(meta.getMenuViewMgr().getTransitionKind(), MenuViewMgr::kDefaultKind);
}

struct FrameCase {
    const char* name;
    int32_t state;
    bool playing;
};

class MetaStateFrame : public MetaStateMgrTest, public testing::WithParamInterface<FrameCase> {};

// Every frame runs the menus; a match state also runs the game. Painting shows the menus, or the
// game while a match is played.
TEST_P(MetaStateFrame, RunsTheMenusAlwaysAndTheGameWhilePlaying) {
    const FrameCase& t = GetParam();
    meta.setMetaState(t.state);
    EXPECT_EQ(meta.isPlaying(), t.playing);
    const int64_t playTime = meta.getGameViewMgr().getEngine().getPlayTime();
    meta.update(16);
    EXPECT_EQ(log, (Log{"background execute", "foreground execute", "view execute"}));
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getPlayTime() - playTime, t.playing ? 16 : 0);

    log.clear();
    RecordingGraphic graphic(&log);
    meta.paintState(&graphic);
    const bool menusPainted = !t.playing;
    EXPECT_EQ(view.paints, menusPainted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(States, MetaStateFrame,
                         testing::Values(FrameCase{"MainMenu", 9, false}, FrameCase{"LevelLoading", 11, false},
                                         FrameCase{"PlayingSolo", 46, true}, FrameCase{"PlayingMulti", 53, true},
                                         FrameCase{"EmergencySolo", 54, true}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(MetaStateMgrTest, StopStopsTheMenusAndTheGameState) {
    meta.getGameViewMgr().start();
    meta.stop();
    EXPECT_EQ(log, Log{"view stop"});
    EXPECT_FALSE(meta.getGameViewMgr().isActive());
}

} // namespace
