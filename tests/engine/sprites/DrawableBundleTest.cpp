// Drawable bundles: the states they take from the data and the reserved names, how their views
// switch, start, stop and finish, nested states, and the platform lists they keep.

#include "engine/sprites/BundleView.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/PlatformList.h"
#include "engine/sprites/SubImage.h"

#include "tests/engine/sprites/ProbeDrawable.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::probe;
using SpriteTest::ProbeDrawable;

namespace {

// ---- states from the data ----------------------------------------------------------------------

struct StatesCase {
    const char* name;
    // Continues an open tag: any attributes first, then the closing bracket and the elements. Each
    // case must therefore contain that bracket; the test adds the end tag.
    const char* bundle; // the attributes and elements of the bundle's XML element
    // The expected indices after loading, with -1 for a state that is not set.
    int32_t start, stop, finished;
};

// WithParamInterface adds the parameter without a second test base class, since ResourceRoot
// already serves as the fixture.
class BundleStates : public SpriteTest::ResourceRoot, public ::testing::WithParamInterface<StatesCase> {};

// The repository reads the file when it is constructed, so the file is written first. The states
// are read back from the loaded bundle, with no view involved.
TEST_P(BundleStates, ReservedNamesFillOnlyTheStatesTheDataLeftUnset) {
    const StatesCase& c = GetParam();
    write("gfx/sprites.xml", std::string(R"(<DrawableRep><drawables>
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="button" __type__="Kesto::DrawableBundle" )") +
                                 c.bundle + "</ELEMENT></drawables></DrawableRep>");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    // Index 1 is the second drawable in the file, "button"; "dot" is index 0.
    auto* bundle = dynamic_cast<DrawableBundle*>(repository.getDrawable(1));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->getStartState(), c.start);
    EXPECT_EQ(bundle->getStopState(), c.stop);
    EXPECT_EQ(bundle->getFinishedState(), c.finished);
}

// A state given in the data wins over a reserved name, so startState 2 stands although "start" is
// element 0. Otherwise the first element with the name counts. When neither gives a start state it
// becomes 0, even in a bundle without elements, while the stop and finished states stay at -1.
INSTANTIATE_TEST_SUITE_P(
    Data, BundleStates,
    ::testing::Values(
        StatesCase{"IdleStartStop",
                   R"(><elements><ELEMENT ref="dot" name="idle"/><ELEMENT ref="dot" name="start"/>
                      <ELEMENT ref="dot" name="stop"/></elements>)",
                   1, 2, -1},
        StatesCase{"GivenStartStateIsKept",
                   R"(startState="2"><elements><ELEMENT ref="dot" name="start"/><ELEMENT ref="dot" name="a"/>
                      <ELEMENT ref="dot" name="b"/></elements>)",
                   2, -1, -1},
        StatesCase{"NoStartNameStartsAtZero",
                   R"(><elements><ELEMENT ref="dot" name="a"/><ELEMENT ref="dot" name="finished"/></elements>)", 0,
                   -1, 1},
        StatesCase{"TheFirstOfARepeatedNameCounts",
                   R"(stopState="0"><elements><ELEMENT ref="dot" name="stop"/><ELEMENT ref="dot" name="start"/>
                      <ELEMENT ref="dot" name="start"/></elements>)",
                   1, 0, -1},
        StatesCase{"NoElements", R"(>)", 0, -1, -1}),
    [](const ::testing::TestParamInfo<StatesCase>& info) { return std::string(info.param.name); });

class BundleRepository : public SpriteTest::ResourceRoot {};

