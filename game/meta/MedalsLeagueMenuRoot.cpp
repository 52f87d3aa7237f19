/*
 * Hosts the league drawable: building the layout reaches createElement(), which makes the drawable
 * with getOwner() as its listener.
 */
#include "game/meta/MedalsLeagueMenuRoot.h"

#include "engine/core/log/Log.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/meta/MedalsLeagueMenuDrawable.h"

using namespace Kesto;

MedalsLeagueMenuRoot::MedalsLeagueMenuRoot(ButtonListener* listener) : MenuScreenDrawable(listener) {
    registerHashedName(kLayout, "MENU_League_ROOT");
    // The drawable registers this name itself, but only in its constructor, which runs during the
    // build below.
    registerHashedName(MedalsLeagueMenuDrawable::kLayout, "MENU_League");
    buildLayout(kLayout);
}

void MedalsLeagueMenuRoot::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    if (elementNameHash != MedalsLeagueMenuDrawable::kLayout) return;
    if (m_league) {
        out = new DrawableMultiComponent(m_league);
        return;
    }
    m_league = new MedalsLeagueMenuDrawable(getOwner());
    printText("[league] Menu found\n");
    out = m_league;
}
