/*
 * Plays the league screen as a sequence of phases that execute() moves along, at most one per
 * step. start() shows the ranking and victories last displayed, not the current ones, so that the
 * change since then can be animated. Phase 0 waits for the screen to settle; without a promotion
 * it goes straight to the resting phase 5. A promotion passes through 1 (gauge fills), 2 (new
 * badge), 3 (overlay text) and 4 (gauge refills) before 5. The model's displayed state is recorded
 * on reaching phase 5.
 */
#include "game/meta/MedalsLeagueMenu.h"

#include "engine/graphics/Graphic.h"
#include "game/menus/MenuInput.h"
#include "game/meta/LeagueNextMedalGauge.h"
#include "game/meta/MedalsLeagueMenuDrawable.h"
#include "game/meta/MedalsLeagueMenuOverlay.h"
#include "game/meta/MedalsLeagueMenuRoot.h"
#include "game/meta/MedalsLeagueMenuSlots.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>
#include <limits>

using namespace Kesto;

namespace {

// The gauge view's states: 2 at LEGENDARY 1 or above from the start, 1 while it becomes so.
constexpr int32_t kGaugeLegendaryState = 2;
constexpr int32_t kGaugeBecomingLegendaryState = 1;
const LeagueRanking kLegendaryOne(LeagueRanking::LEGENDARY, 1);
const LeagueRanking kEmptyRanking(LeagueRanking::NONE, 0);

LeagueMgr& league() { return SaveGame::get().getLeagueMgr(); }

// The ranking after r, or the empty ranking past LEGENDARY 1.
LeagueRanking nextMedalOf(const LeagueRanking& r) {
    const LeagueRanking next = r.next();
    return next.isAbove(kLegendaryOne) ? kEmptyRanking : next;
}

int32_t clampToInt(uint64_t n) {
    // Without the limit a count above 2147483647 would not fit the signed result.
    return static_cast<int32_t>(std::min<uint64_t>(n, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

} // namespace

MedalsLeagueMenu::MedalsLeagueMenu()
    : MetaMenu("MedalsLeagueMenu"), m_root(std::make_unique<MedalsLeagueMenuRoot>(this)),
      m_overlay(std::make_unique<MedalsLeagueMenuOverlay>(this)) {}

MedalsLeagueMenu::~MedalsLeagueMenu() {
    // The contents are unloaded while the root and overlay still exist; the class is named because
    // a destructor does not dispatch to a derived override.
    if (m_loaded) MedalsLeagueMenu::unload();
    m_overlay.reset();
    m_root.reset();
}

MedalsLeagueMenuDrawable* MedalsLeagueMenu::getDrawable() const { return m_root ? m_root->getLeague() : nullptr; }

float MedalsLeagueMenu::fraction(uint64_t value, uint64_t total) {
    // A ranking that needs no victories counts as full, which also avoids dividing by zero.
    // Otherwise 3 of 4 gives 0.75 and 9 of 4 is cut to 1.
    if (total == 0) return 1.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(value) / static_cast<double>(total)));
}

int32_t MedalsLeagueMenu::newVictories(uint64_t current, uint64_t last) {
    // Compared before subtracting, because the unsigned difference would wrap: 12 after 9 gives 3,
    // while 2 after 9 gives 0.
    return current > last ? clampToInt(current - last) : 0;
}

void MedalsLeagueMenu::load() {
    MetaMenu::load();
    // The base class is told of every load, but the root and overlay are loaded only once until
    // the next unload().
    if (m_loaded) return;
    m_loaded = true;
    m_root->load();
    m_overlay->load();
}

void MedalsLeagueMenu::unload() {
    MetaMenu::unload();
    if (!m_loaded) return;
    m_loaded = false;
    m_root->unload();
    m_overlay->unload();
}

void MedalsLeagueMenu::setEnteredFromMainMenu(bool fromMainMenu) {
    m_openedFrom = fromMainMenu;
    if (MedalsLeagueMenuDrawable* drawable = getDrawable()) drawable->setFromMainMenu(fromMainMenu);
}

bool MedalsLeagueMenu::isTransitionFinished() const {
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    // Without a state manager there is no transition to wait for, so the phases are not held up.
    return !meta || meta->getMenuViewMgr().isTransitionFinished();
}

void MedalsLeagueMenu::start() {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    MedalsLeagueMenuSlots* slots = drawable ? drawable->getSlots() : nullptr;
    // A second start() while running only brings in the medals; the sequence and its phase are
    // left as they are.
    if (m_running) {
        // Started again once the screen is in: the medals appear one by one.
        if (isTransitionFinished() && slots) {
            slots->showSlots(true, true);
            m_slotsShown = true;
        }
        return;
    }
    MetaMenu::start();
    m_running = true;
    m_slotsShown = false;
    m_phase = 0;
    if (drawable) drawable->setFromMainMenu(m_openedFrom);

    LeagueMgr& model = league();
    const LeagueRanking displayed = model.getLastDisplayedRanking();
    if (slots) slots->setRanking(displayed);
    setRankTitle(displayed);
    // These two stay fixed for the whole run as the starting point from which endOfWaitSteps() and
    // promotionSteps() count the new victories.
    m_lastVictories = model.getLastDisplayedVictoriesForRanking();
    m_lastNeeded = model.getVictoriesNeededForLastDisplayedRanking();
    if (drawable) drawable->setGaugeProgress(m_lastVictories, m_lastNeeded, kGaugeFillMs, fraction(m_lastVictories, m_lastNeeded));
    setNextMedal(nextMedalOf(displayed), false);

    m_root->start();

    const uint32_t games = model.getDailyBonusGamesNumber();
    const bool changed = model.hasDailyBonusChangedSinceDisplay();
    LevelSFXMgr* sounds = LevelSFXMgr::getInstance();
    if (games == 0) {
        setLeagueViewState(kNoBonusState);
    } else if (changed) {
        // With a count changed since the last display, 1, 2 and 3 games give states 0, 1 and 2;
        // unchanged, they give 3, 4 and 5 below. Higher counts are taken as 3.
        setLeagueViewState(static_cast<int32_t>(std::min<uint32_t>(games, 3)) - 1);
        if (sounds) {
            sounds->playLeagueDailyBonusAdd();
            // This tests the uncapped count, so the win sound comes with exactly the third game
            // and not with a fourth.
            if (games == 3) sounds->playLeagueDailyBonusWin();
        }
    } else {
        setLeagueViewState(static_cast<int32_t>(std::min<uint32_t>(games, 3)) + 2);
    }
    LeagueNextMedalGauge* gauge = drawable ? drawable->getGauge() : nullptr;
    if (gauge && displayed.isAtLeast(kLegendaryOne)) gauge->setState(kGaugeLegendaryState);

    // The medals stay hidden until the transition has finished; then execute() or a second start()
    // shows the slots, and endOfWaitSteps() the gauge's medal.
    hideMedals();
}

void MedalsLeagueMenu::stop() {
    MetaMenu::stop();
    // Cleared so that the next start() sets the whole screen up again instead of taking the short
    // path for a running menu.
    m_running = false;
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->stopBattleArenaReveal();
    m_root->stop();
    m_overlay->stop();
}

void MedalsLeagueMenu::hideMedals() {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    if (!drawable) return;
    if (LeagueNextMedalGauge* gauge = drawable->getGauge()) gauge->showMedal(false, false);
    if (MedalsLeagueMenuSlots* slots = drawable->getSlots()) slots->showSlots(false, false);
}

int32_t MedalsLeagueMenu::leagueViewState() const {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    GameElement* view = drawable ? drawable->getShownElement() : nullptr;
    // A missing view counts as settled, or phase 0 would wait for it for ever.
    return view ? view->getState() : kSettledState;
}

void MedalsLeagueMenu::setLeagueViewState(int32_t state) {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    if (GameElement* view = drawable ? drawable->getShownElement() : nullptr) view->setState(state);
}

void MedalsLeagueMenu::setRankTitle(const LeagueRanking& ranking) {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    if (MenuUtils::MyTextLabel* title = drawable ? drawable->getRankTitle() : nullptr)
        title->setTextString(ranking.getDisplayText());
}

void MedalsLeagueMenu::setNextMedal(const LeagueRanking& ranking, bool animated) {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    LeagueNextMedalGauge* gauge = drawable ? drawable->getGauge() : nullptr;
    if (!gauge) return;
    gauge->setNextMedal(ranking);
    // Without animation only the medal is exchanged, and whether it is shown stays as it was.
    if (animated) gauge->showMedal(true, true);
}

bool MedalsLeagueMenu::isGaugeDone() const {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    LeagueNextMedalGauge* gauge = drawable ? drawable->getGauge() : nullptr;
    // A missing gauge counts as done, so that phases 1 and 4 can still end.
    return !gauge || gauge->isFillDone();
}

void MedalsLeagueMenu::playOut() {
    // The medals are hidden separately from the view, whose own leaving state is set next.
    hideMedals();
    if (MedalsLeagueMenuDrawable* drawable = getDrawable())
        if (GameElement* view = drawable->getShownElement()) view->setStateByName(MedalsLeagueMenuDrawable::kOutState);
}

int32_t MedalsLeagueMenu::execute(int64_t dt) {
    MetaMenu::execute(dt);
    if (!m_running) return -1;
    if (MenuUtils::isBackInputReleased()) {
        // Back does the same as the leaving buttons in buttonClickFinished(): it sets the flag and
        // plays the screen out.
        setFlag(kContinueFlag);
        playOut();
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playBackPressed();
    }
    // The root and overlay advance before the phase is tested, so the tests below see this step's
    // progress.
    m_root->execute(dt);
    m_overlay->execute(dt);
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    MedalsLeagueMenuSlots* slots = drawable ? drawable->getSlots() : nullptr;
    // m_slotsShown makes this happen once per run, and a requested leave prevents it, so medals
    // hidden by playOut() do not come back.
    if (!m_slotsShown && slots && !isLeaveRequested() && isTransitionFinished()) {
        slots->showSlots(true, true);
        m_slotsShown = true;
    }
    switch (m_phase) {
    case 0:
        if (leagueViewState() >= kSettledState && isTransitionFinished()) endOfWaitSteps();
        break;
    case 1:
        if (isGaugeDone()) newBadgeSteps();
        break;
    case 2:
        // Without a drawable there is no timer to read, so the phase moves on at once.
        if (!drawable || drawable->getPromotionTimer() > MedalsLeagueMenuDrawable::kPromotedTextAfterMs) promotedTextSteps();
        break;
    case 3:
        if (m_overlay->isFinished()) refillSteps();
        break;
    case 4:
        if (isGaugeDone()) {
            m_phase = 5;
            // After a promotion the displayed state is recorded only here, once the refill is
            // done; without one endOfWaitSteps() records it.
            league().snapshotDisplayedState();
            if (slots) slots->enableScrolling();
        }
        break;
    default:
        break;
    }
    return -1;
}

void MedalsLeagueMenu::endOfWaitSteps() {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    LeagueNextMedalGauge* gauge = drawable ? drawable->getGauge() : nullptr;
    // When the player is already leaving, playOut() has hidden the medal and it stays hidden.
    if (gauge && !isLeaveRequested()) gauge->showMedal(true, true);
    LeagueMgr& model = league();
    if (model.wasJustPromoted()) {
        promotionSteps();
        return;
    }
    m_phase = 5;
    const uint64_t current = model.getCurrentVictoriesForRanking();
    const uint64_t needed = model.getVictoriesNeededForCurrentRanking();
    // The gauge gets the current count together with the fraction displayed before, so both ends
    // of the change are known to it.
    if (drawable) drawable->setGaugeProgress(current, needed, kGaugeFillMs, fraction(m_lastVictories, m_lastNeeded));
    const int32_t gained = newVictories(current, m_lastVictories);
    if (gauge) gauge->setCounter(gained, false);
    if (MedalsLeagueMenuSlots* slots = drawable ? drawable->getSlots() : nullptr) slots->enableScrolling();
    // The sounds belong to a gain, so a screen opened with no new victories stays quiet here.
    if (gained >= 1)
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) {
            sounds->playLeaguePointIn();
            sounds->playLeagueBarProgress();
        }
    model.snapshotDisplayedState();
}

