// The menu view manager with recording views and fixed 16 ms frames: cuts, fades and slides, a
// second view asked for during a slide, the shared menu background and foreground, and views
// that are none or outlive the manager.

#include "game/meta/MenuViewMgr.h"

#include "engine/sprites/ViewTransitions.h"
#include "game/meta/MetaStateMgr.h"

#include "MenuTestViews.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

using namespace MetaTest;
using Kesto::GameElement;

namespace {

constexpr int64_t kFrameMs = 16;

class MenuViewMgrTest : public testing::Test {
protected:
    void frames(int count) {
        for (int i = 0; i < count; ++i) menus->execute(kFrameMs);
    }
    // A is shown at once, as the meta state shows its first view.
    void showAByCut() {
        menus->setTransitionKind(MenuViewMgr::kCut);
        menus->show(&a);
        a.starts = a.stops = 0;
    }
    // Frames until the transition has finished (at most limit); the number run.
    int framesUntilFinished(int limit = 200) {
        int n = 0;
        while (!menus->isTransitionFinished() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    Log log;
    RecordingView a{"A", &log}, b{"B", &log}, c{"C", &log};
    std::unique_ptr<MenuViewMgr> menus = std::make_unique<MenuViewMgr>();
};

TEST_F(MenuViewMgrTest, ConstructionSlidesTwoThousandSevenHundredAtFiveAndFadesAtTwoThousandths) {
    EXPECT_EQ(menus->getTransitionKind(), 2);
    EXPECT_EQ(menus->getTransition(), &menus->getSlider());
    EXPECT_EQ(menus->getTransitionListener(), menus.get());
    EXPECT_EQ(menus->getSlider().distance, 2700);
    EXPECT_FLOAT_EQ(menus->getSlider().speedX, 5.0f);
    EXPECT_FLOAT_EQ(menus->getSlider().speedY, 5.0f);
    EXPECT_FLOAT_EQ(menus->getSlider().minAlpha, 0.0f);
    EXPECT_FLOAT_EQ(menus->getFader().speed, 0.002f);
    EXPECT_EQ(menus->getPreviousView(), nullptr);
    EXPECT_EQ(menus->getQueuedView(), nullptr);
    EXPECT_TRUE(menus->isTransitionFinished());
}

struct TimingCase {
    const char* name;
    int32_t kind;
    int frames; // until the slide has covered its distance, or the fade is complete
};

class MenuTransitionTiming : public MenuViewMgrTest, public testing::WithParamInterface<TimingCase> {};

// A slide covers 2,700 units in 540 ms: 33 frames of 80 units fall short, the 34th arrives. A fade
// takes 500 ms: 31 frames leave some of A, the 32nd brings B in.
TEST_P(MenuTransitionTiming, TheTransitionTakesItsFrames) {
    const TimingCase& t = GetParam();
    showAByCut();
    menus->setTransitionKind(t.kind);
    menus->show(&b);
    frames(t.frames - 1);
    if (t.kind == MenuViewMgr::kFade) {
        EXPECT_FALSE(menus->isTransitionFinished());
        EXPECT_GT(menus->getFader().alpha, 0.0f);
    } else {
        EXPECT_LT(std::abs(menus->getSlider().offset), 2700);
    }
    frames(1);
    if (t.kind == MenuViewMgr::kFade) {
        EXPECT_TRUE(menus->isTransitionFinished());
        EXPECT_EQ(menus->getBackgroundElement(), &b);
    } else {
        EXPECT_EQ(std::abs(menus->getSlider().offset), 2700);
    }
    framesUntilFinished();
    EXPECT_EQ(menus->getBackgroundElement(), &b);
    EXPECT_FALSE(a.isActive()) << "the previous view is stopped when the transition is done";
    EXPECT_TRUE(b.isActive());
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuTransitionTiming,
                         testing::Values(TimingCase{"SlideRight", 1, 34}, TimingCase{"SlideLeft", 2, 34},
                                         TimingCase{"SlideDown", 4, 34}, TimingCase{"SlideUp", 8, 34},
                                         TimingCase{"Fade", 0, 32}),
                         [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

class ShowAgain : public MenuViewMgrTest, public testing::WithParamInterface<int32_t> {};

// The view already shown is shown again: nothing starts, stops or changes its transition, whatever
// kind was set in between.
TEST_P(ShowAgain, TheSecondShowChangesNothing) {
    menus->setTransitionKind(2);
    menus->show(&a);
    framesUntilFinished();
    const int starts = a.starts, stops = a.stops;
    menus->setTransitionKind(GetParam());
    menus->show(&a);
    EXPECT_EQ(menus->getTransition(), &menus->getSlider());
    EXPECT_TRUE(menus->isTransitionFinished());
    EXPECT_EQ(menus->getBackgroundElement(), &a);
    EXPECT_EQ(a.starts, starts);
    EXPECT_EQ(a.stops, stops);
}

INSTANTIATE_TEST_SUITE_P(KindsBetween, ShowAgain, testing::Values(-1, 0, 4),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param < 0 ? std::string("Cut") : "Kind" + std::to_string(info.param);
                         });

TEST_F(MenuViewMgrTest, ACutSwitchesInTheSameFrameWithoutTheTransitionCallback) {
    showAByCut();
    menus->show(&b);
    EXPECT_EQ(menus->getBackgroundElement(), &b);
    EXPECT_EQ(menus->getTransition(), nullptr);
    EXPECT_TRUE(menus->isTransitionFinished()) << "no transition set";
    EXPECT_EQ(a.stops, 1);
    EXPECT_EQ(b.starts, 1);
    frames(5);
    EXPECT_EQ(a.stops, 1) << "the transition callback would stop A again";
    EXPECT_EQ(b.executes, 5);
    EXPECT_EQ(a.executes, 0);
}

TEST_F(MenuViewMgrTest, AFadeRunsThroughTheFaderAndEndsWithThePreviousViewStopped) {
    showAByCut();
    menus->setTransitionKind(MenuViewMgr::kFade);
    menus->show(&b);
    EXPECT_EQ(menus->getTransition(), &menus->getFader());
    EXPECT_EQ(menus->getPreviousView(), &a);
    EXPECT_FALSE(menus->isTransitionFinished());
    frames(16);
    EXPECT_FALSE(menus->isTransitionFinished());
    EXPECT_EQ(menus->getBackgroundElement(), &a);
    frames(16);
    EXPECT_TRUE(menus->isTransitionFinished());
    EXPECT_EQ(menus->getBackgroundElement(), &b);
    EXPECT_FALSE(a.isActive());
    EXPECT_GE(a.stops, 1);
}

struct SecondShowCase {
    const char* name;
    int32_t offset; // of the slide when C is asked for
    bool redirected;
    bool none = false; // none is asked for instead of C
};

class SecondShowDuringSlide : public MenuViewMgrTest, public testing::WithParamInterface<SecondShowCase> {};

// Within 149 units of its start the slide turns to C (B stops, C starts); from 150 on C waits, is
// shown on the first frame after the slide has finished, and the slide speeds are 5 again. None
// asked for early ends the slide: B stops and A is taken away, and nothing runs or paints after.
TEST_P(SecondShowDuringSlide, RedirectsEarlyAndQueuesLater) {
    const SecondShowCase& t = GetParam();
    showAByCut();
    menus->setTransitionKind(2);
    menus->show(&b);
    menus->getSlider().offset = t.offset;
    menus->getSlider().setSlideSpeeds(10.0f, 10.0f);
    menus->show(t.none ? nullptr : &c);
    if (t.none) {
        ASSERT_TRUE(t.redirected);
        EXPECT_EQ(b.stops, 1) << "the view sliding in stops";
        EXPECT_FALSE(b.isActive());
        EXPECT_EQ(a.stops, 1) << "the current view is taken away";
        EXPECT_FALSE(a.isActive());
        EXPECT_EQ(menus->getBackgroundElement(), nullptr);
        EXPECT_EQ(menus->getTransitionIncoming(), nullptr);
        EXPECT_TRUE(menus->isTransitionFinished());
        const int executes = a.executes + b.executes;
        frames(50);
        Log painted;
        RecordingGraphic graphic(&painted);
        menus->paint(&graphic);
        EXPECT_EQ(a.executes + b.executes, executes);
        EXPECT_EQ(a.paints + b.paints, 0);
        EXPECT_EQ(a.stops + b.stops, 2) << "neither is stopped again";
        menus->show(&c);
        framesUntilFinished();
        EXPECT_EQ(menus->getBackgroundElement(), &c) << "the next view comes in as usual";
        return;
    }
    if (t.redirected) {
        EXPECT_EQ(menus->getSlider().getNext(), &c);
        EXPECT_EQ(b.stops, 1);
        EXPECT_EQ(c.starts, 1);
        EXPECT_EQ(menus->getQueuedView(), nullptr);
        framesUntilFinished();
        EXPECT_EQ(menus->getBackgroundElement(), &c);
        return;
    }
    EXPECT_EQ(menus->getQueuedView(), &c);
    EXPECT_EQ(menus->getSlider().getNext(), &b);
    EXPECT_EQ(b.stops, 0);
    EXPECT_EQ(c.starts, 0);
    framesUntilFinished();
    EXPECT_EQ(menus->getBackgroundElement(), &b) << "B is in when the slide has finished";
    EXPECT_EQ(c.starts, 0);
    frames(1);
    EXPECT_EQ(c.starts, 1) << "C comes on the next frame";
    EXPECT_EQ(menus->getSlider().getNext(), &c);
    EXPECT_EQ(menus->getQueuedView(), nullptr);
    EXPECT_FLOAT_EQ(menus->getSlider().speedX, 5.0f);
    EXPECT_FLOAT_EQ(menus->getSlider().speedY, 5.0f);
    framesUntilFinished();
    EXPECT_EQ(menus->getBackgroundElement(), &c);
    EXPECT_FALSE(b.isActive());
}

INSTANTIATE_TEST_SUITE_P(Offsets, SecondShowDuringSlide,
                         testing::Values(SecondShowCase{"AtTheStart", 0, true}, SecondShowCase{"At149Left", -149, true},
                                         SecondShowCase{"At149Right", 149, true}, SecondShowCase{"At150Left", -150, false},
                                         SecondShowCase{"At150Right", 150, false}, SecondShowCase{"NearlyIn", -2600, false},
                                         SecondShowCase{"NoneAtTheStart", 0, true, true},
                                         SecondShowCase{"NoneAt149Left", -149, true, true},
                                         SecondShowCase{"NoneAt149Right", 149, true, true}),
                         [](const testing::TestParamInfo<SecondShowCase>& info) { return std::string(info.param.name); });

TEST_F(MenuViewMgrTest, AQueuedViewWaitsForAFrameOfTheRunningSlide) {
    showAByCut();
    menus->setTransitionKind(2);
    menus->show(&b);
    frames(2); // 160 units: past the reach
    menus->show(&c);
    EXPECT_EQ(menus->getQueuedView(), &c);
    EXPECT_EQ(menus->getPreviousView(), &a);
}

class ShowNone : public MenuViewMgrTest, public testing::WithParamInterface<int32_t> {};

// Nothing comes in: the old view stops, no element is left, and the frames and paintings after
// that run on nothing.
TEST_P(ShowNone, TheTransitionEndsWithNoElement) {
    showAByCut();
    menus->setTransitionKind(GetParam());
    menus->show(nullptr);
    EXPECT_EQ(menus->getBackgroundElement(), nullptr);
    EXPECT_TRUE(menus->isTransitionFinished());
    if (Kesto::GmElmtTransitionMaker* maker = menus->getTransition()) {
        EXPECT_EQ(maker->getCurrent(), nullptr);
        EXPECT_EQ(maker->getNext(), nullptr);
    }
    EXPECT_EQ(a.stops, 1);
    Log painted;
    RecordingGraphic graphic(&painted);
    frames(50);
    menus->paint(&graphic);
    EXPECT_EQ(a.executes, 0);
    EXPECT_EQ(a.paints, 0);
    EXPECT_EQ(a.stops, 1);
    // The next view comes in as usual.
    menus->show(&b);
    framesUntilFinished();
    EXPECT_EQ(menus->getBackgroundElement(), &b);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShowNone, testing::Values(-1, 0, 2, 8),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param < 0 ? std::string("Cut") : "Kind" + std::to_string(info.param);
                         });

TEST_F(MenuViewMgrTest, NoneDuringAFadeLetsBothViewsGo) {
    showAByCut();
    menus->setTransitionKind(MenuViewMgr::kFade);
    menus->show(&b);
    frames(10);
    menus->show(nullptr);
    EXPECT_EQ(menus->getBackgroundElement(), nullptr);
    EXPECT_TRUE(menus->isTransitionFinished());
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(b.isActive());
    const int executes = b.executes;
    frames(5);
    EXPECT_EQ(b.executes, executes);
}

TEST_F(MenuViewMgrTest, ACutDuringAFadeLetsTheIncomingViewGo) {
    showAByCut();
    menus->setTransitionKind(MenuViewMgr::kFade);
    menus->show(&b);
    frames(10);
    menus->setTransitionKind(MenuViewMgr::kCut);
    menus->show(&c);
    EXPECT_EQ(menus->getBackgroundElement(), &c);
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(b.isActive());
    EXPECT_TRUE(c.isActive());
    // A later fade starts from the full picture again.
    menus->setTransitionKind(MenuViewMgr::kFade);
    menus->show(&a);
    EXPECT_FLOAT_EQ(menus->getFader().alpha, 1.0f);
    EXPECT_EQ(framesUntilFinished(), 32);
    EXPECT_EQ(menus->getBackgroundElement(), &a);
}

struct DeleteCase {
    const char* name;
    int framesBeforeC; // -1: C is not asked for
};

class DeleteWhileBusy : public MenuViewMgrTest, public testing::WithParamInterface<DeleteCase> {};

// The manager goes while a slide runs or a view waits: no view is started, stopped, run or
// painted on the way, and the views outlive it.
TEST_P(DeleteWhileBusy, LeavesTheViewsAlone) {
    showAByCut();
    menus->setTransitionKind(2);
    menus->show(&b);
    if (GetParam().framesBeforeC >= 0) {
        frames(GetParam().framesBeforeC);
        menus->show(&c);
    }
    frames(3);
    const Log before = log;
    menus.reset();
    EXPECT_EQ(log, before);
}

INSTANTIATE_TEST_SUITE_P(Moments, DeleteWhileBusy,
                         testing::Values(DeleteCase{"SlideRunning", -1}, DeleteCase{"ViewQueued", 5},
                                         DeleteCase{"SlideRedirected", 0}, DeleteCase{"Shaking", 34}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// --- With the meta state's menu background and foreground ------------------------------------

class MenuLayersTest : public testing::Test {
protected:
    MenuLayersTest() {
        auto background = std::make_unique<RecordingView>("background", &log);
        auto foreground = std::make_unique<RecordingView>("foreground", &log);
        bg = background.get();
        fg = foreground.get();
        meta.setMenuLayers(std::move(background), std::move(foreground));
        menus.setTransitionKind(MenuViewMgr::kCut);
    }

    // The views outlive the manager, as the meta state's menus do.
    Log log;
    RecordingView view{"view", &log}, other{"other", &log}, third{"third", &log};
    MetaStateMgr meta;
    MenuViewMgr menus;
    RecordingView* bg = nullptr;
    RecordingView* fg = nullptr;
};

struct PaintCase {
    const char* name;
    int32_t state;
    bool withView;
    bool layers;                      // the background and foreground are painted
    int32_t kind = MenuViewMgr::kCut; // of the show; any other kind leaves the view coming in from none
};

class MenuPaint : public MenuLayersTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(MenuPaint, LayersArePaintedUnderTheViewsOnlyPastStartup) {
    const PaintCase& t = GetParam();
    meta.setMetaState(t.state);
    menus.setTransitionKind(t.kind);
    if (t.withView) menus.show(&view);
    if (t.kind != MenuViewMgr::kCut) {
        ASSERT_EQ(menus.getTransitionIncoming(), &view);
    }
    RecordingGraphic graphic(&log);
    log.clear();
    menus.paint(&graphic);
    Log layers;
    if (t.layers) layers = {"push", "background paint", "pop", "push", "foreground paint", "pop"};
    ASSERT_GE(log.size(), layers.size()) << testing::PrintToString(log);
    EXPECT_EQ(Log(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(layers.size())), layers);
    // Over the layers, the views (a transition keeps graphic states of its own around them).
    Log views(log.begin() + static_cast<std::ptrdiff_t>(layers.size()), log.end());
    std::erase_if(views, [](const std::string& line) { return line == "push" || line == "pop"; });
    EXPECT_EQ(views, t.withView ? Log{"view paint"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(States, MenuPaint,
                         testing::Values(PaintCase{"StartupMusic", 1, true, false}, PaintCase{"State2", 2, true, false},
                                         PaintCase{"State3", 3, true, false}, PaintCase{"State4", 4, true, true},
                                         PaintCase{"MainMenu", 9, true, true}, PaintCase{"MainMenuNoView", 9, false, false},
                                         PaintCase{"FadingInFromNone", 9, true, true, MenuViewMgr::kFade},
                                         PaintCase{"SlidingInFromNone", 9, true, true, 2},
                                         PaintCase{"SlidingInFromNoneAtStartup", 3, true, false, 8}),
                         [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST_F(MenuLayersTest, AFrameRunsBackgroundForegroundQueuedViewThenTheViews) {
    menus.show(&view);
    menus.setTransitionKind(2);
    menus.show(&other);
    menus.getSlider().offset = -2000;
    menus.show(&third); // waits for the slide
    log.clear();
    menus.execute(kFrameMs);
    EXPECT_EQ(log, (Log{"background execute", "foreground execute", "view execute", "other execute"}));
    while (!menus.isTransitionFinished()) menus.execute(kFrameMs);
    log.clear();
    menus.execute(kFrameMs);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "background execute");
    EXPECT_EQ(log[1], "foreground execute");
    EXPECT_EQ(log[2], "third start") << "the queued view comes before the views run";
}

} // namespace