// An unknown reference and "-" both give an element without a drawable. Such elements keep their
// index, so names and states after them do not shift, and the view must cope when one of them is
// selected.
TEST_F(BundleRepository, KeysAreReadAndElementsWithoutADrawableHaveNoView) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="6" anchorX="4" anchorY="3"/>
        <ELEMENT name="button" __type__="Kesto::DrawableBundle" keepStateOnStart="true" decorationsPlatform="true"
                 stopState="1">
            <elements><ELEMENT ref="dot" name="idle"/><ELEMENT ref="missing" name="pressed"/>
                      <ELEMENT ref="-" name="locked"/></elements>
        </ELEMENT>
        <ELEMENT name="hollow" __type__="Kesto::DrawableBundle"/>
    </drawables></DrawableRep>)");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    auto* bundle = dynamic_cast<DrawableBundle*>(repository.getDrawable(1));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->getKeepStateOnStart());
    EXPECT_TRUE(bundle->hasDecorationsPlatform());
    ASSERT_EQ(bundle->getElementCount(), 3);
    EXPECT_EQ(bundle->getElementDrawable(0), repository.getDrawable(0));
    EXPECT_EQ(bundle->getElementDrawable(1), nullptr);
    EXPECT_EQ(bundle->getElementDrawable(2), nullptr);
    // "locked" still answers with 2, although elements 1 and 2 have no drawable.
    EXPECT_EQ(bundle->getStateIndex(djb2Hash("locked")), 2);
    EXPECT_EQ(bundle->getStateIndex(djb2Hash("gone")), -1);
    // Element 0 answers for the bundle.
    EXPECT_EQ(bundle->getBounds(), AARectangle(-4.0f, -3.0f, 4.0f, 3.0f));
    EXPECT_TRUE(bundle->hitTest(nullptr, 4.0f, 3.0f));
    EXPECT_FALSE(bundle->isEmpty());

    // The view is found by name hash and not through the repository variable. It is declared after
    // the repository and so is destroyed before the drawables it plays.
    std::unique_ptr<BundleView> view(static_cast<BundleView*>(createDrawableView(djb2Hash("button"), nullptr)));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->getBackgroundList(), nullptr);
    EXPECT_NE(view->getForegroundList(), nullptr);
    EXPECT_EQ(view->getElementView(1), nullptr);
    // Selecting an element without a view shows nothing and touches nothing.
    view->start();
    view->setState(1);
    // Index 1 is below the count of 3, so the state is taken even though there is nothing to show.
    // An index outside the range gives -1 instead.
    EXPECT_EQ(view->getState(), 1);
    EXPECT_EQ(view->getCurrentElementView(), nullptr);
    EXPECT_EQ(view->getTime(), -1);
    view->setTime(5);
    view->setNestedState(1, 0);
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(view->execute(16), -1);
    EXPECT_TRUE(view->isStopped());
    EXPECT_TRUE(view->getBoundingBox().isEmpty());
    // Selecting an element that has a view brings the bounds back, so passing through the hollow
    // state leaves no lasting effect.
    view->setState(0);
    EXPECT_EQ(view->getBoundingBox(), AARectangle(-4.0f, -3.0f, 4.0f, 3.0f));

    // Without elements: empty bounds, and an empty bundle.
    auto* hollow = dynamic_cast<DrawableBundle*>(repository.getDrawable(2));
    ASSERT_NE(hollow, nullptr);
    EXPECT_TRUE(hollow->isEmpty());
    EXPECT_TRUE(hollow->getBounds().isEmpty());
    std::unique_ptr<BundleView> empty(static_cast<BundleView*>(hollow->createView(nullptr)));
    // The start state is 0 even here, but no element answers to it, so the view is finished
    // directly after starting.
    empty->start();
    EXPECT_TRUE(empty->getBoundingBox().isEmpty());
    EXPECT_TRUE(empty->isFinished());
    EXPECT_EQ(empty->execute(16), -1);
}

