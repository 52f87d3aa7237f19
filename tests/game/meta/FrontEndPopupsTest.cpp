// The popups of the front-end screens over test layouts, driven by a test owner: the new week closes
// the week gone (archive, draw, claim, save) once per opening and hands an earned gift over on a
// second page; the new gift equips its part or goes on; the yes/no question records its answers
// and waits for its owner; the simple message closes on OK. The back input, the focus with the
// controllers coming and going, a second stop and a second start.

#include "tests/game/menus/MenuFrameSupport.h"

#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextView.h"
#include "game/meta/AskWarningPopup.h"
#include "game/meta/NewGiftPopup.h"
#include "game/meta/NewWeekPopup.h"
#include "game/meta/SimplePopup.h"
#include "game/meta/SkinPartPreview.h"
#include "game/playerdata/SkinMgr.h"
#include "game/playerdata/SkinServices.h"
#include "game/sound/LevelSFXMgr.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"
#include "tests/support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace MenuFrameTest;

namespace {

// The device numbers are the first half of the (device, code) pairs given to frame(), and the same
// numbers are used by connect().
constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int32_t kPad = 0;
// Each frame() advances the input and the popup by this much, so 13 frames cover 208, just past
// the 200 the stop state lasts in the layouts below.
constexpr int64_t kStep = 16;
// The audio double notes hashes of sound names, so the back sound is recognised by comparing with
// this one.
const uint32_t kBackSound = djb2Hash("onBackPressed");

// The order gives the state numbers the tests rely on: start 0, idle 1, stop 2, finished 3. The
// stop state moves to 3 after 200, which is why a popup can be stopped for several frames before
// it is finished.
constexpr const char* kClosingStates = R"(<states><ELEMENT value="start"/><ELEMENT value="idle"/>
    <ELEMENT value="stop" durationMax="200" nextState="3"/><ELEMENT value="finished"/></states>)";

std::string face(const char* name) {
    return std::string(R"(<ELEMENT name=")") + name + R"(" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>)";
}

// The part's picture runs while the popup is up (states 0 and 1) and stops with it.
std::string itemGraph() {
    return R"(<ELEMENT ref="face" name="itemGraph" stateMin="0" stateMax="1"/>)";
}

// An image with no name and no state range. The question's layout starts with two of them, so that
// sub-element 1, counting from 0, is a plain image that TheQuestionFollowsItsLayoutStates can stop
// by hand.
std::string plain() { return R"(<ELEMENT ref="face"/>)"; }

// Both variants of the question share this layout under different names, so the same expectations
// hold whichever one the popup's bool selects.
std::string askLayout(const char* name) {
    return std::string(R"(<ELEMENT name=")") + name + R"(" __type__="Kesto::ImagesAssembly"><elements>)" + plain() + plain() +
           boxedElement("title", -450, -25, 450, 25) + boxedElement("text", -400, -150, 400, 150) +
           boxedElement("BT Yes", -144, -60, 144, 60) + boxedElement("BT No", -144, -60, 144, 60) + "</elements>" +
           kClosingStates + "</ELEMENT>";
}

// The names here are the ones the popups and the preview look up, so a renamed element breaks the
// tests that load it. The captain's arms exist just as captain_arms_unique, with no plain
// captain_arms. In Popup_Week state 1 is the gift page, not an idle state, while 2 and 3 still
// mean stop and finished.
std::string repository() {
    return std::string(R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>)") +
           face("Default_arms") + face("captain_arms_unique") + askLayout("Ask_Popup_warning") +
           askLayout("Ask_Popup_warning_neutral") +
           R"(<ELEMENT name="Popup_New_Gift" __type__="Kesto::ImagesAssembly"><elements>)" + plain() +
           boxedElement("title", -450, -40, 450, 40) + itemGraph() +
           boxedElement("itemName", -400, -30, 400, 30) + boxedElement("BT Equip", -144, -60, 144, 60) +
           boxedElement("BT Next", -144, -60, 144, 60) + "</elements>" + kClosingStates + R"(</ELEMENT>
        <ELEMENT name="week_pages" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="face" stateMin="0" stateMax="0"/><ELEMENT ref="face" stateMin="1" stateMax="1"/>
        </elements><states><ELEMENT value="greeting"/><ELEMENT value="gift"/></states></ELEMENT>
        <ELEMENT name="Popup_Week" __type__="Kesto::ImagesAssembly"><elements>)" +
           plain() + R"(<ELEMENT ref="week_pages" spriteStateProgression="1"/>)" + boxedElement("title", -420, -40, 420, 40) +
           boxedElement("text", -400, -45, 400, 45) + itemGraph() +
           boxedElement("itemName", -400, -25, 400, 25) + boxedElement("BT Yes", -144, -60, 144, 60) + R"(</elements>
            <states><ELEMENT value="start"/><ELEMENT value="gift"/><ELEMENT value="stop" durationMax="200" nextState="3"/>
            <ELEMENT value="finished"/></states></ELEMENT>
        <ELEMENT name="Notif_Popup" __type__="Kesto::ImagesAssembly"><elements>)" +
           boxedElement("content", -550, -150, 550, 150) + boxedElement("BT OK", -144, -60, 144, 60) + "</elements>" +
           kClosingStates + R"(</ELEMENT>
    </drawables></DrawableRep>)";
}

