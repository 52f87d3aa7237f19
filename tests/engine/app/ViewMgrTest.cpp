// The view manager over recording elements and views with fixed time steps: what it runs, draws,
// starts and stops each frame, and the uses and loads it asks of the elements' memory manager.

#include "engine/app/ViewMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/resources/ResourceMemMgr.h"
#include "engine/sprites/ViewTransitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

using Log = std::vector<std::string>;

// Records the uses and loads asked of it, by element name.
class RecordingMemMgr : public ResourceMemMgr {
public:
    explicit RecordingMemMgr(Log& log) : m_log(log) {}
    void use(Resource* r) override { note("use", r); }
    void unuse(Resource* r) override { note("unuse", r); }
    void unuseLater(Resource* r) override { note("unuseLater", r); }
    void load(Resource* r) override { note("load", r); }
    void unload(Resource* r) override { note("unload", r); }
    void unloadAll() override {}
    void reloadAll() override {}
    void flushDeferredUnuses(int64_t) override {}

private:
    // Builds entries such as "use bg", so one comparison checks the call, the element and the
    // order. The resource must not be null, because its name is read at once.
    void note(const char* what, Resource* r) { m_log.push_back(std::string(what) + " " + r->getDebugName()); }
    Log& m_log;
};

// A background element: logs what is done to it, drawing included.
class Element : public GameElement {
public:
    Element(const char* name, Log& log) : m_name(name), m_log(log) {}
    std::string getDebugName() const override { return m_name; }
    // The base start runs too, so isActive() answers for the element; a transition test relies on
    // that to see that the incoming element was started.
    void start() override {
        GameElement::start();
        note("start");
    }
    void stop() override {
        GameElement::stop();
        note("stop");
    }
    // The base stop is called by its qualified name, which bypasses the override above, so an
    // immediate stop leaves the single entry "stopNow" and a test can tell it from a graceful one.
    void stopNow() override {
        GameElement::stop();
        note("stopNow");
    }
    bool isFinished() override { return finished; }
    int32_t execute(int64_t dt) override {
        note("execute " + std::to_string(dt));
        return -1;
    }
    void paint(Graphic*) override { note("paint"); }
    AARectangle getBoundingBox() override { return AARectangle(1.0f, 2.0f, 3.0f, 4.0f); }
    bool finished = false;

private:
    void note(const std::string& what) { m_log.push_back(m_name + "." + what); }
    std::string m_name;
    Log& m_log;
};

// A decoration: logs its own steps and which element it wraps, and answers a set result.
class View : public GameElementWrapper {
public:
    View(const char* name, Log& log) : GameElementWrapper(nullptr), m_name(name), m_log(log) {}
    void start() override { note("start"); }
    void stop() override { note("stop"); }
    // The step is not passed on to the wrapped element. A frame run through the view therefore
    // logs "view.execute 16 around bg" with no "bg.execute" after it, which shows that the manager
    // does not run the background itself as well.
    int32_t execute(int64_t dt) override {
        note("execute " + std::to_string(dt));
        return result;
    }
    void paint(Graphic* graphic) override {
        note("paint");
        GameElementWrapper::paint(graphic);
    }
    // While this is -1 the view stays current; a test sets 0 to have the manager treat the view as
    // finished in its next execute.
    int32_t result = -1;

private:
    // The wrapped element is looked up when the entry is written, not when the view is made.
    // "view.stop around nothing" therefore proves that the view had been detached before stop()
    // was called.
    void note(const std::string& what) {
        GameElement* e = getElement();
        m_log.push_back(m_name + "." + what + " around " + (e ? e->getDebugName() : std::string("nothing")));
    }
    std::string m_name;
    Log& m_log;
};

// A manager that logs the views it is told have finished and the transitions that ended.
class Manager : public ViewMgr, public ViewTransitionCallBack {
public:
    explicit Manager(Log& log) : m_log(log) {}
    void onViewFinished(GameElementWrapper* view) override {
        finishedViews.push_back(view);
        m_log.push_back("manager.onViewFinished");
    }
    void onTransitionDone(GameElement* background) override {
        doneWith.push_back(background);
        m_log.push_back("manager.onTransitionDone");
    }
    std::vector<GameElementWrapper*> finishedViews;
    std::vector<GameElement*> doneWith;

private:
    Log& m_log;
};

