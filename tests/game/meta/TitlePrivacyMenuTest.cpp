// The title screen and the terms screen over layouts written for the test: the press-to-play
// button and its one request, the focus following the controllers, the caption held in its state,
// texts kept out of the text-view registry, the accept button saving the current slot's acceptance,
// the link buttons opening their links through a recording viewer, and the focus table.

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/menus/GameUITextFX.h"
#include "game/menus/MenuInput.h"
#include "game/meta/MenuUtils.h"
#include "game/meta/PrivacyMenu.h"
#include "game/meta/TitleMenu.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/GameParams.h"
#include "platform/AppleTimeMgr.h"
#include "platform/IPBrowserMgr.h"

#include "support/MemorySaveStores.h"
#include "support/RecordingViewer.h"
#include "support/SaveRecordText.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

namespace fs = std::filesystem;

// Device number under which the feed keeps the keyboard, in connected and next alike. The tests
// use 0, 2, 3 and 4 for pads.
constexpr int32_t kKeys = InputDevice::kKeyboard;
// Time given to the input and to the menu in a frame. Both must get the same step; a tap() of five
// frames passes 80.
constexpr int64_t kStep = 16;

// Writes a child that points at the shared "face" drawable, so repositoryText() must declare one
// of that name. The ratios are printed with six decimals: 0.6f becomes 0.600000. The name goes in
// unescaped and must not hold XML special characters.
std::string element(const char* name, float x, float y) {
    return std::string("<ELEMENT ref=\"face\" name=\"") + name + "\" scrWidthRatio=\"" + std::to_string(x) +
           "\" scrHeightRatio=\"" + std::to_string(y) + "\"/>";
}

// Wraps the children in an assembly with four states. Counted from zero, "stop" is 2 and
// "finished" is 3, which is what stopState="2" and nextState="3" refer to; adding or reordering a
// state means changing both numbers.
std::string layout(const char* name, const std::string& elements) {
    return std::string("<ELEMENT name=\"") + name + "\" __type__=\"Kesto::ImagesAssembly\" stopState=\"2\"><elements>" +
           elements + R"(</elements><states>
            <ELEMENT value="start"/><ELEMENT value="idle"/>
            <ELEMENT value="stop" durationMax="200" nextState="3"/><ELEMENT value="finished"/>
        </states></ELEMENT>)";
}

// The title, the terms screen and the caption frame (seven states), each part a plain face.
std::string repositoryText() {
    // The anchor (100, 50) is the middle of the 200 by 100 face, so the ratios place centres.
    // Element names mix spaces and underscores ("BT Terms", "BT_Accept") and must stay exactly so,
    // because the menus find their parts by them.
    return std::string(R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="200" clipHeight="100" anchorX="100" anchorY="50"/>)") +
           layout("MainTitleMenu", element("pressToPlayButton", 0.5f, 0.6f) + element("Play_label", 0.5f, 0.6f) +
                                       element("Copyright_label", 0.5f, 0.9f)) +
           layout("MENU_Privacy", element("Title_label", 0.5f, 0.1f) + element("Desc_label", 0.5f, 0.3f) +
                                      element("BT Terms", 0.3f, 0.6f) + element("BT Privacy", 0.7f, 0.6f) +
                                      element("BT_Accept", 0.5f, 0.8f) + element("LBL Terms", 0.5f, 0.9f) +
                                      element("LBL Privacy", 0.5f, 0.95f)) +
           R"(<ELEMENT name="COOP_UI_txt__bun" __type__="Kesto::ImagesAssembly"><elements>)" + element("label", 0.0f, 0.0f) +
           R"(</elements><states><ELEMENT value="a"/><ELEMENT value="b"/><ELEMENT value="c"/><ELEMENT value="d"/>
            <ELEMENT value="e"/><ELEMENT value="f"/><ELEMENT value="g"/></states></ELEMENT>
    </drawables></DrawableRep>)";
}

