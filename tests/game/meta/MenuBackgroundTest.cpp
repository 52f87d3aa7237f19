// The menus' shared background and foreground over a repository written for the test: the "bg"
// part becomes one drawable label shown wherever the layout names it, the background fills the
// whole logical screen under the identity matrix before its layout, the foreground shows (child 0)
// and hides (child 2) its banners only when the menus' choice changes and applies the choice again
// when it starts, and a menu's stand-in for the background only shows and hides. The meta state
// makes both from "MENU_Fond_set" and "MENU_FG_set" when it loads.

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/meta/BGMenuWrapper.h"
#include "game/meta/ColoredBGDrawable.h"
#include "game/meta/MenuFG.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/RoomInfoCartridge.h"
#include "game/meta/WifiInfoCartridge.h"
#include "game/widgets/MyDrawableLabel.h"

#include "MenuTestViews.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace MetaTest;

namespace {

// Notes each quad with its texture's presence and the matrix in force.
class MatrixGraphic : public Graphic {
public:
    // Holds the rectangle as it was passed and a copy of the matrix at that moment, so later
    // pushes, pops and scales on the graphic don't alter what was recorded.
    struct Drawn {
        bool textured;
        float x, y, w, h;
        Matrix44 matrix;
    };
    // Nothing is drawn here. Only the presence of the texture is kept, because the test pictures
    // have none, and the five unnamed floats are ignored.
    void drawQuad(Texture* texture, float x, float y, float w, float h, float, float, float, float, float) override {
        quads.push_back({texture != nullptr, x, y, w, h, getMatrix()});
    }
    std::vector<Drawn> quads;
};

// The layers under test are given just a name hash and not the repository, so m_repository has to
// exist before a layer is built and must outlive it.
class MenuLayers : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The pictures have no texture file: every quad is untextured, and the background's fill is
        // told apart by coming first and by its size.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="bgpic" __type__="Kesto::SubImage" clipWidth="40" clipHeight="20" anchorX="20" anchorY="10"/>
            <ELEMENT name="roompic" __type__="Kesto::SubImage" clipWidth="30" clipHeight="10"/>
            <ELEMENT name="wifipic" __type__="Kesto::SubImage" clipWidth="50" clipHeight="10"/>
            <ELEMENT name="room_set" __type__="Kesto::DrawableBundle"><elements><ELEMENT ref="roompic"/><ELEMENT ref="roompic"/><ELEMENT ref="roompic"/></elements></ELEMENT>
            <ELEMENT name="wifi_set" __type__="Kesto::DrawableBundle"><elements><ELEMENT ref="wifipic"/><ELEMENT ref="wifipic"/><ELEMENT ref="wifipic"/></elements></ELEMENT>
            <ELEMENT name="MENU_Fond_set" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="bgpic" name="bg" x="100" y="50"/><ELEMENT ref="bgpic" name="bg" x="300" y="50"/>
            </elements></ELEMENT>
            <ELEMENT name="MENU_FG_set" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="room_set" name="RoomInfoCartridge"/><ELEMENT ref="wifi_set" name="WifiInfoCartridge"/>
            </elements></ELEMENT>
        </drawables></DrawableRep>)");
        // The XML has to be written before this line, since the repository is made from that file.
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    // The repository goes first, while the resource root it was made from still stands.
    void TearDown() override {
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    std::unique_ptr<DrawableRepository> m_repository;
};

// --- The background ------------------------------------------------------------------------------

TEST_F(MenuLayers, TheBgPartIsOneLabelShownAgainThroughAWrapper) {
    // The label and layout are asked for straight after construction, without load() or start(),
    // so building from the hash alone must already have replaced the "bg" parts.
    ColoredBGDrawable background(djb2Hash("MENU_Fond_set"));
    MenuUtils::MyDrawableLabel* label = background.getLabel();
    ASSERT_NE(label, nullptr);
    GameElement* layout = background.getShownElement();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubElement(0), label) << "the first \"bg\" is the label itself";
    // The cast gives null for any other element type, so this also checks that the second "bg" is
    // not a second label: both places lead to the same one, and a change to the label shows in
    // both.
    auto* wrapper = dynamic_cast<DrawableMultiComponent*>(layout->getSubElement(1));
    ASSERT_NE(wrapper, nullptr) << "later ones wrap it";
    EXPECT_EQ(wrapper->getElement(), label);
    EXPECT_EQ(background.getUserValue(), 0);
    background.setUserValue(3);
    EXPECT_EQ(background.getUserValue(), 3);
}