class Owner : public ButtonListener {
public:
    // Keeping the buttons in order lets a test compare the whole vector, which checks at once
    // which button was reported and that it was reported once.
    void buttonClickFinished(Button* button) override { clicks.push_back(button); }
    std::vector<Button*> clicks;
};

// The network date the gifts are drawn and claimed on, and the draw's random state.
class GiftServices : public SkinServices {
public:
    // The object registers itself for as long as it lives. As a fixture member it is in place
    // before SetUp resets the skins and goes away after TearDown has put them back.
    GiftServices() { install(this); }
    ~GiftServices() override { install(nullptr); }
    // This must stay the same instant as the fixture's "now", because the claim and the start of
    // the newly drawn gift are compared with that value.
    Date getNetworkDate() override { return Date(2026, 12, 16, 12, 0, 0); }
    // Handing out a reference lets the draw advance the state. A new fixture is built for each
    // test, so each one starts again from 1.
    uint32_t& randomState() override { return state; }
    uint32_t state = 1;
};

// Counts the controller events that reach the popup.
template <class Popup>
class Counted : public Popup {
public:
    using Popup::Popup;
    // The count goes up before the event is passed on, so the popup still reacts normally. A popup
    // registered twice for the same event would show up as 2.
    void onControllerConnection(int32_t device, bool connected) override {
        ++events;
        Popup::onControllerConnection(device, connected);
    }
    int events = 0;
};

// The type numbers are 0 for arms, 1 for legs and 2 for the hat, as the rows of
// SkinPartNamesAndKeys show.
uint32_t idOf(const char* name, int32_t type) { return SkinElement(name, type).getTextId(); }

