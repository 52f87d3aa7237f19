#pragma once
// The league screen's frame, layout "MENU_League_ROOT": its one element "MENU_League" becomes the
// screen's drawable (MedalsLeagueMenuDrawable), made on the first build of the layout and wrapped
// on every later one.

#include "engine/core/hash/HashedName.h"
#include "game/menus/MenuScreenDrawable.h"

class MedalsLeagueMenuDrawable;

class MedalsLeagueMenuRoot : public MenuScreenDrawable {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("MENU_League_ROOT");

    // The listener receives the clicks of the drawable's buttons.
    explicit MedalsLeagueMenuRoot(Kesto::ButtonListener* listener);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Null when the layout lacks "MENU_League".
    MedalsLeagueMenuDrawable* getLeague() const { return m_league; }

private:
    MedalsLeagueMenuDrawable* m_league = nullptr; // held by the layout
};
