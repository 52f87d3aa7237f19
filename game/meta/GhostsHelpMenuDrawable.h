#pragma once
// The layout of a help slideshow: page title, list, dots and buttons (see GhostsHelpMenu.h).

#include "engine/ui/Button.h"
#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/GhostsHelpMenuButtonCardDrawable.h"
#include "game/meta/GhostsHelpMenuDotDrawable.h"
#include "game/meta/GhostsHelpMenuScrollContainer.h"
#include "game/meta/HelpSlideshowMember.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

// The slideshow list: it follows the focus only while a card has it (the buttons below the list
// leave it where it is).
class SlideshowList : public Kesto::ButtonsScrollableMenu {
public:
    SlideshowList(const Kesto::AARectangle& rectangle, Kesto::GameElement* content)
        : Kesto::ButtonsScrollableMenu(rectangle, content, nullptr, kAxisHorizontal, kAlignCentreX | kAlignCentreY) {}

    void setFollowed(Kesto::ButtonsNavigator* navigator, std::vector<Kesto::Button*> buttons) {
        m_owner = navigator;
        m_cards = std::move(buttons);
    }
    void paint(Kesto::Graphic* graphic) override {
        Kesto::ButtonsScrollableMenu::paint(graphic);
        Kesto::Button* focus = m_owner ? m_owner->getFocus() : nullptr;
        if (!focus || focus == m_followed) return;
        m_followed = focus;
        if (std::find(m_cards.begin(), m_cards.end(), focus) == m_cards.end()) return;
        const float at = focus->getScreenPosition().x - getContentOrigin().x;
        scrollAxesTo(kAxisHorizontal, getAxisContentOffset(kAxisHorizontal, at, 0.5f));
    }
    void start() override {
        Kesto::ButtonsScrollableMenu::start();
        m_followed = nullptr;
    }

private:
    Kesto::ButtonsNavigator* m_owner = nullptr;
    Kesto::Button* m_followed = nullptr;
    std::vector<Kesto::Button*> m_cards;
};

class GhostsHelpMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr float kViewHalfWidth = 400.0f;
    static constexpr float kViewHalfHeight = 200.0f;

    GhostsHelpMenuDrawable(const HelpSlideshowMember& member, Kesto::ButtonListener* owner);
    ~GhostsHelpMenuDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Every button enabled, the page title, the list's bar off, then the one shown of "BT Back" and
    // "BT_Next".
    void start() override;
    // "BT Back" and "BT_Next" only.
    void setButtonsEnabled(bool enabled) override;
    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;

    const HelpSlideshowMember& getMember() const { return m_member; }
    GhostsHelpMenuScrollContainer* getContainer() const { return m_container.get(); }
    Kesto::ButtonsScrollableMenu* getList() const { return m_list; }
    GhostsHelpMenuDotDrawable* getFirstDot() const { return m_firstDot; }
    MenuUtils::MyButton* getBackButtonOf() const { return m_back; }
    MenuUtils::MyButton* getNextButton() const { return m_next; }
    GhostsHelpMenuButtonCardDrawable* getFirstCard() const { return m_firstCard; }
    MenuUtils::MyTextLabel* getPageTitle() const { return m_pageTitle; }
    void setShowsBackButton(bool shows) { m_showsBack = shows; }
    bool showsBackButton() const { return m_showsBack; }

private:
    const HelpSlideshowMember& m_member;
    std::unique_ptr<GhostsHelpMenuScrollContainer> m_container;
    Kesto::ButtonsScrollableMenu* m_list = nullptr;          // owned by the layout's view
    GhostsHelpMenuDotDrawable* m_firstDot = nullptr;         // owned by the layout's view
    MenuUtils::MyButton* m_back = nullptr;                   // owned by the layout's view
    MenuUtils::MyButton* m_next = nullptr;                   // owned by the layout's view
    GhostsHelpMenuButtonCardDrawable* m_firstCard = nullptr; // owned by the slideshow's view
    MenuUtils::MyTextLabel* m_pageTitle = nullptr;           // owned by the layout's view
    bool m_showsBack = true;
};