// Every key reads "<language>:<key>" in the current language (English "en", French "fr").
class LanguageTexts : public TextMgr {
public:
    // Starts in English, so a test that sets no language expects the "en:" prefix.
    LanguageTexts() { setLanguage(kEnglish); }
    void init() override {}
    // Both wide-string calls give null, so a key's text can come from copyStringAt() alone.
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // The index is ignored and the answer is true whatever the key, so the expected texts prove
    // which key a label asked for, not that a translation exists.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        // French is the one language with its own prefix; all others read "en:", Arabic included.
        const std::string text = std::string(getLanguageAt(0) == kFrench ? "fr:" : "en:") + key;
        // strncpy adds no terminator when the text fills the space, hence the zero written by
        // hand. With length 8, "en:STR_UI" is cut to "en:STR_" and the zero. The length must be at
        // least 1, as it is unsigned and length - 1 would wrap.
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// Gives null for a missing button or one without a text view. EXPECT_STREQ takes null as different
// from real text, so such a case fails with a message instead of crashing. Labels can be passed
// too, as they convert to Button.
const char* textOf(Button* button) {
    return button && button->getTextView() ? button->getTextView()->getText() : nullptr;
}

// Holds the world both menus need: registry, texts, save stores, input, sprites and sounds. The
// menus are not built in SetUp() but at the first call of title() or privacy(), so a test can
// prepare devices, links and slot beforehand.
class MenuScreens : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The file must be on disk before the repository is created on the next line, and the
        // repository must exist before a menu loads its layout.
        write("gfx/sprites.xml", repositoryText());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        // Refused names are shared state outside the fixture. They are cleared both before and
        // after a test, so that one test's failures do not decide another's saves.
        SaveCopies::clearRefusedNames();
        // The save game is a single object that outlives the fixture, so the slot chosen by an
        // earlier test would still be selected. Tests here start from slot 1.
        SaveGame::get().selectSlot(1, false);
    }
    void TearDown() override {
        // The menus go first, while the sounds and the repository they were loaded with still
        // exist. A test that has already deleted its menu leaves an empty pointer, on which
        // reset() does nothing.
        m_title.reset();
        m_privacy.reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SaveCopies::clearRefusedNames();
        SpriteTest::ResourceRoot::TearDown();
    }

    TitleMenu& title() {
        // Creates and loads the menu once; later calls give the same object until m_title is
        // reset, after which a call would build a new one. It does not start the menu, so tests
        // call start() themselves.
        if (!m_title) {
            m_title = std::make_unique<TitleMenu>();
            m_title->load();
        }
        return *m_title;
    }
    PrivacyMenu& privacy() {
        // Built on first use like the title, which lets the terms tests set the links in the
        // configuration first.
        if (!m_privacy) {
            m_privacy = std::make_unique<PrivacyMenu>();
            m_privacy->load();
        }
        return *m_privacy;
    }
    // One frame of the menu with these (device, code) values down.
    void frame(GameElement& menu, std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        // Clearing first means a key not listed for this frame is up, so a release needs no entry
        // of its own. The input is updated before the menu executes, so the menu sees this frame's
        // values and not the last ones.
        input().next.clear();
        for (const auto& key : down) input().next[key] = 1.0f;
        input().update(kStep);
        menu.execute(kStep);
    }
    // Down for a frame, then up, then a few frames for the click to land.
    void tap(GameElement& menu, int32_t device, int32_t code) {
        // The key is down for one frame. The first of the four empty frames is the release, and
        // the other three give the click time to finish.
        frame(menu, {{device, code}});
        for (int i = 0; i < 4; ++i) frame(menu);
    }
    void connect(GameElement& menu, int32_t device, bool on) {
        // A device that leaves is erased rather than set to false. The frame afterwards runs the
        // input update, so the change has been seen by the time the caller checks the focus.
        if (on) input().connected[device] = true;
        else input().connected.erase(device);
        frame(menu);
    }
    InputTest::FeedInputMgr& input() { return m_ui.input; }

    TextViewRegistry registry; // before any menu, as the application has it
    LanguageTexts texts;
    // Keeps the save files in memory under names such as "saveData2.xml". Tests read them through
    // stores.local.files and make writing fail with failAllSaves.
    KestoTest::MemorySaveStores stores;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    // The menus are declared last, and members are destroyed in reverse order, so the registry,
    // texts and input outlive them.
    std::unique_ptr<TitleMenu> m_title;
    std::unique_ptr<PrivacyMenu> m_privacy;
};

