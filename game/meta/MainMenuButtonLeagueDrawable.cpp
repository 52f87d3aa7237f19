/*
 * Fills the button's "bundle" element with a league badge while the layout is built, and gives
 * that badge the current ranking at each start.
 */
#include "game/meta/MainMenuButtonLeagueDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/playerdata/SaveGame.h"

using namespace Kesto;

namespace {
const HashedName kBadgeElement("bundle");
} // namespace

void MainMenuButtonLeagueDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MyDynamicDrawableButton::createElement(drawable, elementNameHash, out);
    // The base class gets the first chance at the element, and what it has built is kept.
    if (out || elementNameHash != kBadgeElement.value) return;
    // One badge serves repeated builds, so m_badge stays the one that start() updates.
    if (m_badge) {
        out = new DrawableMultiComponent(m_badge);
        return;
    }
    m_badge = new Badge2DMenuSlot();
    out = m_badge;
}

void MainMenuButtonLeagueDrawable::start() {
    MyDynamicDrawableButton::start();
    if (m_badge) m_badge->setBadge(SaveGame::get().getLeagueMgr().getCurrentRanking());
}
