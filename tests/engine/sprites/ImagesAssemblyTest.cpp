// Image assemblies: the keys and states read from the data, the state machine of their views
// (durations, transitions, stop and finished states), the child state and start delay of each
// element, placement on the logical screen with its matrices and bone chains, manual boxes, the
// platform lists of an enclosing bundle, and the damaged data they survive.

#include "engine/sprites/PlayerFactory.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/sprites/AssemblyView.h"
#include "engine/sprites/BundleView.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/PlatformList.h"

#include "tests/engine/sprites/ProbeDrawable.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::ProbeView;

namespace {

using Element = ImagesAssembly::AssemblyElement;

// Googletest builds the test's full name from this, so the names within one suite must be unique
// and free of spaces and punctuation.
template <class T>
std::string caseName(const ::testing::TestParamInfo<T>& info) {
    return std::string(info.param.name);
}

// ---- probes ------------------------------------------------------------------------------------

struct Step {
    int32_t state;
    int64_t dt;
    // Lets whole step lists be compared in a single EXPECT_EQ.
    bool operator==(const Step&) const = default;
};

// A probe view that records each step it executes with the state it shows, and, when painted, its
// name in a shared log.
class StepView : public ProbeView {
public:
    // The log is borrowed and may be null; a view with a log must not be painted after the log is
    // gone.
    StepView(Drawable* drawable, int64_t lifetime, std::vector<std::string>* log, std::string name)
        : ProbeView(drawable, lifetime), m_log(log), m_name(std::move(name)) {}
    int32_t execute(int64_t dt) override {
        // Recorded before the base class runs, so the entry holds the state in force when the step
        // arrived.
        steps.push_back({state, dt});
        return ProbeView::execute(dt);
    }
    void paint(Graphic* graphic) override {
        ProbeView::paint(graphic);
        if (m_log) m_log->push_back(m_name);
    }
    // When an assembly splits one step at a change of state, the parts appear here as separate
    // entries.
    std::vector<Step> steps;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A drawable of given bounds, hit inside them; its views are step views.
class BoxDrawable : public Drawable {
public:
    explicit BoxDrawable(AARectangle bounds = AARectangle(0.0f, 0.0f, 8.0f, 8.0f), std::string name = "",
                         std::vector<std::string>* log = nullptr, int64_t lifetime = -1)
        : m_bounds(bounds), m_log(log), m_paintName(std::move(name)), m_lifetime(lifetime) {}
    // Returns a new view that belongs to the caller. Both creation paths make the same kind, which
    // is what allows the tests to cast children to StepView.
    GameElement* createPlayer(PlayerFactory*) override { return new StepView(this, m_lifetime, m_log, m_paintName); }
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }
    AARectangle getBounds() override { return m_bounds; }
    // With a graphic the bounds are tested under the transform the graphic carries; without one
    // the caller must already have mapped the point into this drawable's own coordinates.
    bool hitTest(Graphic* graphic, float x, float y) override {
        if (graphic) return graphic->hitTest(x, y, m_bounds.minX, m_bounds.minY, m_bounds.maxX, m_bounds.maxY);
        return m_bounds.contains(x, y);
    }

private:
    AARectangle m_bounds;
    std::vector<std::string>* m_log;
    std::string m_paintName;
    int64_t m_lifetime;
};

// The logical screen the placement reads, W x H.
class Screen {
public:
    // Tests only declare a Screen and pass it nowhere: placement finds the logical size through
    // the device held here. It has to be in scope while positions are resolved.
    Screen(int32_t w, int32_t h) { m_device.setLogicalSize(w, h); }
    // Changes the size only. World matrices already cached keep their old positions until
    // invalidateLayout is called on the assembly.
    void resize(int32_t w, int32_t h) { m_device.setLogicalSize(w, h); }

private:
    DeviceMgr m_device;
};

// An assembly built in code over box drawables, with its view.
struct Built {
    Built() = default;
    // Every element added this way shares the one box drawable, yet each gets its own child view.
    // Returns the element's index.
    int32_t add(Element e) { return assembly.addElement(std::move(e), &box); }
    // References are resolved before the view is created, so elements and states must be added
    // first. The returned reference allows a call to be chained; the view itself stays owned by
    // this struct.
    AssemblyView& makeView() {
        assembly.resolveReferences();
        view.reset(static_cast<AssemblyView*>(assembly.createView(nullptr)));
        return *view;
    }
    // The unchecked cast holds because the elements added through add are all over the box, whose
    // views are StepViews.
    StepView* child(int32_t i) { return static_cast<StepView*>(view->getSubElement(i)); }

