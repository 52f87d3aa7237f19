/*
 * Turns a ranking into a state of one bundle: setBadge keeps the ranking and drives the view,
 * while paint works the state out again from the kept ranking.
 */
#include "game/meta/Badge2DMenuSlot.h"

#include "game/meta/LeagueMedalIndex.h"

using namespace Kesto;

Badge2DMenuSlot::Badge2DMenuSlot() {
    registerHashedName(kLayout, "badges_bun");
    setDrawable(kLayout);
}

void Badge2DMenuSlot::setBadge(const LeagueRanking& ranking) {
    m_ranking = ranking;
    GameElement* view = getElement();
    const int32_t state = LeagueMedalIndex::badgeState(ranking);
    if (state < 0) {
        if (view) view->stopNow();
        return;
    }
    if (!view) return;
    // An earlier ranking without a badge may have stopped the view.
    if (view->isStopped()) view->start();
    view->setState(state);
}

void Badge2DMenuSlot::start() {
    setActive(true);
    GameElementWrapper::start();
}

void Badge2DMenuSlot::stop() {
    setActive(false);
    GameElementWrapper::stopNow();
}

void Badge2DMenuSlot::paint(Graphic* graphic) {
    if (LeagueMedalIndex::badgeState(m_ranking) < 0) return;
    GameElementWrapper::paint(graphic);
}
