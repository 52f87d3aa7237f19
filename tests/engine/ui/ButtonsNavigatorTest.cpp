// The navigator driven by fed pad and keyboard input: each frame the input takes the codes held,
// then the navigator and the buttons execute and the buttons are painted. Pads 0 and 4 are connected.

#include "engine/ui/ButtonsNavigator.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Kesto;
using namespace UiTest;

namespace {

// Checks how focus and clicks travel through a graph of linked buttons when raw device codes are
// fed in. A test builds buttons with make, joins them through the navigator, then plays input with
// frame or hit and reads back the focus, the button state and the recorded listener calls. The
// fixture holds one screen, one listener and one navigator for the whole test, so calls pile up in
// the listener until a test clears them. Input has to be updated before the navigator runs, and
// the navigator before the buttons, which is the order frame keeps.
constexpr int32_t kPad = 0, kKeys = InputDevice::kKeyboard;

// Names one input by the same device and code pair that keys the fed input map, so equal codes on
// two devices stay distinct: {0, 2} and {4, 2} are separate inputs.
struct Code {
    int32_t device, code;
};

class NavigatorTest : public testing::Test {
protected:
    NavigatorTest() {
        screen.input.connected[kPad] = true;
        screen.input.connected[4] = true;
    }

    // The fixture keeps ownership and hands out a raw pointer that stays valid for the whole test
    // body, since the vector holds unique_ptrs and its growth does not move the buttons. Calls
    // without an x put their buttons on the same spot, which does not matter where links alone
    // decide the moves.
    Button* make(float x = 500.0f) {
        auto* image = used<Image>();
        auto& b = buttons.emplace_back(std::make_unique<Button>(image));
        // The test gives up its own use only after the button has been built around the image;
        // dropping it earlier could release the image before the button has it.
        Resource::memUnuse(image);
        b->setListener(&listener);
        b->setPosition2D(x, 300.0f);
        b->load();
        b->start();
        // The listener records calls as "event@view", so the views need names before any
        // expectation can read them. The names are per view pointer, and every button's pressed
        // view shares the one name.
        listener.viewNames[b->getPressedView()] = "pressed";
        listener.viewNames[b->getFocusedView()] = "focused";
        return b.get();
    }
    std::vector<Button*> all() {
        std::vector<Button*> list;
        for (auto& b : buttons) list.push_back(b.get());
        return list;
    }
    // One frame with the codes held (and the touch given).
    void frame(const std::set<std::pair<int32_t, int32_t>>& held, bool touch = false) {
        // Clearing first makes the set the complete state of the frame: a code left out counts as
        // released, which is how a test lets go of a key.
        screen.input.next.clear();
        for (const auto& [device, code] : held) screen.input.next[{device, code}] = 1.0f;
        // The touch point is the default position of make, so a touch passed as true lands on a
        // button made without an x.
        screen.input.nextTouch = {touch, 500, 300};
        screen.input.update(kStepMs);
        // The navigator goes before the buttons, so it judges them in the state the test left them
        // in, and what it changes is already seen by their execute in the same frame.
        nav.execute(kStepMs);
        for (Button* b : all()) b->execute(kStepMs);
        for (Button* b : all()) b->paint(&screen.graphic);
    }
    // Down one frame, then up one frame.
    void hit(Code c) {
        frame({{c.device, c.code}});
        frame({});
    }