// --- Title ------------------------------------------------------------------------------------

TEST_F(MenuScreens, TheTitleBuildsItsThreeElements) {
    TitleMenuDrawable& d = *title().getDrawable();
    // ASSERT rather than EXPECT, as the lines below dereference these pointers and must not run
    // when one is null.
    ASSERT_TRUE(d.hasLayout());
    ASSERT_NE(d.getPlayButton(), nullptr);
    ASSERT_NE(d.getCopyrightLabel(), nullptr);
    ASSERT_NE(d.getPlayCaption(), nullptr);
    EXPECT_EQ(d.getPlayCaption()->getLabel(), d.getPlayLabel()) << "the caption frame holds the Play label";
    // The play button is the sole entry in the navigator; the labels cannot take the focus.
    EXPECT_EQ(d.getNavigator()->getButtons(), (std::vector<Button*>{d.getPlayButton()}));
    EXPECT_EQ(d.getNavigator()->getRole(d.getPlayButton()), RoleNone);
    EXPECT_EQ(title().getName(), "TitleMenu");
}

// One way of pressing the play button. With device -1 the code is not used.
struct PressCase {
    const char* name;
    int32_t device, code; // -1: the click itself
};

class TitlePress : public MenuScreens, public testing::WithParamInterface<PressCase> {};

TEST_P(TitlePress, OnePressRequestsTheStartOnceAndDisablesTheButton) {
    const PressCase& c = GetParam();
    // The keyboard is connected in all three cases, so the button has the focus even where a pad
    // or a direct click does the pressing.
    input().connected[kKeys] = true;
    if (c.device >= 0) input().connected[c.device] = true;
    TitleMenu& menu = title();
    MyButton* button = menu.getDrawable()->getPlayButton();
    menu.start();
    frame(menu);
    // The confirm input acts on the focused button, so without this focus the presses below would
    // prove nothing.
    ASSERT_EQ(menu.getDrawable()->getNavigator()->getFocus(), button) << "the keyboard counts as a controller";
    EXPECT_FALSE(menu.m_startRequested);
    const auto press = [&] {
        if (c.device < 0) {
            // onClicked() is called directly here, so the enabled check that a touch would meet is
            // made by hand. On the second press the button is disabled and the call is skipped.
            if (button->isEnabled()) button->onClicked(); // what a touch on an enabled button does
        } else {
            tap(menu, c.device, c.code);
        }
    };
    press();
    EXPECT_TRUE(menu.m_startRequested);
    EXPECT_FALSE(button->isEnabled());
    // Cleared by hand while the menu is still running, so that a new request can be told from the
    // first one.
    menu.m_startRequested = false; // what a second press would set again
    press();
    EXPECT_FALSE(menu.m_startRequested) << "a second press before the state change does nothing";
    menu.stop();
    EXPECT_FALSE(menu.m_startRequested);
    menu.start();
    EXPECT_TRUE(button->isEnabled()) << "the next start enables it again";
    EXPECT_FALSE(menu.m_startRequested);
}

