/*
 * Shows the current gift's progress on a gauge that createElement() binds and start() sets. The
 * stored count is first brought down to the limit, so the gauge and the skin data agree.
 */
#include "game/meta/MainMenuButtonSkinPlayerWeeklyGiftDrawable.h"

#include "engine/core/log/Log.h"
#include "game/playerdata/SkinMgr.h"

#include <algorithm>

using namespace Kesto;

namespace {
constexpr const char* kGaugeElement = "WeeklyGift_gauge_bun";
} // namespace

int32_t MainMenuButtonSkinPlayerWeeklyGiftDrawable::gaugeStateOf(const SkinPlayerInProgress& gift) {
    const uint32_t games = std::min(gift.m_progression, SkinMgr::kGamesToUnlock);
    // The claim time counts only with a full count: 5 games give 5 whatever the time, while 9 are
    // cut to 7 and give 8 if claimed, else 7.
    if (games == SkinMgr::kGamesToUnlock && gift.m_timestampClaimedUTC != 0) return kClaimedState;
    return static_cast<int32_t>(games);
}

void MainMenuButtonSkinPlayerWeeklyGiftDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MyDynamicDrawableButton::createElement(drawable, elementNameHash, out);
    if (!out) bindNamedComponent(elementNameHash, drawable, kGaugeElement, m_gauge, out);
}

void MainMenuButtonSkinPlayerWeeklyGiftDrawable::start() {
    MyDynamicDrawableButton::start();
    SkinMgr& skins = SkinMgr::get();
    SkinPlayerInProgress& gift = skins.getCurrentGift();
    // Only a count that has to be lowered is written back through the reference, so an ordinary
    // start saves nothing.
    if (gift.m_progression > SkinMgr::kGamesToUnlock) {
        gift.m_progression = SkinMgr::kGamesToUnlock;
        // A failed write keeps the count in memory; the next save writes it.
        if (!skins.save()) printText("[skins] the weekly gift's count could not be saved; it is kept until the next save\n");
    }
    if (m_gauge) m_gauge->setState(gaugeStateOf(gift));
}
