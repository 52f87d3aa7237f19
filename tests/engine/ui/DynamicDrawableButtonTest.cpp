// Cards made from layouts of the repository: the "textN" elements become text slots laid out in
// their rectangles, a "button" element becomes the card's button, and each text view is deleted
// once however often the layout is rebuilt.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "engine/ui/DynamicDrawableButton.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/text/FixedAdvanceDrawer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

// Drives cards whose text views and button come from an XML layout. Before each CardTest test a
// fresh sprites file is written and loaded into a repository, and the test then attaches a card to
// one of its layouts by the hash of its name. From there the tests follow a card through styling,
// load, rebuild, unload and destruction, checking which objects survive and whether loads and
// releases match. The anchor and unattached tests need no layout and run without the repository.
constexpr uint32_t kFont = 0x0B077042u;

// Gives an element that draws "dot" but carries its own box, passed as two corners: boxed("text0",
// 10, 20, 110, 60) ends up as the slot box AARectangle(10, 20, 110, 60). The name goes into the
// XML unescaped, so it must not contain quotes or angle brackets.
std::string boxed(const char* name, int x1, int y1, int x2, int y2) {
    return std::string("<ELEMENT ref=\"dot\" name=\"") + name +
           "\" manualBoundingBox=\"true\" manualBBRelativePosition=\"true\" boundingBoxX1=\"" + std::to_string(x1) +
           "\" boundingBoxY1=\"" + std::to_string(y1) + "\" boundingBoxX2=\"" + std::to_string(x2) +
           "\" boundingBoxY2=\"" + std::to_string(y2) + "\"/>";
}

class CardTest : public SpriteTest::ResourceRoot {
protected:
    // The suites derived from this fixture inherit this hook, so googletest runs it once for each
    // of them and the same id is registered again. The factory returns a new drawer per call.
    static void SetUpTestSuite() {
        registerTextDrawerFactory(kFont, []() -> TextDrawer* { return new FixedAdvanceDrawer(); });
    }
    // The base goes first because write needs its resource root, and the file must exist before
    // the repository is built from it. "card" skips text1 to leave a gap, "plain" has no button,
    // and "huge" tries numbers around the slot limit, among them 4294967295, which would turn into
    // -1 if squeezed into a signed 32-bit integer.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml",
              std::string(R"(<DrawableRep><drawables>
            <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
            <ELEMENT name="card" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="dot"/>)") +
                  boxed("text0", 10, 20, 110, 60) + boxed("text2", -50, -10, 50, 10) + boxed("button", 0, 0, 8, 8) +
                  R"(</elements></ELEMENT>
            <ELEMENT name="plain" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="dot"/>)" +
                  boxed("text0", 0, 0, 40, 20) + boxed("text", 0, 0, 30, 10) + boxed("text-3", 0, 0, 20, 10) +
                  R"(</elements></ELEMENT>
            <ELEMENT name="huge" __type__="Kesto::ImagesAssembly"><elements>)" +
                  boxed("text4294967295", 0, 0, 1, 1) + boxed("text99999999", 0, 0, 1, 1) +
                  boxed("text64", 0, 0, 1, 1) + boxed("text63", 0, 0, 1, 1) +
                  R"(</elements></ELEMENT>
        </drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    void TearDown() override {
        // The repository goes while the resource root still stands. The cards are locals of the
        // test bodies, so they are already gone by now.
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    std::unique_ptr<DrawableRepository> m_repository;
    ButtonListener listener;
};

