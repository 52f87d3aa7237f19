#pragma once
// The language screen: the fifteen languages of the game, each button naming its language in that
// language. A click switches the text manager to the language at once, stores it in the current
// slot's settings (saved with the progression) and raises kLanguageChangedFlag, even for the
// language already chosen; the meta state then reloads the registered texts. The back button and
// the back input raise m_finished (the back request), which returns to m_returnState.
//
// Its drawable is built and deleted with the text-view registry suspended, so that a global reload
// of the texts leaves each button in its own language.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/meta/MetaMenu.h"

#include <memory>

class LanguageMenuDrawable;

class LanguageMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    LanguageMenu();
    ~LanguageMenu() override;

    // The drawable's load, then the language texts laid out in their languages.
    void load() override;
    void unload() override;
    // The drawable started, the requests cleared, the back button focused while a controller is
    // connected.
    void start() override;
    void stop() override;
    bool isStopped() override;
    // The drawable (its navigator first), the back input, then the back button's right link kept
    // leading to the last focused button of the left column; always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void clearRequests() override;
    // On a change of screen resolution the drawable is built again as by the constructor, loaded
    // with its language texts and started again when it ran.
    void rebuildDrawable() override;

    void buttonClickFinished(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

    LanguageMenuDrawable* getDrawable() const { return m_drawable.get(); }

private:
    void removeControllerListener();
    void buildDrawable();
    void deleteDrawable();
    void focusBackIfConnected();

    std::unique_ptr<LanguageMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
    bool m_backLinkRefreshed = false;
};
