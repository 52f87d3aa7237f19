// The options screen and the language screen over the shipped layouts, with the saves written to a
// documents folder on disk: the switches applied to the audio (OpenAL's null device) and saved at
// once, the notifications switch following the system's answer and asking it once, the web links
// through a recording viewer, the three-answer deletion (and a slot that cannot be written), the
// request flags, the back input and the focus links; each language button in its own language and
// fonts, the choice of a language, saved with the slot, and a hand-edited language id.

#include "game/meta/LanguageMenu.h"
#include "game/meta/LanguageMenuDrawable.h"
#include "game/meta/OptionsMenu.h"
#include "game/meta/OptionsMenuDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/services/LocalNotificationMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/meta/AskWarningPopup.h"
#include "game/meta/MenuTransition.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/root/GameEngine.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/CheckBoxButton.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/GameParams.h"
#include "platform/IPAudioMgr.h"

#include "support/RecordingViewer.h"
#include "support/SignedInPlayers.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/text/FixedAdvanceDrawer.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

namespace fs = std::filesystem;

// Runs the two screens on real saves: a click or a key changes the settings in memory, the screen
// writes them, and the test reads the file back into a separate object. The common fixture creates
// each screen on first use, so a test can prepare saves, language and notifications before the
// screen loads, and then calls start() itself. Most tests call buttonClickFinished directly, while
// those on focus and back input feed key codes frame by frame. Fake texts and drawers carry the
// language they were made for, which shows whether a text and its fonts were renewed. The last
// fixture puts the same screens under the meta state and checks the passage from one to the other.
constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;
constexpr int32_t kLeft = 72, kRight = 74, kUp = 75, kDown = 73;
// The fake audio notes played sounds by hash, so the name is hashed once here for the counts
// below.
const uint32_t kBackSound = djb2Hash("onBackPressed");

// Every key reads "<language code>:<key>" in the current language.
class LanguageTexts : public TextMgr {
public:
    void init() override {}
    // The wide versions give nothing; the texts that the tests compare come through copyStringAt.
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // With English current, STR_UI_OPTIONS_TITLE becomes "en:STR_UI_OPTIONS_TITLE". A text longer
    // than the buffer is cut and still ends in a zero, so length must be at least 1. The first
    // argument is ignored, and an unknown key also succeeds.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        // No code for the current language gives "-" in front of the key rather than a null
        // string.
        const char* code = getCodeOfLanguage(getLanguageAt(0));
        const std::string text = std::string(code ? code : "-") + ":" + key;
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// A drawer of the buttons' font that notes the language its fonts were taken for.
class LanguageDrawer : public FixedAdvanceDrawer {
public:
    // The language is taken once, at construction, and not followed later. A drawer kept across a
    // change of language still reports the old one, so the tests can tell renewed fonts from kept
    // ones.
    LanguageDrawer() {
        const TextMgr* texts = TextMgr::getSingleton();
        language = texts ? texts->getLanguageAt(0) : TextMgr::kNoLanguage;
    }
    int32_t language;
};

// Gives -1 when there is no button or text view, or when the view's drawer did not come from the
// factory registered in SetUp, for example because it uses another font.
int32_t drawerLanguage(Button* button) {
    TextView* view = button ? button->getTextView() : nullptr;
    auto* drawer = view ? dynamic_cast<LanguageDrawer*>(view->getDrawer()) : nullptr;
    return drawer ? drawer->language : -1;
}

// Returns the view's own pointer without copying it, so it should be used before the text is set
// again.
const char* textOf(Button* button) {
    return button && button->getTextView() ? button->getTextView()->getText() : "";
}

// The system's notifications: a denial that can be switched, the permission requests counted.
class TestNotifications : public LocalNotificationMgr {
public:
    // Counts the request without answering it: the denial changes only when a test sets the field.
    void requestAuthorization() override { ++requests; }
    void refreshSettings() override { ++refreshes; }
    bool isDenied() override { return denied; }
    int requests = 0, refreshes = 0;
    bool denied = false;
};

// Combines the shipped resources with a private documents folder, so layouts are the real ones
// while saves can be written, read back and removed freely. The two screens are made on demand and
// released in TearDown before what they were built from.
class MenusOnDisk : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // Replaces the root that the base fixture has just set, so it has to come after the base
        // SetUp; the layouts are then found among the built resources.
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_documents = m_folder + "documents";
        fs::create_directories(m_documents);
        // The documents path is global, so the old one is kept for TearDown.
        m_savedDocuments = FileMgr::getDocumentsPath();
        FileMgr::setDocumentsPath(m_documents.c_str());
        // Registered before a menu loads, because a text view gets its drawer from the factory
        // when it is built or reloaded. Registered later, the drawers would be of another type and
        // drawerLanguage would give -1.
        registerTextDrawerFactory(MenuUtils::kLightFont, []() -> TextDrawer* { return new LanguageDrawer(); });
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        // Set before the slot is selected: a slot without a saved language leaves the current one
        // in place, so the tests start in English.
        texts.setLanguage(TextMgr::kEnglish);
        // A failed assertion here keeps the test body from running without a slot.
        ASSERT_TRUE(SaveGame::get().selectSlot(1, false));
    }
    void TearDown() override {
        // The screens go before the sounds and the repository that they use.
        m_options.reset();
        m_language.reset();
        SaveGame::get().resetProfiles();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        FileMgr::setDocumentsPath(m_savedDocuments.c_str());
        SpriteTest::ResourceRoot::TearDown();
    }

    // Loads the screen at the first call and returns the same one afterwards. It does not start
    // it, so saves that are changed before start() still take effect.
    OptionsMenu& options() {
        if (!m_options) {
            m_options = std::make_unique<OptionsMenu>();
            m_options->load();
        }
        return *m_options;
    }
    OptionsMenuDrawable& od() { return *options().getDrawable(); }
    LanguageMenu& language() {
        if (!m_language) {
            m_language = std::make_unique<LanguageMenu>();
            m_language->load();
        }
        return *m_language;
    }
    LanguageMenuDrawable& ld() { return *language().getDrawable(); }

    // One frame for either screen. The codes of the previous frame are dropped first, so a key
    // that is not listed counts as released, and the input is updated before the menu reads it.
    void frame(GameElement& menu, std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        input().next.clear();
        for (const auto& key : down) input().next[key] = 1.0f;
        input().update(kStep);
        menu.execute(kStep);
    }
    // One frame with the key down and four without. The release lets the next tap of the same key
    // count as a new press, and the extra frames give the screen time to act on it.
    void tap(GameElement& menu, int32_t device, int32_t code) {
        frame(menu, {{device, code}});
        for (int i = 0; i < 4; ++i) frame(menu);
    }
    InputTest::FeedInputMgr& input() { return m_ui.input; }

    // The slot's settings as the file on disk holds them.
    SaveSettings settingsOnDisk(const char* name = "saveSettings.xml") {
        // Filled from the file and separate from the live settings, so a change made only in
        // memory cannot pass. A file that cannot be read fails the test, but the caller goes on
        // with the default values.
        SaveSettings read;
        EXPECT_TRUE(SaveSettings::readLocal(read, name)) << name;
        return read;
    }

    TextViewRegistry registry;
    LanguageTexts texts;
    // The real storage rather than a fake, so what a screen saves ends up as files under
    // m_documents.
    IPPersistentMgr store;
    TestNotifications notifications;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::string m_documents, m_savedDocuments;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<OptionsMenu> m_options;
    std::unique_ptr<LanguageMenu> m_language;
};

