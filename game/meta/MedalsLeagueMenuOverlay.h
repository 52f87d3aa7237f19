#pragma once
// The league screen's promotion overlay, layout "MENU_League_overlay": its label "text" reads
// "STR_UI_LEAGUE_PROMOTED" from each start; the layout's own states time how long it shows.

#include "engine/core/hash/HashedName.h"
#include "game/menus/MenuScreenDrawable.h"

class MedalsLeagueMenuOverlay : public MenuScreenDrawable {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("MENU_League_overlay");

    explicit MedalsLeagueMenuOverlay(Kesto::ButtonListener* listener);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    // True once its layout has played out (and without a layout).
    bool isFinished() override;

    MenuUtils::MyTextLabel* getText() const { return m_text; }

private:
    MenuUtils::MyTextLabel* m_text = nullptr; // held by the layout
};