    // Members are destroyed in reverse order: the view first, then the assembly, and last the
    // drawable both refer to.
    BoxDrawable box;
    ImagesAssembly assembly;
    std::unique_ptr<AssemblyView> view;
};

// Entry i of the list is the child state shown in assembly state i; negative entries are commands
// to stop, leave or keep the child.
Element withStates(std::vector<int32_t> states) {
    Element e;
    e.states = std::move(states);
    return e;
}

// Child state = the assembly state, in every state up to 10.
Element following() {
    Element e;
    e.spriteStateProgression = 1;
    return e;
}

// ---- read from the repository ------------------------------------------------------------------

class AssemblyRepository : public SpriteTest::ResourceRoot {
protected:
    // Loads the given XML as the whole repository and returns the drawable named "a", or null if
    // it is missing or not an assembly. The result belongs to m_repository and is valid until the
    // next read or the end of the test.
    ImagesAssembly* read(const std::string& drawables) {
        write("gfx/sprites.xml", "<DrawableRep><drawables>" + drawables + "</drawables></DrawableRep>");
        testing::internal::CaptureStdout();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        // Holds what was printed during loading only, so tests can search it for messages about
        // damaged data.
        m_out = testing::internal::GetCapturedStdout();
        return dynamic_cast<ImagesAssembly*>(m_repository->getDrawable(m_repository->findIndex(djb2Hash("a"))));
    }
    std::unique_ptr<DrawableRepository> m_repository;
    std::string m_out;
};

// The first element is in layout mode and the second in placement mode, because an element reads
// just one of the two groups. The remaining keys are spread over both, and the attributes left out
// check the defaults.
TEST_F(AssemblyRepository, KeysOfBothPlacementGroupsAndTheStatesAreRead) {
    ImagesAssembly* a = read(R"(
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="a" __type__="Kesto::ImagesAssembly" duration="900" keepStateOnStart="true"
                 stateDelegateElement="1" stopState="2">
            <elements>
                <ELEMENT ref="dot" layoutMode="true" layoutX1="3" layoutScrW2="1" layoutY2="40" x="77"
                         name="band" startAt="-20" stateMin="1" stateMax="4" spriteState="2"
                         spriteStateProgression="3" putOnBGPlatform="true" parentBone="1"
                         boneDeltaAngle="12" boneLength="30"/>
                <ELEMENT ref="-" x="5" y="6" anglez="30" skewx="10" skewy="20" scalex="2" scaley="3"
                         scrWidthRatio="0.5" scrHeightRatio="0.25" alpha="0.5" red="0.1" green="0.2" blue="0.3"
                         putOnFGPlatform="true" manualBoundingBox="true" manualBBRelativePosition="false"
                         boundingBoxX1="1" boundingBoxX2="2" boundingBoxY1="3" boundingBoxY2="4"
                         boundingBoxScrW1="0.1" boundingBoxScrH1="0.2" boundingBoxScrW2="0.3" boundingBoxScrH2="0.4">
                    <states><ELEMENT value="5"/><ELEMENT value="-3"/></states>
                </ELEMENT>
            </elements>
            <states>
                <ELEMENT value="idle"/>
                <ELEMENT value="start" durationMax="300" fromState="4" nextState="0"/>
                <ELEMENT value="stop"/>
                <ELEMENT value="finished" durationMax="-1"/>
            </states>
        </ELEMENT>)");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getDuration(), 900);
    EXPECT_TRUE(a->getKeepStateOnStart());
    EXPECT_EQ(a->getStateDelegateElement(), 1);
    // No startState attribute is given, so the index comes from the state named "start".
    EXPECT_EQ(a->getStartState(), 1) << "from the name";
    EXPECT_EQ(a->getStopState(), 2);
    // Like the start state, it is found by name: "finished" is the fourth state.
    EXPECT_EQ(a->getFinishedState(), 3);
    ASSERT_EQ(a->getStateCount(), 4);
    EXPECT_EQ(a->getStateAt(1)->durationMax, 300);
    EXPECT_EQ(a->getStateAt(1)->fromState, 4);
    EXPECT_EQ(a->getStateAt(3)->durationMax, -1);
    EXPECT_EQ(a->getStateIndex(djb2Hash("stop")), 2);

    ASSERT_EQ(a->getElementCount(), 2);
    const Element& band = *a->getElement(0);
    // The reference "dot" is resolved to the very object in the repository, not to a copy.
    EXPECT_EQ(band.getDrawable(), m_repository->getDrawable(0));
    EXPECT_EQ(band.getAssembly(), a);
    EXPECT_TRUE(band.layoutMode);
    EXPECT_EQ(band.layoutX1, 3.0f);
    EXPECT_EQ(band.layoutScrW2, 1.0f);
    EXPECT_EQ(band.layoutY2, 40.0f);
    EXPECT_EQ(band.x, 0.0f) << "the placement group is not read in layout mode";
    EXPECT_EQ(band.name, "band");
    EXPECT_EQ(band.startAt, -20);
    EXPECT_EQ(band.stateMin, 1);
    EXPECT_EQ(band.stateMax, 4);
    EXPECT_EQ(band.spriteState, 2);
    EXPECT_EQ(band.spriteStateProgression, 3);
    EXPECT_TRUE(band.putOnBGPlatform);
    EXPECT_EQ(band.getParentIndex(), 1);
    EXPECT_EQ(band.boneDeltaAngle, 12.0f);
    EXPECT_EQ(band.boneLength, 30.0f);

    const Element& placed = *a->getElement(1);
    EXPECT_EQ(placed.getDrawable(), nullptr);
    EXPECT_EQ(placed.anglez, 30.0f);
    EXPECT_EQ(placed.skewy, 20.0f);
    EXPECT_EQ(placed.scaley, 3.0f);
    EXPECT_EQ(placed.scrHeightRatio, 0.25f);
    EXPECT_EQ(placed.alpha, 0.5f);
    EXPECT_EQ(placed.blue, 0.3f);
    EXPECT_TRUE(placed.putOnFGPlatform);
    EXPECT_TRUE(placed.manualBoundingBox);
    EXPECT_FALSE(placed.manualBBRelativePosition);
    EXPECT_EQ(placed.boundingBoxY2, 4.0f);
    EXPECT_EQ(placed.boundingBoxScrH2, 0.4f);
    // The list keeps its order and its negative entries, as the position is the assembly state and
    // negatives are commands.
    EXPECT_EQ(placed.states, (std::vector<int32_t>{5, -3}));
    // This element gives no parentBone, and -1 is what a missing parent reads as.
    EXPECT_EQ(placed.getParentIndex(), -1);
}

TEST_F(AssemblyRepository, ItsClassesAreDrawableClassesAndItsStateIsNot) {
    const ClassesSet& set = getDrawableClassesSet();
    EXPECT_NE(set.findClass(djb2Hash("Kesto::ImagesAssembly")), nullptr);
    EXPECT_NE(set.findClass(djb2Hash("Kesto::ImagesAssembly::AssemblyElement")), nullptr);
    // Looked up under the exact name its class description carries, which has no namespace, so the
    // lookup cannot fail merely because of a misspelt name.
    EXPECT_EQ(set.findClass(djb2Hash("ImagesAssembly::State")), nullptr);
    EXPECT_TRUE(ImagesAssembly::classDesc().isA(&Drawable::classDesc()));
    EXPECT_EQ(ImagesAssembly::AssemblyElement::classDesc().parent, nullptr);
    EXPECT_STREQ(ImagesAssembly::State::classDesc().name, "ImagesAssembly::State");
}

struct StartStateCase {
    const char* name;
    // Pasted as raw XML into the assembly's opening tag, such as startState="2"; empty when the
    // case relies on names alone.
    const char* attributes;
    const char* states;
    // The first is the index held by the assembly after reading, the second the state its view is
    // in after start.
    int32_t start, entered;
};

class AssemblyStartState : public AssemblyRepository, public ::testing::WithParamInterface<StartStateCase> {};

TEST_P(AssemblyStartState, StartEntersTheStartState) {
    const StartStateCase& c = GetParam();
    ImagesAssembly* a = read(std::string(R"(<ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="a" __type__="Kesto::ImagesAssembly" )") +
                             c.attributes + "><elements><ELEMENT ref=\"dot\"/></elements><states>" + c.states +
                             "</states></ELEMENT>");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getStartState(), c.start);
    std::unique_ptr<AssemblyView> view(static_cast<AssemblyView*>(a->createView(nullptr)));
    view->start();
    EXPECT_EQ(view->getState(), c.entered);
}

// An explicit startState wins over a state named "start": the third state is entered although the
// first bears that name. Without either, the index is 0, and a view enters state 0 even when the
// assembly has no states at all.
INSTANTIATE_TEST_SUITE_P(
    Data, AssemblyStartState,
    ::testing::Values(
        StartStateCase{"StartThenIdle", "", R"(<ELEMENT value="start"/><ELEMENT value="idle"/>)", 0, 0},
        StartStateCase{"NoStartName", "", R"(<ELEMENT value="idle"/><ELEMENT value="run"/>)", 0, 0},
        StartStateCase{"StartNamedSecond", "", R"(<ELEMENT value="idle"/><ELEMENT value="start"/>)", 1, 1},
        StartStateCase{"GivenStartStateIsKept", R"(startState="2")",
                       R"(<ELEMENT value="start"/><ELEMENT value="a"/><ELEMENT value="b"/>)", 2, 2},
        StartStateCase{"NoStates", "", "", 0, 0}),
    caseName<StartStateCase>);

// ---- states ------------------------------------------------------------------------------------

TEST(AssemblyView, AStateThatRunsOutSplitsTheStepAroundItsNextState) {
    Built b;
    b.add(following());
    b.assembly.addState("a", 500, 0, 2);
    b.assembly.addState("b");
    b.assembly.addState("c");
    b.makeView().start();
    ASSERT_EQ(b.view->getState(), 0);
    EXPECT_EQ(b.view->execute(600), -1);
    EXPECT_EQ(b.view->getState(), 2);
    EXPECT_EQ(b.child(0)->steps, (std::vector<Step>{{0, 500}, {2, 100}}));
    EXPECT_EQ(b.view->getTime(), 600);
}