// --- Options: the screen --------------------------------------------------------------------

TEST_F(MenusOnDisk, TheOptionsBuildTheirListFromTheLayoutAndShowTheSavedSettings) {
    // The saved flags say "disabled" while the switches show "on", so the two are opposites: a
    // true flag must give an unticked box.
    SaveGame::get().getSettings().m_isSFXDisabled = true;
    options().start();
    OptionsMenuDrawable& d = od();
    ASSERT_TRUE(d.hasLayout());
    ASSERT_NE(d.getList(), nullptr);
    // Checks the buttons first with a fatal assertion, since the lines below use them without
    // asking for null.
    for (Button* b : std::initializer_list<Button*>{d.getBack(), d.getLanguage(), d.getWhatsNew(), d.getTutorial(),
                                                    d.getCredits(), d.getPrivacy(), d.getSupport(), d.getTerms(),
                                                    d.getDelete(), d.getMusicSwitch(), d.getSoundSwitch(),
                                                    d.getNotificationsSwitch()})
        ASSERT_NE(b, nullptr);
    EXPECT_TRUE(d.getMusicSwitch()->isTicked());
    EXPECT_FALSE(d.getSoundSwitch()->isTicked()) << "the saved sound-effect switch is off";
    // The box swaps its drawable along with the tick, so the picture is checked as well as the
    // state.
    EXPECT_EQ(d.getSoundSwitch()->getDrawable(), d.getSoundSwitch()->getOffView());
    EXPECT_STREQ(textOf(d.getTitle()), "en:STR_UI_OPTIONS_TITLE");
    EXPECT_STREQ(textOf(d.getLanguage()), "en:STR_UI_OPTIONS_LANGUAGE");
    EXPECT_STREQ(textOf(d.getDelete()), "en:STR_UI_SAVE_SLOTS_DELETE_CURRENT");
    EXPECT_FALSE(d.getPrivacyLabel()->isVisible());
    EXPECT_FALSE(d.getTermsLabel()->isVisible());
    EXPECT_TRUE(d.getTerms()->isVisible());
    EXPECT_EQ(notifications.refreshes, 1) << "the system's settings are asked for at every start";
}

// --- Options: the sound switches ------------------------------------------------------------

struct SwitchCase {
    const char* name;
    // True tests the music switch, false the one for sound effects; the test body is shared.
    bool music;
};

class SoundSwitch : public MenusOnDisk, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitch, AppliesTheVolumeAtOnceAndSavesTheSettings) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // Opened before options() creates the screen, so the clicks below act on this manager's
    // category volumes. The null driver chosen above lets it run on a machine without sound.
    IPAudioMgr openal;
    openal.init();
    const bool music = GetParam().music;
    const int32_t category = music ? kAudioCategoryMusic : kAudioCategorySfx;
    options().start();
    CheckBoxButton* box = music ? od().getMusicSwitch() : od().getSoundSwitch();
    // Picks the flag that belongs to the switch under test, from whichever settings object is
    // passed in.
    const auto saved = [&](const SaveSettings& s) { return music ? s.m_isMusicDisabled : s.m_isSFXDisabled; };

    // The switch starts ticked, at volume 1 and with its flag false. This click takes it to
    // unticked, 0 and true, and the second click back again, with the file read after each.
    options().buttonClickFinished(box);
    EXPECT_FLOAT_EQ(openal.getCategoryVolume(category), 0.0f) << "off at once";
    EXPECT_FALSE(box->isTicked());
    EXPECT_TRUE(saved(settingsOnDisk())) << "on disk right after";
    EXPECT_TRUE(fs::exists(m_documents + "/saveData.xml")) << "the progression goes along";

    options().buttonClickFinished(box);
    EXPECT_FLOAT_EQ(openal.getCategoryVolume(category), 1.0f) << "on at once";
    EXPECT_TRUE(box->isTicked());
    EXPECT_FALSE(saved(settingsOnDisk()));
    EXPECT_FLOAT_EQ(openal.getCategoryVolume(music ? kAudioCategorySfx : kAudioCategoryMusic), 1.0f)
        << "the other category is left alone";
    openal.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundSwitch, testing::Values(SwitchCase{"Music", true}, SwitchCase{"SoundEffects", false}),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// --- Options: notifications -----------------------------------------------------------------

struct NotificationCase {
    const char* name;
    // The expected result is true just when the question was seen and the system has not denied.
    bool seenQuestion, denied, shown;
};

class NotificationsShown : public MenusOnDisk, public testing::WithParamInterface<NotificationCase> {};

TEST_P(NotificationsShown, OnlyWhereTheSystemAllowsAndTheQuestionWasSeen) {
    const NotificationCase& c = GetParam();
    // Both conditions are set before start(), which is when the screen first decides about the
    // switch.
    SaveGame::get().getSettings().m_hasSeenCustomNotificationPrompt = c.seenQuestion;
    notifications.denied = c.denied;
    options().start();
    // The switch must be disabled as well as hidden, and its label has to follow, otherwise a lone
    // caption would stay in the list.
    EXPECT_EQ(od().getNotificationsSwitch()->isVisible(), c.shown);
    EXPECT_EQ(od().getNotificationsSwitch()->isEnabled(), c.shown);
    EXPECT_EQ(od().getNotificationsLabel()->isVisible(), c.shown);
}