// Goes one past the limit and exactly to it. A bundle with 65536 elements is reported and left
// with none rather than being cut short, while 65535 load completely and leave no room for
// another.
TEST_F(BundleRepository, MoreElementsThanASixteenBitCountAreRefused) {
    std::string elements;
    elements.reserve(65536 * 24);
    for (int i = 0; i < 65536; ++i) elements += "<ELEMENT ref=\"dot\"/>";
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="crowd" __type__="Kesto::DrawableBundle"><elements>)" +
                                 elements + R"(</elements></ELEMENT>
        <ELEMENT name="full" __type__="Kesto::DrawableBundle"><elements>)" +
                                 elements.substr(20) + R"(</elements></ELEMENT>
    </drawables></DrawableRep>)");
    // The message is written while the repository loads, so the capture has to surround its
    // constructor.
    testing::internal::CaptureStdout();
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Drawable \"crowd\": 65536 bundle elements are more than 65535"), std::string::npos) << out;
    auto* crowd = dynamic_cast<DrawableBundle*>(repository.getDrawable(1));
    auto* full = dynamic_cast<DrawableBundle*>(repository.getDrawable(2));
    ASSERT_TRUE(crowd && full);
    EXPECT_EQ(crowd->getElementCount(), 0);
    EXPECT_EQ(full->getElementCount(), 65535);
    // The limit also holds for adding by code: the call returns false.
    EXPECT_FALSE(full->addElement(0, nullptr));
}

// ---- views -------------------------------------------------------------------------------------

// Elements a, b, c and d over probe drawables; element 2 finishes 100 ms after it starts.
struct Bundle {
    // The order matters: elements first, then the states, then resolving, which turns the unset
    // start state into 0 because none of the names a to d is reserved. The view comes last, when
    // the bundle is complete.
    explicit Bundle(int32_t stopState = -1, bool keep = false) {
        bundle.addElement(djb2Hash("a"), &forever);
        bundle.addElement(djb2Hash("b"), &forever);
        bundle.addElement(djb2Hash("c"), &brief);
        bundle.addElement(djb2Hash("d"), &forever);
        bundle.setStates(-1, stopState, -1);
        bundle.setKeepStateOnStart(keep);
        bundle.resolveReferences();
        view.reset(static_cast<BundleView*>(bundle.createView(nullptr)));
    }
    SpriteTest::ProbeView* element(int32_t i) { return probe(view->getElementView(i)); }

    ProbeDrawable forever;
    // The one drawable with an end: its views finish after 100 ms, so a test can reach a finish by
    // selecting element 2.
    ProbeDrawable brief{100};
    DrawableBundle bundle;
    // Declared last and so destroyed first, while the bundle and the drawables it plays still
    // exist.
    std::unique_ptr<BundleView> view;
};

struct SetStateCase {
    const char* name;
    int32_t index;
};

class BundleSetStateOutside : public ::testing::TestWithParam<SetStateCase> {};

// With four elements the valid indices are 0 to 3, so 4 is the first one past the end. Any index
// outside the range is stored as -1, not as given, and the playing element is stopped at once.
TEST_P(BundleSetStateOutside, StopsAPlayingView) {
    Bundle b;
    b.view->start();
    ASSERT_EQ(b.view->getState(), 0);
    ASSERT_FALSE(b.view->isStopped());
    b.view->setState(GetParam().index);
    EXPECT_EQ(b.view->getState(), -1);
    EXPECT_TRUE(b.view->isStopped());
    EXPECT_TRUE(b.view->isFinished());
    EXPECT_EQ(b.element(0)->stopNows, 1);
}

INSTANTIATE_TEST_SUITE_P(Indices, BundleSetStateOutside,
                         ::testing::Values(SetStateCase{"TheCount", 4}, SetStateCase{"MinusOne", -1},
                                           SetStateCase{"FarBeyond", 1000}),
                         [](const ::testing::TestParamInfo<SetStateCase>& info) {
                             return std::string(info.param.name);
                         });