// The element stays stopped in states 0 and 1 and is shown in state 2, which begins 500 ms into a
// step of 600. Its child must therefore be 100 ms old after the step, neither 0 nor 600.
TEST(AssemblyView, ElementsStartedByTheNextStateStartWhereTheStateChanged) {
    Built b;
    Element late = withStates({-1, -1, 0});
    b.add(std::move(late));
    b.assembly.addState("a", 500, 0, 2);
    b.assembly.addState("b");
    b.assembly.addState("c");
    b.makeView().start();
    b.view->execute(600);
    EXPECT_EQ(b.child(0)->starts, 1);
    EXPECT_EQ(b.child(0)->age, 100);
}

TEST(AssemblyView, AStateThatRunsOutWithNoNextStateEndsTheView) {
    Built b;
    b.add(following());
    b.assembly.addState("once", 200, 0, -1);
    b.makeView().start();
    EXPECT_EQ(b.view->execute(150), -1);
    // The state ends 50 ms into this step. The child receives just those 50, the rest of the step
    // is dropped, and the return value of 0 reports the end.
    EXPECT_EQ(b.view->execute(100), 0);
    EXPECT_TRUE(b.view->isFinished());
    EXPECT_EQ(b.child(0)->steps, (std::vector<Step>{{0, 150}, {0, 50}}));
}

// State 3 comes from state 0 and leads to state 2, so a request for 2 made in state 0 passes
// through it. Asking again meanwhile must not restart it, which would reset its 200 ms.
TEST(AssemblyView, ARequestGoesThroughTheTransitionStateOnce) {
    Built b;
    b.add(following());
    for (const char* name : {"idle", "walk", "run"}) b.assembly.addState(name);
    b.assembly.addState("speeding up", 300, 0, 2);
    b.makeView().start();
    b.view->requestState(2);
    EXPECT_EQ(b.view->getState(), 3);
    b.view->execute(200);
    b.view->requestState(2);
    EXPECT_EQ(b.view->getState(), 3) << "under way";
    EXPECT_EQ(b.view->getStateTime(), 200);
    // Reaches the 300 ms exactly, which is still within the state; it takes 1 ms more to move on
    // to state 2.
    b.view->execute(100);
    EXPECT_EQ(b.view->getState(), 3);
    b.view->execute(1);
    EXPECT_EQ(b.view->getState(), 2);
    // From another state the transition does not apply.
    b.view->requestState(1);
    EXPECT_EQ(b.view->getState(), 1);
}

struct EndCase {
    const char* name;
    // Indices passed to setStates, with -1 for a state the assembly does not have.
    int32_t stopState, finishedState;
    bool callStop;          // stop(), else setState(1)
    // Reads -1 once the finished state has been entered, because the view then goes idle and does
    // not stay in that state.
    int32_t state;          // afterwards
    bool stopped, finished; // the view
    // Stops and immediate stops are counted apart: the probe's stopNow does not add to its stops.
    int childStops, childStopNows;
};

class AssemblyEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(AssemblyEnd, StopAndFinishedStates) {
    const EndCase& c = GetParam();
    Built b;
    b.add(following());
    b.assembly.addState("play");
    b.assembly.addState("end");
    b.assembly.setStates(0, c.stopState, c.finishedState);
    b.makeView().start();
    // (A start from idle stops every child at once first.)
    const int stops = b.child(0)->stops, stopNows = b.child(0)->stopNows;
    if (c.callStop) b.view->stop();
    else b.view->setState(1);
    EXPECT_EQ(b.view->getState(), c.state);
    EXPECT_EQ(b.view->isStopped(), c.stopped);
    EXPECT_EQ(b.view->isFinished(), c.finished);
    EXPECT_EQ(b.child(0)->stops - stops, c.childStops);
    EXPECT_EQ(b.child(0)->stopNows - stopNows, c.childStopNows);
    // A stopped view that is not finished still asks for updates with -1; only a finished one
    // answers 0.
    EXPECT_EQ(b.view->execute(10), c.finished ? 0 : -1);
}

// With a stop state, stop only switches to it: the view reads as stopped but keeps playing, and
// the child receives no stop. Without one, stop is passed to the child and the state stays 0.
// Entering the finished state reaches the child through both kinds of stop.
INSTANTIATE_TEST_SUITE_P(
    States, AssemblyEnd,
    ::testing::Values(EndCase{"EnteringTheFinishedStateStopsAtOnce", -1, 1, false, -1, true, true, 1, 1},
                      EndCase{"StopOnlyEntersTheStopState", 1, -1, true, 1, true, false, 0, 0},
                      EndCase{"StopWithoutAStopStateStopsTheChildren", -1, -1, true, 0, true, true, 1, 0},
                      EndCase{"AnotherStateJustPlays", -1, -1, false, 1, false, false, 0, 0}),
    caseName<EndCase>);

// A stop state is set, yet stop must not enter it on an idle view: that would start playing
// something that was never started.
TEST(AssemblyView, StoppingAViewThatNeverStartedLeavesItIdle) {
    Built b;
    b.add(following());
    b.assembly.addState("play");
    b.assembly.addState("leave");
    b.assembly.setStates(0, 1, -1);
    b.makeView().stop();
    EXPECT_EQ(b.view->getTime(), AssemblyView::kIdle);
    EXPECT_EQ(b.view->getState(), -1);
    EXPECT_EQ(b.child(0)->starts, 0);
    EXPECT_EQ(b.view->execute(16), 0);
}

TEST(AssemblyView, AStoppingViewPlaysItsChildrenOutThenEnds) {
    BoxDrawable lasting(AARectangle(0, 0, 8, 8), "", nullptr, -1);
    ImagesAssembly assembly;
    assembly.addElement(Element(), &lasting);
    assembly.resolveReferences();
    std::unique_ptr<AssemblyView> view(static_cast<AssemblyView*>(assembly.createView(nullptr)));
    view->start();
    view->stop();
    // The probe stops at once when asked; the view ends at its next step.
    EXPECT_EQ(view->getTime(), AssemblyView::kStopping);
    // The end is noticed by execute and not by stop, so the view remains in its stopping phase
    // until this call, which returns 0 and makes it idle.
    EXPECT_EQ(view->execute(16), 0);
    EXPECT_EQ(view->getTime(), AssemblyView::kIdle);
    EXPECT_EQ(view->execute(16), 0);
}

// The end comes one step later than the numbers suggest: the second step brings the time to 101,
// past the duration of 100, and still returns -1. The step after it ends the view.
TEST(AssemblyView, TheWholeDurationEndsTheView) {
    Built b;
    b.add(Element());
    b.assembly.setDuration(100);
    b.makeView().start();
    EXPECT_EQ(b.view->execute(100), -1);
    EXPECT_EQ(b.view->execute(1), -1);
    EXPECT_EQ(b.view->execute(1), 0) << "once the running time exceeds it";
}

// ---- elements ----------------------------------------------------------------------------------

struct DelayCase {
    const char* name;
    // A positive value delays the child's start by that many milliseconds; a negative one starts
    // it at once, already advanced by that much.
    int32_t startAt;
    int startsAtOnce;
    int64_t ageAtOnce;
    // Each of the two steps has its expected number of starts and the child's age after it at the
    // same index below.
    int64_t steps[2];
    int starts[2];
    int64_t ages[2];
};

class AssemblyDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(AssemblyDelay, TheChildStartsAfterItsDelayAdvancedByTheTimePastIt) {
    const DelayCase& c = GetParam();
    Built b;
    Element e;
    e.startAt = c.startAt;
    b.add(std::move(e));
    // A child with no delay or a negative one is started within this call, so the counts are
    // already checked before any step.
    b.makeView().start();
    EXPECT_EQ(b.child(0)->starts, c.startsAtOnce);
    EXPECT_EQ(b.child(0)->age, c.ageAtOnce);
    for (int i = 0; i < 2; ++i) {
        b.view->execute(c.steps[i]);
        EXPECT_EQ(b.child(0)->starts, c.starts[i]) << "step " << i;
        EXPECT_EQ(b.child(0)->age, c.ages[i]) << "step " << i;
    }
}

// With a delay of 200, steps of 150 and 100 reach 250, so the child starts in the second one and
// is 50 ms old. When a step ends exactly on the delay the child starts with age 0. A start at -100
// gives age 100 at once, then 150 and 160.
INSTANTIATE_TEST_SUITE_P(StartAt, AssemblyDelay,
                         ::testing::Values(DelayCase{"Delay200", 200, 0, 0, {150, 100}, {0, 1}, {0, 50}},
                                           DelayCase{"DelayEndingOnAStep", 200, 0, 0, {200, 30}, {1, 1}, {0, 30}},
                                           DelayCase{"Ahead100", -100, 1, 100, {50, 10}, {1, 1}, {150, 160}},
                                           DelayCase{"NoDelay", 0, 1, 0, {50, 10}, {1, 1}, {50, 60}}),
                         caseName<DelayCase>);

struct RangeCase {
    const char* name;
    int32_t state;
    bool running;
    // Below or above the range the child keeps the last state it was given, 8 from assembly state
    // 2.
    int32_t childState;
};

class AssemblyRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AssemblyRange, ChildStateFollowsTheAssemblyStateInsideTheRange) {
    const RangeCase& c = GetParam();
    Built b;
    Element e;
    // Inside the range the child state is spriteState plus the assembly state times
    // spriteStateProgression: 4 + 2 * 1 = 6 in state 1, 8 in state 2 and 10 in state 3.
    e.stateMin = 1, e.stateMax = 3, e.spriteState = 4, e.spriteStateProgression = 2;
    b.add(std::move(e));
    b.makeView().start();
    // The view starts in state 0, outside the range. Going through state 2 first gives the child
    // something to be stopped from and a known state of 8.
    b.view->setState(2);
    b.view->setState(c.state);
    EXPECT_EQ(!b.child(0)->isStopped(), c.running);
    EXPECT_EQ(b.child(0)->state, c.childState);
}

INSTANTIATE_TEST_SUITE_P(Range, AssemblyRange,
                         ::testing::Values(RangeCase{"BelowStopsTheChild", 0, false, 8},
                                           RangeCase{"State1Shows6", 1, true, 6},
                                           RangeCase{"State3Shows10", 3, true, 10},
                                           RangeCase{"AboveStopsTheChild", 4, false, 8}),
                         caseName<RangeCase>);

// In state 1 the list says -3, which leaves the child exactly as it is: the 7 set on it directly
// survives, and it is neither started nor stopped.
TEST(AssemblyView, AChildStateListShowsItsEntriesAndLeavesTheChildOnMinusThree) {
    Built b;
    b.add(withStates({5, -3}));
    b.makeView().start();
    EXPECT_EQ(b.child(0)->state, 5);
    b.child(0)->setState(7);
    // Both kinds of stop are summed, so neither can go unnoticed when the state changes.
    const int stops = b.child(0)->stops + b.child(0)->stopNows;
    b.view->setState(1);
    EXPECT_EQ(b.child(0)->state, 7);
    EXPECT_EQ(b.child(0)->starts, 1);
    EXPECT_EQ(b.child(0)->stops + b.child(0)->stopNows, stops);
    EXPECT_TRUE(b.view->isElementStarted(0));
}

struct CodeCase {
    const char* name;
    int32_t code;
    // The child is stopped directly, without the assembly being told, to see how each code treats
    // a child that has already ended.
    bool childStoppedBefore;
    int starts, stops, stopNows; // counted from the state change on
    // The two can differ: after -3 a child that ended earlier is not running, while its element
    // still counts as started.
    bool running, started;       // the child, its element
};

class AssemblyChildCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(AssemblyChildCode, NegativeChildStates) {
    const CodeCase& c = GetParam();
    Built b;
    b.add(withStates({3, c.code}));
    b.makeView().start();
    StepView* child = b.child(0);
    if (c.childStoppedBefore) child->stop();
    // Read after the optional stop above, so that only the effect of the state change is compared.
    const int starts = child->starts, stops = child->stops, stopNows = child->stopNows;
    b.view->setState(1);
    EXPECT_EQ(child->starts - starts, c.starts);
    EXPECT_EQ(child->stops - stops, c.stops);
    EXPECT_EQ(child->stopNows - stopNows, c.stopNows);
    EXPECT_EQ(!child->isStopped(), c.running);
    EXPECT_EQ(b.view->isElementStarted(0), c.started);
    EXPECT_EQ(child->state, 3) << "a negative code never sets the child's state";
}

// -1 stops the child gracefully and -2 at once, each leaving a child that has already ended alone.
// -3 touches nothing. -4 keeps a running child and starts a stopped one again. Any other negative,
// such as -9, acts like -1.
INSTANTIATE_TEST_SUITE_P(
    Codes, AssemblyChildCode,
    ::testing::Values(CodeCase{"MinusOneStopsGracefully", -1, false, 0, 1, 0, false, false},
                      CodeCase{"MinusOneLeavesAStoppedChild", -1, true, 0, 0, 0, false, false},
                      CodeCase{"MinusTwoStopsAtOnce", -2, false, 0, 0, 1, false, false},
                      CodeCase{"MinusTwoLeavesAFinishedChild", -2, true, 0, 0, 0, false, false},
                      CodeCase{"MinusThreeLeavesItRunning", -3, false, 0, 0, 0, true, true},
                      CodeCase{"MinusThreeLeavesItStopped", -3, true, 0, 0, 0, false, true},
                      CodeCase{"MinusFourKeepsItRunning", -4, false, 0, 0, 0, true, true},
                      CodeCase{"MinusFourRestartsAStoppedChild", -4, true, 1, 0, 0, true, true},
                      CodeCase{"OtherNegativesStopGracefully", -9, false, 0, 1, 0, false, false}),
    caseName<CodeCase>);

// An element without a drawable has nothing that could end, so it keeps the view from finishing.
// The sub-element is null both for this element and for index 1, which is outside the list.
TEST(AssemblyView, ElementsWithoutAChildCountAsPlaying) {
    ImagesAssembly assembly;
    assembly.addElement(Element(), nullptr);
    assembly.resolveReferences();
    std::unique_ptr<AssemblyView> view(static_cast<AssemblyView*>(assembly.createView(nullptr)));
    EXPECT_EQ(view->getSubElement(0), nullptr);
    EXPECT_EQ(view->getSubElement(1), nullptr);
    view->start();
    EXPECT_EQ(view->execute(16), -1);
    EXPECT_FALSE(view->isStopped());
    EXPECT_FALSE(view->isFinished());
}

