// The what's-new pages over the shipped layouts: the counter, the page titles, pictures and
// descriptions, the previous button hidden on the first page, finishing on the last page (the
// progression marked current and saved without a new stamp, every button disabled), the focus
// after going back, and the next showing starting again at the first page.

#include "game/meta/WhatsNewMenu.h"

#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include "support/MemorySaveStores.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Kesto;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;

// Every key reads "?<key>".
class KeyTexts : public TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // Builds the text from the key alone and ignores the index, so an expected label can be
    // written out from its key: "STR_WHATSNEW_1" reads "?STR_WHATSNEW_1". strncpy leaves a cut
    // text without a terminator, hence the explicit zero in the last place; length must be at
    // least 1.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const std::string text = std::string("?") + key;
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

class WhatsNewPages : public SpriteTest::ResourceRoot {
protected:
    // The menu is created and loaded last, once the sprites, the sounds and the selected save slot
    // are in place.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        SaveGame& save = SaveGame::get();
        save.selectSlot(1, false);
        // One behind the 9 expected after the last page, so the progression starts out outdated
        // and the change can be seen.
        save.getProgression().m_version = 8;
        // A fixed past stamp: if finishing stamped the save anew, the comparison at the end of the
        // first test would fail.
        save.getProgression().m_timeStamp = Date(2025, 6, 1, 12, 0, 0);
        save.saveProgressionData(false);
        m_menu = std::make_unique<WhatsNewMenu>();
        m_menu->load();
    }
    void TearDown() override {
        // The menu goes first, while the sounds and the repository it was loaded over still exist.
        m_menu.reset();
        SaveGame::get().resetProfiles();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    WhatsNewMenuDrawable& drawable() { return *m_menu->getDrawable(); }
    std::string text(MenuUtils::MyTextLabel* label) {
        // A missing label, view or text reads as an empty string, so the comparison fails instead
        // of dereferencing null.
        const char* t = label && label->getTextView() ? label->getTextView()->getText() : nullptr;
        return t ? t : "";
    }
    std::string counter() { return text(drawable().getStep()); }
    void frame() {
        // Drops the keys set for an earlier step, so this frame runs with none pressed; the input
        // is updated before the menu executes on it.
        m_ui.input.next.clear();
        m_ui.input.update(kStep);
        m_menu->execute(kStep);
    }
    Button* focus() { return drawable().getNavigator()->getFocus(); }
    // Pages count from 0 but their texts from 1: page 1 must show "2/3", the title
    // "?STR_WHATSNEW_2_TITLE" and picture state 1. Previous must be stopped on page 0 and running
    // on the others.
    void expectPage(int32_t page) {
        const std::string number = std::to_string(page + 1);
        EXPECT_EQ(m_menu->getPage(), page);
        EXPECT_EQ(counter(), number + "/3");
        EXPECT_EQ(text(drawable().getPageTitle()), "?STR_WHATSNEW_" + number + "_TITLE");
        EXPECT_EQ(drawable().getImages()->getShownElement()->getState(), page);
        EXPECT_EQ(text(drawable().getImages()->getDescription(page)), "?STR_WHATSNEW_" + number);
        EXPECT_EQ(drawable().getPrevious()->isStopped(), page == 0);
    }

    KestoTest::MemoryPersistentMgr store;
    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<WhatsNewMenu> m_menu;
};

TEST_F(WhatsNewPages, NextTurnsThePagesThenMarksTheProgressionCurrentWithoutANewStamp) {
    m_menu->start();
    EXPECT_EQ(m_menu->m_nextState, -1);
    EXPECT_EQ(text(drawable().getImages()->getDescription(0)), "?STR_WHATSNEW_1");
    expectPage(0);
    m_menu->buttonClickFinished(drawable().getNext());
    expectPage(1);
    EXPECT_TRUE(drawable().getPrevious()->isEnabled());
    m_menu->buttonClickFinished(drawable().getNext());
    expectPage(2);
    EXPECT_FALSE(m_menu->m_finished);
    // Reaching the last page is not enough: the progression stays outdated until Next is clicked
    // there.
    EXPECT_TRUE(SaveGame::get().getProgression().isOutdated());

    m_menu->buttonClickFinished(drawable().getNext());
    EXPECT_TRUE(m_menu->m_finished);
    // Finishing already puts the page back to 0, so a later click that still turned pages would
    // show as page 1.
    EXPECT_EQ(m_menu->getPage(), 0);
    EXPECT_EQ(SaveGame::get().getProgression().m_version, 9);
    // Looks into the stored file as well, since the version in memory would not prove that a save
    // took place.
    const std::string& saved = store.files[SaveGame::namesOfSlot(1).progression];
    EXPECT_NE(saved.find("m_version=\"9\""), std::string::npos) << saved;
    EXPECT_EQ(SaveGame::get().getProgression().m_timeStamp, Date(2025, 6, 1, 12, 0, 0));
    EXPECT_FALSE(drawable().getNext()->isEnabled());
    EXPECT_FALSE(drawable().getPrevious()->isEnabled());
    // A click after the end changes nothing.
    m_menu->buttonClickFinished(drawable().getNext());
    EXPECT_EQ(m_menu->getPage(), 0);

    // Stopping clears the finished flag, and the next start must enable Next again, which
    // finishing had disabled.
    m_menu->stop();
    EXPECT_FALSE(m_menu->m_finished);
    m_menu->start();
    expectPage(0);
    EXPECT_TRUE(drawable().getNext()->isEnabled());
}

TEST_F(WhatsNewPages, PreviousOnTheSecondPageHidesItselfAndFocusesNext) {
    m_ui.input.connected[kKeys] = true;
    m_menu->start();
    frame();
    EXPECT_EQ(focus(), drawable().getNext());
    m_menu->buttonClickFinished(drawable().getNext());
    // The clicks are handed straight to the menu, so the focus is put on Previous by hand. Going
    // back then hides the focused button, and the focus has to move to Next.
    drawable().setFocus(drawable().getPrevious());
    m_menu->buttonClickFinished(drawable().getPrevious());
    expectPage(0);
    EXPECT_FALSE(drawable().getPrevious()->isEnabled());
    EXPECT_EQ(focus(), drawable().getNext());
    // Nothing comes before the first page.
    m_menu->previousPage();
    expectPage(0);
}

TEST_F(WhatsNewPages, WithoutAControllerNothingIsFocusedAndEscapeDoesNothing) {
    m_menu->start();
    EXPECT_EQ(focus(), nullptr);
    for (int i = 0; i < 10; ++i) {
        // Escape is down for one step and released by frame() in the next, which makes ten
        // separate presses rather than one long hold. The keyboard is never marked as connected in
        // this test.
        m_ui.input.next[{kKeys, InputCode::kKeyEsc}] = 1.0f;
        m_ui.input.update(kStep);
        m_menu->execute(kStep);
        frame();
    }
    EXPECT_FALSE(m_menu->m_finished);
    expectPage(0);
}

} // namespace
