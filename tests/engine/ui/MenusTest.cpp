// The layout menu base (through a small menu of two buttons) and the actor menu: the modal popup,
// navigation following the controllers, and listening to the input manager only while started.
// Pad 0 is connected unless a test says otherwise.

#include "engine/ui/DynamicDrawableMenu.h"
#include "engine/ui/Menu.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Kesto;
using namespace UiTest;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;

// Two buttons side by side, linked right and left; nothing comes from a layout.
class TwoButtonMenu : public DynamicDrawableMenu {
public:
    TwoButtonMenu() {
        TimedView* views[] = {&disabledLeft, &disabledRight};
        int i = 0;
        // The loop takes left first and then right, so disabledLeft goes to left and disabledRight
        // to right. Changing the order of either list would break the check on the disabled view.
        for (auto* b : {&left, &right}) {
            auto* image = used<Image>();
            *b = std::make_unique<Button>(image);
            Resource::memUnuse(image);
            (*b)->setListener(this);
            (*b)->setDisabledView(views[i++]);
            (*b)->load();
            (*b)->start();
            addButton(b->get(), true);
        }
        getNavigator()->addLinkPair(left.get(), NavRight, right.get());
    }
    void createElement(Drawable*, uint32_t, GameElement*&) override {}
    // Clicks are kept in the order they arrive, so a test can compare which buttons were clicked
    // as well as how many.
    void buttonClicked(Button* b) override { clicked.push_back(b); }

    // The buttons get plain pointers to these views. Members are destroyed in reverse order, so
    // the views must stay declared before the buttons in order to outlive them.
    TimedView disabledLeft, disabledRight;
    std::unique_ptr<Button> left, right;
    std::vector<Button*> clicked;
};

// A popup that counts its starts and finishes when told.
class Popup : public GameElement {
public:
    void start() override {
        ++starts;
        GameElement::start();
    }
    // The menu has to ask for this itself: a test sets done, and the popup is dropped only in the
    // next frame.
    bool isFinished() override { return done; }
    int32_t execute(int64_t) override {
        ++executes;
        return -1;
    }
    int starts = 0, executes = 0;
    bool done = false;
};

class MenuTest : public testing::Test {
protected:
    MenuTest() { screen.input.connected[0] = true; }
    // Emptying the fed keys first means confirm is down for this one frame only. A full click
    // therefore takes two calls, frame(true) to press and frame(false) to let go. The input
    // updates before the menu so that the menu acts on this frame's state.
    void frame(bool confirm = false) {
        screen.input.next.clear();
        if (confirm) screen.input.next[{kKeys, 107}] = 1.0f;
        screen.input.update(kStepMs);
        menu.execute(kStepMs);
    }
    // Changing the set alone tells nobody. The frame that follows lets the input manager notice
    // the difference and pass it on to its listeners.
    void connect(int32_t device, bool on) {
        if (on) screen.input.connected[device] = true;
        else screen.input.connected.erase(device);
        frame();
    }

    // The screen is declared before the menu and so is destroyed after it, which means the input
    // manager still exists while a started menu is torn down.
    Screen screen;
    TwoButtonMenu menu;
};

TEST_F(MenuTest, TheSamePopupShownTwiceStartsOnceAndNullDoesNothing) {
    Popup popup;
    menu.showPopup(nullptr);
    EXPECT_EQ(menu.getPopup(), nullptr);
    menu.showPopup(&popup);
    menu.showPopup(&popup);
    EXPECT_EQ(popup.starts, 1);
    EXPECT_EQ(menu.getPopup(), &popup);
}

TEST_F(MenuTest, WhileAPopupIsOpenConfirmNeverReachesTheFocusedButton) {
    menu.start();
    frame();
    menu.setFocus(menu.left.get());
    Popup popup;
    menu.showPopup(&popup);
    EXPECT_FALSE(menu.getNavigator()->isEnabled());
    EXPECT_FALSE(menu.left->isFocused());
    // A press and a release would click the focused button if they reached it. Both frames go to
    // the popup instead, which is why it counts exactly two executes.
    frame(true);
    frame(false);
    EXPECT_TRUE(menu.clicked.empty());
    EXPECT_FALSE(menu.left->isClickPending());
    EXPECT_EQ(popup.executes, 2);
    popup.done = true;
    frame();
    EXPECT_EQ(menu.getPopup(), nullptr);
    EXPECT_TRUE(menu.getNavigator()->isEnabled());
    EXPECT_EQ(menu.getNavigator()->getFocus(), menu.left.get()) << "the earlier focus returns";
    EXPECT_TRUE(menu.left->isFocused());
    menu.stop();
}

TEST_F(MenuTest, AfterAPopupWithoutControllerTheFocusWaitsForOne) {
    menu.start();
    frame();
    menu.setFocus(menu.left.get());
    Popup popup;
    menu.showPopup(&popup);
    // The pad leaves while the popup is still open, so closing the popup finds no controller to
    // give the focus to. The menu still remembers the left button and focuses it once the pad is
    // back.
    connect(0, false);
    popup.done = true;
    frame();
    EXPECT_EQ(menu.getNavigator()->getFocus(), nullptr);
    connect(0, true);
    EXPECT_EQ(menu.getNavigator()->getFocus(), menu.left.get());
    menu.stop();
}

