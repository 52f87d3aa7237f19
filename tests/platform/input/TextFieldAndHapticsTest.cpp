/*
 * Sends SDL text and key events to text fields and checks the text, editing state and frame they
 * keep, then counts what a haptic manager plays. Events arrive through IPInputMgr::handleEvent or
 * straight through the static dispatchEvent, and go to the field being edited. Text is compared
 * both as UTF-8 and as zero-terminated code points. The haptic checks rely on the played count and
 * the last feedback, so they need no real controller.
 */
#include "platform/IOSRawTextField.h"
#include "platform/IPHapticMgr.h"
#include "platform/IPInputMgr.h"
#include "platform/KestoGCControllerManager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds; the zeroed event supplies the
    // terminator.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event keyDown(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    return e;
}

// The input must end with a zero, which isn't copied to the result.
std::vector<uint32_t> codePoints(const uint32_t* text) {
    std::vector<uint32_t> out;
    while (*text) out.push_back(*text++);
    return out;
}

TEST(TextField, TypedUtf8DecodesToCodePointsUntilReturnEndsTheEdition) {
    IPInputMgr input;
    std::unique_ptr<RawTextField> field(input.createTextField());
    // static_cast checks nothing at run time, so this relies on createTextField() making an
    // IOSRawTextField.
    auto& platformField = static_cast<IOSRawTextField&>(*field);
    EXPECT_FALSE(platformField.getDelegate().textFieldShouldBeginEditing());
    input.handleEvent(textEvent("x")); // not editing yet: ignored
    field->setVisible(true);
    field->setEditable(true);
    EXPECT_TRUE(field->isEditing());
    // The bytes c3 b1 decode to 0xf1, which is 241. Backspace then removes the z, a whole
    // character, and leaves 97, 241, 98.
    for (const char* typed : {"a", "\xc3\xb1", "bz"}) input.handleEvent(textEvent(typed));
    input.handleEvent(keyDown(SDL_SCANCODE_BACKSPACE));
    EXPECT_EQ(codePoints(field->getText()), (std::vector<uint32_t>{97, 241, 98}));
    input.handleEvent(keyDown(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(platformField.getDelegate().textFieldShouldBeginEditing());
    input.handleEvent(textEvent("c"));
    // The literal is split because a b right after \xb1 would be read as another hex digit.
    EXPECT_EQ(platformField.getUtf8Text(),
              "a\xc3\xb1"
              "b");
    EXPECT_FALSE(field->isSecure());
    EXPECT_STREQ(platformField.getPlaceholder(), "enter text");
}

TEST(TextField, LongTextIsCutAtACharacterBoundary) {
    IOSRawTextField field;
    field.setEditable(true);
    // 400 three-byte characters are 1200 bytes: the field keeps 333 of them (999 bytes).
    for (int i = 0; i < 400; ++i) IOSRawTextField::dispatchEvent(textEvent("\xe2\x82\xac"));
    EXPECT_EQ(field.getUtf8Text().size(), 999u);
    EXPECT_EQ(codePoints(field.getText()).size(), 333u);
    // A character that does not fit whole is left out, and later ones too.
    field.setText(std::vector<uint32_t>{0}.data());
    // 998 one-byte characters plus the two bytes of 0xf1 make 1000, one over the limit of 999. The
    // b alone would still fit, but it is dropped too, so the kept text is always a plain prefix.
    std::vector<uint32_t> text(998, 'a');
    text.push_back(0xf1);
    text.push_back('b');
    text.push_back(0);
    field.setText(text.data());
    EXPECT_EQ(field.getUtf8Text().size(), 998u);
    std::vector<uint32_t> many(1500, 'q');
    many.push_back(0);
    field.setText(many.data());
    EXPECT_EQ(codePoints(field.getText()).size(), 999u);
}

TEST(TextField, FrameFollowsPositionAndSize) {
    IOSRawTextField field;
    const IOSRawTextField::Frame start = field.getFrame();
    field.setPosition(10, 10); // the stored position: the frame stays
    EXPECT_EQ(field.getFrame().y, start.y);
    field.setPosition(30, 40);
    EXPECT_EQ(field.getFrame().x, 30.0f);
    EXPECT_EQ(field.getFrame().y, 40.0f);
    // A negative size turns the field to the other side of its position: the width becomes 100 and
    // x moves to 30 - 100 = -70.
    field.setSize(-100, 50);
    EXPECT_EQ(field.getWidth(), 100.0f);
    EXPECT_EQ(field.getFrame().x, 30.0f - 100.0f);
    EXPECT_EQ(field.getFrame().width, 100.0f);
    field.setSize(100, -20);
    EXPECT_EQ(field.getHeight(), 20.0f);
    // The same rule applies to the height: 40 - 20 = 20.
    EXPECT_EQ(field.getFrame().y, 20.0f);
}

TEST(TextField, OnlyOneFieldEditsAndHidingEndsTheEdition) {
    IOSRawTextField first, second;
    first.setEditable(true);
    // Starting to edit one field ends the edition of the other, so typed text has a single
    // receiver.
    second.setEditable(true);
    EXPECT_FALSE(first.isEditing());
    EXPECT_TRUE(second.isEditing());
    second.setVisible(true);
    second.setVisible(false);
    EXPECT_FALSE(second.isEditing());
    {
        // Goes out of scope while still editing. It must give up its role by then, or the event
        // below would reach a destroyed object.
        IOSRawTextField gone;
        gone.setEditable(true);
    }
    IOSRawTextField::dispatchEvent(textEvent("x")); // no field edits: nothing happens
    EXPECT_TRUE(first.getUtf8Text().empty());
}

TEST(Haptics, FeedbackPlaysOnlyBetweenInitAndClose) {
    KestoGCControllerManager::sharedInstance().init();
    KestoGCControllerManager::sharedInstance().addController(5, nullptr, "no rumble"); // no device: skipped
    IPHapticMgr haptics;
    EXPECT_EQ(HapticMgr::getSingleton(), &haptics);
    // Before init() a request is ignored and not counted.
    haptics.impactHeavy();
    EXPECT_EQ(haptics.getPlayedCount(), 0);
    haptics.init();
    haptics.prepare();
    struct Case {
        void (IPHapticMgr::*play)();
        HapticFeedback feedback;
    } cases[] = {{&IPHapticMgr::impact, IPHapticMgr::kHeavy}, {&IPHapticMgr::impactLight, IPHapticMgr::kLight}, {&IPHapticMgr::impactMedium, IPHapticMgr::kMedium}, {&IPHapticMgr::impactHeavy, IPHapticMgr::kHeavy}, {&IPHapticMgr::selection, IPHapticMgr::kSelection}, {&IPHapticMgr::notifySuccess, IPHapticMgr::kSuccess}, {&IPHapticMgr::selectionOnce, IPHapticMgr::kSelection}, {&IPHapticMgr::impactHeavyOnce, IPHapticMgr::kHeavy}};
    int32_t played = 0;
    for (const Case& c : cases) {
        (haptics.*c.play)();
        // Comparing with the running count shows that each call plays exactly once, the Once
        // variants included.
        ASSERT_EQ(haptics.getPlayedCount(), ++played);
        EXPECT_EQ(haptics.getLastFeedback()->durationMs, c.feedback.durationMs);
        EXPECT_EQ(haptics.getLastFeedback()->highFrequency, c.feedback.highFrequency);
    }
    haptics.playMediumImpact();
    EXPECT_EQ(haptics.getLastFeedback()->durationMs, IPHapticMgr::kMedium.durationMs);
    // A generator used directly returns 0 here and leaves the manager's count alone.
    EXPECT_EQ(HapticGenerator(IPHapticMgr::kHeavy).play(), 0);
    haptics.close();
    haptics.impactLight();
    // The one extra play is playMediumImpact(); the impactLight() after close() adds nothing.
    EXPECT_EQ(haptics.getPlayedCount(), played + 1);
    EXPECT_EQ(haptics.getLevel(), 0.0f);
    // The controller manager is shared by the process, so it is set up afresh for the tests that
    // follow.
    KestoGCControllerManager::sharedInstance().init();
}

} // namespace