// The log of what runs while it is captured.
template <class F>
std::string logOf(F&& f) {
    // GoogleTest allows one stdout capture at a time, so f must not start another, and it has to
    // return normally for the capture to be closed.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A missing button, a missing text view and a null string all give "", so an expected "" does not
// tell an empty label from an absent one. The texts come back as a question mark and the key,
// which means the tests check the key asked for and not its wording.
std::string text(Button* element) {
    const TextView* view = element ? element->getTextView() : nullptr;
    return view && view->getText() ? view->getText() : "";
}

class FrontEndPopups : public SpriteTest::ResourceRoot {
protected:
    // The order matters: the sprite file must be on disk before the repository reads it, and the
    // list of played sounds is cleared after the sounds are loaded so that the counts start from
    // nothing.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml", repository());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        audio.played.clear();
        SkinMgr& skins = SkinMgr::get();
        // SkinMgr is one shared object that outlives the test, so it is copied before the reset
        // and TearDown assigns the copy back.
        m_savedSkins = std::make_unique<SkinMgr>(skins);
        skins.reset();
        skins.loadCatalogueFromText("{}", 2, "test catalogue");
        // Parts other than the captain's arms are needed because the tests expect the gift drawn
        // next to differ from the one being archived.
        for (const char* name : {"Default", "captain", "claws"}) skins.addArmsToCatalogue(name, false);
        for (const char* name : {"Default", "boots"}) skins.addLegsToCatalogue(name, false);
        for (const char* name : {"Default", "chief"}) skins.addHatToCatalogue(name, false);
    }
    // The skins are restored while the saved copy still exists. The popups are locals of the test
    // bodies, so they are already gone when the sounds and the repository are released here.
    void TearDown() override {
        SkinMgr::get() = *m_savedSkins;
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    // One frame with these (device, code) values down, the popup run after the input.
    void frame(GameElement& popup, std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        // Clearing first means that a key not listed counts as released, so frame(popup) with no
        // list is how a test lets go of what it pressed.
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        // The input is updated before the popup runs so that the popup sees this frame's keys and
        // not those of the frame before.
        m_ui.input.update(kStep);
        popup.execute(kStep);
    }
    void connect(int32_t device, bool on) {
        if (on) m_ui.input.connected[device] = true;
        else m_ui.input.connected.erase(device);
        // The update is what announces the change to the listening popups. No popup is executed
        // here, so a focus that moves after connect() was moved by the event itself.
        m_ui.input.update(kStep);
    }
    // The back input pressed and released: ESC on the keyboard or B on the pad.
    void back(GameElement& popup, int32_t device) {
        frame(popup, {{device, device == kKeys ? 106 : 17}});
        // The empty frame releases the key, which makes the next back() a new press rather than
        // one held down.
        frame(popup);
    }
    // Last week's gift: the arms "captain", drawn a week ago, with so many won games.
    void lastWeeksGift(uint32_t games, bool claimed, uint32_t id = idOf("captain", 0)) {
        // This is a reference into the shared SkinMgr, so the popup opened next works on this
        // gift. Assigning a fresh object first clears whatever an earlier row left, such as
        // m_equippedOnce.
        SkinPlayerInProgress& gift = SkinMgr::get().getCurrentGift();
        gift = SkinPlayerInProgress();
        gift.m_id = HashedName(id);
        gift.m_timestampStartUTC = lastWeek;
        gift.m_progression = games;
        // Zero means not claimed. The old claim is put at lastWeek + 100, a value different from
        // "now", so a test can tell a claim that was kept from one made on opening.
        gift.m_timestampClaimedUTC = claimed ? lastWeek + 100 : 0;
    }
    // Counts since the list was last cleared, so a test with several rows has to clear
    // audio.played itself if it wants a count per row.
    int backSounds() const { return int(std::count(audio.played.begin(), audio.played.end(), kBackSound)); }

    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    KestoTest::MemorySaveStores stores;
    GiftServices services;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<SkinMgr> m_savedSkins;
    Owner owner;
    // Seven days and two hours before "now", so a full week has gone by when a popup opens.
    const uint64_t lastWeek = encodeTimestamp(Date(2026, 12, 9, 10, 0, 0));
    const uint64_t now = encodeTimestamp(Date(2026, 12, 16, 12, 0, 0));
};

TEST_F(FrontEndPopups, SkinPartNamesAndKeys) {
    const struct {
        uint32_t id;
        bool unique;
        const char* name;
    } rows[] = {{idOf("captain", 0), false, "captain_arms"},
                {idOf("captain", 0), true, "captain_arms_unique"},
                {idOf("boots", 1), false, "boots_legs"},
                {idOf("chief", 2), true, "chief_hat_unique"},
                {12345u, false, "unknown"}};
    for (const auto& row : rows) {
        EXPECT_EQ(makeSkinPartName(row.id, row.unique), row.name);
        // The key is built from the id alone, so it has no unique form. A row such as
        // captain_arms_unique would give the wrong expected key and is skipped; the plain captain
        // row expects str_skin_captain_arms.
        if (!row.unique) {
            EXPECT_EQ(makeSkinNameKey(row.id), std::string("str_skin_") + row.name);
        }
    }
}

TEST_F(FrontEndPopups, AnEarnedGiftIsHandedOverOnASecondPage) {
    const uint32_t captain = idOf("captain", 0);
    // Seven won games and no claim make an earned gift. The next test shows that three games are
    // not enough.
    lastWeeksGift(7, false);
    NewWeekPopup popup(&owner);
    popup.loadPopup();
    EXPECT_TRUE(popup.isPopupLoaded());
    ASSERT_NE(popup.getYesButton(), nullptr);
    ASSERT_NE(popup.getPreview(), nullptr);
    popup.start();
    ASSERT_FALSE(popup.isStopped());
    EXPECT_EQ(popup.getPage(), 1);
    EXPECT_TRUE(popup.hasGiftToClaim());
    EXPECT_EQ(text(popup.getTitle()), "?STR_UI_NEW_WEEK_POPUP_TITLE");
    EXPECT_EQ(text(popup.getText()), "?STR_UI_NEW_WEEK_POPUP_DESCRIPTION");
    EXPECT_EQ(text(popup.getYesButton()), "?STR_WHATSNEW_ACCEPTBUTTON");
    EXPECT_EQ(text(popup.getItemName()), "?str_skin_captain_arms");
    ASSERT_NE(popup.getPreview()->getShownElement(), nullptr) << "the gift's picture runs";
    // The repository has the captain's arms just under the unique name, so a picture that is not
    // the fallback shows that the unique name was looked up.
    EXPECT_FALSE(popup.getPreview()->isShowingFallback());
    EXPECT_FALSE(popup.getPreview()->getShownElement()->isStopped());

    // The week is closed at once: the gift archived with its claim, a new one drawn, all saved.
    const SkinMgr& skins = SkinMgr::get();
    // These checks come before any click: the archive, the claim, the draw and the save all belong
    // to start(), and do not depend on the player getting to the second page.
    const SkinPlayer* archived = skins.getPastGifts().find(captain);
    ASSERT_NE(archived, nullptr);
    EXPECT_EQ(archived->m_timestampClaimedUTC, now);
    EXPECT_NE(skins.getCurrentGift().m_id.value, captain);
    EXPECT_EQ(skins.getCurrentGift().m_timestampStartUTC, now);
    EXPECT_TRUE(stores.local.has("SkinMgr.xml"));
    EXPECT_FALSE(skins.isDirty());

    // Clicks are given straight to the popup in its role as the buttons' listener. The popup
    // decides whether to turn the page or to stop and pass the click to its owner.
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_EQ(popup.getPage(), 2);
    EXPECT_EQ(popup.getState(), 1);
    EXPECT_FALSE(popup.isStopped()) << "the gift's page is up";
    EXPECT_TRUE(owner.clicks.empty()) << "turning the page tells nobody";
    EXPECT_EQ(text(popup.getTitle()), "?STR_UI_NEW_ITEM_POPUP_TITLE");
    EXPECT_EQ(text(popup.getText()), "?STR_UI_NEW_ITEM_POPUP_DESCRIPTION");
    EXPECT_EQ(text(popup.getYesButton()), "?STR_UI_CLAIM_BUTTON");

    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_TRUE(popup.isStopped());
    // Two clicks were made and one is reported, the one that closed the popup.
    EXPECT_EQ(owner.clicks, std::vector<Button*>{popup.getYesButton()});
    EXPECT_EQ(popup.getPage(), 1);
    EXPECT_TRUE(popup.getPreview()->getShownElement()->isStopped());
    // Twenty frames make 320, well over the 200 of the stop state, and the bound keeps a popup
    // that does not finish from hanging the test.
    for (int i = 0; i < 20 && !popup.isFinished(); ++i) frame(popup);
    EXPECT_TRUE(popup.isFinished());
    popup.unloadPopup();
    EXPECT_FALSE(popup.isPopupLoaded());
}

TEST_F(FrontEndPopups, AGiftClaimedOrUnfinishedGivesOnePage) {
    const uint32_t captain = idOf("captain", 0);
    // A gift is handed over when it has enough games and no claim yet; each row lacks at least one
    // of these.
    const struct {
        const char* what;
        uint32_t games;
        bool claimed;
    } rows[] = {{"claimed", 7, true}, {"unfinished", 3, false}, {"no games", 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SkinMgr::get().reset();
        // Without emptying the stores, the file saved by one row would satisfy the check for
        // SkinMgr.xml in the next.
        stores.local.files.clear();
        stores.cloud.values.clear();
        lastWeeksGift(row.games, row.claimed);
        owner.clicks.clear();
        NewWeekPopup popup(&owner);
        popup.loadPopup();
        popup.start();
        EXPECT_FALSE(popup.hasGiftToClaim());
        EXPECT_EQ(text(popup.getItemName()), "");
        EXPECT_EQ(popup.getPreview()->getShownElement(), nullptr) << "no picture";
        // The bookkeeping runs all the same: archived as it was, a new gift drawn, saved.
        const SkinPlayer* archived = SkinMgr::get().getPastGifts().find(captain);
        ASSERT_NE(archived, nullptr);
        // The claimed row keeps its old time and the two others stay at 0, so opening the popup
        // neither renews a claim nor grants one that was not earned.
        EXPECT_EQ(archived->m_timestampClaimedUTC, row.claimed ? lastWeek + 100 : 0u);
        EXPECT_NE(SkinMgr::get().getCurrentGift().m_id.value, captain);
        EXPECT_TRUE(stores.local.has("SkinMgr.xml"));
        popup.buttonClickFinished(popup.getYesButton());
        EXPECT_TRUE(popup.isStopped());
        EXPECT_EQ(popup.getPage(), 1);
        EXPECT_EQ(owner.clicks, std::vector<Button*>{popup.getYesButton()});
        popup.unloadPopup();
    }
}

TEST_F(FrontEndPopups, TheWeekIsClosedOncePerOpening) {
    lastWeeksGift(7, false);
    NewWeekPopup popup(&owner);
    popup.loadPopup();
    popup.start();
    // The gift and the archive are taken as copies, because references would follow any change
    // made by the second start() and the comparisons could not fail.
    const SkinPlayerInProgress drawn = SkinMgr::get().getCurrentGift();
    const std::vector<SkinPlayer> past = SkinMgr::get().getPastGifts().m_list;
    const int saves = stores.local.saves["SkinMgr.xml"];
    popup.start(); // while up
    EXPECT_EQ(SkinMgr::get().getCurrentGift(), drawn) << "no second draw";
    EXPECT_EQ(SkinMgr::get().getPastGifts().m_list, past) << "no second archive";
    EXPECT_EQ(stores.local.saves["SkinMgr.xml"], saves);
    EXPECT_TRUE(popup.hasGiftToClaim()) << "still handing the gift over";
    popup.unloadPopup();
}

TEST_F(FrontEndPopups, AFailedSaveKeepsTheDrawnGiftsForTheNextSave) {
    // Three games give a single page, so the one click further down is enough to close the popup.
    lastWeeksGift(3, false);
    stores.local.failAllSaves = true;
    NewWeekPopup popup(&owner);
    popup.loadPopup();
    const std::string log = logOf([&] { popup.start(); });
    EXPECT_NE(log.find("[skins] the new week's gifts could not be saved"), std::string::npos) << log;
    ASSERT_FALSE(popup.isStopped());
    // Copied so that the gift can be compared after the popup has closed and again after it has
    // been read back from the store.
    const SkinPlayerInProgress drawn = SkinMgr::get().getCurrentGift();
    EXPECT_NE(drawn.m_id.value, idOf("captain", 0));
    EXPECT_TRUE(SkinMgr::get().isDirty()) << "not written";
    EXPECT_FALSE(stores.local.has("SkinMgr.xml"));
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_TRUE(popup.isStopped()) << "the popup closes all the same";
    EXPECT_EQ(SkinMgr::get().getCurrentGift(), drawn);
    stores.local.failAllSaves = false;
    EXPECT_TRUE(SkinMgr::get().save());
    // A separate manager reads the file, so the comparison is with what was written and not with
    // what the shared SkinMgr still holds in memory.
    SkinMgr back;
    ASSERT_TRUE(back.readLocal("SkinMgr.xml"));
    EXPECT_EQ(back.getCurrentGift(), drawn);
    ASSERT_NE(back.getPastGifts().find(idOf("captain", 0)), nullptr);
    popup.unloadPopup();
}

TEST_F(FrontEndPopups, TheNewGiftEquipsOrGoesOn) {
    const uint32_t captain = idOf("captain", 0);
    // The third row uses an id that belongs to no part in the catalogue. The picture falls back,
    // Equip leaves the Default arms on and logs it, yet the popup closes and the owner is told as
    // usual.
    const struct {
        const char* what;
        bool equip;
        uint32_t id;
        const char* worn; // the arms worn afterwards
        bool fallback;
    } rows[] = {{"equip", true, captain, "captain", false},
                {"next", false, captain, "Default", false},
                {"equip a part the catalogue lacks", true, 4242u, "Default", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The reset takes off what the previous row equipped. It leaves the catalogue in place, or
        // the first row could not find the captain's arms to wear.
        SkinMgr::get().reset();
        lastWeeksGift(7, true, row.id);
        owner.clicks.clear();
        NewGiftPopup popup(&owner);
        popup.load();
        popup.start();
        ASSERT_FALSE(popup.isStopped());
        EXPECT_EQ(text(popup.getTitle()), "?STR_UI_NEW_ITEM_POPUP_TITLE");
        EXPECT_EQ(text(popup.getNextButton()), "?STR_WHATSNEW_NEXTBUTTON");
        EXPECT_EQ(text(popup.getEquipButton()), "?STR_UI_EQUIP_NOW_BUTTON");
        EXPECT_EQ(text(popup.getItemName()), "");
        ASSERT_NE(popup.getPreview()->getShownElement(), nullptr);
        EXPECT_EQ(popup.getPreview()->isShowingFallback(), row.fallback);
        Button* clicked = row.equip ? popup.getEquipButton() : popup.getNextButton();
        const std::string log = logOf([&] { popup.buttonClickFinished(clicked); });
        // Both sides are bools: the message must appear exactly in the row with the fallback, and
        // its absence is checked in the other two.
        EXPECT_EQ(log.find("nothing is equipped") != std::string::npos, row.fallback) << log;
        EXPECT_TRUE(popup.isStopped());
        EXPECT_FALSE(popup.getEquipButton()->isEnabled());
        EXPECT_FALSE(popup.getNextButton()->isEnabled());
        EXPECT_EQ(owner.clicks, std::vector<Button*>{clicked});
        EXPECT_EQ(SkinMgr::get().getEquippedElement(SkinElement::kArms).name, row.worn);
        // True in the first row alone: "next" equips nothing, and the unknown part has nothing to
        // equip.
        EXPECT_EQ(SkinMgr::get().getCurrentGift().m_equippedOnce, row.equip && !row.fallback);
        for (int i = 0; i < 20 && !popup.isFinished(); ++i) frame(popup);
        EXPECT_TRUE(popup.isFinished());
        popup.unload();
    }
}

TEST_F(FrontEndPopups, TheQuestionRecordsItsAnswersAndWaitsForItsOwner) {
    for (const bool neutral : {false, true}) {
        for (const bool handled : {true, false}) {
            SCOPED_TRACE(std::string(neutral ? "neutral" : "warning") + (handled ? ", handled" : ", no handler"));
            owner.clicks.clear();
            AskWarningPopup popup(neutral);
            ASSERT_TRUE(popup.hasLayout());
            popup.load();
            // Without a handler the answer can be read just from wasYesClicked() and
            // wasNoClicked(), so both ways of learning it are covered.
            if (handled) popup.setHandler(&owner);
            popup.start();
            ASSERT_FALSE(popup.isStopped());
            EXPECT_EQ(text(popup.getYesButton()), "?STR_UI_QUITSCREEN_CONFIRMATION_YES");
            EXPECT_EQ(text(popup.getNoButton()), "?STR_UI_QUITSCREEN_CONFIRMATION_NO");
            popup.buttonClickFinished(popup.getNoButton());
            EXPECT_TRUE(popup.wasNoClicked());
            EXPECT_FALSE(popup.wasYesClicked());
            EXPECT_EQ(owner.clicks, handled ? std::vector<Button*>{popup.getNoButton()} : std::vector<Button*>{});
            back(popup, kKeys);
            EXPECT_FALSE(popup.isStopped()) << "up until the owner stops it; no back input";
            EXPECT_EQ(backSounds(), 0);
            // The question is still up, so a second answer is accepted. It replaces the first
            // instead of adding to it: Yes becomes true and No goes back to false.
            popup.buttonClickFinished(popup.getYesButton());
            EXPECT_TRUE(popup.wasYesClicked());
            EXPECT_FALSE(popup.wasNoClicked());
            popup.stop();
            EXPECT_EQ(popup.getState(), 2);
            EXPECT_TRUE(popup.isStopped());
            // stop() enters state 2, which already counts as stopped. Finished comes later, when
            // the stop state has run its time in the loop below.
            EXPECT_FALSE(popup.isFinished());
            for (int i = 0; i < 20 && !popup.isFinished(); ++i) frame(popup);
            EXPECT_TRUE(popup.isFinished());
            EXPECT_EQ(popup.execute(kStep), 0) << "finished: nothing runs";
            popup.unload();
        }
    }
}

TEST_F(FrontEndPopups, TheQuestionFollowsItsLayoutStates) {
    AskWarningPopup popup(false);
    popup.load();
    // A popup that has not been started counts as both stopped and finished, so an owner waiting
    // on either does not wait for something that is not running.
    EXPECT_TRUE(popup.isStopped()) << "never started";
    EXPECT_TRUE(popup.isFinished());
    popup.start();
    const struct {
        int32_t state;
        bool stopped, finished;
    } rows[] = {{0, false, false}, {1, false, false}, {2, true, false}};
    for (const auto& row : rows) {
        popup.setState(row.state);
        EXPECT_EQ(popup.isStopped(), row.stopped) << row.state;
        EXPECT_EQ(popup.isFinished(), row.finished) << row.state;
    }
    popup.setState(0);
    // The layout is put back in state 0, where the popup counts as running, so the result that
    // follows comes from the stopped image and not from the state number.
    popup.getShownElement()->getSubElement(1)->stop();
    EXPECT_TRUE(popup.isStopped()) << "the watched part stopped";
    EXPECT_TRUE(popup.isFinished());
    popup.setState(3);
    EXPECT_TRUE(popup.isStopped());
    EXPECT_TRUE(popup.isFinished());
    popup.unload();
}

TEST_F(FrontEndPopups, TheBackInputClosesTheThreeThatTakeIt) {
    enum Kind { Gift,
                Week,
                Simple };
    const struct {
        const char* what;
        Kind kind;
        int32_t device;
        bool inputEnabled, buttonEnabled, closes;
    } rows[] = {
        {"gift, ESC", Gift, kKeys, true, true, true},
        {"gift, B", Gift, kPad, true, true, true},
        {"week, ESC", Week, kKeys, true, true, true},
        {"week, B", Week, kPad, true, true, true},
        {"simple, ESC", Simple, kKeys, true, true, true},
        {"simple, B", Simple, kPad, true, true, true},
        {"simple, input off", Simple, kKeys, false, true, false},
        {"gift, input off", Gift, kPad, false, true, false},
        {"simple, OK disabled", Simple, kKeys, true, false, false},
        {"gift, Next disabled", Gift, kKeys, true, false, false},
    };
    connect(kPad, true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        owner.clicks.clear();
        audio.played.clear();
        // With three games the new week has one page, so a single back press closes it. An earned
        // gift would have made the first press turn the page.
        lastWeeksGift(3, false);
        std::unique_ptr<MenuPopup> popup;
        Button* expected = nullptr;
        if (row.kind == Gift) {
            auto* gift = new NewGiftPopup(&owner);
            popup.reset(gift);
            // The buttons exist as soon as the popup is constructed, so they can be fetched
            // through the concrete type here, before load() is called through the base pointer.
            expected = gift->getNextButton();
        } else if (row.kind == Week) {
            auto* week = new NewWeekPopup(&owner);
            popup.reset(week);
            expected = week->getYesButton();
        } else {
            auto* simple = new SimplePopup(&owner);
            popup.reset(simple);
            expected = simple->getOkButton();
        }
        popup->load();
        popup->start();
        ASSERT_FALSE(popup->isStopped());
        if (!row.inputEnabled) m_ui.input.disableInput();
        // The new week enables its button on every frame: only the others can be held disabled.
        if (!row.buttonEnabled) expected->setEnabled(false);
        back(*popup, row.device);
        // The input is shared by all the rows, so it is switched on again whether or not this row
        // had turned it off.
        m_ui.input.enableInput();
        EXPECT_EQ(popup->isStopped(), row.closes);
        EXPECT_EQ(owner.clicks, row.closes ? std::vector<Button*>{expected} : std::vector<Button*>{});
        // The && binds before the ?:, so 1 is expected where the simple popup closes. A closing
        // gift or week gives 0, and so does a simple popup whose input or OK button is off.
        EXPECT_EQ(backSounds(), row.closes && row.kind == Simple ? 1 : 0) << "only the simple popup plays it";
        popup->unload();
    }
}

TEST_F(FrontEndPopups, TheFocusAtStartAndWithControllersComingAndGoing) {
    Owner handler;
    AskWarningPopup ask(true);
    NewGiftPopup gift(&owner);
    NewWeekPopup week(&owner);
    SimplePopup simple(&owner);
    ask.setHandler(&handler);
    struct Row {
        const char* what;
        MenuPopup* popup;
        Button* defaultButton;
        // The question and the simple message take the focus in start() if a controller is already
        // connected. The gift and the new week do not, and get it from a later connection or from
        // updateFocus(true).
        bool focusAtStart;
    };
    const Row rows[] = {{"ask", &ask, ask.getYesButton(), true},
                        {"gift", &gift, gift.getNextButton(), false},
                        {"week", &week, week.getYesButton(), false},
                        {"simple", &simple, simple.getOkButton(), true}};
    // Compares addresses to reach the concrete popup, so that updateFocus() is called on each
    // one's own type while the table holds base pointers.
    auto update = [&](const Row& row, bool active) {
        if (row.popup == &ask) ask.updateFocus(active);
        else if (row.popup == &gift) gift.updateFocus(active);
        else if (row.popup == &week) week.updateFocus(active);
        else simple.updateFocus(active);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.defaultButton, nullptr);
        lastWeeksGift(3, false);
        row.popup->load();
        // Nothing connected: no focus at start.
        row.popup->start();
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), nullptr);
        // A controller connecting gives the default button the focus.
        connect(kKeys, true);
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), row.defaultButton);
        update(row, false);
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), nullptr);
        update(row, true);
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), row.defaultButton);
        // The last one going takes it away.
        connect(kKeys, false);
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), nullptr);
        // stopNow() ends the popup without waiting for the stop state, so it can be started again
        // a few lines below with no frames in between.
        row.popup->stopNow();
        // With the keyboard connected at the start.
        connect(kKeys, true);
        row.popup->start();
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), row.focusAtStart ? row.defaultButton : nullptr);
        row.popup->stopNow();
        // The keyboard is disconnected before the next row, which expects to start with nothing
        // connected.
        connect(kKeys, false);
        row.popup->unload();
    }
}