// ---- placement ---------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    bool withDrawable;
    // The drawable's own bounds, which the layout stretches to the corners.
    AARectangle bounds;
    // Each edge is an offset plus a fraction of the logical screen, 1000 wide and 500 high: an x2
    // of -20 with a scrW2 of 1 lies at 980.
    float x1, scrW1, x2, scrW2, y1, scrH1, y2, scrH2;
    // Expected position and scale. The position is that of the drawable's origin and not of its
    // left top corner, so it differs from x1 and y1 when the bounds do not begin at 0.
    float x, y, scaleX, scaleY;
};

class AssemblyLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AssemblyLayout, TheDrawableIsStretchedBetweenTheScreenRelativeCorners) {
    const LayoutCase& c = GetParam();
    Screen screen(1000, 500);
    BoxDrawable box(c.bounds);
    ImagesAssembly assembly;
    Element e;
    e.layoutMode = true;
    e.layoutX1 = c.x1, e.layoutScrW1 = c.scrW1, e.layoutX2 = c.x2, e.layoutScrW2 = c.scrW2;
    e.layoutY1 = c.y1, e.layoutScrH1 = c.scrH1, e.layoutY2 = c.y2, e.layoutScrH2 = c.scrH2;
    e.anglez = 30.0f; // a layout element never turns
    // Refers to the element stored in the assembly; the local one has been moved from and must not
    // be read afterwards.
    const Element& placed = *assembly.getElement(assembly.addElement(std::move(e), c.withDrawable ? &box : nullptr));
    assembly.resolveReferences();
    EXPECT_FLOAT_EQ(placed.resolveX(), c.x);
    EXPECT_FLOAT_EQ(placed.resolveY(), c.y);
    EXPECT_FLOAT_EQ(placed.resolveScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(placed.resolveScaleY(), c.scaleY);
    const Matrix44 world = placed.getWorldMatrix();
    // The matrix is stored row by row: 0 and 1 are the first row's x and y factors and 3 is the x
    // translation. The 0 at index 1 shows that the angle of 30 was ignored.
    EXPECT_FLOAT_EQ(world[0], c.scaleX);
    EXPECT_FLOAT_EQ(world[1], 0.0f);
    EXPECT_FLOAT_EQ(world[3], c.x);
}

// Scale is the distance between the edges over the bounds' size, and position is the first edge
// minus the bounds' minimum times the scale. For CentredBounds the y edges are 10 and 490, so the
// scale is 480 / 50 = 9.6 and the position 10 + 25 * 9.6 = 250. Bounds of zero size would divide
// by 0, so the scale stays 1 and the position is the edge itself. Equal edges give a scale of 0,
// as in OffsetsAndFractions.
INSTANTIATE_TEST_SUITE_P(
    Layout, AssemblyLayout,
    ::testing::Values(
        LayoutCase{"BandFromEdgeToEdge", true, {0, 0, 100, 50}, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10, 10},
        LayoutCase{"CentredBounds", true, {-50, -25, 50, 25}, 0, 0, 0, 1, 10, 0, -10, 1, 500, 250, 10, 9.6f},
        LayoutCase{"OffsetsAndFractions", true, {0, 0, 10, 10}, 20, 0.5f, -20, 1, 0, 0.5f, 0, 0.5f, 520, 250, 46, 0},
        LayoutCase{"ZeroWidthKeepsScaleOneAtTheLeft", true, {4, 0, 4, 10}, 30, 0, 0, 1, 0, 0, 0, 1, 30, 0, 1, 50},
        LayoutCase{"ZeroHeightKeepsScaleOneAtTheTop", true, {0, 2, 10, 2}, 0, 0, 0, 1, 40, 0, 0, 1, 0, 40, 100, 1},
        LayoutCase{"NoDrawableAtTheLeftAndTopEdges", false, {}, 30, 0.5f, 0, 1, 40, 0, 0, 1, 530, 40, 1, 1}),
    caseName<LayoutCase>);

TEST(AssemblyPlacement, PlacementModeFollowsTheScreenAndItsMatrixTurnsScalesAndShears) {
    Screen screen(1000, 500);
    BoxDrawable box;
    ImagesAssembly assembly;
    Element e;
    // The ratios add a share of the logical screen to the offsets: 10 + 0.5 * 1000 = 510 across
    // and 20 + 0.1 * 500 = 70 down.
    e.x = 10, e.y = 20, e.scrWidthRatio = 0.5f, e.scrHeightRatio = 0.1f;
    // Skews are percentages, so 50 shears by half and 100 by the whole of the other column.
    e.anglez = 90.0f, e.scalex = 2.0f, e.scaley = 3.0f, e.skewx = 50.0f, e.skewy = 100.0f;
    const Element& placed = *assembly.getElement(assembly.addElement(std::move(e), &box));
    EXPECT_FLOAT_EQ(placed.resolveX(), 510.0f);
    EXPECT_FLOAT_EQ(placed.resolveY(), 70.0f);
    // R S = [0 -3; 2 0]; the x shear adds half the first column to the second: [0 -3; 2 1]; the
    // y shear then adds the second column to the first: [-3 -3; 3 1].
    const Matrix23 m = placed.getLocalMatrix();
    EXPECT_NEAR(m.m00, -3.0f, 1e-5f);
    EXPECT_NEAR(m.m01, -3.0f, 1e-5f);
    EXPECT_NEAR(m.m10, 3.0f, 1e-5f);
    EXPECT_NEAR(m.m11, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.m02, 510.0f);
    EXPECT_FLOAT_EQ(m.m12, 70.0f);
    const Matrix44 world = placed.getWorldMatrix();
    EXPECT_NEAR(world[0], -3.0f, 1e-5f);
    EXPECT_NEAR(world[5], 1.0f, 1e-5f);
    // The z axis is left untouched by a flat placement.
    EXPECT_EQ(world[10], 1.0f);
    EXPECT_FLOAT_EQ(world[7], 70.0f);
}

// Reading the matrix caches it. After the resize the old 0.5 * 1000 = 500 is still returned, and
// only once the layout is invalidated does 0.5 * 800 = 400 appear. Code that changes the screen or
// an element therefore has to invalidate the layout.
TEST(AssemblyPlacement, CachedWorldMatricesAreComputedAnewAfterTheLayoutIsInvalidated) {
    Screen screen(1000, 500);
    BoxDrawable box;
    ImagesAssembly assembly;
    Element e;
    e.scrWidthRatio = 0.5f, e.anglez = 30.0f;
    const Element& placed = *assembly.getElement(assembly.addElement(std::move(e), &box));
    EXPECT_FLOAT_EQ(placed.getWorldMatrix()[3], 500.0f);
    EXPECT_TRUE(placed.isWorldMatrixCached());
    screen.resize(800, 600);
    EXPECT_FLOAT_EQ(placed.getWorldMatrix()[3], 500.0f) << "kept until invalidated";
    assembly.invalidateLayout();
    EXPECT_FALSE(placed.isWorldMatrixCached());
    EXPECT_FLOAT_EQ(placed.getWorldMatrix()[3], 400.0f);
}

// The largest difference between matching entries. Chains of float products are compared through
// it, as rounding rules out exact equality.
float maxDifference(const Matrix44& a, const Matrix44& b) {
    float d = 0.0f;
    for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// Only the six entries of the plane are written; the others keep the identity a new Matrix44
// holds, so z passes through unchanged.
Matrix44 to44(const Matrix23& m) {
    Matrix44 r;
    r[0] = m.m00, r[1] = m.m01, r[3] = m.m02, r[4] = m.m10, r[5] = m.m11, r[7] = m.m12;
    return r;
}

TEST(AssemblyPlacement, ABoneChainComposesWorldMatricesAndSkinsToTheIdentity) {
    BoxDrawable box;
    ImagesAssembly assembly;
    Element root, arm, hand;
    root.x = 10, root.anglez = 30, root.scalex = 2;
    // The parent indices given here are provisional, since the elements are added in another
    // order; the final ones are set after the adding.
    arm.x = 5, arm.skewx = 20, arm.parentBone = 0;
    hand.y = 3, hand.anglez = -45, hand.scaley = 0.5f, hand.parentBone = 1;
    // The hand is added before the bones it hangs on, so its world matrix cannot depend on parents
    // coming first in the list.
    assembly.addElement(std::move(hand), &box);
    assembly.addElement(std::move(root), &box);
    assembly.addElement(std::move(arm), &box);
    // Rewired in data order: the hand hangs on the arm (2), the arm on the root (1).
    assembly.getElement(0)->parentBone = 2;
    assembly.getElement(2)->parentBone = 1;
    assembly.resolveReferences();
    const Element& h = *assembly.getElement(0);
    const Element& r = *assembly.getElement(1);
    const Element& a = *assembly.getElement(2);
    EXPECT_EQ(h.getParentIndex(), 2);
    // Parents stand on the left, so a point of the hand passes through the hand's own matrix first
    // and the root's last.
    const Matrix44 expected = to44(r.getLocalMatrix()) * to44(a.getLocalMatrix()) * to44(h.getLocalMatrix());
    EXPECT_LT(maxDifference(h.getWorldMatrix(), expected), 1e-4f);
    // No bone has moved since the references were resolved, so each skin matrix must be the
    // identity, whatever the turns, scales and skews in the chain.
    for (const Element* bone : {&h, &r, &a}) EXPECT_LT(maxDifference(bone->getSkinMatrix(), Matrix44()), 1e-4f);
}

struct BoxCase {
    const char* name;
    // True when the box is given around the element's position; false when it is given in the
    // assembly's coordinates, and the position is then subtracted.
    bool relative;
    float scaleX, scaleY;
    AARectangle box;
};

class AssemblyManualBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(AssemblyManualBox, TheBoxIsInElementUnits) {
    const BoxCase& c = GetParam();
    Screen screen(1000, 500);
    ImagesAssembly assembly;
    Element e;
    e.x = 100, e.y = 50, e.scalex = c.scaleX, e.scaley = c.scaleY;
    e.manualBoundingBox = true, e.manualBBRelativePosition = c.relative;
    // On the 500 high screen the lower edge is 0 + 0.2 * 500 = 100, so the box runs from -20 to 20
    // across and from 10 to 100 down before any conversion.
    e.boundingBoxX1 = -20, e.boundingBoxX2 = 20, e.boundingBoxY1 = 10, e.boundingBoxScrH2 = 0.2f;
    // Added without a drawable, as a manual box does not need one.
    const Element& placed = *assembly.getElement(assembly.addElement(std::move(e), nullptr));
    EXPECT_EQ(placed.getManualBoundingBox(), c.box);
}

// A relative box is divided by the scale, since the element's scale will be applied to it again:
// 20 / 2 = 10 and 100 / 5 = 20. The absolute box loses the position (100, 50), so -20 becomes
// -120. Dividing by -2 turns -20 and 20 into 10 and -10, which are swapped to keep the minimum
// first. A scale of 0 cannot be divided by and leaves the box as it is.
INSTANTIATE_TEST_SUITE_P(
    Boxes, AssemblyManualBox,
    ::testing::Values(BoxCase{"RelativeDividedByTheScale", true, 2, 5, {-10, 2, 10, 20}},
                      BoxCase{"AbsoluteLessThePosition", false, 1, 1, {-120, -40, -80, 50}},
                      BoxCase{"NegativeScaleSwapsTheEdges", true, -2, 1, {-10, 10, 10, 100}},
                      BoxCase{"ZeroScaleKeepsTheBoxUnscaled", true, 0, 0, {-20, 10, 20, 100}}),
    caseName<BoxCase>);

TEST(AssemblyPlacement, BoundsUniteTheOriginAndThePlacedElements) {
    Screen screen(1000, 500);
    BoxDrawable box(AARectangle(-4, -2, 4, 2));
    ImagesAssembly assembly;
    Element mirrored, bare;
    mirrored.x = 100, mirrored.y = 10, mirrored.scalex = -2;
    bare.x = -30, bare.y = -40, bare.scalex = 5, bare.scaley = 6;
    assembly.addElement(std::move(mirrored), &box);
    assembly.addElement(std::move(bare), nullptr);
    assembly.resolveReferences();
    // The mirrored box covers x 100 - 8 to 100 + 8 and y 8 to 12; its edges must be put in order
    // again after the negative scale. The element without a drawable counts as the single point
    // (-30, -40), whatever its scale.
    EXPECT_EQ(assembly.getBounds(), AARectangle(-30, -40, 108, 12));
    EXPECT_FALSE(assembly.isEmpty());
    EXPECT_EQ(ImagesAssembly().getBounds(), AARectangle(0, 0, 0, 0));
    EXPECT_TRUE(ImagesAssembly().isEmpty());
}

struct HitCase {
    const char* name;
    bool withGraphic;
    float x, y;
    bool hit;
};

class AssemblyHit : public ::testing::TestWithParam<HitCase> {};

// A point is carried back through the inverse of an element's placement. For (95, 12) the offset
// (-5, 12) turned back by 90 degrees is (12, 5), and halving x for the scale gives (6, 5), inside
// the 8 x 8 box. For (95, 20) it gives (10, 5), which is outside.
TEST_P(AssemblyHit, ThePointIsMappedThroughTheElementsPlacement) {
    const HitCase& c = GetParam();
    Screen screen(1000, 500);
    BoxDrawable box(AARectangle(0, 0, 8, 8));
    ImagesAssembly assembly;
    Element placed, flat;
    placed.x = 100, placed.scalex = 2, placed.anglez = 90;
    // A scale of 0 has no inverse, so the element has to be passed over rather than divided by
    // zero; otherwise a point near the origin could count as a hit.
    flat.scalex = 0; // covers nothing
    assembly.addElement(std::move(placed), &box);
    assembly.addElement(std::move(flat), &box);
    assembly.resolveReferences();
    Graphic graphic;
    // Both ways of testing are used, with the point mapped by the assembly itself and with the
    // mapping left to the graphic, and they must agree.
    EXPECT_EQ(assembly.hitTest(c.withGraphic ? &graphic : nullptr, c.x, c.y), c.hit);
}

// Turned by 90 degrees, the box covers x 92..100 and y 0..16.
INSTANTIATE_TEST_SUITE_P(Points, AssemblyHit,
                         ::testing::Values(HitCase{"InsideWithoutAGraphic", false, 95, 12, true},
                                           HitCase{"OutsideWithoutAGraphic", false, 105, 4, false},
                                           HitCase{"InsideThroughTheGraphic", true, 95, 12, true},
                                           HitCase{"OutsideThroughTheGraphic", true, 95, 20, false},
                                           HitCase{"TheOriginIsNotHitByTheFlatElement", false, 0.5f, 0.5f, false}),
                         caseName<HitCase>);

TEST(AssemblyView, PaintPlacesTintsAndSkipsFinishedChildren) {
    Screen screen(1000, 500);
    struct Seen : ProbeView {
        Seen() : ProbeView(nullptr, -1) {}
        // Copies the transform and colour in force at the moment the child is painted, as the
        // assembly gives them back right afterwards.
        void paint(Graphic* g) override {
            const Matrix44 m = g->getMatrix();
            x = m[3], sx = m[0], shear = m[1], alpha = g->getAlpha(), green = g->getGreen();
        }
        float x = 0, sx = 0, shear = 0, alpha = 0, green = 0;
    };
    struct SeenDrawable : Drawable {
        GameElement* createPlayer(PlayerFactory*) override { return new Seen(); }
        GameElement* createView(PlayerFactory* f) override { return createPlayer(f); }
    } drawable;
    ImagesAssembly assembly;
    Element plain, turned;
    plain.scrWidthRatio = 0.1f, plain.scalex = 3, plain.alpha = 0.5f, plain.green = 0.25f;
    turned.x = 7, turned.anglez = 90;
    assembly.addElement(std::move(plain), &drawable);
    assembly.addElement(std::move(turned), &drawable);
    assembly.resolveReferences();
    std::unique_ptr<AssemblyView> view(static_cast<AssemblyView*>(assembly.createView(nullptr)));
    Graphic graphic;
    // Painted before start on purpose: the children exist already, but an idle view must not reach
    // them, so their recorded values stay 0.
    view->paint(&graphic);
    auto* first = static_cast<Seen*>(view->getSubElement(0));
    auto* second = static_cast<Seen*>(view->getSubElement(1));
    EXPECT_EQ(first->alpha, 0.0f) << "an idle view paints nothing";
    view->start();
    view->paint(&graphic);
    // The position is a tenth of the 1000 wide screen.
    EXPECT_FLOAT_EQ(first->x, 100.0f);
    EXPECT_FLOAT_EQ(first->sx, 3.0f);
    EXPECT_FLOAT_EQ(first->alpha, 0.5f);
    EXPECT_FLOAT_EQ(first->green, 0.25f);
    EXPECT_FLOAT_EQ(second->x, 7.0f);
    // Index 1 holds minus the sine of the angle, -1 for 90 degrees.
    EXPECT_NEAR(second->shear, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(graphic.getAlpha(), 1.0f) << "the graphic's state is given back";
    first->stopNow();
    // Cleared so that another paint would show, by bringing back the 0.5.
    first->alpha = 0;
    view->paint(&graphic);
    EXPECT_EQ(first->alpha, 0.0f) << "a finished child is not painted";
}

// ---- player factory ----------------------------------------------------------------------------

class RecordingFactory : public AbstractPlayerFactory {
public:
    GameElement* createPlayer(Drawable* definition) override {
        // The name on top of the stack is the one the assembly set for the element being created;
        // an empty stack is recorded as an empty name. Names and boxes get one entry per call and
        // stay aligned.
        names.push_back(m_names.empty() ? "" : m_names.back());
        boxes.push_back(hasBounds() ? getBounds() : AARectangle());
        // Creation is left to the base class, so the recorded order is the real order in which
        // children are made.
        return AbstractPlayerFactory::createPlayer(definition);
    }
    // Keeps the new view as it is, without wrapping or replacing it.
    GameElement* adoptPlayer(GameElement* element) override { return element; }
    void onPlayerCreated(const std::string&, GameElement*) override {}
    std::vector<std::string> names;
    std::vector<AARectangle> boxes;
};

// The creation of a player offers each element's name and manual box to the factory, so that it
// can replace or register the child. A view uses the same factory for its three children but
// offers no names.
TEST(AssemblyFactory, CreatePlayerNamesElementsAndGivesTheirBoxesAndCreateViewDoesNot) {
    Screen screen(1000, 500);
    BoxDrawable box;
    ImagesAssembly assembly;
    Element named, boxed, plain;
    named.name = "title";
    boxed.name = "frame", boxed.manualBoundingBox = true, boxed.boundingBoxX2 = 10, boxed.boundingBoxY2 = 4;
    assembly.addElement(std::move(named), &box);
    assembly.addElement(std::move(boxed), &box);
    assembly.addElement(std::move(plain), &box);
    assembly.resolveReferences();
    RecordingFactory factory;
    std::unique_ptr<GameElement> player(assembly.createPlayer(&factory));
    EXPECT_EQ(factory.names, (std::vector<std::string>{"title", "frame", ""}));
    // The first element has no manual box, so nothing may be offered for it; the box must belong
    // to the element being created and to no other.
    EXPECT_TRUE(factory.boxes[0].isEmpty());
    EXPECT_EQ(factory.boxes[1], AARectangle(0, 0, 10, 4));
    EXPECT_NE(player->getSubElement(2), nullptr);
    RecordingFactory plainFactory;
    std::unique_ptr<GameElement> view(assembly.createView(&plainFactory));
    EXPECT_EQ(plainFactory.names, (std::vector<std::string>{"", "", ""}));
}

// ---- platforms ---------------------------------------------------------------------------------

TEST(AssemblyPlatforms, ElementsOnPlatformsArePaintedByTheBundleAroundTheCurrentElement) {
    // The elements are added with the front one first, so the painting order checked below can
    // only come from the platforms and not from the order of the data.
    Screen screen(1000, 500);
    std::vector<std::string> log;
    BoxDrawable back(AARectangle(0, 0, 8, 8), "back", &log), middle(AARectangle(0, 0, 8, 8), "middle", &log),
        front(AARectangle(0, 0, 8, 8), "front", &log);
    ImagesAssembly assembly;
    // Shown in state 0, stopped in state 1 and shown again in state 2, which the last part of the
    // test uses to start it a second time.
    Element behind = withStates({0, -1, 0}), plain, before;
    behind.putOnBGPlatform = true, behind.x = 12, behind.alpha = 0.5f;
    before.putOnFGPlatform = true, before.anglez = 15;
    assembly.addElement(std::move(before), &front);
    assembly.addElement(std::move(plain), &middle);
    assembly.addElement(std::move(behind), &back);
    assembly.resolveReferences();
    DrawableBundle bundle;
    bundle.addElement(djb2Hash("only"), &assembly);
    // This is what gives the bundle its background and foreground lists; the elements of an
    // assembly inside it can then enlist in them.
    bundle.setDecorationsPlatform(true);
    bundle.resolveReferences();
    std::unique_ptr<BundleView> view(static_cast<BundleView*>(bundle.createView(nullptr)));
    view->start();

    auto* inner = dynamic_cast<AssemblyView*>(view->getCurrentElementView());
    ASSERT_NE(inner, nullptr);
    PlatformList& bg = *view->getBackgroundList();
    PlatformList& fg = *view->getForegroundList();
    ASSERT_EQ(bg.size(), 1u);
    ASSERT_EQ(fg.size(), 1u);
    // The list refers to the assembly's own child view and carries the element's placement and
    // tint, since the child is painted outside the assembly.
    EXPECT_EQ(bg.getEntries()[0].element, inner->getSubElement(2));
    EXPECT_EQ(bg.getEntries()[0].x, 12.0f);
    EXPECT_EQ(bg.getEntries()[0].alpha, 0.5f);
    EXPECT_EQ(fg.getEntries()[0].element, inner->getSubElement(0));
    EXPECT_EQ(fg.getEntries()[0].angleZ, 15.0f);
    EXPECT_TRUE(inner->isElementOnPlatform(0));
    EXPECT_FALSE(inner->isElementOnPlatform(1));

    // An enlisted child could be stepped by the list as well as by the assembly; it must advance
    // just once per step.
    view->execute(16);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<StepView*>(inner->getSubElement(i))->executes, 1) << "once each, element " << i;
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(log, (std::vector<std::string>{"back", "middle", "front"}));

    // Started again before the list let it go, the element is not listed twice.
    pushBGPlatformList(&bg);
    inner->setState(1);
    inner->setState(2);
    popBGPlatformList();
    EXPECT_TRUE(inner->isElementStarted(2));
    EXPECT_EQ(bg.size(), 1u);
}

// The background flag only matters when a list is current. With no bundle around it the element is
// not enlisted, and the assembly steps and paints it like any other.
TEST(AssemblyPlatforms, WithoutAnEnclosingListTheElementPaintsItself) {
    std::vector<std::string> log;
    BoxDrawable back(AARectangle(0, 0, 8, 8), "back", &log);
    ImagesAssembly assembly;
    Element behind;
    behind.putOnBGPlatform = true;
    assembly.addElement(std::move(behind), &back);
    assembly.resolveReferences();
    std::unique_ptr<AssemblyView> view(static_cast<AssemblyView*>(assembly.createView(nullptr)));
    view->start();
    EXPECT_FALSE(view->isElementOnPlatform(0));
    view->execute(16);
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

// ---- damaged data ------------------------------------------------------------------------------

TEST_F(AssemblyRepository, ABoneCycleIsCutWithAMessageAndOutOfRangeBonesAreAbsent) {
    ImagesAssembly* a = read(R"(
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="a" __type__="Kesto::ImagesAssembly">
            <elements>
                <ELEMENT ref="dot" x="1" parentBone="1"/>
                <ELEMENT ref="dot" x="2" parentBone="0"/>
                <ELEMENT ref="dot" x="4" parentBone="2"/>
                <ELEMENT ref="dot" x="8" parentBone="0"/>
                <ELEMENT ref="dot" x="16" parentBone="9"/>
                <ELEMENT ref="dot" x="32" parentBone="-4"/>
            </elements>
        </ELEMENT>)");
    ASSERT_NE(a, nullptr);
    for (const char* line : {"Drawable \"a\": element 0 is its own ancestor through parentBone 1",
                             "Drawable \"a\": element 1 is its own ancestor through parentBone 0",
                             "Drawable \"a\": element 2 is its own ancestor through parentBone 2"})
        EXPECT_NE(m_out.find(line), std::string::npos) << m_out;
    EXPECT_EQ(m_out.find("element 3 is its own"), std::string::npos) << "it only hangs on the cycle";
    const int32_t parents[] = {-1, -1, -1, 0, -1, -1};
    // The x offsets are distinct powers of two, so a world position tells exactly which elements
    // were added up: 9 is element 3's own 8 plus the 1 of element 0.
    const float worldX[] = {1, 2, 4, 9, 16, 32};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(a->getElement(i)->getParentIndex(), parents[i]) << i;
        EXPECT_FLOAT_EQ(a->getElement(i)->getWorldMatrix()[3], worldX[i]) << i;
    }
}

// There are two loops: the assembly refers to itself directly and also through the bundle "b". The
// direct one is cut at element 2, and the harmless "dot" is kept.
TEST_F(AssemblyRepository, AnAssemblyLeadingBackToItselfIsRefused) {
    ImagesAssembly* a = read(R"(
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="a" __type__="Kesto::ImagesAssembly">
            <elements><ELEMENT ref="dot"/><ELEMENT ref="b"/><ELEMENT ref="a"/></elements>
        </ELEMENT>
        <ELEMENT name="b" __type__="Kesto::DrawableBundle"><elements><ELEMENT ref="a"/></elements></ELEMENT>)");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(m_out.find("Drawable \"a\": element 2 (\"a\") leads back to the assembly itself"), std::string::npos)
        << m_out;
    EXPECT_NE(a->getElement(0)->getDrawable(), nullptr);
    EXPECT_EQ(a->getElement(2)->getDrawable(), nullptr);
    // Whichever side of the loop is cut, views are built to an end.
    std::unique_ptr<GameElement> view(createDrawableView(djb2Hash("a"), nullptr));
    ASSERT_NE(view, nullptr);
    view->start();
    EXPECT_EQ(view->execute(16), -1);
}