// The full table of both conditions: one of the four combinations shows the switch.
INSTANTIATE_TEST_SUITE_P(Cases, NotificationsShown,
                         testing::Values(NotificationCase{"SeenAndAllowed", true, false, true},
                                         NotificationCase{"NotSeen", false, false, false},
                                         NotificationCase{"Denied", true, true, false},
                                         NotificationCase{"NeitherSeenNorAllowed", false, true, false}),
                         [](const testing::TestParamInfo<NotificationCase>& info) { return std::string(info.param.name); });

TEST_F(MenusOnDisk, ADenialWhileTheScreenShowsHidesTheSwitchOnTheNextFrame) {
    SaveGame::get().getSettings().m_hasSeenCustomNotificationPrompt = true;
    options().start();
    // A frame with the permission still in place shows that the switch stays by itself. The denial
    // is then set without telling the screen, which has to notice it by asking again during a
    // frame.
    frame(options());
    ASSERT_TRUE(od().getNotificationsSwitch()->isVisible());
    notifications.denied = true;
    frame(options());
    EXPECT_FALSE(od().getNotificationsSwitch()->isVisible());
    EXPECT_FALSE(od().getNotificationsLabel()->isVisible());
}

TEST_F(MenusOnDisk, TurningNotificationsOnTheFirstTimeAsksTheSystemOnce) {
    // A reference to the live settings, so the changes made by the screen can be seen through it.
    SaveSettings& settings = SaveGame::get().getSettings();
    settings.m_hasSeenCustomNotificationPrompt = true;
    settings.m_isNotificationsDisabled = true;
    options().start();
    CheckBoxButton* box = od().getNotificationsSwitch();
    ASSERT_FALSE(box->isTicked());
    // The first switching on does three things: it clears the disabled flag, sends the system's
    // request and marks that request as seen. Both flags are already in the file when the call
    // returns.
    options().buttonClickFinished(box);
    EXPECT_TRUE(box->isTicked());
    EXPECT_EQ(notifications.requests, 1);
    EXPECT_TRUE(settings.m_hasSeenSystemNotificationPrompt);
    const SaveSettings disk = settingsOnDisk();
    EXPECT_FALSE(disk.m_isNotificationsDisabled);
    EXPECT_TRUE(disk.m_hasSeenSystemNotificationPrompt);
    options().buttonClickFinished(box); // off
    EXPECT_TRUE(settingsOnDisk().m_isNotificationsDisabled);
    // The system's question is already marked as seen, so this third click changes the setting
    // without a second request.
    options().buttonClickFinished(box); // on again
    EXPECT_EQ(notifications.requests, 1) << "asked once only";
    EXPECT_FALSE(settingsOnDisk().m_isNotificationsDisabled);
}

// --- Options: links -------------------------------------------------------------------------

struct LinkCase {
    const char* name;
    const char* button; // "terms", "privacy" or "support"
    int32_t language;
    // The single page expected to open; a second one would also fail the comparison.
    const char* opened;
};

class OptionLinks : public MenusOnDisk, public testing::WithParamInterface<LinkCase> {};

TEST_P(OptionLinks, OpenTheirPage) {
    const LinkCase& c = GetParam();
    // The configuration is shared by the whole process, so the links are set before the click and
    // cleared at the end. The checks in between are non-fatal, so the clearing is reached even
    // when one of them fails.
    auto& config = getConfig();
    config.TermsLink = "https://example.org/terms";
    config.PrivacyLink = "https://example.org/privacy";
    config.SupportLink = "https://example.org/support";
    config.SupportLinkAsia = "https://example.org/support-asia";
    KestoTest::RecordingViewer viewer;
    // Chosen before the click, because the support page depends on the current language.
    texts.setLanguage(c.language);
    options().start();
    const std::string which = c.button;
    options().buttonClickFinished(which == "terms" ? od().getTerms() : which == "privacy" ? od().getPrivacy()
                                                                                          : od().getSupport());
    // Waits for one opened page instead of looking at once, so the test does not rely on the
    // viewer having been called by then.
    EXPECT_EQ(viewer.waitFor(1), (std::vector<std::string>{c.opened}));
    // Opening a page must not be taken as a wish to leave the screen.
    EXPECT_FALSE(options().m_backRequested);
    config.TermsLink.clear();
    config.PrivacyLink.clear();
    config.SupportLink.clear();
    config.SupportLinkAsia.clear();
}