TEST_F(CardTest, NumberedTextElementsGiveSlotsAndTheButtonElementTheButton) {
    DynamicDrawableButton card;
    card.attachButton(djb2Hash("card"), &listener);
    // The count is the highest number plus one, not the number of text elements: text0 and text2
    // give 3, and slot 1 exists without a view.
    ASSERT_EQ(card.getTextSlotCount(), 3);
    EXPECT_NE(card.getTextView(0), nullptr);
    EXPECT_EQ(card.getTextView(1), nullptr);
    EXPECT_NE(card.getTextView(2), nullptr);
    // Three ways to have no view: an empty slot, one past the end and a negative index. Each
    // answers null, so callers must check the result before using it.
    EXPECT_EQ(card.setTextStyle(1, kFont, 0, 0, 20), nullptr);
    EXPECT_EQ(card.setTextStyle(3, kFont, 0, 0, 20), nullptr);
    EXPECT_EQ(card.setTextStyle(-1, kFont, 0, 0, 20), nullptr);
    EXPECT_EQ(card.getTextSlot(0)->box, AARectangle(10, 20, 110, 60));
    EXPECT_EQ(card.getTextView(0)->getBoundingBox(), AARectangle(10, 20, 110, 60));
    EXPECT_EQ(card.getTextSlot(2)->box, AARectangle(-50, -10, 50, 10));
    ASSERT_NE(card.getButton(), nullptr);
    // The button belongs to the layout here, so the card only refers to it and must not delete it.
    EXPECT_FALSE(card.ownsButton());
    EXPECT_EQ(card.getButton()->getListener(), &listener);
    EXPECT_EQ(card.getElement(), card.getContent()) << "the layout's view stays wrapped";
}

TEST_F(CardTest, WithoutAButtonElementTheWholeViewBecomesAnOwnedButton) {
    DynamicDrawableButton card;
    card.attachButton(djb2Hash("plain"), &listener);
    ASSERT_NE(card.getButton(), nullptr);
    EXPECT_TRUE(card.ownsButton());
    // The nesting is turned round compared with a layout that has its own button: the card's
    // element is the new button, and the layout's view sits inside it as its drawable.
    EXPECT_EQ(card.getElement(), card.getButton());
    EXPECT_EQ(card.getButton()->getDrawable(), card.getContent());
    EXPECT_EQ(card.getButton()->getListener(), &listener);
    // "text" and "text-3" share slot 0 with "text0".
    EXPECT_EQ(card.getTextSlotCount(), 1);
    EXPECT_NE(card.getTextView(0), nullptr);
}

TEST_F(CardTest, TextNumbersBeyondTheCapGetNoSlot) {
    DynamicDrawableButton card;
    card.attachButton(djb2Hash("huge"), &listener);
    // Slots 0 to 63 make 64, so text63 fills the table exactly, while text64 and the larger
    // numbers are dropped instead of growing it.
    EXPECT_EQ(card.getTextSlotCount(), DynamicDrawableButton::kMaxTextSlots) << "text63 is the last slot";
    EXPECT_NE(card.getTextView(63), nullptr);
    int32_t views = 0;
    for (int32_t i = 0; i < card.getTextSlotCount(); ++i) views += card.getTextView(i) != nullptr;
    // Only text63 has a view; the 63 slots before it exist just because the count runs up to the
    // highest number.
    EXPECT_EQ(views, 1);
    // Naming a slot is another way in that takes an index, so it has to respect the same limit.
    card.setTextSlotName(1000000, djb2Hash("x"));
    EXPECT_EQ(card.getTextSlotCount(), DynamicDrawableButton::kMaxTextSlots);
}

TEST_F(CardTest, AStyleSetBeforeLoadIsLaidOutAtLoad) {
    DynamicDrawableButton card;
    card.attachButton(djb2Hash("card"), &listener);
    TextView* view = card.setTextStyle(0, kFont, 4 | 8, 3, 24);
    ASSERT_EQ(view, card.getTextView(0));
    view->setText("hello");
    EXPECT_EQ(view->getFontId(), kFont);
    // The font id is known at once, but the view is not loaded by styling it; flags, mode and size
    // are checked only after the card's load.
    EXPECT_FALSE(view->isLoaded());
    card.load();
    EXPECT_TRUE(card.isLoaded());
    EXPECT_TRUE(view->isLoaded());
    EXPECT_EQ(view->getFlags(), uint32_t(4 | 8));
    EXPECT_EQ(view->getLayoutMode(), 3);
    EXPECT_EQ(view->getSize(), 24);
    EXPECT_EQ(card.getTextSlot(0)->box, AARectangle(10, 20, 110, 60));
    // The same call now takes effect without another load, as the new size read from the view
    // shows.
    card.setTextStyle(0, kFont, 1, 2, 30);
    EXPECT_EQ(view->getSize(), 30) << "laid out at once while loaded";
    card.unload();
    EXPECT_FALSE(view->isLoaded());
}