void MedalsLeagueMenu::promotionSteps() {
    m_phase = 1;
    LeagueMgr& model = league();
    // The title keeps the old ranking during the fill; promotedTextSteps() changes it.
    setRankTitle(model.getLastDisplayedRanking());
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    // The gauge is given the full count of the old ranking, because the model's current victories
    // already belong to the new one.
    if (drawable) drawable->setGaugeProgress(m_lastNeeded, m_lastNeeded, kGaugeFillMs, fraction(m_lastVictories, m_lastNeeded));
    const uint64_t current = model.getCurrentVictoriesForRanking();
    // The victories that filled the last ranking, then those counted in the new one.
    const uint64_t rest = m_lastNeeded > m_lastVictories ? m_lastNeeded - m_lastVictories : 0;
    // With 8 of 10 shown before and 3 victories in the new ranking, the counter gets 2 + 3 = 5.
    const int32_t count = clampToInt(rest + std::min<uint64_t>(current, std::numeric_limits<uint32_t>::max()));
    if (LeagueNextMedalGauge* gauge = drawable ? drawable->getGauge() : nullptr) gauge->setCounter(count, current > 0);
    if (count >= 1)
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) {
            sounds->playLeaguePointIn();
            sounds->playLeagueBarProgress();
        }
}

void MedalsLeagueMenu::newBadgeSteps() {
    m_phase = 2;
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    if (drawable) {
        drawable->beginPromotion();
        if (LeagueNextMedalGauge* gauge = drawable->getGauge()) {
            // Only a gauge in state 0 changes, so one that start() put in the legendary state is
            // not taken back to the transition.
            if (league().getCurrentRanking().isAtLeast(kLegendaryOne) && gauge->getState() == 0)
                gauge->setState(kGaugeBecomingLegendaryState);
            // The medal just reached leaves the gauge; refillSteps() brings in the one after it.
            gauge->showMedal(false, true);
        }
    }
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playLeagueNewBadge();
}

