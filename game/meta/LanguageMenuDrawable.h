#pragma once
// The language screen's layout ("MENU_Language_set"): the title, the back button and a vertically
// scrolling list ("language_buttons") of the fifteen language buttons "BT Lang01" to "BT Lang15",
// odd numbers in the left column, even ones in the right, "BT Lang15" alone in the last row. Each
// button shows the name of its language in that language and in that language's fonts; its
// element state is 1 while it is the selected language, else 0.
//
// The drawable is built with the text-view registry suspended (by its menu): a global reload of
// the texts never reaches its views, which it sets itself.

#include "game/menus/MenuScreenDrawable.h"

#include <array>
#include <cstdint>

namespace Kesto {
class ButtonsScrollableMenu;
} // namespace Kesto

class LanguageMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr int32_t kButtonCount = 15;
    // The language id of each button, "BT Lang01" first.
    static const std::array<int32_t, kButtonCount> kLanguageIds;
    // The button of a language id: 0 to 14; the button of English for an id of no button.
    static int32_t buttonOfLanguage(int32_t language);

    explicit LanguageMenuDrawable(Kesto::ButtonListener* owner);
    // The list's content goes after the layout that holds the list.
    ~LanguageMenuDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    Kesto::Button* getBackButton() override;

    // The layout and its texts loaded, then each language button's text laid out in its own
    // language.
    void load() override;
    // The layout started; the title in the current language; the current language's button
    // selected (state 1, the others 0); the back link target back to "BT Lang01"; the list
    // scrolled to an eighth of its range.
    void start() override;

    // Each language button's text made again in its own language (its fonts taken while that
    // language is the text manager's), the current language kept.
    void layOutLanguageTexts();
    // The focus links; the back button's right link leads to the back link target.
    void linkNavigation();
    // The selected button goes to state 0, the button i to state 1 and becomes the selected one.
    void select(int32_t index);

    MenuUtils::MyButton* getBack() const { return m_back; }
    MenuUtils::MyButton* getLanguageButton(int32_t index) const;
    // The index (0 to 14) of a language button, -1 for another button.
    int32_t indexOf(const Kesto::Button* button) const;
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    Kesto::ButtonsScrollableMenu* getList() const { return m_list; }
    MenuUtils::MyButton* getSelected() const { return m_selected; }
    MenuUtils::MyButton* getBackLinkTarget() const { return m_backTarget; }
    void setBackLinkTarget(MenuUtils::MyButton* button) { m_backTarget = button; }

private:
    MenuUtils::MyButton* m_back = nullptr;
    std::array<MenuUtils::MyButton*, kButtonCount> m_languages{};
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyButton* m_selected = nullptr;
    MenuUtils::MyButton* m_backTarget = nullptr;
    Kesto::ButtonsScrollableMenu* m_list = nullptr; // owned by the layout
    Kesto::GameElement* m_listContent = nullptr;    // owned
};