// An index that matches nothing must not be followed. The delegate 5 in an assembly of one element
// reads as -1, and state 7, which was never added, can be entered but has no duration to run out
// and nowhere to lead.
TEST(AssemblyView, OutOfRangeDelegateAndStateIndicesCountAsAbsent) {
    Built b;
    b.add(following());
    b.assembly.setStateDelegateElement(5);
    b.assembly.addState("only", 100, 0, 7);
    b.makeView().start();
    EXPECT_EQ(b.assembly.getStateDelegateElement(), -1);
    EXPECT_EQ(b.view->getStateIndex(djb2Hash("only")), 0);
    // Past its duration the state leads to 7, which has no record: it simply stays.
    EXPECT_EQ(b.view->execute(150), -1);
    EXPECT_EQ(b.view->getState(), 7);
    // The child follows the number alone, so it shows 7 although the assembly has no such state.
    EXPECT_EQ(b.child(0)->state, 7);
    EXPECT_EQ(b.view->execute(1000), -1);
    b.view->setState(-5);
    EXPECT_TRUE(b.child(0)->isStopped()) << "no element shows a negative assembly state";
    EXPECT_TRUE(b.view->isFinished()) << "nothing plays";
}

// The outer assembly has no states of its own. Requests, the current state and the lookup of state
// names all go to the view of element 1, so the name "c" resolves to 2 there.
TEST(AssemblyView, ADelegateElementOwnsTheState) {
    ImagesAssembly inner;
    BoxDrawable box;
    inner.addElement(following(), &box);
    for (const char* name : {"a", "b", "c"}) inner.addState(name);
    inner.addState("a to c", 50, 0, 2);
    inner.resolveReferences();
    ImagesAssembly outer;
    outer.addElement(following(), &box);
    outer.addElement(Element(), &inner);
    outer.setStateDelegateElement(1);
    outer.resolveReferences();
    std::unique_ptr<AssemblyView> view(static_cast<AssemblyView*>(outer.createView(nullptr)));
    view->start();
    view->requestState(2);
    auto* nested = static_cast<AssemblyView*>(view->getSubElement(1));
    // The inner assembly applies its own transition: state 3 comes from 0 and leads to 2, and the
    // outer view reports it as its own state.
    EXPECT_EQ(nested->getState(), 3);
    EXPECT_EQ(view->getState(), 3);
    EXPECT_EQ(view->getStateIndex(djb2Hash("c")), 2);
    // The transition lasts 50 ms and ends inside this step. The change takes place in the nested
    // view, and the outer view has to pick it up and pass state 2 on to its other element.
    view->execute(60);
    EXPECT_EQ(view->getState(), 2);
    EXPECT_EQ(static_cast<StepView*>(view->getSubElement(0))->state, 2) << "the view follows its delegate";
}

} // namespace