// Selecting the state that is already playing must not restart its element, so callers may set it
// on each frame. After stopNow the same index starts the element again, which is why the count
// goes from 1 to 2.
TEST(BundleView, SettingThePlayingStateDoesNothingUntilTheViewIsStopped) {
    Bundle b;
    b.view->start();
    b.view->setState(1);
    EXPECT_EQ(b.element(1)->starts, 1);
    b.view->setState(1);
    EXPECT_EQ(b.element(1)->starts, 1);
    EXPECT_EQ(b.element(1)->stopNows, 0);
    b.view->stopNow();
    EXPECT_TRUE(b.view->isStopped());
    b.view->setState(1);
    EXPECT_EQ(b.element(1)->starts, 2);
    EXPECT_FALSE(b.view->isStopped());
}

struct StartCase {
    const char* name;
    bool keep;
    // The state expected after the second start: the one set before, or the start state.
    int32_t state; // after start
};

class BundleStart : public ::testing::TestWithParam<StartCase> {};

// The view is started, moved to state 3 and started again. If it keeps its state, element 3
// restarts; otherwise the view returns to element 0.
TEST_P(BundleStart, RestartsTheCurrentElementOrEntersTheStartState) {
    Bundle b(-1, GetParam().keep);
    b.view->start();
    b.view->setState(3);
    ASSERT_EQ(b.element(3)->starts, 1);
    b.view->start();
    EXPECT_EQ(b.view->getState(), GetParam().state);
    // Both cases expect 2 for different reasons: element 3 was started by setState and then by
    // start, element 0 by each of the two calls to start.
    EXPECT_EQ(b.element(GetParam().state)->starts, 2) << "started afresh";
}

