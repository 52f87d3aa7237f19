/*
 * Routes finished clicks to a saved setting flipped on the spot, a web page, a request for the
 * meta state, or a step of the deletion prompt. The drawable reports here because it is built with
 * this menu as its owner; the prompt does so once the delete button has set its handler. Both
 * share one load state, but only the drawable is replaced on a rebuild. m_stage1 and m_stage2
 * carry the deletion's progress from click to click, so both must be zero when the prompt opens.
 * Buttons disabled by a request are enabled again when the drawable starts.
 */
#include "game/meta/OptionsMenu.h"

#include "engine/audio/AudioMgr.h"
#include "engine/core/log/Log.h"
#include "engine/services/LocalNotificationMgr.h"
#include "game/menus/MenuInput.h"
#include "game/meta/AskWarningPopup.h"
#include "game/meta/MenuUtils.h"
#include "game/meta/OptionsMenuDrawable.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/CheckBoxButton.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

// One title serves all three questions; the texts follow in the order kDeleteText, kDeleteReverse,
// kDeleteLast.
constexpr const char* kDeleteTitle = "STR_UI_SAVE_SLOTS_DELETE_CURRENT";
constexpr const char* kDeleteText = "STR_UI_SAVE_SLOTS_PROMPT_DELETE";
constexpr const char* kDeleteReverse = "STR_UI_SAVE_SLOTS_PROMPT_DELETE_REVERSE";
constexpr const char* kDeleteLast = "STR_UI_SAVE_SLOTS_PROMPT_DELETE_2";

void setPromptText(AskWarningPopup& prompt, const char* key) {
    if (MenuUtils::MyTextLabel* text = prompt.getText()) text->setTextKey(key);
}

} // namespace

OptionsMenu::OptionsMenu() : MetaMenu("OptionsMenu") {
    buildDrawable();
    m_prompt = std::make_unique<AskWarningPopup>(true);
}

OptionsMenu::~OptionsMenu() {
    removeControllerListener();
    // The drawable can still hold the prompt as its popup, so it goes first. Left to the members'
    // own destruction, the order would be the reverse, as m_drawable is declared before m_prompt.
    m_drawable.reset();
    m_prompt.reset();
}

void OptionsMenu::buildDrawable() { m_drawable = std::make_unique<OptionsMenuDrawable>(this); }

void OptionsMenu::removeControllerListener() {
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void OptionsMenu::load() {
    // One state guards the drawable and the prompt together: when it refuses, neither is loaded,
    // so their loads and unloads stay paired.
    if (!m_loadState.beginLoad()) return;
    m_drawable->load();
    m_prompt->load();
}

void OptionsMenu::unload() {
    if (!m_loadState.beginUnload()) return;
    m_drawable->unload();
    m_prompt->unload();
}

void OptionsMenu::clearRequests() {
    MetaMenu::clearRequests();
    // The delete button does not reset these, so progress left from an abandoned deletion would
    // make the next first answer count as a later one.
    m_stage1 = 0;
    m_stage2 = 0;
}

void OptionsMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    m_prompt->stopNow();
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removing before adding keeps the menu registered once even if start runs twice without a
        // stop between.
        input->removeListener(this);
        input->addListener(this);
    }
    focusDefault();
    // The drawable tests for a denial in every frame, so an answer that arrives after this start
    // still hides the switch.
    if (LocalNotificationMgr* notifications = LocalNotificationMgr::getSingleton()) notifications->refreshSettings();
}

void OptionsMenu::stop() {
    removeControllerListener();
    MetaMenu::stop();
    m_drawable->stop();
    m_prompt->stop();
}

bool OptionsMenu::isStopped() { return m_drawable->isStopped(); }

// The prompt exists from construction on, so a drawable without a popup (null) never matches.
bool OptionsMenu::isPromptUp() { return m_drawable->getPopup() == m_prompt.get(); }