void MedalsLeagueMenu::promotedTextSteps() {
    m_phase = 3;
    // Phase 3 lasts until this overlay reports that it has finished.
    m_overlay->start();
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    if (drawable) {
        if (MedalsLeagueMenuSlots* slots = drawable->getSlots()) slots->finishPromotionScroll();
        drawable->resetPromotionTimer();
    }
    // From here the title names the ranking reached, together with the promotion text.
    setRankTitle(league().getCurrentRanking());
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playLeagueTextPromoted();
}

void MedalsLeagueMenu::refillSteps() {
    m_phase = 4;
    // The overlay may have stopped by itself, so it is stopped only if still running; paint() then
    // leaves it out.
    if (!m_overlay->isStopped()) m_overlay->stop();
    LeagueMgr& model = league();
    if (MedalsLeagueMenuDrawable* drawable = getDrawable())
        drawable->setGaugeProgress(model.getCurrentVictoriesForRanking(), model.getVictoriesNeededForCurrentRanking(),
                                   kGaugeRefillMs, 1.0f);
    // At the top ranking this sets the empty ranking, as no medal follows it.
    setNextMedal(nextMedalOf(model.getCurrentRanking()), true);
}

void MedalsLeagueMenu::paint(Graphic* graphic) {
    MetaMenu::paint(graphic);
    if (!graphic || !isVisible()) return;
    graphic->pushState();
    m_root->paint(graphic);
    graphic->popState();
    // The overlay is painted after the root and so lies over it, during phase 3 and for as long as
    // it is still running.
    if (m_phase == 3 || !m_overlay->isStopped()) {
        graphic->pushState();
        m_overlay->paint(graphic);
        graphic->popState();
    }
}

void MedalsLeagueMenu::buttonClickFinished(Button* button) {
    MedalsLeagueMenuDrawable* drawable = getDrawable();
    // A null button has to be turned away first, since it would equal any of the drawable's
    // buttons that is null.
    if (!button || !drawable) return;
    const bool leaving = button == drawable->getNextButton() || button == drawable->getBackButtonOf();
    const bool help = button == drawable->getHelpLeftButton() || button == drawable->getHelpRightButton();
    if (!leaving && !help) return;
    // Help and leaving both play the screen out; they differ in what is set for later, the help
    // request or the continue flag.
    if (help) m_helpRequested = true;
    if (leaving) setFlag(kContinueFlag);
    playOut();
}
