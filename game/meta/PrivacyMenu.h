#pragma once
// The terms screen shown once per save slot before its first party or battle-arena game: a title,
// a description, the accept button and two buttons that open the terms of use and the privacy
// policy in the browser. Accepting sets m_accepted (read by the meta state, which then goes on to
// the game named by m_nextOnlineMode) and stores the acceptance in the current slot's progression,
// saved with a fresh stamp. There is no back input: the only way on is the accept button.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <memory>

class PrivacyMenuDrawable : public MenuScreenDrawable {
public:
    // Shows "MENU_Privacy" with the owner as the buttons' listener and lays out its elements.
    explicit PrivacyMenuDrawable(Kesto::ButtonListener* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    Kesto::Button* getDefaultButton() override;
    // The layout started, its texts set, and the link buttons shown (the link labels hidden) where
    // links can be opened, the labels shown with the links as text otherwise.
    void start() override;

    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getDescription() const { return m_description; }
    MenuUtils::MyButton* getAcceptButton() const { return m_accept; }
    MenuUtils::MyButton* getPrivacyButton() const { return m_privacyButton; }
    MenuUtils::MyButton* getTermsButton() const { return m_termsButton; }
    MenuUtils::MyTextLabel* getPrivacyLabel() const { return m_privacyLabel; }
    MenuUtils::MyTextLabel* getTermsLabel() const { return m_termsLabel; }

private:
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_description = nullptr;
    MenuUtils::MyButton* m_accept = nullptr;
    MenuUtils::MyButton* m_privacyButton = nullptr;
    MenuUtils::MyButton* m_termsButton = nullptr;
    MenuUtils::MyTextLabel* m_privacyLabel = nullptr;
    MenuUtils::MyTextLabel* m_termsLabel = nullptr;
};

class PrivacyMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    PrivacyMenu();
    // Leaves the input manager's listeners, then deletes the drawable.
    ~PrivacyMenu() override;

    void load() override;
    void unload() override;
    // The drawable started, m_accepted cleared, the menu listening to controller changes and the
    // accept button focused while a controller is connected.
    void start() override;
    // Stops listening, stops the drawable, clears m_accepted.
    void stop() override;
    bool isStopped() override;
    // The drawable runs (its navigator first); always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // Accept: m_accepted, the slot's acceptance saved, the button stopped. Terms and privacy: their
    // link opened in the browser (an address that cannot be opened is logged and changes nothing).
    void buttonClickFinished(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    // A connection keeps the focus or gives it to the accept button; losing the last controller
    // clears it.
    void onControllerConnection(int32_t device, bool connected) override;

    PrivacyMenuDrawable* getDrawable() const { return m_drawable.get(); }

private:
    void removeControllerListener();
    static void openLink(const char* link);

    std::unique_ptr<PrivacyMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
};