// The names become part of the test names, where googletest accepts letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, TitlePress,
                         testing::Values(PressCase{"Enter", kKeys, MenuUtils::kKeyConfirm},
                                         PressCase{"PadA", 0, MenuUtils::kPadConfirm}, PressCase{"Click", -1, 0}),
                         [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(MenuScreens, TheTitleFocusFollowsTheControllers) {
    TitleMenu& menu = title();
    menu.start();
    frame(menu);
    ButtonsNavigator* navigator = menu.getDrawable()->getNavigator();
    EXPECT_EQ(navigator->getFocus(), nullptr) << "no keyboard and no pad";
    // Pad 2 and not pad 0, so the focus must not depend on the first pad.
    connect(menu, 2, true);
    EXPECT_EQ(navigator->getFocus(), menu.getDrawable()->getPlayButton());
    // The keyboard joins before the pad leaves, so the count of devices goes 1, 2, 1, 0 and the
    // focus may be dropped at 0 alone.
    connect(menu, kKeys, true);
    connect(menu, 2, false);
    EXPECT_EQ(navigator->getFocus(), menu.getDrawable()->getPlayButton()) << "the keyboard is still there";
    connect(menu, kKeys, false);
    EXPECT_EQ(navigator->getFocus(), nullptr) << "the last device left";
}

TEST_F(MenuScreens, TheTitleIgnoresTheBackInputAndHoldsItsCaption) {
    input().connected[kKeys] = true;
    input().connected[0] = true;
    TitleMenu& menu = title();
    menu.start();
    GameUITextFX* caption = menu.getDrawable()->getPlayCaption();
    for (const auto& back : {std::pair{kKeys, MenuUtils::kKeyBack}, std::pair{0, MenuUtils::kPadBack}}) {
        frame(menu, {back});
        // The loop drives the input and the menu itself because frame() discards the value
        // execute() returns.
        for (int i = 0; i < 3; ++i) {
            input().next.clear();
            input().update(kStep);
            EXPECT_EQ(menu.execute(kStep), -1);
            EXPECT_EQ(caption->getState(), TitleMenuDrawable::kCaptionState);
            // Zero and negative values both pass; a positive remainder would mean the state is
            // running towards an end.
            EXPECT_LT(caption->getRemaining(), 1) << "held with no end";
        }
    }
    EXPECT_FALSE(menu.m_startRequested);
    EXPECT_TRUE(menu.getDrawable()->getPlayButton()->isEnabled());
}

TEST_F(MenuScreens, TheTitleTextsStayOutOfTheRegistryAndFollowTheLanguageAtTheNextStart) {
    // Counted before title() builds the menu. The checks compare with this number and not with
    // zero, so views registered by others do not matter.
    const size_t before = registry.getViews().size();
    TitleMenu& menu = title();
    EXPECT_EQ(registry.getViews().size(), before) << "none of the title's text views entered the registry";
    // Loading must not leave the registry suspended for whatever is created next.
    EXPECT_FALSE(registry.isSuspended());
    menu.start();
    MyTextLabel* play = menu.getDrawable()->getPlayLabel();
    EXPECT_STREQ(textOf(play), "en:STR_PRESS_TO_PLAY");
    TextView* copyright = menu.getDrawable()->getCopyrightLabel()->getTextView();
    EXPECT_STREQ(copyright->getText(), TitleMenuDrawable::getCopyrightText());
    EXPECT_EQ(copyright->getRightToLeft(), 0);
    EXPECT_EQ(std::string(TitleMenuDrawable::getCopyrightText()).rfind("\xC2\xA9 ", 0), 0u) << "UTF-8 from the wide text";

    texts.setLanguage(TextMgr::kArabic); // a right-to-left language: the copyright stays left to right
    // Reloads through the registry, where the title's views are not listed, so the shown caption
    // is left as it was.
    TextView::reloadAll(&registry);
    frame(menu);
    EXPECT_STREQ(textOf(play), "en:STR_PRESS_TO_PLAY") << "a change while shown keeps the caption";
    menu.stop();
    // The language changes between stop() and start(), since the caption takes up its text at the
    // start.
    texts.setLanguage(TextMgr::kFrench);
    menu.start();
    EXPECT_STREQ(textOf(play), "fr:STR_PRESS_TO_PLAY") << "the next start shows the new language";
    EXPECT_EQ(copyright->getRightToLeft(), 0);
    // Deleting the menu must leave the registry's count alone just as creating it did.
    m_title.reset();
    EXPECT_EQ(registry.getViews().size(), before);
}

// --- Terms ------------------------------------------------------------------------------------

TEST_F(MenuScreens, TheTermsScreenShowsTheLinkButtonsAndHidesTheLinkLines) {
    // The configuration is shared by the tests, so the links are set before the menu is built and
    // cleared at the end.
    getConfig().TermsLink = "https://example.org/terms";
    getConfig().PrivacyLink = "https://example.org/privacy";
    PrivacyMenu& menu = privacy();
    EXPECT_EQ(menu.m_nextOnlineMode, -1);
    EXPECT_FALSE(menu.m_accepted);
    menu.start();
    PrivacyMenuDrawable& d = *menu.getDrawable();
    // The visible buttons and hidden labels below are what is expected when this is true, so the
    // test stops here if it is not.
    ASSERT_TRUE(Config::alwaysEnabled());
    for (MyButton* button : {d.getAcceptButton(), d.getTermsButton(), d.getPrivacyButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEnabled());
    }
    for (MyTextLabel* label : {d.getTermsLabel(), d.getPrivacyLabel()}) EXPECT_FALSE(label->isVisible());
    // The hidden lines are still filled in: the option's text, " : ", then the configured link.
    EXPECT_STREQ(textOf(d.getTermsLabel()), "en:STR_UI_OPTIONS_TERMS : https://example.org/terms");
    EXPECT_STREQ(textOf(d.getPrivacyLabel()), "en:STR_UI_OPTIONS_PRIVACY : https://example.org/privacy");
    EXPECT_STREQ(textOf(d.getTitle()), "en:STR_UI_POLICY_TITLE");
    EXPECT_STREQ(textOf(d.getDescription()), "en:STR_UI_POLICY_DESCIPTION");
    EXPECT_STREQ(textOf(d.getAcceptButton()), "en:STR_UI_POLICY_ACCEPTBUTTON");
    EXPECT_STREQ(textOf(d.getTermsButton()), "en:STR_UI_OPTIONS_TERMS");
    EXPECT_STREQ(textOf(d.getPrivacyButton()), "en:STR_UI_OPTIONS_PRIVACY");
    getConfig().TermsLink.clear();
    getConfig().PrivacyLink.clear();
}

TEST_F(MenuScreens, AcceptingSavesTheCurrentSlotOnlyAndStopsTheButton) {
    AppleTimeMgr clock;
    // The source gives microseconds: 1772445600 seconds since 1970 times 1000000. That is 10:00
    // UTC on the day named, far enough from New Year for the year to be 2026 in any time zone.
    clock.setTimeSource([] { return 1772445600LL * 1000000LL; }); // 2026-03-02
    // Slot 2 differs from the slot 1 chosen in SetUp(), so a save that went to a fixed slot would
    // show.
    ASSERT_TRUE(SaveGame::get().selectSlot(2, false));
    ASSERT_FALSE(SaveGame::get().getProgression().m_hasAcceptedTerms);
    input().connected[kKeys] = true;
    PrivacyMenu& menu = privacy();
    // Differs from the -1 of a new menu, so a reset on accepting would be noticed.
    menu.m_nextOnlineMode = 1;
    menu.start();
    frame(menu);
    MyButton* accept = menu.getDrawable()->getAcceptButton();
    ASSERT_EQ(menu.getDrawable()->getNavigator()->getFocus(), accept);
    tap(menu, kKeys, MenuUtils::kKeyConfirm);
    EXPECT_TRUE(menu.m_accepted);
    EXPECT_EQ(menu.m_nextOnlineMode, 1) << "kept for the meta state";
    EXPECT_TRUE(accept->isStopped()) << "stopped at once";
    // Parsed from the stored file and not read from the running save game, which would show the
    // acceptance even if nothing had been written.
    const SaveProgressionData saved = KestoTest::recordOf<SaveProgressionData>(stores.local.files["saveData2.xml"]);
    EXPECT_TRUE(saved.m_hasAcceptedTerms) << "the slot's file holds it";
    EXPECT_EQ(saved.m_timeStamp.year, 2026) << "a fresh stamp";
    menu.m_accepted = false;
    tap(menu, kKeys, MenuUtils::kKeyConfirm);
    EXPECT_FALSE(menu.m_accepted) << "a stopped button cannot be clicked again";

    // The acceptance belongs to a slot: slot 3 has none, and selecting it does not create its
    // file.
    ASSERT_TRUE(SaveGame::get().selectSlot(3, false));
    EXPECT_FALSE(SaveGame::get().getProgression().m_hasAcceptedTerms) << "another slot still asks";
    EXPECT_EQ(stores.local.files.count("saveData3.xml"), 0u);
    menu.stop();
    EXPECT_FALSE(menu.m_accepted);
    menu.start();
    EXPECT_FALSE(accept->isStopped()) << "running again at the next start";
    // Going back to slot 2 finds the acceptance again, so the visit to slot 3 did not overwrite
    // it.
    ASSERT_TRUE(SaveGame::get().selectSlot(2, false));
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasAcceptedTerms);
    ASSERT_TRUE(SaveGame::get().selectSlot(1, false));
}