TEST_F(FrontEndPopups, AConnectionLeavesAFocusedButtonAloneAndTheQuestionRelinksItsAnswers) {
    Owner handler;
    AskWarningPopup ask(false);
    ask.setHandler(&handler);
    ask.load();
    connect(kKeys, true);
    ask.start();
    ASSERT_EQ(ask.getNavigator()->getFocus(), ask.getYesButton());
    frame(ask, {{kKeys, 74}}); // right
    EXPECT_EQ(ask.getNavigator()->getFocus(), ask.getNoButton());
    // The released frame between two presses makes each of them a separate press.
    frame(ask);
    // The focus is on No when the pad arrives, so a connection that handed the focus to the
    // default button would move it to Yes and be noticed.
    connect(kPad, true);
    EXPECT_EQ(ask.getNavigator()->getFocus(), ask.getNoButton()) << "a focus held stays";
    frame(ask, {{kKeys, 72}}); // left: the pair was linked again
    EXPECT_EQ(ask.getNavigator()->getFocus(), ask.getYesButton());
    frame(ask);
    frame(ask, {{kKeys, 74}});
    EXPECT_EQ(ask.getNavigator()->getFocus(), ask.getNoButton());
    frame(ask);
    // Here the click goes the whole way, from the key through the focused button and the popup to
    // the handler, where other tests call buttonClickFinished() directly.
    frame(ask, {{kKeys, 107}}); // Enter
    frame(ask);
    EXPECT_TRUE(ask.wasNoClicked());
    EXPECT_EQ(handler.clicks, std::vector<Button*>{ask.getNoButton()});
    ask.stop();
    ask.unload();
}