INSTANTIATE_TEST_SUITE_P(Keep, BundleStart,
                         ::testing::Values(StartCase{"KeepsItsState", true, 3}, StartCase{"GoesToTheStart", false, 0}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Stopping switches to the stop state's element and cuts the old one off with stopNow instead of
// asking it to stop. The view reports stopped from then on, but it is finished only when that
// element ends.
TEST(BundleView, StopWithAStopStatePlaysItAndFinishesWithIt) {
    Bundle b(2);
    b.view->start();
    b.view->stop();
    EXPECT_EQ(b.view->getState(), 2);
    EXPECT_EQ(b.element(2)->starts, 1);
    EXPECT_EQ(b.element(0)->stopNows, 1);
    EXPECT_TRUE(b.view->isStopped()) << "the stop state counts as stopped";
    EXPECT_FALSE(b.view->isFinished());
    EXPECT_EQ(b.view->execute(60), -1);
    EXPECT_FALSE(b.view->isFinished());
    // 60 + 40 reaches the element's 100 ms, so this call finishes it and the view drops its state
    // to -1.
    b.view->execute(40);
    EXPECT_TRUE(b.view->isFinished());
    EXPECT_EQ(b.view->getState(), -1);
    // A finished view neither executes nor paints.
    Graphic graphic;
    b.view->paint(&graphic);
    b.view->execute(10);
    EXPECT_EQ(b.element(2)->paints, 0);
    // Two calls came before the finish; the third, with 10 ms, no longer reaches the element.
    EXPECT_EQ(b.element(2)->executes, 2);
}

// With no stop state to switch to, the view passes stop on to the current element and stays in
// state 0. It learns that the element has ended when it next executes, so one execute is needed
// before it counts as finished.
TEST(BundleView, StopWithoutAStopStateAsksTheCurrentElementToStop) {
    Bundle b;
    b.view->start();
    b.view->stop();
    EXPECT_EQ(b.element(0)->stops, 1);
    EXPECT_EQ(b.view->getState(), 0);
    EXPECT_FALSE(b.view->isFinished()) << "finished once its element reports it";
    b.view->execute(16);
    EXPECT_TRUE(b.view->isFinished());
}

// Time, execute and paint are passed on to the current element alone, and the others see none of
// them.
TEST(BundleView, TheCurrentElementExecutesPaintsAndKeepsTheTime) {
    Bundle b;
    b.view->start();
    b.view->setState(2);
    b.view->setTime(40);
    EXPECT_EQ(b.view->getTime(), 40);
    // From 40 ms, another 16 ms stays short of the 100 ms at which element 2 finishes, so it is
    // still there to be painted.
    EXPECT_EQ(b.view->execute(16), -1);
    Graphic graphic;
    b.view->paint(&graphic);
    EXPECT_EQ(b.element(2)->executes, 1);
    EXPECT_EQ(b.element(2)->paints, 1);
    EXPECT_EQ(b.element(0)->executes, 0);
    EXPECT_EQ(b.element(0)->paints, 0);
    EXPECT_EQ(b.view->getStateIndex(djb2Hash("d")), 3);
}

// The last argument counts levels down from the view: 0 sets the view's own state and 1 that of
// the bundle playing as its current element.
TEST(BundleView, NestedStatesReachABundlePlayingAsTheCurrentElement) {
    Bundle inner;
    DrawableBundle outer;
    ProbeDrawable other;
    outer.addElement(djb2Hash("plain"), &other);
    outer.addElement(djb2Hash("nested"), &inner.bundle);
    outer.resolveReferences();
    std::unique_ptr<BundleView> view(static_cast<BundleView*>(outer.createView(nullptr)));
    view->start();
    // Here the current element is the plain probe in state 0, so the request is ignored and not
    // kept for later, as the nested state of 0 below shows.
    view->setNestedState(1, 2); // the current element is no bundle: nothing
    view->setNestedState(0, 1);
    auto* nested = dynamic_cast<BundleView*>(view->getCurrentElementView());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getState(), 0);
    // Changes the nested view alone; the outer one stays in state 1.
    view->setNestedState(1, 3);
    EXPECT_EQ(nested->getState(), 3);
    EXPECT_EQ(view->getState(), 1);
}

// ---- platform lists ----------------------------------------------------------------------------

TEST(PlatformList, UniqueEntriesAreAddedOncePerElement) {
    SpriteTest::ProbeView a(nullptr, -1), b(nullptr, -1);
    PlatformList list;
    // A unique entry is recognised by its element alone, so the second call does nothing although
    // its x differs, and the entry keeps the x of 1 it was first given.
    addPlatformEntry(list, PlatformEntry{.x = 1.0f, .element = &a}, true);
    addPlatformEntry(list, PlatformEntry{.x = 2.0f, .element = &a}, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getEntries()[0].x, 1.0f);
    addPlatformEntry(list, PlatformEntry{.element = &b}, true);
    // Without the unique flag the element is added again, which makes three entries: a, b and a.
    addPlatformEntry(list, PlatformEntry{.element = &a}, false);
    EXPECT_EQ(list.size(), 3u);
}

// An entry is removed in the same pass that finishes its element. The removal moves the next entry
// into its place, and that entry must still get its turn in this pass.
TEST(PlatformList, FinishedEntriesLeaveAndTheNextIsStillVisited) {
    SpriteTest::ProbeView brief(nullptr, 10), longer(nullptr, 100), lasting(nullptr, -1);
    for (SpriteTest::ProbeView* v : {&brief, &longer, &lasting}) v->start();
    PlatformList list;
    for (SpriteTest::ProbeView* v : {&brief, &longer, &lasting}) addPlatformEntry(list, PlatformEntry{.element = v}, true);
    // The first view lasts exactly 10 ms and leaves. The second, now first in the list, must have
    // been executed once, neither skipped nor run twice.
    executePlatformList(list, 10);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.getEntries()[0].element, &longer);
    EXPECT_EQ(longer.executes, 1);
    EXPECT_EQ(lasting.executes, 1);
}