TEST_F(MenuScreens, AcceptingWhileTheSaveFailsHoldsForTheRun) {
    ASSERT_TRUE(SaveGame::get().selectSlot(3, false));
    stores.local.failAllSaves = true;
    PrivacyMenu& menu = privacy();
    menu.start();
    // Capturing begins after start(), so the log holds what the click printed and nothing from
    // loading.
    testing::internal::CaptureStdout();
    // Calls the handler a finished click ends in, so no focus, key or frames are needed.
    menu.buttonClickFinished(menu.getDrawable()->getAcceptButton());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(menu.m_accepted) << "the screen moves on";
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasAcceptedTerms) << "the acceptance holds for this run";
    EXPECT_EQ(stores.local.files.count("saveData3.xml"), 0u);
    EXPECT_NE(log.find("saveData3.xml"), std::string::npos) << "the save game reports its failure:\n"
                                                            << log;
    stores.local.failAllSaves = false;
    // The acceptance lives on in the shared save game, so it is taken back by hand. This must come
    // before slot 1 is selected, because getProgression() refers to the current slot.
    SaveGame::get().getProgression().m_hasAcceptedTerms = false;
    ASSERT_TRUE(SaveGame::get().selectSlot(1, false));
}

TEST_F(MenuScreens, TheLinkButtonsOpenTheirLinksAndLeaveTheAcceptanceAlone) {
    getConfig().TermsLink = "https://example.org/terms";
    getConfig().PrivacyLink = "https://example.org/privacy";
    KestoTest::RecordingViewer viewer;
    PrivacyMenu& menu = privacy();
    menu.start();
    PrivacyMenuDrawable& d = *menu.getDrawable();
    menu.buttonClickFinished(d.getTermsButton());
    EXPECT_FALSE(menu.m_accepted);
    // The opening is waited for, as it need not have happened when the click handler returns. The
    // argument is the number of links expected so far.
    EXPECT_EQ(viewer.waitFor(1), (std::vector<std::string>{"https://example.org/terms"}));
    menu.buttonClickFinished(d.getPrivacyButton());
    EXPECT_FALSE(menu.m_accepted);
    // The whole list is compared, in order, so a repeated or swapped link fails too.
    EXPECT_EQ(viewer.waitFor(2), (std::vector<std::string>{"https://example.org/terms", "https://example.org/privacy"}));
    EXPECT_FALSE(SaveGame::get().getProgression().m_hasAcceptedTerms);
    getConfig().TermsLink.clear();
    getConfig().PrivacyLink.clear();
}