int32_t OptionsMenu::execute(int64_t dt) {
    // While the prompt is up it alone runs.
    m_drawable->execute(dt);
    if (isPromptUp()) return -1;
    InputMgr* input = InputMgr::getSingleton();
    // The back input is asked for last, only when input is enabled and the screen is running.
    // Disabling the buttons then keeps a click from adding a second request to this one.
    if (input && input->isInputEnabled() && !m_drawable->isStopped() && MenuUtils::takeBackInput(m_drawable->getBack())) {
        disableButtons();
        m_backRequested = true;
    }
    return -1;
}

void OptionsMenu::paint(Graphic* graphic) {
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
}

void OptionsMenu::rebuildDrawable() {
    MetaMenu::rebuildDrawable();
    // Both states are read before anything is torn down, because the new drawable starts out
    // neither running nor holding the popup.
    const bool running = isActive(); // the menu itself runs between its start and stop
    const bool promptUp = isPromptUp();
    if (running) m_drawable->stop();
    // Only a menu that was really loaded is unloaded here, and only then is the new drawable
    // loaded below; a deferred one stays deferred until start.
    const bool loaded = !m_loadState.isDeferred() && m_loadState.beginUnload();
    if (loaded) m_drawable->unload();
    buildDrawable();
    if (loaded && m_loadState.beginLoad()) m_drawable->load();
    if (running) {
        m_drawable->start();
        // The prompt itself survives the rebuild with its text and stage, so the player goes on at
        // the same question.
        if (promptUp) m_drawable->showPopup(m_prompt.get());
    }
    focusDefault();
}

void OptionsMenu::disableButtons() { m_drawable->setButtonsEnabled(false); }

void OptionsMenu::focusDefault() {
    if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
        m_prompt->updateFocus(false);
        return;
    }
    if (isPromptUp()) m_prompt->updateFocus(true);
    else m_drawable->setFocus(m_drawable->getBack());
}

void OptionsMenu::flipSound(bool music) {
    CheckBoxButton* box = music ? m_drawable->getMusicSwitch() : m_drawable->getSoundSwitch();
    if (box) box->toggle();
    SaveGame& save = SaveGame::get();
    // A reference into the settings, so the flip below changes what is saved. The flag means
    // "disabled" while a tick means "on": with music playing it is false, a click makes it true,
    // and the category volume becomes 0. Box and flag are flipped separately and stay opposite
    // only because the drawable's start brought them in line.
    bool& disabled = music ? save.getSettings().m_isMusicDisabled : save.getSettings().m_isSFXDisabled;
    disabled = !disabled;
    if (AudioMgr* audio = AudioMgr::getSingleton())
        audio->setCategoryVolume(music ? kAudioCategoryMusic : kAudioCategorySfx, disabled ? 0.0f : 1.0f);
    save.saveSettings(true);
}

void OptionsMenu::flipNotifications() {
    if (CheckBoxButton* box = m_drawable->getNotificationsSwitch()) box->toggle();
    SaveGame& save = SaveGame::get();
    SaveSettings& settings = save.getSettings();
    settings.m_isNotificationsDisabled = !settings.m_isNotificationsDisabled;
    // The system is asked once: the first time they are turned on after the game's own question.
    if (!settings.m_isNotificationsDisabled && settings.m_hasSeenCustomNotificationPrompt &&
        !settings.m_hasSeenSystemNotificationPrompt) {
        // Marked before the request and saved with the switch below, so turning notifications off
        // and on again does not ask the system twice.
        settings.m_hasSeenSystemNotificationPrompt = true;
        if (LocalNotificationMgr* notifications = LocalNotificationMgr::getSingleton())
            notifications->requestAuthorization();
    }
    save.saveSettings(true);
}

void OptionsMenu::resetSlot() {
    // A slot that could not be erased stays as it was; the screen stays too.
    if (SaveGame::get().eraseSlot()) setFlag(kTitleFlag);
    else printText("[options] the current save slot could not be deleted\n");
}