// The logical and pixel sizes differ in each case, so a fill that used the pixel size by mistake
// would fail the width and height checks.
struct ScreenCase {
    const char* name;
    int32_t logicalW, logicalH, pixelW, pixelH;
};

class BackgroundFill : public MenuLayers, public testing::WithParamInterface<ScreenCase> {};

TEST_P(BackgroundFill, FillsTheLogicalScreenUnderTheIdentityBeforeTheLayout) {
    // The device manager is not handed to the background, which has to pick up the logical size by
    // itself. It is therefore created and sized before the background is built and painted.
    DeviceMgr device;
    device.setLogicalSize(GetParam().logicalW, GetParam().logicalH);
    device.setPhysicalSize(0, GetParam().pixelW, GetParam().pixelH);
    ColoredBGDrawable background(djb2Hash("MENU_Fond_set"));
    background.load();
    background.start();

    MatrixGraphic graphic;
    // The caller's matrix is deliberately far from the identity. Were the fill or the layout drawn
    // under it, their positions would be moved by 123 and 45 and their widths halved.
    graphic.translate(123.0f, 45.0f, 0.0f);
    graphic.scale(0.5f, 2.0f, 1.0f);
    const Matrix44 callers = graphic.getMatrix();
    background.paint(&graphic);

    // MENU_Fond_set places "bg" twice, hence one fill and two label quads. The assertion is fatal
    // because the lines below index quads 0 to 2.
    ASSERT_EQ(graphic.quads.size(), 3u) << "the fill, then the label twice";
    const MatrixGraphic::Drawn& fill = graphic.quads[0];
    EXPECT_EQ(fill.x, 0.0f);
    EXPECT_EQ(fill.y, 0.0f);
    EXPECT_EQ(fill.w, float(GetParam().logicalW));
    EXPECT_EQ(fill.h, float(GetParam().logicalH));
    // A default Matrix44 serves as the identity. The comparison is exact, as the fill's matrix
    // should be set outright and not reached by undoing the caller's transforms.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fill.matrix[i], Matrix44()[i]) << "element " << i;
    // The layout is laid out on the screen from its top-left corner: the label's parts at x 100
    // and 300, whatever matrix the caller had.
    EXPECT_FLOAT_EQ(graphic.quads[1].matrix[3] + graphic.quads[1].x, 100.0f - 20.0f);
    // The picture's anchor is 20 from its left edge, so the parts start at 80 and 280. Adding the
    // matrix's x translation to the quad's own x makes the check independent of which of the two
    // carries the offset.
    EXPECT_FLOAT_EQ(graphic.quads[2].matrix[3] + graphic.quads[2].x, 300.0f - 20.0f);
    // Depth 0 means each state pushed while painting was popped again.
    EXPECT_EQ(graphic.getStateDepth(), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(graphic.getMatrix()[i], callers[i]) << "the caller's matrix is back";
    background.stop();
    background.unload();
}

// The first two screens are 16:9 with fewer and then more pixels than logical units. The third is
// 4:3, so a height derived from a fixed 16:9 ratio would not pass.
INSTANTIATE_TEST_SUITE_P(Screens, BackgroundFill,
                         testing::Values(ScreenCase{"LogicalLargerThanPixels", 1920, 1080, 960, 540},
                                         ScreenCase{"LogicalSmallerThanPixels", 640, 360, 2560, 1440},
                                         ScreenCase{"OtherAspect", 1440, 1080, 1024, 768}),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// --- The foreground ------------------------------------------------------------------------------

class Foreground : public MenuLayers {
protected:
    // The base fixture runs first because MenuFG is built from the repository it creates. A fatal
    // failure in here keeps the test body from running, so tests can use room and wifi without
    // checking them for null.
    void SetUp() override {
        MenuLayers::SetUp();
        fg = std::make_unique<MenuFG>(djb2Hash("MENU_FG_set"));
        fg->load();
        fg->start();
        ASSERT_NE(fg->getRoomBanner(), nullptr);
        ASSERT_NE(fg->getWifiBanner(), nullptr);
        // Each banner shows a recording view from here on.
        room = new BannerView("room", &log);
        wifi = new BannerView("wifi", &log);
        // The views go in after start(), so they miss the first application of the choice. Putting
        // one in must not start it either, since a later test expects exactly one start once its
        // banner is shown.
        fg->getRoomBanner()->replaceShownElement(room);
        fg->getWifiBanner()->replaceShownElement(wifi);
    }
    // The foreground is stopped, unloaded and destroyed before the base fixture drops the
    // repository its layout came from.
    void TearDown() override {
        fg->stop();
        fg->unload();
        fg.reset();
        MenuLayers::TearDown();
    }

    // A banner's layout, which shows child 0 while the banner is shown and child 2 once hidden.
    class BannerView : public RecordingView {
    public:
        // Unlike a plain RecordingView, which another test creates with a null log, this view
        // writes through the pointer unchecked in setState(), so log must not be null.
        BannerView(const std::string& name, Log* log) : RecordingView(name, log), m_name(name), m_log(log) {}
        // Each call is logged, even one that repeats the current index, so a needless second
        // application shows up in the exact log comparisons.
        void setState(int32_t index) override {
            state = index;
            m_log->push_back(m_name + " child " + std::to_string(index));
        }
        int32_t getState() override { return state; }
        // Starts at -1, which is neither the shown child 0 nor the hidden child 2, so a view that
        // was never told its state can be recognised.
        int32_t state = -1;

    private:
        std::string m_name;
        Log* m_log;
    };

    // Declared before fg and so destroyed after it, because the views inside the foreground write
    // to this log.
    Log log;
    std::unique_ptr<MenuFG> fg;
    // Plain pointers for looking into the views. They are installed in the banners and not deleted
    // here, so they must not be used once fg is gone.
    BannerView* room = nullptr;
    BannerView* wifi = nullptr;
};

TEST_F(Foreground, TheBannersAreHiddenAtFirst) {
    // A fresh foreground: both shown flags false.
    MenuFG fresh(djb2Hash("MENU_FG_set"));
    // Read before load(), so the flags are false from construction and not as a result of
    // starting.
    EXPECT_FALSE(fresh.isRoomBannerShown());
    EXPECT_FALSE(fresh.isWifiBannerShown());
    fresh.load();
    fresh.start();
    // This foreground keeps the bundles from the XML instead of recording views. Each bundle has
    // three elements, so state 2 is its last child, and it must be set by start() though nobody
    // made a choice.
    EXPECT_EQ(fresh.getRoomBanner()->getShownElement()->getState(), 2);
    EXPECT_EQ(fresh.getWifiBanner()->getShownElement()->getState(), 2);
    fresh.stop();
    fresh.unload();
}

TEST_F(Foreground, AChoiceTwiceShowsTheRoomBannerOnceAndLeavesTheWifiBannerAlone) {
    // Drops whatever was logged during SetUp(), since the comparison below is on the whole log.
    log.clear();
    // The first call changes only the room flag from false to true. The second finds both flags
    // already as asked and must do nothing, or the log would hold further room entries.
    fg->setBannersVisible(true, false);
    fg->setBannersVisible(true, false);
    EXPECT_EQ(room->starts, 1);
    EXPECT_EQ(room->state, 0);
    // The order matters too: the view is started before its shown child is chosen. No wifi entry
    // appears, because that banner was already hidden.
    EXPECT_EQ(log, Log({"room start", "room child 0"}));
    EXPECT_TRUE(fg->isRoomBannerShown());
    EXPECT_FALSE(fg->isWifiBannerShown());

    log.clear();
    // Both flags flip in one call, and the room banner is dealt with before the wifi banner.
    // Hiding only switches to child 2 and does not stop the view, while showing the wifi banner
    // starts it.
    fg->setBannersVisible(false, true);
    EXPECT_EQ(room->state, 2) << "hidden, still running";
    EXPECT_EQ(room->stops, 0);
    EXPECT_EQ(wifi->starts, 1);
    EXPECT_EQ(wifi->state, 0);
    EXPECT_EQ(log, Log({"room child 2", "wifi start", "wifi child 0"}));
}

struct Choice {
    const char* name;
    bool room, wifi;
};

class ForegroundRestart : public Foreground, public testing::WithParamInterface<Choice> {};

TEST_P(ForegroundRestart, StartingAgainBringsEachBannerBackToItsChoice) {
    // The choice is made while running and the log is cleared after stop(), so what is logged next
    // comes from start() alone, working from the remembered flags. With "Neither", child 2 must be
    // set although no flag ever changed.
    fg->setBannersVisible(GetParam().room, GetParam().wifi);
    fg->stop();
    log.clear();
    fg->start();
    EXPECT_EQ(room->state, GetParam().room ? 0 : 2);
    EXPECT_EQ(wifi->state, GetParam().wifi ? 0 : 2);
    // Calling back() on an empty vector is undefined, so the test ends here if start() logged
    // nothing.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), std::string("wifi child ") + (GetParam().wifi ? "0" : "2")) << "the wifi banner comes last";
}

INSTANTIATE_TEST_SUITE_P(Choices, ForegroundRestart,
                         testing::Values(Choice{"Neither", false, false}, Choice{"Room", true, false},
                                         Choice{"Wifi", false, true}, Choice{"Both", true, true}),
                         [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

// Counts the frames it runs and answers a set result.
class ResultView : public GameElement {
public:
    // The given number is what execute() returns, whatever frame time it is passed.
    explicit ResultView(int32_t result) : m_result(result) {}
    int32_t execute(int64_t) override {
        ++executes;
        return m_result;
    }
    int executes = 0;

private:
    int32_t m_result;
};

TEST_F(Foreground, ExecuteAnswersWhatTheLayoutAnswers) {
    // The values cover a negative, a zero and a positive answer, so a foreground that returned a
    // constant or turned the answer into a flag would fail. One execute() of the foreground must
    // run the layout exactly once.
    for (int32_t result : {-1, 0, 7}) {
        auto* layout = new ResultView(result);
        fg->replaceShownElement(layout);
        EXPECT_EQ(fg->execute(16), result);
        EXPECT_EQ(layout->executes, 1);
    }
}

// --- The stand-in a menu shows for the background ------------------------------------------------

TEST(BGMenuWrapper, IsBoundToTheMetaStatesBackgroundAndOnlyShowsAndHides) {
    {
        // The inner scope ends this wrapper before a meta state exists. Binding happens in the
        // constructor, so a wrapper has to be made after the layers are set, as below.
        BGMenuWrapper unbound;
        EXPECT_EQ(unbound.getBackground(), nullptr) << "no meta state, nothing bound";
    }
    MetaStateMgr meta;
    auto background = std::make_unique<RecordingView>("background", nullptr);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    RecordingView* shared = background.get();
    meta.setMenuLayers(std::move(background), nullptr);
    BGMenuWrapper wrapper;
    EXPECT_EQ(wrapper.getBackground(), shared);
    wrapper.start();
    EXPECT_TRUE(wrapper.isActive());
    EXPECT_TRUE(wrapper.isVisible());
    // The wrapper gives -1 by itself; the background's execute count below stays 0.
    EXPECT_EQ(wrapper.execute(16), -1);
    wrapper.stop();
    EXPECT_FALSE(wrapper.isActive());
    EXPECT_FALSE(wrapper.isVisible());
    // The counters only count upwards, so a sum of 0 means each of them is 0.
    EXPECT_EQ(shared->starts + shared->stops + shared->executes, 0) << "the shared background is left to its owner";
}

// The meta state puts the shared background into the state of the screen it shows (0 to 4): the
// layout hands its state on to its "bg" part, a bundle of backdrops, which shows that backdrop.
TEST_F(MenuLayers, TheMetaStatesChoiceOfBackgroundStateChoosesTheBackdrop) {
    // The fixture's repository is dropped before its file is rewritten and a second one is made
    // from it.
    m_repository.reset();
    // The three backdrops are 40, 50 and 60 wide, so the painted width tells which one was shown.
    // MENU_FG_set is present but empty, because the meta state builds its foreground from that
    // name as well.
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="look0" __type__="Kesto::SubImage" clipWidth="40" clipHeight="20"/>
        <ELEMENT name="look1" __type__="Kesto::SubImage" clipWidth="50" clipHeight="20"/>
        <ELEMENT name="look2" __type__="Kesto::SubImage" clipWidth="60" clipHeight="20"/>
        <ELEMENT name="looks" __type__="Kesto::DrawableBundle"><elements>
            <ELEMENT ref="look0" name="a"/><ELEMENT ref="look1" name="b"/><ELEMENT ref="look2" name="c"/>
        </elements></ELEMENT>
        <ELEMENT name="MENU_Fond_set" __type__="Kesto::ImagesAssembly" stateDelegateElement="0"><elements>
            <ELEMENT ref="looks" name="bg"/>
        </elements></ELEMENT>
        <ELEMENT name="MENU_FG_set" __type__="Kesto::ImagesAssembly"><elements/></ELEMENT>
    </drawables></DrawableRep>)");
    m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    DeviceMgr device;
    device.setLogicalSize(1920, 1080);
    // The using-declaration opens the setter to the test without changing how it behaves.
    struct Meta : MetaStateMgr {
        using MetaStateMgr::setMenuBackgroundState;
    } meta;
    meta.load();
    auto* background = dynamic_cast<ColoredBGDrawable*>(meta.getMenuBackground());
    ASSERT_NE(background, nullptr);
    ASSERT_NE(background->getLabel(), nullptr);
    // The order is neither rising nor starting at 0, so a state left at its default or merely
    // counted up would not match.
    for (int32_t state : {2, 0, 1}) {
        meta.setMenuBackgroundState(state);
        EXPECT_EQ(meta.getMenuBackgroundState(), state);
        EXPECT_EQ(background->getLabel()->getState(), state);
        // A new graphic for each state keeps the quad count at two and leaves no quads of the
        // previous state.
        MatrixGraphic graphic;
        background->paint(&graphic);
        ASSERT_EQ(graphic.quads.size(), 2u) << "the fill, then the backdrop of the state";
        // State 2 gives 40 + 20 = 60, the width of look2, and state 0 gives the 40 of look0.
        EXPECT_EQ(graphic.quads[1].w, 40.0f + 10.0f * float(state)) << "state " << state;
    }
    // Unloads while the repository is still there; TearDown() drops it afterwards.
    meta.unload();
}

// --- The meta state's own --------------------------------------------------------------------------

TEST_F(MenuLayers, TheMetaStateMakesTheSharedBackgroundAndForegroundWhenItLoads) {
    MetaStateMgr meta;
    meta.load();
    // The getter's type is more general than the class wanted, so the cast checks that the meta
    // state really made a ColoredBGDrawable and not some other element.
    auto* background = dynamic_cast<ColoredBGDrawable*>(meta.getMenuBackground());
    ASSERT_NE(background, nullptr);
    EXPECT_NE(background->getLabel(), nullptr) << "built from \"MENU_Fond_set\"";
    auto* foreground = dynamic_cast<MenuFG*>(meta.getMenuFG());
    ASSERT_NE(foreground, nullptr);
    // A banner is found only if the layout's part of that name was recognised, so both pointers
    // show that the foreground was built from its own XML entry.
    EXPECT_NE(foreground->getRoomBanner(), nullptr) << "built from \"MENU_FG_set\"";
    EXPECT_NE(foreground->getWifiBanner(), nullptr);
    BGMenuWrapper wrapper;
    // The wrapper is made after load(), when the shared background exists, and must point to that
    // very object and not to a copy.
    EXPECT_EQ(wrapper.getBackground(), background);
    meta.unload();
}

} // namespace