// A link that must not open, or a good link with a viewer that cannot run. The three cases with a
// null viewer fail because of the link itself.
struct BadLinkCase {
    const char* name;
    const char* terms;
    const char* viewer; // null: the recording viewer
};

class BadLinks : public MenuScreens, public testing::WithParamInterface<BadLinkCase> {};

TEST_P(BadLinks, AreLoggedAndChangeNothingOnTheScreen) {
    const BadLinkCase& c = GetParam();
    getConfig().TermsLink = c.terms;
    KestoTest::RecordingViewer viewer;
    // Replaces the recording viewer with a program path that does not exist, so the start of the
    // viewer is what fails.
    if (c.viewer) viewer.browser().setViewer(c.viewer);
    PrivacyMenu& menu = privacy();
    menu.start();
    PrivacyMenuDrawable& d = *menu.getDrawable();
    testing::internal::CaptureStdout();
    menu.buttonClickFinished(d.getTermsButton());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(log.empty()) << "the refusal is logged";
    EXPECT_FALSE(menu.m_accepted);
    EXPECT_TRUE(d.getTermsButton()->isVisible());
    EXPECT_TRUE(d.getAcceptButton()->isEnabled());
    // waitFor(0) has nothing to wait for, so this pause gives an opening that was wrongly started
    // the time to be recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(viewer.waitFor(0).empty()) << "nothing reached the viewer";
    getConfig().TermsLink.clear();
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLinks,
                         testing::Values(BadLinkCase{"NotHttps", "http://example.org/terms", nullptr},
                                         BadLinkCase{"AFileAddress", "file:///etc/passwd", nullptr},
                                         BadLinkCase{"NoneConfigured", "", nullptr},
                                         BadLinkCase{"AViewerThatCannotStart", "https://example.org/terms",
                                                     "/nonexistent/viewer"}),
                         [](const testing::TestParamInfo<BadLinkCase>& info) { return std::string(info.param.name); });