TEST_F(MenuTest, DisconnectingTheLastControllerUnfocusesAndReconnectingRestores) {
    screen.input.connected[3] = true;
    menu.start();
    frame();
    menu.setFocus(menu.right.get());
    // Two pads are connected, so losing pad 0 must change nothing. Only when pad 3 goes as well
    // does the count reach zero and the focus disappear.
    connect(0, false);
    EXPECT_TRUE(menu.right->isFocused()) << "pad 3 is still there";
    connect(3, false);
    EXPECT_FALSE(menu.right->isFocused());
    EXPECT_FALSE(menu.isNavigationActive());
    connect(kKeys, true);
    EXPECT_TRUE(menu.right->isFocused()) << "the keyboard stands for a controller";
    menu.stop();
}

TEST_F(MenuTest, OnlyAStartedMenuHearsOfControllers) {
    EXPECT_FALSE(menu.isListening());
    menu.start();
    frame();
    EXPECT_TRUE(menu.isListening());
    menu.setFocus(menu.left.get());
    menu.stop();
    EXPECT_FALSE(menu.isListening());
    // After stop the menu no longer hears that its only pad has left, so the left button keeps a
    // focus that a started menu would have taken away.
    connect(0, false);
    EXPECT_TRUE(menu.left->isFocused());
}

TEST_F(MenuTest, AMenuDestroyedWhileStartedIsNotCalledAfterwards) {
    auto other = std::make_unique<TwoButtonMenu>();
    other->start();
    // The menu is destroyed without a call to stop, so its destructor alone has to take it off the
    // input manager's listeners.
    other.reset();
    connect(0, false); // the sanitizer would see a call into the dead menu
    connect(0, true);
    EXPECT_TRUE(menu.isNavigationActive());
}

TEST_F(MenuTest, DisablingTheButtonsShowsTheirDisabledViewsAndClearsPendingClicks) {
    menu.start();
    frame();
    menu.setFocus(menu.left.get());
    // Confirm is pressed and not yet released, which leaves the click pending. Disabling the
    // buttons at this point has to drop it.
    frame(true);
    ASSERT_TRUE(menu.left->isClickPending());
    menu.setButtonsEnabled(false);
    for (Button* b : menu.getButtons()) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isClickPending());
    }
    EXPECT_EQ(menu.right->getCurrentView(), &menu.disabledRight);
    EXPECT_FALSE(menu.isFocusedButtonUsable());
    menu.setButtonsEnabled(true);
    // The focus is not set again here, so this also shows that it survived the buttons being
    // disabled.
    EXPECT_TRUE(menu.isFocusedButtonUsable());
    menu.stop();
}

TEST_F(MenuTest, ConfirmClicksTheFocusedButtonOfARunningMenu) {
    menu.start();
    frame();
    menu.setFocus(menu.left.get());
    // The key is fed by hand because frame() would empty the fed keys first. It follows the link
    // from left to right, so the later confirm must click the right button and not the one focused
    // at first.
    screen.input.next[{kKeys, 74}] = 1.0f;
    screen.input.update(kStepMs);
    menu.execute(kStepMs);
    EXPECT_EQ(menu.getNavigator()->getFocus(), menu.right.get());
    frame(true);
    frame(false);
    EXPECT_EQ(menu.clicked, (std::vector<Button*>{menu.right.get()}));
    menu.stop();
}

TEST_F(MenuTest, NothingWrappedAnswersTheEmptyDefaults) {
    Graphic graphic;
    // Neither this paint nor the stopNow at the end has a result to check. They only have to run
    // through with no drawable and no earlier start.
    menu.paint(&graphic);
    EXPECT_EQ(menu.executeDrawable(kStepMs), -1);
    EXPECT_FALSE(menu.isFinished());
    EXPECT_TRUE(menu.getElementBoundingBox().isEmpty());
    menu.stopNow();
}

TEST_F(MenuTest, AButtonHandedInAgainIsListedOnceHereAndInTheNavigator) {
    // The constructor has already added both buttons, so these calls are repeats, one with each
    // value of the flag. The order of the list must stay left, right, and the null must leave no
    // entry.
    menu.addButton(menu.left.get(), true);
    menu.addButton(menu.right.get(), false);
    menu.addButton(nullptr, true);
    EXPECT_EQ(menu.getButtons(), (std::vector<Button*>{menu.left.get(), menu.right.get()}));
    const auto& navigated = menu.getNavigator()->getButtons();
    EXPECT_EQ(std::count(navigated.begin(), navigated.end(), menu.left.get()), 1);
    EXPECT_EQ(navigated.size(), 2u);
}

TEST(ActorMenu, IsStoppedOnceInactiveEvenWhileVisible) {
    Menu menu;
    EXPECT_TRUE(menu.isStopped());
    EXPECT_FALSE(menu.isVisible());
    menu.load();
    menu.start();
    EXPECT_FALSE(menu.isStopped());
    EXPECT_TRUE(menu.isVisible());
    // Going inactive stops and finishes the menu but leaves it on screen. Only stopNow, after the
    // second start, also hides it.
    menu.setActive(false);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.isStopped());
    EXPECT_TRUE(menu.isFinished());
    menu.start();
    menu.stopNow();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(menu.isStopped());
    menu.unload();
}

TEST(ActorMenu, TheBoundingBoxIsTheChildren) {
    Menu menu;
    Image image(AARectangle(-5, -6, 7, 8));
    menu.getChildren().add(&image);
    EXPECT_EQ(menu.getBoundingBox(), AARectangle(-5, -6, 7, 8));
    // The image is declared after the menu and is destroyed before it, so it is taken out first to
    // keep the menu from holding a dead child.
    menu.getChildren().remove(&image);
}

} // namespace
