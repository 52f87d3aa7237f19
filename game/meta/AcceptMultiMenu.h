#pragma once
// The multiplayer notice: a title, a description and two buttons, accept and refuse. Either button
// closes the notice (m_accepted, read by the meta state, which then shows the main menu); which
// answer was given is not kept. The accept button has the focus from the start.

#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <memory>

class AcceptMultiMenuDrawable : public MenuScreenDrawable {
public:
    // Shows "MENU_AcceptMulti" with the owner as the buttons' listener and lays out its elements.
    explicit AcceptMultiMenuDrawable(Kesto::ButtonListener* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    Kesto::Button* getDefaultButton() override;
    // The layout started and its four texts set again.
    void start() override;

    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getDescription() const { return m_description; }
    MenuUtils::MyButton* getAcceptButton() const { return m_accept; }
    MenuUtils::MyButton* getRefuseButton() const { return m_refuse; }

private:
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_description = nullptr;
    MenuUtils::MyButton* m_accept = nullptr;
    MenuUtils::MyButton* m_refuse = nullptr;
};

class AcceptMultiMenu : public MetaMenu, public Kesto::ButtonListener {
public:
    AcceptMultiMenu();
    ~AcceptMultiMenu() override;

    void load() override;
    void unload() override;
    // The drawable started, m_accepted cleared, the focus on the accept button (none without it).
    void start() override;
    void stop() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // Accept or refuse: m_accepted and the clicked button stopped at once; any other: nothing.
    void buttonClickFinished(Kesto::Button* button) override;

    AcceptMultiMenuDrawable* getDrawable() const { return m_drawable.get(); }

private:
    std::unique_ptr<AcceptMultiMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
};
