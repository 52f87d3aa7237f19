/*
 * Builds the menu foreground's two banners as layout parts are created, and starts or stops each
 * by a remembered choice. createElement fills the banner pointers; start and setBannersVisible
 * then act on them through apply. A choice made before its banner exists is only stored, and takes
 * effect at a later start.
 */
#include "game/meta/MenuFG.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/meta/RoomInfoCartridge.h"
#include "game/meta/WifiInfoCartridge.h"

using namespace Kesto;

namespace {

uint32_t nameHashOf(Drawable* drawable) {
    return drawable && !drawable->getName().empty() ? HashedName(drawable->getName().c_str()).value : 0u;
}

// The banner the first time (the layout holds it from then on), a wrapper around it later.
template <class Banner>
void bindBanner(Drawable* drawable, Banner*& banner, GameElement*& out) {
    if (banner) {
        // The wrapper refers to the banner already made, so one object keeps receiving the
        // transport and the visibility choice.
        out = new DrawableMultiComponent(banner);
        return;
    }
    banner = new Banner(nameHashOf(drawable));
    out = banner;
}

void apply(GameElement* banner, bool shown) {
    if (!banner) return;
    if (shown) {
        banner->start();
    } else {
        banner->stop();
    }
}

} // namespace

MenuFG::MenuFG(uint32_t layoutNameHash) {
    m_roomShown = m_wifiShown = false;
    m_roomBanner = nullptr;
    m_wifiBanner = nullptr;
    // Comes last: clearing the pointers after it would lose any banner bound during the call.
    setDrawable(layoutNameHash);
}

void MenuFG::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == djb2Hash("RoomInfoCartridge")) {
        bindBanner(drawable, m_roomBanner, out);
        // Covers a transport set before the banner existed; null until setComMgr is called.
        m_roomBanner->setComMgr(m_transport);
    } else if (elementNameHash == djb2Hash("WifiInfoCartridge")) {
        bindBanner(drawable, m_wifiBanner, out);
    }
}

void MenuFG::start() {
    DynamicDrawableView::start();
    // Follows the layout's start, so a banner switched off ends up stopped.
    apply(m_roomBanner, m_roomShown);
    apply(m_wifiBanner, m_wifiShown);
}

int32_t MenuFG::execute(int64_t dt) { return DynamicDrawableView::execute(dt); }

void MenuFG::setComMgr(ComMgr* transport) {
    m_transport = transport;
    if (m_roomBanner) m_roomBanner->setComMgr(transport);
}

void MenuFG::setBannersVisible(bool room, bool wifi) {
    // An unchanged choice must not restart a running banner.
    if (room != m_roomShown) {
        m_roomShown = room;
        apply(m_roomBanner, room);
    }
    if (wifi != m_wifiShown) {
        m_wifiShown = wifi;
        apply(m_wifiBanner, wifi);
    }
}