    // Members are destroyed in reverse order, so the navigator goes before the buttons it points
    // to, and the buttons go before their listener and the screen. Keep this order when adding
    // members.
    Screen screen;
    Listener listener;
    std::vector<std::unique_ptr<Button>> buttons;
    ButtonsNavigator nav;
};

// ---- moves -----------------------------------------------------------------------------

struct PairCase {
    const char* name;
    Code right, left;
};

class NavigatorPair : public NavigatorTest, public testing::WithParamInterface<PairCase> {};

// One addLinkPair call gives both a to b on the right and b to a on the left, so no second link is
// added for the way back.
TEST_P(NavigatorPair, ALinkPairMovesTheFocusBothWays) {
    Button* a = make(300.0f);
    Button* b = make(700.0f);
    nav.addLinkPair(a, NavRight, b);
    nav.setFocus(a);
    hit(GetParam().right);
    EXPECT_EQ(nav.getFocus(), b);
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(b->getCurrentView(), b->getFocusedView());
    // There is no link to the right of b, so this second press has to leave the focus there
    // instead of clearing it or wrapping round to a.
    hit(GetParam().right);
    EXPECT_EQ(nav.getFocus(), b);
    hit(GetParam().left);
    EXPECT_EQ(nav.getFocus(), a);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorPair,
                         testing::Values(PairCase{"Keys", {kKeys, 74}, {kKeys, 72}},
                                         PairCase{"DPad", {kPad, 2}, {kPad, 0}},
                                         PairCase{"Stick", {kPad, 5}, {kPad, 6}},
                                         PairCase{"SecondPad", {4, 2}, {4, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Code 2 moves the focus on pads 0 and 4 in the cases above, so the only difference here is that
// device 5 was not marked connected.
TEST_F(NavigatorTest, APadThatIsNotConnectedDoesNotMove) {
    Button* a = make(300.0f);
    Button* b = make(700.0f);
    nav.addLinkPair(a, NavRight, b);
    nav.setFocus(a);
    hit({5, 2});
    EXPECT_EQ(nav.getFocus(), a);
}

// The second link is what makes a repeat visible: if the held key fired on each frame, the second
// of the four frames would already take the focus from b to c.
TEST_F(NavigatorTest, HoldingADirectionMovesOnce) {
    Button* a = make();
    Button* b = make();
    Button* c = make();
    nav.addLink(a, NavDown, b);
    nav.addLink(b, NavDown, c);
    nav.setFocus(a);
    for (int i = 0; i < 4; ++i) frame({{kKeys, 73}});
    EXPECT_EQ(nav.getFocus(), b);
}

struct SkipCase {
    const char* name;
    int unusable;
    bool reached;
};

class NavigatorSkip : public NavigatorTest, public testing::WithParamInterface<SkipCase> {};

// Builds a one-way chain from a through the disabled buttons to the last one. With 10 of them the
// walk still gets through to the usable button; with 11 it gives up, and the focus stays on a
// rather than stopping on a disabled button halfway.
TEST_P(NavigatorSkip, UnusableButtonsInTheDirectionAreSkippedUpToTenSteps) {
    Button* a = make();
    Button* from = a;
    for (int i = 0; i < GetParam().unusable; ++i) {
        Button* next = make();
        next->setEnabled(false);
        nav.addLink(from, NavRight, next);
        from = next;
    }
    Button* last = make();
    nav.addLink(from, NavRight, last);
    nav.setFocus(a);
    hit({kKeys, 74});
    EXPECT_EQ(nav.getFocus(), GetParam().reached ? last : a);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorSkip,
                         testing::Values(SkipCase{"None", 0, true}, SkipCase{"One", 1, true},
                                         SkipCase{"Ten", 10, true}, SkipCase{"Eleven", 11, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigatorTest, HiddenAndStoppingButtonsAreSkippedToo) {
    Button* a = make();
    Button* hidden = make();
    Button* stopping = make();
    Button* d = make();
    hidden->setVisible(false);
    // No button executes between this call and the navigator's turn in the next frame, so the
    // navigator meets the button while it is still stopping.
    stopping->stop();
    nav.addLink(a, NavUp, hidden);
    nav.addLink(hidden, NavUp, stopping);
    nav.addLink(stopping, NavUp, d);
    nav.setFocus(a);
    frame({{kPad, 8}});
    EXPECT_EQ(nav.getFocus(), d);
}

TEST_F(NavigatorTest, ACycleOfUnusableButtonsLeavesTheFocusWhereItWas) {
    Button* a = make();
    Button* c = make();
    Button* d = make();
    c->setEnabled(false);
    d->setEnabled(false);
    nav.addLink(a, NavRight, c);
    // The pair gives c to d on the right, and the link after it gives d back to c, which closes
    // the ring. The walk a, c, d, c, d never meets a usable button, so it needs a bound on its
    // steps to return at all.
    nav.addLinkPair(c, NavRight, d);
    nav.addLink(d, NavRight, c);
    nav.setFocus(a);
    hit({kKeys, 74});
    EXPECT_EQ(nav.getFocus(), a);
}

struct DiagonalCase {
    const char* name;
    bool rightFirst;
};

class NavigatorDiagonal : public NavigatorTest, public testing::WithParamInterface<DiagonalCase> {};

// Both codes go down in the same frame, so both links from a are triggered together. Swapping only
// the order of the addLink calls changes the winner, which shows that the order of adding decides
// and not the direction itself.
TEST_P(NavigatorDiagonal, OfTwoTriggeredLinksTheOneAddedFirstWins) {
    Button* a = make();
    Button* right = make();
    Button* down = make();
    if (GetParam().rightFirst) {
        nav.addLink(a, NavRight, right);
        nav.addLink(a, NavDown, down);
    } else {
        nav.addLink(a, NavDown, down);
        nav.addLink(a, NavRight, right);
    }
    nav.setFocus(a);
    frame({{kPad, 5}, {kPad, 9}});
    EXPECT_EQ(nav.getFocus(), GetParam().rightFirst ? right : down);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorDiagonal,
                         testing::Values(DiagonalCase{"RightFirst", true}, DiagonalCase{"DownFirst", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Links start from the focused button, so with no focus there is nothing to follow, and a
// direction must not pick a first button by itself.
TEST_F(NavigatorTest, WithoutAFocusDirectionsDoNothing) {
    Button* a = make();
    Button* b = make();
    nav.addLinkPair(a, NavRight, b);
    hit({kKeys, 74});
    EXPECT_EQ(nav.getFocus(), nullptr);
}

// ---- confirm, back and secondary -------------------------------------------------------

struct ConfirmCase {
    const char* name;
    Code confirm;
};

class NavigatorConfirm : public NavigatorTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(NavigatorConfirm, PressShowsThePressedViewAndReleaseClicksUntilTheClickedViewEnds) {
    Button* a = make();
    TimedView clicked(64);
    a->setClickedView(&clicked);
    listener.viewNames[&clicked] = "clicked";
    nav.setFocus(a);
    frame({});
    // Drops whatever focusing the button reported, so that index 0 of the list is the press.
    listener.calls.clear();
    const Code c = GetParam().confirm;
    frame({{c.device, c.code}});
    EXPECT_TRUE(a->isClickPending());
    EXPECT_EQ(a->getCurrentView(), a->getPressedView());
    // A touch lifted over the button does not click it while the navigator's click runs.
    frame({{c.device, c.code}}, true);
    frame({{c.device, c.code}}, false);
    // Three frames of holding give a single press call, and the touch put down and lifted in
    // between adds none.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"pressed@pressed"}));
    // The release reports the click while the pressed view is still current, hence
    // "clicked@pressed", and the clicked view is shown afterwards. The click stays pending until
    // that view has ended.
    frame({});
    EXPECT_EQ(a->getCurrentView(), &clicked);
    EXPECT_TRUE(a->isClickPending());
    for (int i = 0; i < 6; ++i) frame({});
    EXPECT_FALSE(a->isClickPending());
    // Only the order of the first three calls is fixed, so later ones are allowed; the assert also
    // keeps the indexing below within the list.
    ASSERT_GE(listener.calls.size(), 3u);
    EXPECT_EQ(listener.calls[1], "clicked@pressed");
    EXPECT_EQ(listener.calls[2], "clickFinished@clicked");
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorConfirm,
                         testing::Values(ConfirmCase{"Key", {kKeys, 107}}, ConfirmCase{"Pad", {kPad, 18}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigatorTest, ADisabledFocusedButtonIsNotPressed) {
    Button* a = make();
    nav.setFocus(a);
    // Disabled after it got the focus, because the case is about a button that becomes unusable
    // while the navigator is already on it.
    a->setEnabled(false);
    listener.calls.clear();
    hit({kKeys, 107});
    EXPECT_FALSE(a->isClickPending());
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(NavigatorTest, InputSwitchedOffReleasesThePendingClick) {
    Button* a = make();
    nav.setFocus(a);
    frame({{kKeys, 107}});
    ASSERT_TRUE(a->isClickPending());
    screen.input.disableInput();
    // The key is still fed as held, so the click is released because the input is off and not
    // because the key came up.
    frame({{kKeys, 107}});
    EXPECT_FALSE(a->isClickPending());
    EXPECT_FALSE(a->isPressed());
}

struct RoleCase {
    const char* name;
    NavigatorRole role;
    Code code;
};

class NavigatorRoles : public NavigatorTest, public testing::WithParamInterface<RoleCase> {};

// No focus is ever set, so role clicks do not depend on it. The press reports nothing, and the
// release gives clicked and clickFinished in one frame, both on the normal view, so the pressed
// view is not shown on this path. clearLinks takes away the effect of the roles but leaves all
// three buttons listed.
TEST_P(NavigatorRoles, TheRoleButtonIsClickedOnReleaseUntilTheLinksAreCleared) {
    Button* plain = make();
    Button* back = make();
    Button* secondary = make();
    nav.addButton(plain);
    nav.addButton(RoleBack, back);
    nav.addButton(RoleSecondary, secondary);
    const Code c = GetParam().code;
    listener.calls.clear();
    frame({{c.device, c.code}});
    EXPECT_TRUE(listener.calls.empty());
    frame({});
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"clicked@normal", "clickFinished@normal"}));
    nav.clearLinks();
    listener.calls.clear();
    hit(c);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(nav.getButtons().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorRoles,
                         testing::Values(RoleCase{"BackPad", RoleBack, {kPad, 26}},
                                         RoleCase{"BackKey", RoleBack, {kKeys, 108}},
                                         RoleCase{"SecondaryPad", RoleSecondary, {kPad, 17}},
                                         RoleCase{"SecondaryKey", RoleSecondary, {kKeys, 106}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shared listener does not record which button called it, so this test replaces it with one
// that notes the button, and expects back and secondary in the order of their keys.
TEST_F(NavigatorTest, TheRoleClickReachesTheButtonOfThatRole) {
    Button* back = make();
    Button* secondary = make();
    nav.addButton(RoleBack, back);
    nav.addButton(RoleSecondary, secondary);
    std::vector<Button*> clicked;
    struct Noter : ButtonListener {
        std::vector<Button*>* out;
        void buttonClicked(Button* b) override { out->push_back(b); }
    } noter;
    noter.out = &clicked;
    back->setListener(&noter);
    secondary->setListener(&noter);
    hit({kKeys, 108});
    hit({kKeys, 106});
    EXPECT_EQ(clicked, (std::vector<Button*>{back, secondary}));
}

// ---- focus -------------------------------------------------------------------------------

TEST_F(NavigatorTest, DisablingThenEnablingGivesTheFocusBack) {
    Button* a = make();
    nav.setFocus(a);
    nav.setEnabled(false);
    EXPECT_EQ(nav.getFocus(), nullptr);
    EXPECT_FALSE(a->isFocused());
    nav.setEnabled(true);
    EXPECT_EQ(nav.getFocus(), a);
    EXPECT_TRUE(a->isFocused());
}

// The request is kept without touching b until the navigator is enabled, and it replaces the
// remembered a. Otherwise enabling would bring back the older focus.
TEST_F(NavigatorTest, AFocusAskedForWhileDisabledWins) {
    Button* a = make();
    Button* b = make();
    nav.setFocus(a);
    nav.setEnabled(false);
    nav.setFocus(b);
    EXPECT_FALSE(b->isFocused());
    nav.setEnabled(true);
    EXPECT_EQ(nav.getFocus(), b);
    EXPECT_FALSE(a->isFocused());
}

TEST_F(NavigatorTest, AMoveOfTheFocusReleasesAPressedButton) {
    Button* a = make();
    Button* b = make();
    nav.addLink(a, NavRight, b);
    nav.setFocus(a);
    frame({{kKeys, 107}});
    ASSERT_TRUE(a->isPressed());
    // The confirm key stays down while the direction is added, so it is the move that ends the
    // press on a, not a release of the key.
    frame({{kKeys, 107}, {kKeys, 74}});
    EXPECT_EQ(nav.getFocus(), b);
    EXPECT_FALSE(a->isPressed());
    EXPECT_FALSE(a->isClickPending());
}

TEST_F(NavigatorTest, ListenersHearOfAMoveBeforeTheFocusChanges) {
    Button* a = make();
    Button* b = make();
    nav.addLink(a, NavRight, b);
    nav.setFocus(a);
    struct Spy : ButtonsNavigatorListener {
        std::vector<std::pair<Button*, Button*>> heard; // (focus then, new focus)
        void onNavigatorFocusMove(ButtonsNavigator* n, Button* to) override { heard.push_back({n->getFocus(), to}); }
    } spy;
    // Added after setFocus(a), so the one pair expected comes from the move. Its first half is
    // what getFocus answers during the call: still a, which shows the listeners run before the
    // change.
    nav.addListener(&spy);
    hit({kKeys, 74});
    EXPECT_EQ(spy.heard, (std::vector<std::pair<Button*, Button*>>{{a, b}}));
}

TEST_F(NavigatorTest, ChildNavigatorsLoseTheirFocusWhenThisOneChanges) {
    Button* a = make();
    Button* b = make();
    Button* inner = make();
    ButtonsNavigator child;
    nav.addChild(&child);
    child.setFocus(inner);
    nav.setFocus(a);
    EXPECT_EQ(child.getFocus(), nullptr);
    EXPECT_FALSE(inner->isFocused());
    // The child gets its focus back so that the second round covers a change from one button to
    // another; the first went from no focus to a.
    child.setFocus(inner);
    nav.setFocus(b);
    EXPECT_EQ(child.getFocus(), nullptr);
}

TEST_F(NavigatorTest, RemovingAButtonDropsItsFocusLinksAndRole) {
    Button* a = make();
    Button* b = make();
    nav.addButton(a);
    nav.addButton(RoleBack, b);
    nav.addLinkPair(a, NavRight, b);
    nav.setFocus(b);
    // b holds the focus, a role and both ends of a link pair at this point, so one removal has to
    // clean up all of them. The later press to the right from a shows that the link towards b is
    // gone too.
    nav.removeButton(b);
    EXPECT_EQ(nav.getFocus(), nullptr);
    EXPECT_EQ(nav.getRole(b), RoleNone);
    EXPECT_EQ(nav.getButtons(), (std::vector<Button*>{a}));
    nav.setFocus(a);
    hit({kKeys, 74});
    EXPECT_EQ(nav.getFocus(), a);
}

// Adding again moves the button to the end instead of updating it in place: a, b becomes b, a.
TEST_F(NavigatorTest, AButtonAddedAgainIsListedOnceWithItsNewRole) {
    Button* a = make();
    Button* b = make();
    nav.addButton(a);
    nav.addButton(b);
    nav.addButton(RoleBack, a);
    EXPECT_EQ(nav.getButtons(), (std::vector<Button*>{b, a}));
    EXPECT_EQ(nav.getRole(a), RoleBack);
}

} // namespace