TEST_F(FrontEndPopups, AStopOfAStoppedPopupDoesNothing) {
    Owner handler;
    AskWarningPopup ask(false);
    NewGiftPopup gift(&owner);
    NewWeekPopup week(&owner);
    SimplePopup simple(&owner);
    ask.setHandler(&handler);
    const struct {
        const char* what;
        MenuPopup* popup;
        Button* button;
    } rows[] = {{"ask", &ask, ask.getNoButton()},
                {"gift", &gift, gift.getEquipButton()},
                {"week", &week, week.getYesButton()},
                {"simple", &simple, simple.getOkButton()}};
    connect(kKeys, true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        lastWeeksGift(3, false);
        row.popup->load();
        row.popup->start();
        row.popup->stop();
        ASSERT_TRUE(row.popup->isStopped());
        const int32_t state = row.popup->getState();
        // Whatever the owner did since, a second stop leaves it.
        row.button->setEnabled(true);
        row.popup->setFocus(row.button);
        row.popup->stop();
        EXPECT_EQ(row.popup->getNavigator()->getFocus(), row.button);
        EXPECT_TRUE(row.button->isEnabled());
        EXPECT_EQ(row.popup->getState(), state);
        // The popup may still be in its stop state, so it is ended at once before being unloaded.
        row.popup->stopNow();
        row.popup->unload();
    }
}