struct RebuildCase {
    const char* name;
    const char* drawable;
    bool loaded;
};

// Each layout runs loaded and unloaded, because a rebuild has to restore the loaded state it
// found, both for a button from the layout and for one the card owns.
class CardRebuild : public CardTest, public testing::WithParamInterface<RebuildCase> {};

TEST_P(CardRebuild, RebuildingKeepsTheTextViewsTheirTextsAndStyles) {
    auto card = std::make_unique<DynamicDrawableButton>();
    card->attachButton(djb2Hash(GetParam().drawable), &listener);
    TextView* view = card->setTextStyle(0, kFont, 4, 2, 18);
    ASSERT_NE(view, nullptr);
    view->setText("kept");
    if (GetParam().loaded) card->load();
    // The second round starts from what the first rebuild produced, so anything lost or released
    // by one rebuild shows up in the next.
    for (int i = 0; i < 2; ++i) card->rebuild();
    // The same pointer, not just an equal view: callers that kept the result of setTextStyle can
    // go on using it after a rebuild.
    EXPECT_EQ(card->getTextView(0), view);
    EXPECT_STREQ(view->getText(), "kept");
    EXPECT_EQ(view->getFontId(), kFont);
    EXPECT_EQ(card->getTextSlot(0)->flags, 4);
    // Rebuilding has to hand the listener on to the button, or clicks would stop arriving.
    EXPECT_EQ(card->getButton()->getListener(), &listener);
    EXPECT_EQ(card->isLoaded(), GetParam().loaded);
    EXPECT_EQ(view->isLoaded(), GetParam().loaded);
    if (GetParam().loaded) {
        EXPECT_EQ(view->getSize(), 18);
        card->unload();
    }
    card.reset(); // each text view deleted once (the sanitizer watches)
}

