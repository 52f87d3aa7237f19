#pragma once
// The league history's layout "MENU_LeagueHistory": the title ("Title"), the back button
// ("BT Back") and the horizontal list of league cards ("League List") over the card container,
// with its scroll bar ("scrollbar_center", "scrollbar_left", "scrollbar_right").

#include "engine/core/hash/HashedName.h"
#include "game/menus/MenuScreenDrawable.h"

#include <memory>

namespace Kesto {
class ButtonsScrollableMenu;
}
class LeagueHistoryMenuScrollContainer;

class LeagueHistoryMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("MENU_LeagueHistory");
    static constexpr float kListHalfWidth = 600.0f;
    static constexpr float kListHalfHeight = 400.0f;

    explicit LeagueHistoryMenuDrawable(Kesto::ButtonListener* listener);
    ~LeagueHistoryMenuDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // "BT Back" enabled and the title set.
    void start() override;
    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;

    MenuUtils::MyButton* getBack() const { return m_back; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    LeagueHistoryMenuScrollContainer* getContainer() const { return m_container.get(); }
    // Null when the layout lacks "League List".
    Kesto::ButtonsScrollableMenu* getList() const { return m_list; }

private:
    std::unique_ptr<LeagueHistoryMenuScrollContainer> m_container;
    MenuUtils::MyButton* m_back = nullptr;          // held by the layout
    MenuUtils::MyTextLabel* m_title = nullptr;      // held by the layout
    Kesto::ButtonsScrollableMenu* m_list = nullptr; // held by the layout
};