void OptionsMenu::answerPrompt(bool yes) {
    AskWarningPopup& prompt = *m_prompt;
    // The stages run (0,0), (1,0), (1,1). Yes, No, Yes passes through all three and erases the
    // slot; No at the first question, Yes at the second or No at the third goes back to (0,0) and
    // closes the prompt. Each further question stops and starts the same prompt with a new text.
    if (m_stage1 == 0) {
        if (yes) {
            // The reverse question: Yes here keeps the slot.
            m_stage1 = 1;
            setPromptText(prompt, kDeleteReverse);
            prompt.stop();
            prompt.start();
        } else {
            m_stage1 = 0;
            m_stage2 = 0;
            prompt.stop();
        }
    } else if (m_stage2 == 0) {
        if (yes) {
            m_stage1 = 0;
            prompt.stop();
        } else {
            prompt.stop();
            m_stage2 = 1;
            setPromptText(prompt, kDeleteLast);
            prompt.start();
        }
    } else {
        m_stage1 = 0;
        m_stage2 = 0;
        prompt.stop();
        if (yes) resetSlot();
    }
    // The prompt is up until its closing ends; the focus goes where it will be needed.
    if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
        prompt.updateFocus(false);
    } else if (prompt.isStopped()) {
        m_drawable->setFocus(m_drawable->getBack());
    } else {
        prompt.updateFocus(true);
    }
}

void OptionsMenu::openLink(const char* link) { MenuUtils::openWebLink(link); }

void OptionsMenu::buttonClickFinished(Button* button) {
    // Getters return null for buttons the layout lacks, so a null click would match the first
    // missing one and run its action.
    if (!button) return;
    OptionsMenuDrawable& d = *m_drawable;
    if (button == m_prompt->getYesButton() || button == m_prompt->getNoButton()) {
        answerPrompt(button == m_prompt->getYesButton());
        return;
    }
    // Branches that leave the screen disable the buttons; the switches and links leave them
    // enabled, since the player stays here.
    if (button == d.getBack()) {
        m_backRequested = true;
        disableButtons();
    } else if (button == d.getCredits()) {
        setFlag(kCreditsFlag);
        disableButtons();
    } else if (button == d.getLanguage()) {
        setFlag(kLanguageFlag);
        disableButtons();
    } else if (button == d.getWhatsNew()) {
        setFlag(kWhatsNewFlag);
        disableButtons();
    } else if (button == d.getTutorial()) {
        setFlag(kTutorialFlag);
        disableButtons();
    } else if (button == d.getMusicSwitch()) {
        flipSound(true);
    } else if (button == d.getSoundSwitch()) {
        flipSound(false);
    } else if (button == d.getNotificationsSwitch()) {
        flipNotifications();
    } else if (button == d.getTerms()) {
        openLink(MenuUtils::getTermsLink());
    } else if (button == d.getPrivacy()) {
        openLink(MenuUtils::getPrivacyLink());
    } else if (button == d.getSupport()) {
        openLink(MenuUtils::getSupportLink());
    } else if (button == d.getDelete()) {
        // Set before the prompt is shown, so that its first answer already arrives in
        // buttonClickFinished.
        m_prompt->setHandler(this);
        if (MenuUtils::MyTextLabel* title = m_prompt->getTitle()) title->setTextKey(kDeleteTitle);
        setPromptText(*m_prompt, kDeleteText);
        m_drawable->showPopup(m_prompt.get());
        focusDefault();
    }
}

void OptionsMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        Button* focus = isPromptUp() ? m_prompt->getNavigator()->getFocus() : m_drawable->getNavigator()->getFocus();
        if (!focus) focusDefault();
    } else if (!isAnyDeviceConnected()) {
        // Reached only when no device is left; unplugging one of two controllers changes nothing.
        // Both focuses are cleared, whichever of screen and prompt is in front.
        m_drawable->clearFocus();
        m_prompt->updateFocus(false);
    }
}