class ViewMgrTest : public testing::Test {
protected:
    ViewMgrTest() {
        for (Element* e : {&background, &incoming}) e->setMemMgr(&memory);
    }
    // The log since the last call.
    Log take() {
        // The swap empties the shared log without replacing the object, so the references held by
        // the elements, views and managers stay valid.
        Log taken;
        taken.swap(log);
        return taken;
    }
    Log painted() {
        Graphic graphic;
        log.clear();
        manager.paint(&graphic);
        return take();
    }

    // The order of these members matters. The log comes first because the others hold references
    // to it, and the manager comes last so that it is destroyed first: its destructor still gives
    // back its use of the background, which goes through the memory manager into the log.
    Log log;
    RecordingMemMgr memory{log};
    Element background{"bg", log}, incoming{"next", log};
    View view{"view", log}, fallback{"default", log};
    Manager manager{log};
};

struct SpeedCase {
    const char* name;
    float speed;
    int64_t step;
    bool withView;
    const char* expected;
};

class ViewMgrSpeed : public ViewMgrTest, public testing::WithParamInterface<SpeedCase> {};

// A step of 33 at half speed is 16.5 and reaches the element as 16; 16 at double speed is 32. With
// speed 0 the background is still executed, with a step of 0, rather than skipped.
TEST_P(ViewMgrSpeed, ScalesTheStepOfTheBackgroundOrViewTruncatingTowardZero) {
    const SpeedCase& c = GetParam();
    manager.setBackgroundElement(&background);
    manager.start();
    // Set after start(), because starting puts the speed back to 1 and would undo the case's
    // value.
    manager.setSpeed(c.speed);
    if (c.withView) manager.setCurrentView(&view);
    take();
    EXPECT_EQ(manager.execute(c.step), -1);
    EXPECT_EQ(take(), Log{c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ViewMgrSpeed,
    testing::Values(SpeedCase{"HalfSpeed", 0.5f, 33, false, "bg.execute 16"},
                    SpeedCase{"FullSpeed", 1.0f, 33, false, "bg.execute 33"},
                    SpeedCase{"HalfSpeedThroughTheView", 0.5f, 33, true, "view.execute 16 around bg"},
                    SpeedCase{"StoppedTime", 0.0f, 33, false, "bg.execute 0"},
                    SpeedCase{"DoubleSpeed", 2.0f, 16, false, "bg.execute 32"}),
    [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(ViewMgrTest, StartRunsAtFullSpeedAgain) {
    manager.setSpeed(0.5f);
    manager.start();
    EXPECT_EQ(manager.getSpeed(), 1.0f);
    EXPECT_TRUE(manager.isActive());
    EXPECT_TRUE(manager.isVisible());
}

TEST_F(ViewMgrTest, AFinishedViewIsReportedAndClearedInTheSameFrame) {
    manager.setBackgroundElement(&background);
    manager.start();
    manager.setCurrentView(&view);
    view.result = 0;
    take();
    manager.execute(16);
    EXPECT_EQ(take(), (Log{"view.execute 16 around bg", "manager.onViewFinished"}));
    EXPECT_EQ(manager.finishedViews, std::vector<GameElementWrapper*>{&view});
    EXPECT_EQ(manager.getCurrentView(), nullptr);
    manager.execute(16);
    EXPECT_EQ(take(), Log{"bg.execute 16"}) << "the next frame runs the background directly";
}

// A manager that puts its default view back when a view ends.
class Returning : public ViewMgr {
public:
    void onViewFinished(GameElementWrapper*) override { setCurrentView(nullptr); }
};

// The hook has made the default view current before execute goes on. Clearing the current view
// after the hook without checking that it is still the finished one would lose the default view,
// and getCurrentView() would answer null.
TEST_F(ViewMgrTest, AViewTheFinishHookMakesCurrentStays) {
    Returning returning;
    returning.setBackgroundElement(&background);
    returning.setDefaultView(&fallback);
    returning.setCurrentView(&view);
    view.result = 0;
    returning.execute(16);
    EXPECT_EQ(returning.getCurrentView(), &fallback);
    returning.setBackgroundElement(nullptr);
}

TEST_F(ViewMgrTest, NoViewAsksForTheDefaultViewWhichWrapsTheBackgroundAndStarts) {
    manager.setBackgroundElement(&background);
    manager.setDefaultView(&fallback);
    manager.setCurrentView(&view);
    take();
    manager.setCurrentView(nullptr);
    EXPECT_EQ(take(), (Log{"view.stop around nothing", "default.start around bg"}))
        << "the old view is detached before it stops, so the background is not stopped";
    EXPECT_EQ(manager.getCurrentView(), &fallback);
    // Without a default view nothing is current.
    manager.setDefaultView(nullptr);
    EXPECT_EQ(manager.getCurrentView(), nullptr);
}

TEST_F(ViewMgrTest, ANewDefaultWhileAnotherViewIsCurrentIsOnlyStored) {
    manager.setBackgroundElement(&background);
    manager.setCurrentView(&view);
    take();
    manager.setDefaultView(&fallback);
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(manager.getDefaultView(), &fallback);
    EXPECT_EQ(manager.getCurrentView(), &view);
    // While the default is current, a new default replaces it at once.
    View other{"other", log};
    manager.setCurrentView(nullptr);
    take();
    manager.setDefaultView(&other);
    EXPECT_EQ(take(), (Log{"default.stop around nothing", "other.start around bg"}));
}

TEST_F(ViewMgrTest, ATransitionKeepsTheOldBackgroundUntilItEndsThenTheNewOneIsLoadedAndReported) {
    TransitionAlphaFader fader;
    manager.setBackgroundElement(&background);
    // A loaded manager carries that state over to a new background, which is why the last frame
    // below unloads bg and loads next.
    manager.load();
    manager.setTransition(&fader);
    manager.setTransitionListener(&manager);
    manager.start();
    EXPECT_EQ(fader.getCurrent(), &background);
    manager.changeBackgroundElement(&incoming);
    EXPECT_EQ(manager.getTransitionIncoming(), &incoming);
    EXPECT_TRUE(incoming.isActive()) << "the incoming element is started by the transition";
    // 31 frames of 16 make 496 and the fade is still going; the frame after them brings 512 and
    // ends it. A changed fade length breaks this count first.
    for (int frame = 1; frame <= 31; ++frame) {
        manager.execute(16);
        ASSERT_EQ(manager.getBackgroundElement(), &background) << frame;
    }
    // painted() also empties the log of the 31 frames, so the take() below holds the last frame
    // alone.
    EXPECT_EQ(painted(), (Log{"bg.paint", "next.paint"})) << "the transition draws both";
    manager.setSpeed(0.5f);
    manager.execute(16);
    const Log last = take();
    // The use of the new element is taken before the old one is unloaded and given back, and the
    // listener hears last, when the new element is already loaded. There is no "next.start", since
    // the transition started it when it came in.
    EXPECT_EQ(last, (Log{"bg.execute 16", "next.execute 16", "bg.stop", "use next", "unload bg", "unuse bg",
                         "load next", "manager.onTransitionDone"}))
        << "the transition runs at its own pace";
    EXPECT_EQ(manager.getBackgroundElement(), &incoming);
    EXPECT_EQ(manager.doneWith, std::vector<GameElement*>{&incoming});
    EXPECT_EQ(manager.getTransitionIncoming(), nullptr);
    manager.execute(16);
    EXPECT_EQ(take(), Log{"next.execute 8"}) << "afterwards the background runs at the manager's speed";
    EXPECT_EQ(painted(), Log{"next.paint"});
    manager.unload();
    manager.setBackgroundElement(nullptr);
    EXPECT_EQ(take(), (Log{"unload next", "unuse next"}));
}

// From no background the transition alone shows the incoming element until it is in; then the
// element is the background and paints as one.
TEST_F(ViewMgrTest, ATransitionFromNoBackgroundPaintsTheIncomingElement) {
    TransitionAlphaFader fader;
    manager.setTransition(&fader);
    manager.start();
    EXPECT_EQ(painted(), Log{}) << "nothing shown, nothing coming";
    manager.changeBackgroundElement(&incoming);
    EXPECT_EQ(painted(), Log{"next.paint"}) << "coming in";
    // The bound of 40 frames, 640 in all, keeps a transition that fails to end from hanging the
    // test; the assertion after the loop then reports it.
    for (int frame = 0; frame < 40 && manager.getBackgroundElement() != &incoming; ++frame) manager.execute(16);
    ASSERT_EQ(manager.getBackgroundElement(), &incoming);
    EXPECT_EQ(painted(), Log{"next.paint"});
}

TEST_F(ViewMgrTest, WithoutATransitionTheBackgroundChangesAtOnce) {
    manager.setBackgroundElement(&background);
    manager.load();
    take();
    manager.changeBackgroundElement(&incoming);
    // The old background is stopped while still loaded, and the new one is started after its load.
    // Changing to null below logs just the old element's share, with nothing to use, load or
    // start.
    EXPECT_EQ(take(), (Log{"bg.stop", "use next", "unload bg", "unuse bg", "load next", "next.start"}));
    manager.changeBackgroundElement(nullptr);
    EXPECT_EQ(take(), (Log{"next.stop", "unload next", "unuse next"}));
    EXPECT_EQ(manager.getBackgroundElement(), nullptr);
}

TEST_F(ViewMgrTest, SettingTheBackgroundNeitherStartsNorStopsAndTheManagerGivesItsUseBack) {
    {
        // The block ends the manager's life early, so that what its destructor logs can be read
        // afterwards. It is unloaded first, which leaves the use as the one thing still to give
        // back.
        Manager own(log);
        own.setBackgroundElement(&background);
        own.load();
        EXPECT_EQ(take(), (Log{"use bg", "load bg"}));
        own.setBackgroundElement(&incoming);
        EXPECT_EQ(take(), (Log{"use next", "unload bg", "unuse bg", "load next"}));
        EXPECT_EQ(own.getBoundingBox(), AARectangle(1.0f, 2.0f, 3.0f, 4.0f));
        own.unload();
        take();
    }
    EXPECT_EQ(take(), Log{"unuse next"}) << "the destructor gives the use back and nothing else";
    EXPECT_EQ(manager.getBoundingBox(), AARectangle()) << "empty without a background";
}

TEST_F(ViewMgrTest, StopWithoutABackgroundStopsAtOnce) {
    manager.start();
    manager.stop();
    EXPECT_FALSE(manager.isActive());
    EXPECT_FALSE(manager.isVisible());
    EXPECT_TRUE(manager.isStopped());
    EXPECT_TRUE(manager.isFinished());
}

TEST_F(ViewMgrTest, AGracefulStopEndsWhenTheBackgroundHasFinishedWithNoViewShown) {
    manager.setBackgroundElement(&background);
    manager.start();
    manager.setCurrentView(&view);
    manager.stop();
    EXPECT_TRUE(manager.isActive()) << "still running until the background has finished";
    EXPECT_TRUE(manager.isStopping());
    background.finished = true;
    // The background has finished, but the view still answers -1 and stays current, which holds
    // the pending stop back.
    manager.execute(16);
    EXPECT_TRUE(manager.isActive()) << "a view is shown";
    view.result = 0;
    // The first of these frames reports and clears the view; by the end of the second, no view is
    // in the way and the pending stop has gone through.
    manager.execute(16);
    manager.execute(16);
    EXPECT_FALSE(manager.isActive());
    EXPECT_FALSE(manager.isStopping());
    EXPECT_EQ(log.back(), "bg.stopNow");
    // Showing a view cancels a pending stop.
    manager.start();
    manager.stop();
    manager.setCurrentView(&view);
    EXPECT_FALSE(manager.isStopping());
}

TEST_F(ViewMgrTest, StopNowEndsTheBackgroundAndEmptiesTheTransition) {
    TransitionAlphaFader fader;
    manager.setBackgroundElement(&background);
    manager.setTransition(&fader);
    manager.start();
    // The change has the transition start the incoming element, so stopNow() has two elements to
    // deal with: afterwards the incoming one is inactive, and the old background stays in place
    // because the change did not complete.
    manager.changeBackgroundElement(&incoming);
    take();
    manager.stopNow();
    EXPECT_FALSE(manager.isActive());
    EXPECT_EQ(fader.getCurrent(), nullptr);
    EXPECT_EQ(fader.getNext(), nullptr);
    EXPECT_FALSE(incoming.isActive());
    EXPECT_EQ(manager.getBackgroundElement(), &background);
    EXPECT_TRUE(manager.isStopped());
}

TEST_F(ViewMgrTest, PaintDrawsTheBackgroundThroughItsViewAndNothingWithoutABackground) {
    manager.setCurrentView(&view);
    EXPECT_EQ(painted(), Log{}) << "no background: nothing, even with a view";
    manager.setBackgroundElement(&background);
    EXPECT_EQ(painted(), (Log{"view.paint around bg", "bg.paint"}));
    // With no default view stored, null leaves no view current, and the background is painted
    // directly.
    manager.setCurrentView(nullptr);
    EXPECT_EQ(painted(), Log{"bg.paint"});
}

} // namespace