// Support has two pages: Traditional Chinese, Korean and Japanese lead to the Asian one, while
// English and Simplified Chinese lead to the general one.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionLinks,
    testing::Values(LinkCase{"Terms", "terms", TextMgr::kEnglish, "https://example.org/terms"},
                    LinkCase{"Privacy", "privacy", TextMgr::kEnglish, "https://example.org/privacy"},
                    LinkCase{"SupportEnglish", "support", TextMgr::kEnglish, "https://example.org/support"},
                    LinkCase{"SupportSimplifiedChinese", "support", TextMgr::kSimplifiedChinese, "https://example.org/support"},
                    LinkCase{"SupportTraditionalChinese", "support", TextMgr::kTraditionalChinese, "https://example.org/support-asia"},
                    LinkCase{"SupportKorean", "support", TextMgr::kKorean, "https://example.org/support-asia"},
                    LinkCase{"SupportJapanese", "support", TextMgr::kJapanese, "https://example.org/support-asia"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// --- Options: the deletion ------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    std::vector<bool> answers; // true: Yes
    // Whether the slot is expected to be gone after the last answer.
    bool deleted;
};

class Deletion : public MenusOnDisk, public testing::WithParamInterface<DeleteCase> {
protected:
    // A played slot with its music off, on disk.
    void playedSlot() {
        // Leaves a mark in both files, one in the progression and one in the settings, and writes
        // them. Both marks differ from a fresh slot, so a deletion shows as their disappearance.
        SaveGame& save = SaveGame::get();
        save.getProgression().m_hasTriedOutTutorial = true;
        save.getSettings().m_isMusicDisabled = true;
        save.saveAll(false);
    }
    // Frames until the prompt has closed (or a while).
    void untilClosed() {
        // Up to 40 frames, or 640 ms, for the closing states to play; the popup pointer becomes
        // null once the prompt is gone.
        for (int i = 0; i < 40 && od().getPopup(); ++i) frame(options());
    }
};

// The same prompt asks three questions in turn, and the middle one is reversed: there, No means to
// go on. After the first Yes the reverse question is shown with stage 2 still at 0; No sets stage
// 2 and brings the last question, where Yes deletes. A wrong answer at a stage closes the prompt
// with the slot untouched.
TEST_P(Deletion, TakesYesNoYesAndNothingElse) {
    const DeleteCase& c = GetParam();
    playedSlot();
    // Without a connected keyboard nothing would take the focus, and the focus checks below could
    // not hold.
    input().connected[kKeys] = true;
    options().start();
    frame(options());
    AskWarningPopup& prompt = *options().getPrompt();
    options().buttonClickFinished(od().getDelete());
    // The prompt counts as the screen's popup while it is open, and the pointer goes back to null
    // after it has closed.
    ASSERT_EQ(od().getPopup(), &prompt);
    EXPECT_STREQ(textOf(prompt.getText()), "en:STR_UI_SAVE_SLOTS_PROMPT_DELETE");
    EXPECT_STREQ(textOf(prompt.getTitle()), "en:STR_UI_SAVE_SLOTS_DELETE_CURRENT");
    for (size_t i = 0; i < c.answers.size(); ++i) {
        frame(options());
        prompt.buttonClickFinished(c.answers[i] ? prompt.getYesButton() : prompt.getNoButton());
        // An answer that ends the questions stops the prompt, which then needs some frames to
        // close before the back button gets the focus. Otherwise the prompt stays open, with its
        // next text already set and the focus on Yes again.
        if (prompt.isStopped()) {
            untilClosed();
            EXPECT_EQ(od().getPopup(), nullptr) << "answer " << i;
            EXPECT_EQ(od().getNavigator()->getFocus(), od().getBack()) << "answer " << i;
        } else {
            EXPECT_EQ(prompt.getNavigator()->getFocus(), prompt.getYesButton()) << "answer " << i;
            const char* expected = options().getPromptStage2() ? "en:STR_UI_SAVE_SLOTS_PROMPT_DELETE_2"
                                                               : "en:STR_UI_SAVE_SLOTS_PROMPT_DELETE_REVERSE";
            EXPECT_STREQ(textOf(prompt.getText()), expected) << "answer " << i;
        }
    }
    EXPECT_EQ(od().getPopup(), nullptr) << "every road ends with the prompt closed";
    // The request for the title screen is raised by a real deletion and by nothing else in these
    // cases.
    EXPECT_EQ(options().hasFlag(MetaMenu::kTitleFlag), c.deleted);
    // Memory and both files are checked against the same expectation, so a deletion that misses
    // one of them fails. For a deleted slot the music flag goes from true back to false.
    const SaveSettings disk = settingsOnDisk();
    EXPECT_EQ(disk.m_isMusicDisabled, !c.deleted) << "the file back to the defaults only when deleted";
    SaveProgressionData progression;
    EXPECT_TRUE(SaveProgressionData::readLocal(progression, "saveData.xml"));
    EXPECT_EQ(progression.m_hasTriedOutTutorial, !c.deleted);
    EXPECT_EQ(SaveGame::get().getSettings().m_isMusicDisabled, !c.deleted);
    // Both stages return to 0 however the prompt ended, so the next deletion starts again from the
    // first question.
    EXPECT_EQ(options().getPromptStage1(), 0);
    EXPECT_EQ(options().getPromptStage2(), 0);
}

// One case goes all the way, the others leave at a different question each: "No" at the first, two
// times Yes at the reversed second, and Yes, No, No at the last.
INSTANTIATE_TEST_SUITE_P(Cases, Deletion,
                         testing::Values(DeleteCase{"YesNoYes", {true, false, true}, true},
                                         DeleteCase{"YesOnTheReverseQuestion", {true, true}, false},
                                         DeleteCase{"No", {false}, false},
                                         DeleteCase{"YesNoNo", {true, false, false}, false}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST_F(MenusOnDisk, ASlotThatCannotBeWrittenIsNotTakenAsDeleted) {
    // Set in memory and not saved, so the checks at the end look at the values that a half-done
    // deletion would have reset.
    SaveGame& save = SaveGame::get();
    save.getSettings().m_isMusicDisabled = true;
    save.getProgression().m_hasTriedOutTutorial = true;
    // Documents below a file: nothing can be written there.
    FileMgr::setDocumentsPath("/dev/null/gulper");
    options().start();
    AskWarningPopup& prompt = *options().getPrompt();
    options().buttonClickFinished(od().getDelete());
    // Captures just the three answers, so the message about the failed deletion can be looked for
    // without other output.
    testing::internal::CaptureStdout();
    // The right answers in the right order and no frames between them: each one is handled within
    // its call, so the deletion is really attempted.
    for (bool yes : {true, false, true}) prompt.buttonClickFinished(yes ? prompt.getYesButton() : prompt.getNoButton());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(options().hasFlag(MetaMenu::kTitleFlag)) << "the screen does not act as if the slot were gone";
    EXPECT_NE(log.find("could not be erased"), std::string::npos) << log;
    EXPECT_TRUE(save.getSettings().m_isMusicDisabled) << "nothing half-done in memory";
    EXPECT_TRUE(save.getProgression().m_hasTriedOutTutorial);
    // Put back so that the rest of the test's life has a folder that can be written.
    FileMgr::setDocumentsPath(m_documents.c_str());
}

// --- Options: requests, back input and focus ------------------------------------------------

struct FlagCase {
    const char* name;
    // A function instead of a pointer, because the cases are made before a screen exists; the
    // button is looked up once the layout is loaded.
    std::function<Button*(OptionsMenuDrawable&)> button;
    MetaMenu::Flag flag; // 0: the back request
};

class OptionFlags : public MenusOnDisk, public testing::WithParamInterface<FlagCase> {};

// A request is left standing for the meta state to pick up. Until then the buttons are disabled so
// that a second click cannot add another request, and stop() clears it so that it does not fire
// again at the next visit.
TEST_P(OptionFlags, RaiseTheirRequestAndDisableTheButtons) {
    const FlagCase& c = GetParam();
    options().start();
    // Kept over stop() and start(): the screen keeps its drawable, so it is still the same button
    // when it is checked at the end.
    Button* button = c.button(od());
    options().buttonClickFinished(button);
    // Going back has its own field and no bit among the flags. For the others the whole value is
    // compared, so an additional flag would fail too.
    if (c.flag == 0) EXPECT_TRUE(options().m_backRequested);
    else EXPECT_EQ(options().m_flags, static_cast<uint32_t>(c.flag));
    EXPECT_FALSE(od().getBack()->isEnabled());
    EXPECT_FALSE(od().getLanguage()->isEnabled());
    options().stop();
    EXPECT_EQ(options().m_flags, 0u);
    EXPECT_FALSE(options().m_backRequested);
    options().start();
    EXPECT_TRUE(button->isEnabled()) << "the next start enables them again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionFlags,
    testing::Values(FlagCase{"Back", [](OptionsMenuDrawable& d) -> Button* { return d.getBack(); }, MetaMenu::Flag(0)},
                    FlagCase{"Credits", [](OptionsMenuDrawable& d) -> Button* { return d.getCredits(); }, MetaMenu::kCreditsFlag},
                    FlagCase{"Language", [](OptionsMenuDrawable& d) -> Button* { return d.getLanguage(); }, MetaMenu::kLanguageFlag},
                    FlagCase{"WhatsNew", [](OptionsMenuDrawable& d) -> Button* { return d.getWhatsNew(); }, MetaMenu::kWhatsNewFlag},
                    FlagCase{"Tutorial", [](OptionsMenuDrawable& d) -> Button* { return d.getTutorial(); }, MetaMenu::kTutorialFlag}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

struct BackCase {
    const char* name;
    // The device is connected in the test and the code is then tapped on it.
    int32_t device, code;
};

class OptionsBackInput : public MenusOnDisk, public testing::WithParamInterface<BackCase> {};

TEST_P(OptionsBackInput, ActsLikeTheBackButton) {
    const BackCase& c = GetParam();
    input().connected[c.device] = true;
    options().start();
    // Lets the screen take one frame with the device connected and no key down, so the tap that
    // follows is a fresh press.
    frame(options());
    tap(options(), c.device, c.code);
    EXPECT_TRUE(options().m_backRequested);
    EXPECT_FALSE(od().getBack()->isEnabled());
    // The tap covers five frames, yet the sound is played once: the press is handled a single
    // time.
    EXPECT_EQ(std::count(audio.played.begin(), audio.played.end(), kBackSound), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsBackInput,
                         testing::Values(BackCase{"Escape", kKeys, MenuUtils::kKeyBack}, BackCase{"Pad17", 0, MenuUtils::kPadBack}),
                         [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(MenusOnDisk, TheOptionsTakeNoBackInputWhileTheInputIsOff) {
    input().connected[kKeys] = true;
    options().start();
    // The opposite of the language screen, which does take the back key while the input is
    // switched off.
    input().disableInput();
    tap(options(), kKeys, MenuUtils::kKeyBack);
    EXPECT_FALSE(options().m_backRequested);
    // Pairs with the call above, so the input is on again when the fixture is torn down.
    input().enableInput();
}

struct MoveCase {
    const char* from;
    int32_t key;
    const char* to;
};

// Turns the names of the table into buttons, because the table is made before a layout is loaded.
// An unknown name gives null, so a typing error in a row shows up as a failed comparison or a lost
// focus.
Button* optionNamed(OptionsMenuDrawable& d, const std::string& name) {
    const std::pair<const char*, Button*> all[] = {
        {"back", d.getBack()}, {"language", d.getLanguage()}, {"music", d.getMusicSwitch()}, {"sound", d.getSoundSwitch()}, {"credits", d.getCredits()}, {"whatsnew", d.getWhatsNew()}, {"tutorial", d.getTutorial()}, {"terms", d.getTerms()}, {"privacy", d.getPrivacy()}, {"support", d.getSupport()}, {"notifications", d.getNotificationsSwitch()}, {"delete", d.getDelete()}};
    for (const auto& [n, b] : all)
        if (name == n) return b;
    return nullptr;
}

class OptionsFocus : public MenusOnDisk, public testing::WithParamInterface<MoveCase> {};

TEST_P(OptionsFocus, FollowsTheTwoColumns) {
    const MoveCase& c = GetParam();
    // Without this the notifications switch is hidden, and the rows that start at it or lead to it
    // could not hold.
    SaveGame::get().getSettings().m_hasSeenCustomNotificationPrompt = true;
    input().connected[kKeys] = true;
    options().start();
    frame(options());
    ASSERT_EQ(od().getNavigator()->getFocus(), od().getBack()) << "the back button first";
    // Places the focus directly, so each row tests one link and does not depend on the others.
    od().setFocus(optionNamed(od(), c.from));
    tap(options(), kKeys, c.key);
    EXPECT_EQ(od().getNavigator()->getFocus(), optionNamed(od(), c.to)) << c.from << " -> " << c.to;
}

// Builds the case name from the start and the key, as "back" with kLeft gives "BackLeft". Test
// names must be unique within the suite, which holds as long as the table has one row for each
// button and direction. A key that is none of the first three is named "Down".
std::string moveName(const testing::TestParamInfo<MoveCase>& info) {
    const char* key = info.param.key == kLeft ? "Left" : info.param.key == kRight ? "Right"
                                                     : info.param.key == kUp      ? "Up"
                                                                                  : "Down";
    // Copied into a string because the first letter is changed.
    std::string from = info.param.from;
    from[0] = static_cast<char>(std::toupper(from[0]));
    return from + key;
}

// The whole table: every link of every button; a direction without a link keeps the focus.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsFocus,
    testing::Values(MoveCase{"back", kLeft, "back"},
                    MoveCase{"back", kRight, "language"},
                    MoveCase{"back", kUp, "back"},
                    MoveCase{"back", kDown, "back"},
                    MoveCase{"language", kLeft, "back"},
                    MoveCase{"language", kRight, "language"},
                    MoveCase{"language", kUp, "language"},
                    MoveCase{"language", kDown, "music"},
                    MoveCase{"music", kLeft, "back"},
                    MoveCase{"music", kRight, "sound"},
                    MoveCase{"music", kUp, "language"},
                    MoveCase{"music", kDown, "credits"},
                    MoveCase{"sound", kLeft, "music"},
                    MoveCase{"sound", kRight, "sound"},
                    MoveCase{"sound", kUp, "language"},
                    MoveCase{"sound", kDown, "whatsnew"},
                    MoveCase{"credits", kLeft, "back"},
                    MoveCase{"credits", kRight, "whatsnew"},
                    MoveCase{"credits", kUp, "music"},
                    MoveCase{"credits", kDown, "tutorial"},
                    MoveCase{"whatsnew", kLeft, "credits"},
                    MoveCase{"whatsnew", kRight, "whatsnew"},
                    MoveCase{"whatsnew", kUp, "sound"},
                    MoveCase{"whatsnew", kDown, "terms"},
                    MoveCase{"tutorial", kLeft, "back"},
                    MoveCase{"tutorial", kRight, "terms"},
                    MoveCase{"tutorial", kUp, "credits"},
                    MoveCase{"tutorial", kDown, "privacy"},
                    MoveCase{"terms", kLeft, "tutorial"},
                    MoveCase{"terms", kRight, "terms"},
                    MoveCase{"terms", kUp, "whatsnew"},
                    MoveCase{"terms", kDown, "support"},
                    MoveCase{"privacy", kLeft, "back"},
                    MoveCase{"privacy", kRight, "support"},
                    MoveCase{"privacy", kUp, "tutorial"},
                    MoveCase{"privacy", kDown, "notifications"},
                    MoveCase{"support", kLeft, "privacy"},
                    MoveCase{"support", kRight, "support"},
                    MoveCase{"support", kUp, "terms"},
                    MoveCase{"support", kDown, "notifications"},
                    MoveCase{"notifications", kLeft, "back"},
                    MoveCase{"notifications", kRight, "notifications"},
                    MoveCase{"notifications", kUp, "support"},
                    MoveCase{"notifications", kDown, "delete"},
                    MoveCase{"delete", kLeft, "back"},
                    MoveCase{"delete", kRight, "delete"},
                    MoveCase{"delete", kUp, "notifications"},
                    MoveCase{"delete", kDown, "delete"}),
    moveName);

// --- Language -------------------------------------------------------------------------------

// "<code>:STR_UI_OPTIONS_LANGUAGE" for the button's language.
std::string nameOf(int32_t index) {
    // The button's index is looked up in kLanguageIds, and the code of that language goes in
    // front: button 0 is English and gives "en:STR_UI_OPTIONS_LANGUAGE", button 1 is French and
    // gives "fr:STR_UI_OPTIONS_LANGUAGE".
    return std::string(TextMgr::getCodeOfLanguage(LanguageMenuDrawable::kLanguageIds[static_cast<size_t>(index)])) +
           ":STR_UI_OPTIONS_LANGUAGE";
}

// Compares text and fonts of the whole list, with "when" naming the moment in the messages. It
// returns nothing because the fatal assertion needs a void function; that assertion leaves this
// helper, not the calling test.
void expectEachInItsLanguage(LanguageMenuDrawable& d, const char* when) {
    for (int32_t i = 0; i < LanguageMenuDrawable::kButtonCount; ++i) {
        MyButton* button = d.getLanguageButton(i);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(textOf(button), nameOf(i)) << when;
        EXPECT_EQ(drawerLanguage(button), LanguageMenuDrawable::kLanguageIds[static_cast<size_t>(i)])
            << "the fonts of its language, " << when;
    }
}

TEST_F(MenusOnDisk, EachLanguageButtonNamesItsLanguageInItselfAndItsFonts) {
    // Counted before language() is called for the first time, since that call loads the screen and
    // would add its views.
    const size_t before = registry.getViews().size();
    LanguageMenu& menu = language();
    // A registered view is renewed in the current language by reloadAll, which would turn each of
    // these names into the same language. Staying out of the registry keeps them apart.
    EXPECT_EQ(registry.getViews().size(), before) << "none of the screen's text views is registered";
    EXPECT_EQ(LanguageMenuDrawable::kLanguageIds[0], TextMgr::kEnglish);
    EXPECT_EQ(LanguageMenuDrawable::kLanguageIds[14], TextMgr::kArabic);
    menu.start();
    expectEachInItsLanguage(ld(), "after loading");
    // The buttons were filled in fifteen different languages, and none of them may stay behind as
    // the current one.
    EXPECT_EQ(texts.getLanguageAt(0), TextMgr::kEnglish) << "the current language kept";
    EXPECT_EQ(ld().getLanguageButton(14)->getTextView()->getRightToLeft(), 1) << "Arabic reads right to left";

    menu.buttonClickFinished(ld().getLanguageButton(2)); // French (Canada)
    // The reload that follows a change of language must pass these buttons by.
    TextView::reloadAll(&registry);
    expectEachInItsLanguage(ld(), "after a change of language");
    // Makes the drawable anew, so texts and fonts are set a second time. The checks fetch it again
    // through ld() and keep no reference to the old one, and the chosen language must still be
    // marked on the new one.
    menu.rebuildDrawable();
    expectEachInItsLanguage(ld(), "after a change of resolution");
    EXPECT_EQ(ld().getSelected(), ld().getLanguageButton(2));
}

struct SelectedCase {
    const char* name;
    int32_t language;
    // Position in the list, not the language id; kLanguageIds links the two.
    int32_t button; // 0 to 14
};

class SelectedLanguage : public MenusOnDisk, public testing::WithParamInterface<SelectedCase> {};

TEST_P(SelectedLanguage, IsTheOnlyButtonInStateOne) {
    const SelectedCase& c = GetParam();
    // The selection is taken from the current language at start(), so the language is set first.
    texts.setLanguage(c.language);
    language().start();
    for (int32_t i = 0; i < LanguageMenuDrawable::kButtonCount; ++i)
        EXPECT_EQ(ld().getLanguageButton(i)->getState(), i == c.button ? 1 : 0) << i;
    EXPECT_EQ(ld().getSelected(), ld().getLanguageButton(c.button));
}

// Samples from the start, the middle and the end of the list, and one with no language set, which
// selects button 0 like English.
INSTANTIATE_TEST_SUITE_P(Cases, SelectedLanguage,
                         testing::Values(SelectedCase{"English", TextMgr::kEnglish, 0},
                                         SelectedCase{"French", TextMgr::kFrench, 1},
                                         SelectedCase{"Dutch", TextMgr::kDutch, 6},
                                         SelectedCase{"Japanese", TextMgr::kJapanese, 10},
                                         SelectedCase{"Korean", TextMgr::kKorean, 11},
                                         SelectedCase{"Arabic", TextMgr::kArabic, 14},
                                         SelectedCase{"UnsetCountsAsEnglish", TextMgr::kNoLanguage, 0}),
                         [](const testing::TestParamInfo<SelectedCase>& info) { return std::string(info.param.name); });

TEST_F(MenusOnDisk, ALanguageIdOutsideTheTableInTheSavedSettingsCountsAsUnset) {
    // Two values too large and one below zero, so both ends of the range check are covered.
    for (int32_t bad : {15, 99, -7}) {
        SaveGame& save = SaveGame::get();
        save.getSettings().m_language = bad;
        // Writes the bad id to the file and then forgets the profiles, so selectSlot below has to
        // read it from disk as it would after a restart.
        save.saveSettings(false);
        save.resetProfiles();
        texts.setLanguage(TextMgr::kEnglish);
        // Keeps whatever is printed about the bad id out of the test's output; the text itself is
        // not checked.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(save.selectSlot(1, false));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(texts.getLanguageAt(0), TextMgr::kEnglish) << bad;
        language().start();
        EXPECT_EQ(ld().getSelected(), ld().getLanguageButton(0)) << bad;
        // The screen is reused for the next value, and its start() must choose the button afresh.
        language().stop();
    }
}

TEST_F(MenusOnDisk, ChoosingALanguageSwitchesAtOnceAndSavesItWithTheSlot) {
    // The options are loaded and read in English first. The French title at the end then proves
    // that an existing screen was renewed, not merely built late.
    options().start();
    EXPECT_STREQ(textOf(od().getTitle()), "en:STR_UI_OPTIONS_TITLE");
    options().stop();
    LanguageMenu& menu = language();
    menu.start();
    // One click switches the current language, saves it, moves the mark to the new button and
    // raises the flag by which the meta state learns that texts need reloading.
    menu.buttonClickFinished(ld().getLanguageButton(1));
    EXPECT_EQ(texts.getLanguageAt(0), TextMgr::kFrench) << "at once";
    EXPECT_TRUE(menu.hasFlag(MetaMenu::kLanguageChangedFlag));
    EXPECT_EQ(settingsOnDisk().m_language, TextMgr::kFrench);
    EXPECT_EQ(ld().getSelected(), ld().getLanguageButton(1));
    EXPECT_EQ(ld().getLanguageButton(1)->getState(), 1);
    EXPECT_EQ(ld().getLanguageButton(0)->getState(), 0);

    // The same language again still saves and says so.
    menu.clearFlag(MetaMenu::kLanguageChangedFlag);
    // With the file gone, a successful read below can only come from a new save, although the
    // language did not change.
    fs::remove(m_documents + "/saveSettings.xml");
    menu.buttonClickFinished(ld().getLanguageButton(1));
    EXPECT_TRUE(menu.hasFlag(MetaMenu::kLanguageChangedFlag));
    EXPECT_EQ(settingsOnDisk().m_language, TextMgr::kFrench);

    // Leaving: the meta state reloads the registered texts; the options read in French.
    menu.stop();
    TextView::reloadAll(&registry);
    options().start();
    EXPECT_STREQ(textOf(od().getTitle()), "fr:STR_UI_OPTIONS_TITLE");
    // The drawer notes its language when it is made, so French here means that the button got a
    // new drawer and not just a new text.
    EXPECT_EQ(drawerLanguage(od().getLanguage()), TextMgr::kFrench) << "with the French fonts";
    EXPECT_EQ(ld().getLanguageButton(0)->getTextView()->getText(), nameOf(0)) << "English stays English";
}

TEST_F(MenusOnDisk, TheLanguageBackButtonAndBackInputRequestTheReturn) {
    input().connected[kKeys] = true;
    language().start();
    frame(language());
    // The first of two ways out: a click on the button stops it and marks the screen as finished.
    // stop() takes the mark back, so the second way starts clean.
    language().buttonClickFinished(ld().getBack());
    EXPECT_TRUE(language().m_finished);
    EXPECT_TRUE(ld().getBack()->isStopped());
    language().stop();
    EXPECT_FALSE(language().m_finished);
    language().start();
    frame(language());
    // The back input is taken even while the input manager takes none, and leaves the buttons.
    input().disableInput();
    tap(language(), kKeys, MenuUtils::kKeyBack);
    input().enableInput();
    EXPECT_TRUE(language().m_finished);
    EXPECT_TRUE(ld().getBack()->isEnabled());
    EXPECT_EQ(ld().getNavigator()->getFocus(), nullptr) << "the focus cleared";
    // The click earlier in the test went straight to the handler without this sound, so the single
    // entry belongs to the back input.
    EXPECT_EQ(std::count(audio.played.begin(), audio.played.end(), kBackSound), 1);
}

// Moves from a focused language button ("back" or its number), key by key; the focus after each.
struct LanguageMoveCase {
    const char* name;
    const char* from;
    // Runs in step with the list below: after the key at one position the focus must be on the
    // button at the same position, so both need the same length.
    std::vector<int32_t> keys;
    std::vector<const char*> to;
};

class LanguageFocus : public MenusOnDisk, public testing::WithParamInterface<LanguageMoveCase> {};

TEST_P(LanguageFocus, FollowsTheGrid) {
    const LanguageMoveCase& c = GetParam();
    input().connected[kKeys] = true;
    language().start();
    frame(language());
    const auto named = [&](const std::string& n) -> Button* {
        // The cases number the buttons from 1 as they are seen, while the drawable counts from 0:
        // "7" is index 6.
        return n == "back" ? static_cast<Button*>(ld().getBack()) : ld().getLanguageButton(std::stoi(n) - 1);
    };
    ld().setFocus(named(c.from));
    frame(language());
    for (size_t i = 0; i < c.keys.size(); ++i) {
        tap(language(), kKeys, c.keys[i]);
        EXPECT_EQ(ld().getNavigator()->getFocus(), named(c.to[i])) << "step " << i;
    }
}

// Odd numbers form the left column and even ones the right, so up and down move by 2: from 9 up to
// 7 and 5. Going left from 7 reaches the back button, which remembers where it was left and
// returns to 7; without such a memory it leads to 1. Button 15 stands alone in the last row, so
// both 13 and 14 lead down to it and it has nothing to its right.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFocus,
    testing::Values(LanguageMoveCase{"SevenToBackAndBack", "7", {kLeft, kRight}, {"back", "7"}},
                    LanguageMoveCase{"RightColumnOnlyThroughItsNeighbour", "8", {kLeft, kLeft, kRight}, {"7", "back", "7"}},
                    LanguageMoveCase{"BackLeadsToTheFirstAtStart", "back", {kRight}, {"1"}},
                    LanguageMoveCase{"UpTwo", "9", {kUp, kUp}, {"7", "5"}},
                    LanguageMoveCase{"DownTwo", "4", {kDown, kDown}, {"6", "8"}},
                    LanguageMoveCase{"ThirteenDownToFifteen", "13", {kDown}, {"15"}},
                    LanguageMoveCase{"FourteenDownToFifteen", "14", {kDown}, {"15"}},
                    LanguageMoveCase{"FifteenHasNoRight", "15", {kRight, kLeft}, {"15", "back"}},
                    LanguageMoveCase{"LeftColumnRight", "3", {kRight, kLeft}, {"4", "3"}}),
    [](const testing::TestParamInfo<LanguageMoveCase>& info) { return std::string(info.param.name); });

// --- Through the meta state -------------------------------------------------------------------

class QuietEngine : public GameEngine {
public:
    // Does nothing, so a stop request from the meta state ends here instead of in the real engine.
    void stop() override {}
};

// The meta state with its menus over the shipped layouts, played from the keyboard.
class OptionsFlow : public MenusOnDisk {
protected:
    using M = MetaStateMgr;
    // The base fixture comes first, as it provides the slot, the sounds and the repository that
    // the menus need. User data, player slots and configuration are shared by the process and are
    // set to an offline start without the developer menu before the meta state is made.
    void SetUp() override {
        MenusOnDisk::SetUp();
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        getConfig().useDevMenu = false;
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) PlayerSlots::get()[slot] = PlayerSlot();
        registerEventTypes();
        meta = std::make_unique<MetaStateMgr>(std::make_unique<QuietEngine>());
        meta->createMenus();
    }
    void TearDown() override {
        // The meta state and its menus go before the base fixture removes the saves and the
        // drawables beneath them.
        meta.reset();
        UserData::get().reset();
        MenusOnDisk::TearDown();
    }
    // Like frame(), but it updates the meta state, which runs the current screen and also handles
    // its requests and the transitions.
    void step(std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        input().next.clear();
        for (const auto& key : down) input().next[key] = 1.0f;
        input().update(kStep);
        meta->update(kStep);
    }
    // The counterpart of tap() for the whole flow: one frame down, then four frames with the key
    // released.
    void press(int32_t code) {
        step({{kKeys, code}});
        for (int i = 0; i < 4; ++i) step();
    }
    bool reach(uint32_t state) {
        // Waits at most 120 frames, or 1920 ms, so a transition that never comes ends in a failed
        // check and not in an endless loop.
        for (int i = 0; i < 120 && meta->getCurrentState() != state; ++i) step();
        return meta->getCurrentState() == state;
    }
    // Frames for the screen's slide in to end.
    void settle() {
        for (int i = 0; i < 60; ++i) step();
    }

    KestoTest::SignedInPlayers players;
    EventMgr events;
    std::unique_ptr<MetaStateMgr> meta;
};

TEST_F(OptionsFlow, TheLanguageButtonLeadsToTheLanguagesWhoseChoiceTheOptionsThenSpeak) {
    input().connected[kKeys] = true;
    // The cast also checks the type: null would mean that the meta state has no such screen at
    // that place.
    auto* optionsMenu = dynamic_cast<OptionsMenu*>(meta->getMenu(M::kOptionsMenu));
    auto* languageMenu = dynamic_cast<LanguageMenu*>(meta->getMenu(M::kLanguageMenu));
    ASSERT_NE(optionsMenu, nullptr) << "the meta state makes the options screen";
    ASSERT_NE(languageMenu, nullptr) << "and the language screen";
    // Sets the starting state directly, while setNextState below asks for a change that takes
    // frames to arrive. The return state is filled in by hand because the options are not entered
    // through the main menu's own button.
    meta->setMetaState(M::MAIN_MENU_SCREEN);
    optionsMenu->m_returnState = M::MAIN_MENU_SCREEN;
    meta->setNextState(M::OPTIONS);
    ASSERT_TRUE(reach(M::OPTIONS));
    settle();
    EXPECT_STREQ(textOf(optionsMenu->getDrawable()->getTitle()), "en:STR_UI_OPTIONS_TITLE");
    press(kRight); // from the back button to the language button
    press(MenuUtils::kKeyConfirm);
    ASSERT_TRUE(reach(M::LANGUAGE_SCREEN));
    settle();
    // Filled in by the meta state on the way here; the back key further down relies on it to lead
    // to the options again.
    EXPECT_EQ(languageMenu->m_returnState, M::OPTIONS);
    languageMenu->buttonClickFinished(languageMenu->getDrawable()->getLanguageButton(1)); // French
    // One update is enough for the meta state to see the flag and clear it.
    step();
    EXPECT_FALSE(languageMenu->hasFlag(MetaMenu::kLanguageChangedFlag)) << "taken by the meta state";
    press(MenuUtils::kKeyBack);
    ASSERT_TRUE(reach(M::OPTIONS));
    settle();
    // Nothing in this test reloads the texts itself, so the French title shows that the meta state
    // did so on the way back.
    EXPECT_STREQ(textOf(optionsMenu->getDrawable()->getTitle()), "fr:STR_UI_OPTIONS_TITLE");
    EXPECT_EQ(drawerLanguage(optionsMenu->getDrawable()->getLanguage()), TextMgr::kFrench);
    EXPECT_EQ(settingsOnDisk().m_language, TextMgr::kFrench);
}

TEST_F(OptionsFlow, YesNoYesDeletesTheSlotAndCutsToTheTitle) {
    SaveGame::get().getProgression().m_hasTriedOutTutorial = true;
    // The progress is on disk before the deletion starts, as with a slot that was really played.
    SaveGame::get().saveAll(false);
    auto* optionsMenu = dynamic_cast<OptionsMenu*>(meta->getMenu(M::kOptionsMenu));
    ASSERT_NE(optionsMenu, nullptr);
    meta->setMetaState(M::MAIN_MENU_SCREEN);
    optionsMenu->m_returnState = M::MAIN_MENU_SCREEN;
    meta->setNextState(M::OPTIONS);
    ASSERT_TRUE(reach(M::OPTIONS));
    settle();
    optionsMenu->buttonClickFinished(optionsMenu->getDrawable()->getDelete());
    AskWarningPopup& prompt = *optionsMenu->getPrompt();
    for (bool yes : {true, false, true}) {
        // Gives the prompt a frame before each answer, as in play, with the meta state running
        // around it.
        step();
        prompt.buttonClickFinished(yes ? prompt.getYesButton() : prompt.getNoButton());
    }
    // Reaching the title depends on the flag that the last Yes raises, so this covers the way from
    // the prompt through the options screen to the meta state.
    ASSERT_TRUE(reach(M::TITLE_SCREEN));
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kCut) << "without a transition";
    EXPECT_FALSE(SaveGame::get().getProgression().m_hasTriedOutTutorial);
}

} // namespace