// One key press on the terms screen. Where from and to are equal, the key must leave the focus
// where it is.
struct MoveCase {
    const char* name;
    const char* from; // "accept", "terms" or "privacy"
    int32_t key;
    const char* to;
};

class TermsFocus : public MenuScreens, public testing::WithParamInterface<MoveCase> {};

TEST_P(TermsFocus, MovesAlongTheTable) {
    const MoveCase& c = GetParam();
    input().connected[kKeys] = true;
    PrivacyMenu& menu = privacy();
    menu.start();
    frame(menu);
    PrivacyMenuDrawable& d = *menu.getDrawable();
    // Names other than "accept" and "terms" give the privacy button, so the names in the cases
    // must be spelled exactly.
    const auto byName = [&](const std::string& name) -> Button* {
        return name == "accept" ? d.getAcceptButton() : name == "terms" ? d.getTermsButton()
                                                                        : d.getPrivacyButton();
    };
    // Set after start() and the first frame, which give the accept button the focus; set earlier,
    // the case's own starting button could be replaced.
    d.setFocus(byName(c.from));
    tap(menu, kKeys, c.key);
    EXPECT_EQ(d.getNavigator()->getFocus(), byName(c.to));
    // Moving or pressing back must not count as accepting, even with the accept button focused.
    EXPECT_FALSE(menu.m_accepted);
}

// The keyboard's arrow codes and the back keys; a key that leads nowhere keeps the focus.
constexpr int32_t kLeft = 72, kRight = 74, kUp = 75, kDown = 73;

INSTANTIATE_TEST_SUITE_P(
    Cases, TermsFocus,
    testing::Values(MoveCase{"AcceptUp", "accept", kUp, "terms"}, MoveCase{"AcceptLeft", "accept", kLeft, "accept"},
                    MoveCase{"AcceptRight", "accept", kRight, "accept"},
                    MoveCase{"TermsRight", "terms", kRight, "privacy"}, MoveCase{"TermsDown", "terms", kDown, "accept"},
                    MoveCase{"PrivacyLeft", "privacy", kLeft, "terms"},
                    MoveCase{"PrivacyDown", "privacy", kDown, "accept"},
                    MoveCase{"EscapeOnAccept", "accept", MenuUtils::kKeyBack, "accept"}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuScreens, TheTermsScreenIgnoresThePadsBack) {
    input().connected[0] = true;
    PrivacyMenu& menu = privacy();
    menu.start();
    frame(menu);
    // The pad's counterpart of the EscapeOnAccept case: neither the acceptance nor the focus may
    // change.
    tap(menu, 0, MenuUtils::kPadBack);
    EXPECT_FALSE(menu.m_accepted);
    EXPECT_EQ(menu.getDrawable()->getNavigator()->getFocus(), menu.getDrawable()->getAcceptButton());
}

// --- Listeners --------------------------------------------------------------------------------

TEST_F(MenuScreens, BothMenusLeaveTheInputListenersAtStopAndWhenDeleted) {
    input().connected[kKeys] = true;
    title().start();
    privacy().start();
    title().stop();
    privacy().stop();
    // A connection change reaches neither menu's drawable nor the menus themselves: focus stays.
    title().getDrawable()->clearFocus();
    // connect() also executes the stopped title for a frame, so the null focus shows that neither
    // the notice nor that frame brings it back.
    connect(title(), 3, true);
    EXPECT_EQ(title().getDrawable()->getNavigator()->getFocus(), nullptr);
    // Both are started again and then deleted without stop(), so leaving the listeners is up to
    // their destruction.
    title().start();
    privacy().start();
    m_title.reset();
    m_privacy.reset();
    // Driven by hand because connect() needs a menu to execute, and title() would build a new one
    // here.
    input().connected[4] = true; // no notice reaches a deleted menu (ASan would see it)
    input().next.clear();
    input().update(kStep);
    // There is no value left to compare; getting here without a crash is the result.
    SUCCEED();
}

} // namespace