TEST_F(FrontEndPopups, AStartedTwicePopupHearsEachControllerEventOnce) {
    Counted<AskWarningPopup> ask(false);
    Counted<NewGiftPopup> gift(&owner);
    Counted<NewWeekPopup> week(&owner);
    Counted<SimplePopup> simple(&owner);
    const struct {
        const char* what;
        MenuPopup* popup;
        // A pointer to the counter, because each Counted type has its own "events" and MenuPopup,
        // the base the table uses, has none.
        const int* events;
    } rows[] = {{"ask", &ask, &ask.events}, {"gift", &gift, &gift.events}, {"week", &week, &week.events}, {"simple", &simple, &simple.events}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        lastWeeksGift(3, false);
        row.popup->load();
        row.popup->start();
        // If the second start() registered the popup again, the single connection below would be
        // counted as 2.
        row.popup->start();
        connect(kKeys, true);
        EXPECT_EQ(*row.events, 1);
        row.popup->stopNow();
        // The change comes after stopNow(), so a popup still registered would raise the count. It
        // also leaves the keyboard disconnected, which makes the connection in the next row a real
        // change.
        connect(kKeys, false);
        EXPECT_EQ(*row.events, 1) << "stopped: not listening";
        row.popup->unload();
    }
}

} // namespace
