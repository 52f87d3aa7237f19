/*
 * Drives the language screen: it owns the drawable, passes it time and input, and turns clicks
 * into a language change. A click sets the text manager's language first, then moves the
 * selection, raises the changed flag and saves the settings. Leaving is only a request: m_finished
 * is set and the menu keeps running until the meta state acts on it. The drawable is replaced on a
 * rebuild, so a pointer to it or to its buttons must not be kept across one.
 */
#include "game/meta/LanguageMenu.h"

#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/menus/MenuInput.h"
#include "game/meta/LanguageMenuDrawable.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"

using namespace Kesto;

LanguageMenu::LanguageMenu() : MetaMenu("LanguageMenu") { buildDrawable(); }

LanguageMenu::~LanguageMenu() {
    removeControllerListener();
    deleteDrawable();
}

void LanguageMenu::buildDrawable() {
    // The suspension lasts until the end of the function, so it covers the whole construction, in
    // which the text views are made.
    ScopedTextViewSuspension suspended;
    m_drawable = std::make_unique<LanguageMenuDrawable>(this);
}

void LanguageMenu::deleteDrawable() {
    ScopedTextViewSuspension suspended;
    m_drawable.reset();
}

void LanguageMenu::removeControllerListener() {
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void LanguageMenu::load() {
    if (m_loadState.beginLoad()) m_drawable->load();
}

void LanguageMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
}

void LanguageMenu::clearRequests() {
    MetaMenu::clearRequests();
    clearFlag(kLanguageChangedFlag);
    m_backLinkRefreshed = false;
}

void LanguageMenu::focusBackIfConnected() {
    if (isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getBack());
    else m_drawable->clearFocus();
}

void LanguageMenu::start() {
    // A load that was deferred is made up here, before the drawable starts and works on its texts.
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removed before it is added, so that a second start without a stop between still leaves
        // one registration.
        input->removeListener(this);
        input->addListener(this);
    }
    focusBackIfConnected();
}

void LanguageMenu::stop() {
    removeControllerListener();
    MetaMenu::stop();
    m_drawable->stop();
}

bool LanguageMenu::isStopped() { return m_drawable->isStopped(); }

int32_t LanguageMenu::execute(int64_t dt) {
    LanguageMenuDrawable& d = *m_drawable;
    d.execute(dt);
    // The back input works whether or not the input manager takes input, and leaves the buttons
    // as they are.
    if (!d.isStopped() && MenuUtils::takeBackInput(d.getBack())) {
        m_finished = true;
        d.clearFocus();
    }
    Button* focus = d.getNavigator()->getFocus();
    // The links are rebuilt once per arrival on the back button, not every frame. Example: focus
    // on index 2 ("BT Lang03") stores that button as the target and lowers the flag; when the back
    // button is focused next, its right link is rebuilt to lead to "BT Lang03".
    if (focus && focus == d.getBack() && !m_backLinkRefreshed) {
        d.linkNavigation();
        m_backLinkRefreshed = true;
    }
    const int32_t index = d.indexOf(focus);
    if (index >= 0 && index % 2 == 0) {
        // A button of the left column (odd numbers) is where the back button's right link leads.
        d.setBackLinkTarget(d.getLanguageButton(index));
        m_backLinkRefreshed = false;
    }
    return -1;
}

void LanguageMenu::paint(Graphic* graphic) {
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
}

void LanguageMenu::rebuildDrawable() {
    MetaMenu::rebuildDrawable();
    const bool running = isActive(); // the menu itself runs between its start and stop
    if (running) m_drawable->stop();
    // Remembered because the new drawable must end in the state of the old one: it is loaded only
    // if the old one was, and started only if the menu was running.
    const bool loaded = !m_loadState.isDeferred() && m_loadState.beginUnload();
    if (loaded) m_drawable->unload();
    deleteDrawable();
    buildDrawable();
    if (loaded && m_loadState.beginLoad()) m_drawable->load();
    if (running) m_drawable->start();
    focusBackIfConnected();
}

void LanguageMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    LanguageMenuDrawable& d = *m_drawable;
    if (button == d.getBack()) {
        m_finished = true;
        button->stopNow();
        return;
    }
    const int32_t index = d.indexOf(button);
    if (index < 0) return;
    // The button index is also the index into the id table: index 4 ("BT Lang05") gives kGerman.
    // The range was checked by indexOf, which returns -1 for a foreign button.
    const int32_t language = LanguageMenuDrawable::kLanguageIds[static_cast<size_t>(index)];
    if (TextMgr* texts = TextMgr::getSingleton()) {
        texts->lockTexts();
        texts->setLanguage(language);
        texts->unlockTexts();
    }
    d.select(index);
    setFlag(kLanguageChangedFlag);
    SaveGame& save = SaveGame::get();
    save.getSettings().m_language = language;
    save.saveSettings(true);
}

void LanguageMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        // A focus that already exists is kept, so connecting another controller does not pull the
        // player back to the back button.
        if (!m_drawable->getNavigator()->getFocus()) m_drawable->setFocus(m_drawable->getBack());
    } else if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
    }
}
