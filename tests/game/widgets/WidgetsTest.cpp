// The game's widgets: the effect factories, the focus frame, the menu button with its effects,
// sound and haptics, the check box, the card button's relays, the labels and the state keeper.

#include "engine/core/hash/HashedName.h"
#include "engine/resources/ResourceMemMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ElementEffects.h"
#include "engine/text/TextDrawerRegistry.h"
#include "game/fonts/GameFonts.h"
#include "game/widgets/ButtonEffects.h"
#include "game/widgets/CheckBoxButton.h"
#include "game/widgets/GameFocusFX.h"
#include "game/widgets/KeepStateGameElementWrapper.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyDrawableLabel.h"
#include "game/widgets/MyDynamicDrawableButton.h"
#include "game/widgets/MyTextLabel.h"

#include "WidgetsSupport.h"
#include "tests/engine/text/FixedAdvanceDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace MenuUtils;
using namespace WidgetsTest;

namespace {

constexpr uint32_t kPushed = 3985405674u; // djb2 of "buttonPushed"
constexpr uint32_t kTextFont = 0x7E57F047u;

// A drawer that notes "text" when it draws.
class NotingDrawer : public FixedAdvanceDrawer {
public:
    // The cast is unchecked, so this drawer may be drawn on a NotingGraphic and nothing else.
    // Sharing that graphic's list puts "text" in sequence with the quads, which lets a test check
    // what is painted over what.
    void draw(Graphic& graphic) override { static_cast<NotingGraphic&>(graphic).ops.push_back("text"); }
};

// Content that notes "content" when painted.
class Content : public GameElement {
public:
    // Same unchecked cast as in NotingDrawer: the graphic must be a NotingGraphic. The note lands
    // in the same list as the quads, so the order of content and frame can be compared.
    void paint(Graphic* graphic) override { static_cast<NotingGraphic*>(graphic)->ops.push_back("content"); }
};

// Answers null both for a null pointer and for an effect of another type, so one EXPECT_NE against
// null checks presence and type together.
template <class T>
T* as(GameElementWrapper* fx) {
    return dynamic_cast<T*>(fx);
}

// ---- the factories ----------------------------------------------------------------------------

struct FactoryCase {
    const char* name;
    std::function<GameElementWrapper*()> make;
    // Receives what make returned, which is null in the NoFX case, and must not delete it: the
    // test body does that afterwards.
    std::function<void(GameElementWrapper*)> check;
};

class EffectFactories : public testing::TestWithParam<FactoryCase> {};

TEST_P(EffectFactories, EachMakesItsEffectWithTheHouseParameters) {
    GameElementWrapper* fx = GetParam().make();
    // An ASSERT that fails inside the check leaves the lambda only, so the deletion and the flush
    // below still run.
    GetParam().check(fx);
    // Deleting null does nothing, which is why the NoFX case can share this body.
    delete fx;
    // The memory manager is reached through a process-wide instance, so releases still deferred
    // are flushed here instead of being left over for the next case.
    ResourceManager::getInstance().getMemMgr().flushDeferredUnuses();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectFactories,
    testing::Values(
        FactoryCase{"ButtonPulse", [] { return makeButtonPulseFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<PulseFX>(e);
                        ASSERT_NE(fx, nullptr);
                        EXPECT_FLOAT_EQ(fx->maxScale, 1.2f);
                        EXPECT_EQ(fx->period, 750);
                        EXPECT_FLOAT_EQ(fx->startAlpha, 0.15f);
                        EXPECT_FLOAT_EQ(fx->endAlpha, 0.0f);
                        EXPECT_FALSE(fx->drawUnder) << "the element on top of the pulse";
                        EXPECT_TRUE(fx->additive);
                    }},
        FactoryCase{"CardPulse", [] { return makeCardPulseFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<PulseFX>(e);
                        ASSERT_NE(fx, nullptr);
                        EXPECT_FLOAT_EQ(fx->maxScale, 1.5f);
                        EXPECT_EQ(fx->period, 750);
                        EXPECT_FLOAT_EQ(fx->startAlpha, 1.0f);
                        EXPECT_FLOAT_EQ(fx->endAlpha, 0.0f);
                        EXPECT_FLOAT_EQ(fx->pivotX, 10.0f);
                        EXPECT_FLOAT_EQ(fx->pivotY, -20.0f);
                        EXPECT_TRUE(fx->drawUnder) << "the element underneath";
                        EXPECT_FALSE(fx->additive);
                        // One product covers the three colours and the alpha factor: if one of
                        // them alone moves away from 1, the product does too.
                        EXPECT_FLOAT_EQ(fx->red * fx->green * fx->blue * fx->alphaFactor, 1.0f);
                    }},
        FactoryCase{"DisabledColor", [] { return makeDisabledColorFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<FixedColorFX>(e);
                        ASSERT_NE(fx, nullptr);
                        EXPECT_FLOAT_EQ(fx->red * fx->green * fx->blue, 1.0f);
                        EXPECT_FLOAT_EQ(fx->alpha, 0.25f);
                    }},
        FactoryCase{"PressedScale", [] { return makePressedScaleFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<FixedScaleFX>(e);
                        ASSERT_NE(fx, nullptr);
                        EXPECT_FLOAT_EQ(fx->scale, 0.8f);
                    }},
        FactoryCase{"ClickZoom", [] { return makeClickZoomFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<ZoomArrivalFX>(e);
                        ASSERT_NE(fx, nullptr);
                        // The same 0.8 as the pressed scale above, so a zoom that follows the
                        // pressed view starts at the size that view has.
                        EXPECT_FLOAT_EQ(fx->startScale, 0.8f);
                        EXPECT_FLOAT_EQ(fx->endScale, 1.2f);
                        EXPECT_EQ(fx->duration, 125);
                        EXPECT_EQ(fx->delay, 0);
                        EXPECT_FLOAT_EQ(fx->startAlpha, 1.0f);
                        EXPECT_FLOAT_EQ(fx->endAlpha, 0.0f);
                        // The fade has the same length and delay as the zoom (125 and 0), so the
                        // two end together, at scale 1.2 and alpha 0.
                        EXPECT_EQ(fx->alphaDuration, 125);
                        EXPECT_EQ(fx->alphaDelay, 0);
                    }},
        FactoryCase{"IdleShake", [] { return makeIdleShakeFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<RandomPlayFX>(e);
                        ASSERT_NE(fx, nullptr);
                        EXPECT_EQ(fx->minDelay, 30000);
                        EXPECT_EQ(fx->maxDelay, 60000);
                        auto* shake = dynamic_cast<ScaledDampedShakeFX*>(fx->effect);
                        // Stops the check here if the player holds another kind of effect, since
                        // the lines below read through the pointer.
                        ASSERT_NE(shake, nullptr);
                        EXPECT_EQ(shake->count, 6);
                        EXPECT_EQ(shake->duration, 500);
                        EXPECT_FLOAT_EQ(shake->maxScale, 1.2f);
                        // Counted by the resource manager: its deferred release meets the player's
                        // use, which is left alone (the player's deletion deletes the shake).
                        DefaultResourceMemMgr& memory = ResourceManager::getInstance().getMemMgr();
                        EXPECT_EQ(shake->getMemMgr(), &memory);
                        // The count is read after this update, so that the deferred release has
                        // already been handled and what remains is the player's use.
                        ResourceManager::getInstance().update(0);
                        EXPECT_EQ(memory.uses(shake), 1) << "the player's own use";
                    }},
        FactoryCase{"Gloups", [] { return makeGloupsFX(); },
                    [](GameElementWrapper* e) {
                        auto* fx = as<AdditiveGloupsFX>(e);
                        ASSERT_NE(fx, nullptr);
                        EXPECT_EQ(fx->duration, 150);
                        EXPECT_FLOAT_EQ(fx->endScale, 1.5f);
                        EXPECT_FLOAT_EQ(fx->startAlpha, 1.0f);
                    }},
        FactoryCase{"NoFX", [] { return makeNoFX(); }, [](GameElementWrapper* e) { EXPECT_EQ(e, nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the focus frame --------------------------------------------------------------------------

struct FocusCase {
    const char* name;
    bool withFrame;
    // The notes expected from one paint, in painting order.
    std::vector<std::string> painted;
};

class FocusFrame : public Widgets, public testing::WithParamInterface<FocusCase> {
protected:
    // SetUp calls this, not the constructor, so the override is in force and the test parameter
    // can be read when the repository is written.
    bool withFrame() const override { return GetParam().withFrame; }
};

TEST_P(FocusFrame, TheContentThenTheFrameAndFinishedOnceTheFrameIs) {
    std::unique_ptr<GameFocusFX> fx(makeGameFocusFX());
    // The overlay exists exactly when the repository written by SetUp has the "controler_set"
    // element. Without it the effect must still run and paint its content alone.
    EXPECT_EQ(fx->getOverlay() != nullptr, GetParam().withFrame);
    Content content;
    // Started by the test, not through the effect, so that the isActive check after the stop can
    // tell whether the effect reached out and stopped it.
    content.start();
    fx->setElementForwarded(&content);
    fx->load();
    fx->start();
    EXPECT_FALSE(fx->isFinished());
    EXPECT_EQ(fx->execute(16), -1) << "the content goes on";
    NotingGraphic graphic;
    fx->paint(&graphic);
    EXPECT_EQ(graphic.ops, GetParam().painted);
    fx->stop();
    // Expected without the frame as well: with no overlay to wait for, a stopped effect also
    // counts as finished, and execute goes from -1 to 0.
    EXPECT_TRUE(fx->isFinished());
    EXPECT_EQ(fx->execute(16), 0);
    EXPECT_TRUE(content.isActive()) << "the content is its owner's to stop";
    fx->unload();
    // The content is declared after the effect and so is destroyed before it. Detaching it here
    // keeps the effect from holding a dangling pointer while its own destructor runs.
    fx->setElementForwarded(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusFrame,
                         testing::Values(FocusCase{"WithTheFrame", true, {"content", "quad 40x20 a1"}},
                                         FocusCase{"WithoutTheFrame", false, {"content"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the menu button --------------------------------------------------------------------------

class Buttons : public Widgets {
protected:
    // Gives a button that is loaded, started and placed where click() touches the screen. Its text
    // is null, so a paint shows the drawable alone. The caller unloads it before letting it go.
    std::unique_ptr<MyButton> make(uint32_t drawable = djb2Hash("face")) {
        auto button = std::make_unique<MyButton>(&listener, drawable, kTextFont, nullptr);
        button->setPosition2D(500.0f, 500.0f);
        button->load();
        button->start();
        return button;
    }
    // Two frames with the touch down, the lift, then a frame with it up so that the button gets a
    // turn after the release. The coordinates must stay equal to the position set in make(), or
    // the touch misses the button.
    void click(Button* button) {
        screen.frame(true, 500, 500, {button});
        screen.frame(true, 500, 500, {button});
        screen.lift({button});
        screen.frame(false, 500, 500, {button});
    }
    // A fixture member, so it outlives the buttons: they are locals of the test bodies and report
    // to it through its address.
    UiTest::Listener listener;
};

TEST_F(Buttons, AllEffectsInstallTheEightViewsInOrder) {
    auto button = make();
    button->setEffects(0xFF);
    const auto& owned = button->getOwnedEffects();
    // An ASSERT because the lines below index up to owned[4]. Eight views less the clicked, intro
    // and sixth ones, which stay null, leaves five.
    ASSERT_EQ(owned.size(), 5u) << "the three empty views are not listed";
    EXPECT_NE(as<RandomPlayFX>(owned[0]), nullptr);
    EXPECT_NE(as<PulseFX>(owned[1]), nullptr);
    EXPECT_NE(as<FixedScaleFX>(owned[2]), nullptr);
    EXPECT_NE(as<FixedColorFX>(owned[3]), nullptr);
    EXPECT_NE(as<GameFocusFX>(owned[4]), nullptr);
    EXPECT_EQ(button->getDefaultView(), owned[0]);
    // The same effect answers as default view and as idle effect, yet it takes one place in the
    // owned list.
    EXPECT_EQ(button->getIdleEffect(), owned[0]);
    EXPECT_EQ(button->getPulseEffect(), owned[1]);
    EXPECT_EQ(button->getPressedView(), owned[2]);
    EXPECT_EQ(button->getDisabledView(), owned[3]);
    EXPECT_EQ(button->getFocusedView(), owned[4]);
    EXPECT_EQ(button->getClickedView(), nullptr);
    EXPECT_EQ(button->getIntroView(), nullptr);
    EXPECT_EQ(button->getSixthView(), nullptr);
    button->unload();
}

TEST_F(Buttons, MaskZeroChangesNothing) {
    auto button = make();
    // Kept as the reference, so the test holds whatever focus view a newly made button has.
    GameElementWrapper* focus = button->getFocusedView();
    button->setEffects(0);
    EXPECT_TRUE(button->getOwnedEffects().empty());
    EXPECT_EQ(button->getFocusedView(), focus);
    EXPECT_EQ(button->getDefaultView(), nullptr);
    EXPECT_EQ(button->getClickedView(), nullptr);
    button->unload();
}

TEST_F(Buttons, WithoutAClickedViewAClickFinishesAtOnce) {
    auto button = make();
    button->setDefaultEffects();
    // Makes sure there is a clicked view to lose, so that the null after the next call shows
    // setEffects clearing it and not a view that was missing all along.
    ASSERT_NE(as<ZoomArrivalFX>(button->getClickedView()), nullptr);
    button->setEffects(0x01);
    EXPECT_EQ(button->getClickedView(), nullptr);
    click(button.get());
    // The click and its end in the same frame, both while the normal view shows.
    std::vector<std::string> clicks;
    for (const std::string& call : listener.calls)
        if (call.rfind("click", 0) == 0) clicks.push_back(call.substr(0, call.find('@')));
    EXPECT_EQ(clicks, (std::vector<std::string>{"clicked", "clickFinished"}));
    button->unload();
}

struct SoundCase {
    const char* name;
    bool silent;
    const char* soundName; // null: the default
    uint32_t handle;       // what the bank answers
    std::vector<uint32_t> played;
};

class ButtonSounds : public Buttons, public testing::WithParamInterface<SoundCase> {};

TEST_P(ButtonSounds, AClickPlaysTheSoundOnceUnlessSilentAndTellsTheListener) {
    audio.handle = GetParam().handle;
    auto button = make();
    button->setSilent(GetParam().silent);
    // With a null name the button keeps its default sound, which the expected list gives as
    // kPushed.
    if (GetParam().soundName) button->setSoundId(djb2Hash(GetParam().soundName));
    click(button.get());
    EXPECT_EQ(audio.played, GetParam().played);
    // Counted in the silent case too: silence takes away the sound, not the notification. The same
    // goes for the two ticks checked below.
    EXPECT_EQ(std::count_if(listener.calls.begin(), listener.calls.end(),
                            [](const std::string& call) { return call.rfind("clicked@", 0) == 0; }),
              1);
    EXPECT_EQ(haptics.medium, 2) << "a tick on press and one on release";
    button->unload();
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonSounds,
                         testing::Values(SoundCase{"Default", false, nullptr, 7, {kPushed}},
                                         SoundCase{"Silent", true, nullptr, 7, {}},
                                         SoundCase{"BackSound", false, "onBackPressed", 7, {djb2Hash("onBackPressed")}},
                                         SoundCase{"NoPlayerMade", false, nullptr, 0, {kPushed}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Buttons, WithoutSoundManagerOrHapticsTheClickGoesOn) {
    m_sounds->unload(); // no bank: play answers 0
    auto button = make();
    click(button.get());
    EXPECT_TRUE(audio.played.empty());
    // The first click ran with a manager that had no bank; the second runs with no manager at all.
    // Both must reach their end, hence the count of 2.
    m_sounds.reset();
    click(button.get());
    EXPECT_EQ(std::count_if(listener.calls.begin(), listener.calls.end(),
                            [](const std::string& call) { return call.rfind("clickFinished@", 0) == 0; }),
              2);
    button->unload();
    // TearDown calls unload() through this pointer without testing it, so a manager has to be back
    // in place before the test ends.
    m_sounds = std::make_unique<LevelSFXMgr>();
}

TEST_F(Buttons, AFrozenButtonReturnsZeroAndPaintsNothing) {
    auto button = make();
    NotingGraphic graphic;
    button->paint(&graphic);
    // Shows that the button does paint when it is not frozen, so the empty list further down can
    // be put down to the freeze.
    EXPECT_EQ(graphic.ops, (std::vector<std::string>{"quad 30x30 a1"}));
    button->setFrozen(true);
    EXPECT_EQ(button->execute(16), 0);
    graphic.ops.clear();
    button->paint(&graphic);
    EXPECT_TRUE(graphic.ops.empty());
    button->setFrozen(false);
    EXPECT_EQ(button->execute(16), -1);
    button->unload();
}

TEST_F(Buttons, TheStateOperationsReachTheDrawable) {
    auto button = make(djb2Hash("look"));
    // The "look" bundle has three elements, so 2 is the last of them counting from 0, and differs
    // from the 0 that a missing drawable answers.
    button->setState(2);
    EXPECT_EQ(button->getState(), 2);
    EXPECT_EQ(button->getElementState(), 2);
    button->unload();
}

TEST_F(Buttons, OneEffectAsTwoStateViewsIsDeletedOnceAndNullsAreNotListed) {
    auto button = make();
    GameElementWrapper* tint = makeDisabledColorFX();
    button->setPressedViewOwned(tint);
    button->setDisabledViewOwned(tint);
    button->setFocusedViewOwned(nullptr);
    button->setPulseEffect(nullptr);
    // The list has an entry for each slot filled, so the shared effect appears twice and the two
    // nulls not at all. Destruction therefore has to delete by distinct pointer: one delete for
    // two entries.
    EXPECT_EQ(button->getOwnedEffects(), (std::vector<GameElementWrapper*>{tint, tint}));
    EXPECT_EQ(button->getFocusedView(), nullptr);
    // Shown while destroyed: the button lets go of it first (the sanitizer watches the rest).
    button->setEnabled(false);
    // The disabled state is set on the line above, but the view is read after a turn of execute,
    // which brings the new view in.
    button->execute(16);
    EXPECT_EQ(button->getCurrentView(), tint);
    button->unload();
    button.reset();
}

// Has no expectation of its own: it passes if destruction goes through cleanly under the
// sanitizer. Round 0 shows the default view, round 1 the focused one, round 2 the disabled one.
TEST_F(Buttons, DestroyedWhileShowingEachEffect) {
    for (int shown = 0; shown < 3; ++shown) {
        auto button = make();
        button->setDefaultEffects();
        if (shown == 1) button->setFocused(true);
        if (shown == 2) button->setEnabled(false);
        // Lets the state set above take effect before the button is destroyed at the end of the
        // round.
        button->execute(16);
        button->unload();
    }
}

// ---- the check box ----------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    bool ticked;
    int toggles;
};

class CheckBoxes : public Widgets, public testing::WithParamInterface<BoxCase> {};

TEST_P(CheckBoxes, TheTickedLookShowsTogglingSwapsAndEachViewGoesOnce) {
    // No listener is needed, since the test calls toggle() directly instead of clicking.
    auto box = std::make_unique<CheckBoxButton>(nullptr, djb2Hash("Option_ON"), djb2Hash("Option_OFF"),
                                                GetParam().ticked);
    ASSERT_NE(box->getOnView(), nullptr);
    ASSERT_NE(box->getOffView(), nullptr);
    EXPECT_EQ(box->getOwnedEffects().size(), 5u) << "every standard effect";
    box->load();
    box->start();
    for (int i = 0; i < GetParam().toggles; ++i) box->toggle();
    // An odd number of toggles flips the starting state, an even number restores it. Ticked with 1
    // toggle gives true != true, so false; empty with 2 gives false != false, so false again.
    const bool ticked = GetParam().ticked != (GetParam().toggles % 2 == 1);
    EXPECT_EQ(box->isTicked(), ticked);
    EXPECT_EQ(box->getDrawable(), ticked ? box->getOnView() : box->getOffView());
    NotingGraphic graphic;
    box->paint(&graphic);
    // The two looks differ in size, 12x12 for on and 14x14 for off, so the single quad tells which
    // view was painted and that the other was not.
    EXPECT_EQ(graphic.ops, (std::vector<std::string>{ticked ? "quad 12x12 a1" : "quad 14x14 a1"}));
    box->unload();
    box.reset(); // each view deleted once (the sanitizer watches)
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBoxes,
                         testing::Values(BoxCase{"Ticked", true, 0}, BoxCase{"Empty", false, 0},
                                         BoxCase{"TickedToggled", true, 1}, BoxCase{"EmptyToggledTwice", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the card button --------------------------------------------------------------------------

class Cards : public Widgets {};

TEST_F(Cards, AllSixNotificationsReachTheMenuWithSoundAndTicks) {
    UiTest::Listener menu;
    MyDynamicDrawableButton card;
    card.attachButton(djb2Hash("card"), &menu);
    ASSERT_NE(card.getButton(), nullptr);
    // The card puts itself between the inner button and the menu: the button reports to the card,
    // and the card passes the call on to its outer listener.
    EXPECT_EQ(card.getButton()->getListener(), &card);
    EXPECT_EQ(card.getOuterListener(), &menu);
    Button* inner = card.getButton();
    // The notifications are called by hand, without touches or frames, so the button stays in its
    // normal view and each note ends in "@normal".
    card.buttonPressed(inner);
    card.buttonReleased(inner);
    card.buttonClicked(inner);
    card.buttonClickFinished(inner);
    card.buttonFocused(inner);
    card.buttonUnfocused(inner);
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"pressed@normal", "released@normal", "clicked@normal",
                                                    "clickFinished@normal", "focused@normal", "unfocused@normal"}));
    // Six notifications give one sound and two ticks. The next test gets the same from press,
    // release and click alone, so the end of the click and the focus changes add neither.
    EXPECT_EQ(audio.played, (std::vector<uint32_t>{kPushed}));
    EXPECT_EQ(haptics.medium, 2);
}

TEST_F(Cards, WithoutAMenuTheCardStillSoundsAndTicks) {
    MyDynamicDrawableButton card;
    // With a null menu there is nobody to relay to; the card must skip the relay and still do its
    // own part.
    card.attachButton(djb2Hash("card"), nullptr);
    card.setSoundId(djb2Hash("onBackPressed"));
    Button* inner = card.getButton();
    card.buttonPressed(inner);
    card.buttonReleased(inner);
    card.buttonClicked(inner);
    EXPECT_EQ(audio.played, (std::vector<uint32_t>{djb2Hash("onBackPressed")}));
    EXPECT_EQ(haptics.medium, 2);
}

TEST_F(Cards, EffectsIgnoreThePulseAndAFrozenCardReturnsZeroAndPaintsNothing) {
    MyDynamicDrawableButton card;
    card.attachButton(djb2Hash("card"), nullptr);
    card.setEffects(0xFF);
    // The same mask gives a MyButton five effects. Here the pulse is left out, so those after it
    // move up one place: the pressed view is at index 1 instead of 2.
    ASSERT_EQ(card.getOwnedEffects().size(), 4u);
    for (GameElementWrapper* fx : card.getOwnedEffects()) EXPECT_EQ(as<PulseFX>(fx), nullptr);
    Button* inner = card.getButton();
    EXPECT_EQ(inner->getDefaultView(), card.getOwnedEffects()[0]);
    EXPECT_EQ(inner->getPressedView(), card.getOwnedEffects()[1]);
    EXPECT_EQ(inner->getDisabledView(), card.getOwnedEffects()[2]);
    EXPECT_EQ(inner->getFocusedView(), card.getOwnedEffects()[3]);
    card.load();
    card.start();
    EXPECT_EQ(card.execute(16), -1);
    card.setFrozen(true);
    EXPECT_EQ(card.execute(16), 0);
    NotingGraphic graphic;
    card.paint(&graphic);
    EXPECT_TRUE(graphic.ops.empty());
    card.setFrozen(false);
    card.paint(&graphic);
    // Checks that painting resumes, not which quads the card is made of.
    EXPECT_FALSE(graphic.ops.empty());
    card.unload();
}

TEST_F(Cards, TheStateOperationsReachTheCardsView) {
    MyDynamicDrawableButton card;
    card.attachButton(djb2Hash("look"), nullptr);
    card.setState(1);
    EXPECT_EQ(card.getState(), 1);
    // Reads the state from the shown element itself, so a card that merely remembered the number
    // would not pass.
    EXPECT_EQ(card.getShownElement()->getState(), 1);
}

// ---- labels and the state keeper --------------------------------------------------------------

class Labels : public Widgets {
protected:
    // Runs once, before the first test of the suite, so the factory is registered by the time a
    // label asks for a drawer for kTextFont.
    static void SetUpTestSuite() {
        registerTextDrawerFactory(kTextFont, []() -> TextDrawer* { return new NotingDrawer(); });
    }
};

TEST_F(Labels, AHighlightedTextLabelFillsItsBoundsOverTheTextAtAQuarterAlpha) {
    MyTextLabel label(kTextFont, "HI");
    label.load();
    label.start();
    NotingGraphic graphic;
    label.paint(&graphic);
    // Painted first without the highlight, to show that the quad in the second list comes from
    // setHighlight.
    EXPECT_EQ(graphic.ops, (std::vector<std::string>{"text"}));
    label.setHighlight(true);
    graphic.ops.clear();
    label.paint(&graphic);
    // The expected size is taken from the label's own bounds, so the test does not depend on how
    // wide the drawer makes "HI".
    const AARectangle box = label.getBoundingBox();
    EXPECT_EQ(graphic.ops, (std::vector<std::string>{"text", "quad " + NotingGraphic::str(box.maxX - box.minX) + "x" +
                                                                 NotingGraphic::str(box.maxY - box.minY) + " a0.25"}));
    EXPECT_FLOAT_EQ(graphic.getAlpha(), 1.0f) << "the alpha is given back";
    EXPECT_EQ(label.getState(), 0) << "no drawable";
    label.unload();
}

TEST_F(Labels, AMyDrawableLabelForwardsItsStateToItsDrawable) {
    MyDrawableLabel label(djb2Hash("look"));
    label.setState(2);
    EXPECT_EQ(label.getState(), 2);
    // No element has this name, so the label has no drawable: the state set on it is dropped and
    // it answers 0.
    MyDrawableLabel empty(djb2Hash("missing"));
    empty.setState(2);
    EXPECT_EQ(empty.getState(), 0);
}

TEST_F(Labels, AKeptStateIgnoresSetStateAndShowsAgainAfterEachStart) {
    // Owned here and declared before the keeper, which is handed a raw pointer; the keeper is thus
    // destroyed first.
    std::unique_ptr<GameElement> medal(createDrawableView(djb2Hash("look"), nullptr));
    ASSERT_NE(medal, nullptr);
    KeepStateGameElementWrapper keeper(medal.get());
    keeper.setState(1);
    // Until keptState is assigned the wrapper passes setState through to the element. Once it is,
    // start() applies the kept state and later setState calls leave the element alone.
    EXPECT_EQ(medal->getState(), 1) << "nothing kept yet";
    keeper.keptState = 2;
    keeper.start();
    EXPECT_EQ(medal->getState(), 2);
    keeper.setState(0);
    EXPECT_EQ(medal->getState(), 2);
    // Two rounds, to show that the state is put back at every start and not just at the first.
    for (int i = 0; i < 2; ++i) {
        medal->setState(0); // the layout restarting around it
        keeper.stop();
        keeper.start();
        EXPECT_EQ(medal->getState(), 2);
    }
}

} // namespace