INSTANTIATE_TEST_SUITE_P(Cases, CardRebuild,
                         testing::Values(RebuildCase{"LayoutButton", "card", false},
                                         RebuildCase{"LayoutButtonLoaded", "card", true},
                                         RebuildCase{"OwnedButton", "plain", false},
                                         RebuildCase{"OwnedButtonLoaded", "plain", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout's drawables are released exactly as often as they were loaded: a card unloaded
// before it goes (or rebuilt while unloaded) releases nothing again.
struct BalanceCase {
    const char* name;
    const char* drawable;
    bool loadFirst;
    bool rebuildUnloaded;
};

class CardBalance : public CardTest, public testing::WithParamInterface<BalanceCase> {};

TEST_P(CardBalance, NothingIsReleasedThatIsNotLoaded) {
    // The test's own use and load of the layout's image: a release too many would unload it.
    Drawable* dot = getDrawableByHash(djb2Hash("dot"));
    ASSERT_NE(dot, nullptr);
    DrawableResourceMgr* drawables = DrawableResourceMgr::getInstance();
    // Taken after the test's own load, so the baseline is at least 1 and the image stays loaded
    // while cards come and go.
    const int32_t loads = drawables->getLoads(dot->getId());
    ASSERT_GE(loads, 1);
    // A release of something not loaded is noticed by its printed message, so the output is
    // captured over the card's whole life.
    testing::internal::CaptureStdout();
    {
        // The inner block destroys the card before the output and the load count are read, so
        // whatever its destructor releases is counted as well.
        DynamicDrawableButton card;
        card.attachButton(djb2Hash(GetParam().drawable), &listener);
        if (GetParam().loadFirst) {
            card.load();
            card.unload();
        }
        if (GetParam().rebuildUnloaded) card.rebuild();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("not loaded"), std::string::npos) << printed;
    // Catches both directions: a lower count means a release too many, a higher one means a load
    // that was never given back.
    EXPECT_EQ(drawables->getLoads(dot->getId()), loads) << "as many releases as loads";
    // Gives back what getDrawableByHash took at the start; it comes last because the count above
    // still includes it.
    releaseDrawableByHash(djb2Hash("dot"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CardBalance,
                         testing::Values(BalanceCase{"NeverLoaded", "card", false, false},
                                         BalanceCase{"UnloadedLayoutButton", "card", true, false},
                                         BalanceCase{"UnloadedOwnedButton", "plain", true, false},
                                         BalanceCase{"RebuiltUnloaded", "card", true, true},
                                         BalanceCase{"RebuiltUnloadedOwnedButton", "plain", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AnchorCase {
    const char* name;
    int32_t flags;
    float x, y;
};

class CardAnchor : public testing::TestWithParam<AnchorCase> {};

// anchorFor is static and works from the box and flags alone, so this suite needs neither a card
// nor the fixture's files.
TEST_P(CardAnchor, TheAnchorFollowsTheFlagsInTheBox) {
    const Vector2 anchor = DynamicDrawableButton::anchorFor(AARectangle(10, 20, 110, 60), GetParam().flags);
    EXPECT_FLOAT_EQ(anchor.x, GetParam().x);
    EXPECT_FLOAT_EQ(anchor.y, GetParam().y);
}

// The box runs from 10 to 110 in x and from 20 to 60 in y, so its centre is (60, 40). Flag 4
// centres x and 8 centres y. Without alignment flags the anchor is the minimum corner, but 0x40
// alone gives (0, 0), and 0x20 with 8 leaves x at 0 while y is still centred at 40.
INSTANTIATE_TEST_SUITE_P(Cases, CardAnchor,
                         testing::Values(AnchorCase{"Centre", 4 | 8, 60, 40}, AnchorCase{"MaxCorner", 1 | 2, 110, 60},
                                         AnchorCase{"MinCorner", 0, 10, 20}, AnchorCase{"KeepInsideOnly", 0x40, 0, 0},
                                         AnchorCase{"KeepInsideCentred", 0x40 | 4 | 8, 60, 40},
                                         AnchorCase{"Natural", 0x20 | 8, 0, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs without the fixture, so there is no repository behind the card. Every call has to cope with
// a missing element: execute answers -1, boxes are empty, pointers are null, and starting does not
// make the card finished.
TEST(CardUnattached, NothingAttachedAnswersTheEmptyDefaults) {
    DynamicDrawableButton card;
    card.load();
    card.unload();
    Graphic graphic;
    card.paint(&graphic);
    card.start();
    EXPECT_EQ(card.execute(16), -1);
    EXPECT_FALSE(card.isFinished());
    EXPECT_EQ(card.getState(), 0);
    EXPECT_TRUE(card.getElementBoundingBox().isEmpty());
    EXPECT_TRUE(card.getBoundingBox().isEmpty());
    EXPECT_EQ(card.getButton(), nullptr);
    EXPECT_EQ(card.setTextStyle(0, kFont, 0, 0, 10), nullptr);
    // Nothing is expected afterwards; the point is that a rebuild without an attached layout
    // simply returns.
    card.rebuild();
}

TEST_F(CardTest, PaintNotesTheTranslationItIsPaintedAt) {
    DynamicDrawableButton card;
    card.attachButton(djb2Hash("plain"), &listener);
    card.load();
    card.start();
    Graphic graphic;
    // The card has no position set here, so the noted paint position has to come from the
    // graphic's current translation, (30, 40).
    graphic.translate(30.0f, 40.0f, 0.0f);
    card.paint(&graphic);
    EXPECT_FLOAT_EQ(card.getPaintPosition().x, 30.0f);
    EXPECT_FLOAT_EQ(card.getPaintPosition().y, 40.0f);
    card.unload();
}

} // namespace