// The entry's place, scale, colour and alpha must be set on the graphic before its element paints
// and taken back afterwards, so that nothing leaks into what is painted next.
TEST(PlatformList, EntriesPaintPlacedInTheirOwnState) {
    struct Placed : SpriteTest::ProbeView {
        Placed() : ProbeView(nullptr, -1) {}
        void paint(Graphic* g) override {
            const Matrix44 m = g->getMatrix();
            // Read during painting, because the state is gone once the list has been painted.
            // Elements 3 and 7 of the matrix are the x and y translation and element 0 is the
            // scale along x.
            x = m[3], y = m[7], sx = m[0], alpha = g->getAlpha(), red = g->getRed();
        }
        float x = 0, y = 0, sx = 0, alpha = 0, red = 0;
    } placed;
    PlatformList list;
    addPlatformEntry(list,
                     PlatformEntry{.x = 5.0f, .y = 7.0f, .alpha = 0.5f, .scaleX = 2.0f, .scaleY = 3.0f, .red = 0.25f, .element = &placed},
                     false);
    Graphic graphic;
    paintPlatformList(list, &graphic);
    // The scale of 2 does not touch the place: x stays 5 and does not become 10.
    EXPECT_FLOAT_EQ(placed.x, 5.0f);
    EXPECT_FLOAT_EQ(placed.y, 7.0f);
    EXPECT_FLOAT_EQ(placed.sx, 2.0f);
    EXPECT_FLOAT_EQ(placed.alpha, 0.5f);
    EXPECT_FLOAT_EQ(placed.red, 0.25f);
    EXPECT_FLOAT_EQ(graphic.getAlpha(), 1.0f) << "the graphic's state is given back";
    EXPECT_EQ(graphic.getMatrix()[3], 0.0f);
}

// An element that hands a piece up to the bundle's background list when it starts.
class Decorating : public SpriteTest::ProbeView {
public:
    explicit Decorating(SpriteTest::ProbeView* piece) : ProbeView(nullptr, -1), m_piece(piece) {}
    // The list is there only while a bundle with platform lists starts this element, so the null
    // check covers a start outside one. The unique flag keeps a restart from adding the piece
    // twice.
    void start() override {
        ProbeView::start();
        if (PlatformList* list = getBGPlatformList()) addPlatformEntry(*list, PlatformEntry{.element = m_piece}, true);
    }

private:
    // Not owned: the piece belongs to the test and must outlive the list entry that points to it.
    SpriteTest::ProbeView* m_piece;
};

class DecoratingDrawable : public Drawable {
public:
    explicit DecoratingDrawable(SpriteTest::ProbeView* piece) : m_piece(piece) {}
    // Each view made from this drawable shares the same piece.
    GameElement* createPlayer(PlayerFactory*) override { return new Decorating(m_piece); }

private:
    SpriteTest::ProbeView* m_piece;
};

// Pieces in a platform list outlive the element that added them. The view goes on executing and
// painting them after it has been stopped, and it is finished only when its list is empty.
TEST(BundleView, AViewWhosePlatformListHoldsEntriesKeepsExecutingThemAndIsNotFinished) {
    SpriteTest::ProbeView piece(nullptr, 50);
    piece.start();
    DecoratingDrawable decorating(&piece);
    DrawableBundle bundle;
    bundle.addElement(djb2Hash("only"), &decorating);
    // Set before the view is created, which then has a background list for the element to add to.
    bundle.setDecorationsPlatform(true);
    bundle.resolveReferences();
    std::unique_ptr<BundleView> view(static_cast<BundleView*>(bundle.createView(nullptr)));
    view->start();
    EXPECT_EQ(getBGPlatformList(), nullptr) << "the lists are pushed only while the element starts";
    ASSERT_EQ(view->getBackgroundList()->size(), 1u);
    // Stops the element but leaves the list alone, so stopped and finished differ here.
    view->stopNow();
    EXPECT_TRUE(view->isStopped());
    EXPECT_FALSE(view->isFinished());
    view->execute(20);
    EXPECT_EQ(piece.executes, 1);
    EXPECT_FALSE(view->isFinished());
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(piece.paints, 1);
    // 20 + 30 reaches the piece's 50 ms, so it leaves the list, and with the list empty the view
    // is finished.
    view->execute(30);
    EXPECT_EQ(view->getBackgroundList()->size(), 0u);
    EXPECT_TRUE(view->isFinished());
}

} // namespace
