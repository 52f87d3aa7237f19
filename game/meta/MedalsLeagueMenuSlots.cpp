/*
 * Paints the row of league medals with a fixed set of slots that stand for a longer range of
 * positions, and slides or scrolls it. setRanking() fixes the displayed medal, from which the
 * slots' rankings and the axis position follow. Each paint() takes the input, shifts by the axis
 * position, keeps the resulting transform and derives the visible range from it. During a
 * promotion execute() moves the axis one medal on, while m_ranking stays the old ranking until
 * setRanking() is called again.
 */
#include "game/meta/MedalsLeagueMenuSlots.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ImagesAssembly.h"
#include "game/meta/LeagueMedalIndex.h"
#include "game/meta/MedalMenuSlot.h"
#include "game/playerdata/SaveGame.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

namespace {

const LeagueRanking kLegendaryOne(LeagueRanking::LEGENDARY, 1);

float screenWidth() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    return device ? float(device->getLogicalWidth()) : 0.0f;
}

// A strip coordinate divided by the spacing, as a position kept inside what a ranking can reach
// (a transform that cannot be inverted gives no number: position 0).
int32_t toPosition(float value, bool up) {
    if (!std::isfinite(value)) return 0;
    const float rounded = up ? std::ceil(value) : std::floor(value);
    // Clamped before the cast, because a float outside the range of int32_t has no defined
    // conversion. A value of 2.3 gives 2 when rounded down and 3 when rounded up.
    return int32_t(std::clamp(rounded, 0.0f, float(LeagueMedalIndex::kMaxPosition + 1)));
}

} // namespace

// The scroll axis of the strip: one horizontal axis of a scrollable list with nothing in it, so
// that the strip drives its steps itself.
class MedalsLeagueMenuSlots::Axis : public ScrollableMenu {
public:
    Axis() : ScrollableMenu(AARectangle(0.0f, 0.0f, 0.0f, 0.0f), nullptr, kAxisHorizontal, 0) {}
    void setFrameStep(int64_t dt) { m_frameStep = dt; }
    Motion& motion() { return horizontal().motion; }
};

float MedalsLeagueMenuSlots::spacingOf(Drawable* definition) {
    auto* assembly = dynamic_cast<ImagesAssembly*>(definition);
    if (!assembly || assembly->getElementCount() < 2) return 0.0f;
    return assembly->getElement(1)->resolveX() - assembly->getElement(0)->resolveX();
}

// Below slot 18 each league has three slots: slot 7 gives league 7 / 3 + 1 = 3 and number 7 % 3 +
// 1 = 2. From there on the slots are LEGENDARY, slot 18 being number 4.
LeagueRanking MedalsLeagueMenuSlots::tableRanking(int32_t slot) {
    if (slot < 0 || slot >= kTableSlots) return LeagueRanking();
    if (slot < 18) return LeagueRanking(slot / 3 + 1, uint32_t(slot % 3 + 1));
    return LeagueRanking(LeagueRanking::LEGENDARY, uint32_t(slot - 14));
}

// The displayed and the next medal have slots of their own, tested first so that a promotion can
// animate them wherever they lie. Positions from kRingFirst on share the ring: kRingFirst +
// kRingSize lands on kRingFirst again.
int32_t MedalsLeagueMenuSlots::slotForPosition(int32_t p, int32_t displayed) {
    if (p == displayed) return kDisplayedSlot;
    if (p == displayed + 1) return kNextSlot;
    if (p < kRingFirst) return std::max(p, 0);
    return (p - kRingFirst) % kRingSize + kRingFirst;
}

MedalsLeagueMenuSlots::MedalsLeagueMenuSlots(Drawable* definition) : m_axis(std::make_unique<Axis>()) {
    const float spacing = spacingOf(definition);
    // The negated comparison also catches a spacing that is not a number. m_spacing is a divisor
    // in computeVisibleRange(), so it must be positive and finite.
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) {
        printText("[league] the medal strip's layout gives no spacing (%g): %g is used\n", double(spacing),
                  double(kFallbackSpacing));
        m_spacing = kFallbackSpacing;
    } else {
        m_spacing = spacing;
    }
    for (int32_t i = 0; i < kSlotCount; ++i) m_slots[size_t(i)] = std::make_unique<MedalMenuSlot>();
    ScrollableMenu::Motion& axis = m_axis->motion();
    ScrollableMenu::setAxisKind(axis, ScrollableMenu::kAxisHorizontal);
    axis.maximumSpeed = kAxisTopSpeed;
    axis.pageSize = m_spacing;
    ScrollableMenu::setAxisExtent(axis, -1.0f);
}

// Defined here because destroying m_axis needs the complete Axis type.
MedalsLeagueMenuSlots::~MedalsLeagueMenuSlots() = default;

MedalMenuSlot* MedalsLeagueMenuSlots::getSlot(int32_t index) const {
    return index >= 0 && index < kSlotCount ? m_slots[size_t(index)].get() : nullptr;
}

float MedalsLeagueMenuSlots::getAxisPosition() const { return m_axis->horizontal().motion.position; }

float MedalsLeagueMenuSlots::getAxisExtent() const { return m_axis->horizontal().motion.maximum; }

const ScrollableMenu::Motion& MedalsLeagueMenuSlots::getAxis() const { return m_axis->horizontal().motion; }

LeagueRanking MedalsLeagueMenuSlots::currentRanking() {
    return LeagueMedalIndex::displayable(SaveGame::get().getLeagueMgr().getCurrentRanking());
}

LeagueRanking MedalsLeagueMenuSlots::rankingOfSlot(int32_t slot) const {
    if (slot == kDisplayedSlot) return m_ranking;
    if (slot == kNextSlot) return m_ranking.next();
    return tableRanking(slot);
}

void MedalsLeagueMenuSlots::setRanking(const LeagueRanking& ranking) {
    m_ranking = LeagueMedalIndex::displayable(ranking);
    // The axis is placed first, since computeVisibleRange() reads it while no transform is valid.
    // Position 4 at a spacing of 200 asks for 800.
    ScrollableMenu::clampAxis(m_axis->motion(), true, m_spacing * float(LeagueMedalIndex::position(m_ranking)));
    computeVisibleRange();
    for (int32_t i = 0; i < kSlotCount; ++i) {
        MedalMenuSlot& slot = *m_slots[size_t(i)];
        slot.setRanking(rankingOfSlot(i));
        const bool displayed = i == kDisplayedSlot;
        slot.setScale(displayed ? kLargeScale : kSmallScale);
        slot.setLoopClip(displayed ? MedalMenuSlot::kSpinBiased : MedalMenuSlot::kIdleSwing);
        slot.playIdle(0);
    }
}

void MedalsLeagueMenuSlots::computeVisibleRange() {
    const float width = screenWidth();
    float left = 0.0f, right = 0.0f;
    // After a paint the screen's edges are mapped back into strip coordinates, with half a spacing
    // more on each side for medals partly in view. Before one, the view is taken as centred on the
    // axis: at 800, with a width of 1000 and a spacing of 200, the edges 300 and 1300 give 1.5 and
    // 6.5, so positions 1 to 7.
    if (m_transformValid) {
        const Matrix44 inverse = m_transform.inverse();
        const float y = m_transform.m[7];
        left = inverse.transformPoint(Vector3{0.0f, y, 0.0f}).x - m_spacing / 2.0f;
        right = inverse.transformPoint(Vector3{width, y, 0.0f}).x + m_spacing / 2.0f;
    } else {
        const float position = getAxisPosition();
        left = position - width / 2.0f;
        right = position + width / 2.0f;
    }
    m_firstVisible = toPosition(left / m_spacing, false);
    m_lastVisible = toPosition(right / m_spacing, true);
}

void MedalsLeagueMenuSlots::showSlots(bool show, bool animated) {
    const int32_t displayed = LeagueMedalIndex::position(m_ranking);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        MedalMenuSlot& slot = *m_slots[size_t(i)];
        if (!animated) {
            slot.setShown(show);
            continue;
        }
        if (!show) {
            slot.playDisappear(0);
            continue;
        }
        int32_t p = i;
        if (i == kDisplayedSlot) {
            p = displayed;
        } else if (i == kNextSlot) {
            p = displayed + 1;
        } else if (i >= kRingFirst) {
            // The ring slots stand for the LEGENDARY positions from a little before what is seen.
            const int32_t k = ((m_firstVisible - 5) / kRingSize) * kRingSize;
            p = i - kRingFirst < m_firstVisible - k - 4 ? i + k : i + k - kRingSize;
        }
        // The medals appear in a wave: the first visible position waits 0, the one two further on
        // 2 * kAppearStepMs, and those before it get -1. The 64-bit product is clamped so that it
        // fits the delay's type.
        const int32_t delay = int32_t(std::clamp<int64_t>((int64_t(p) - m_firstVisible) * kAppearStepMs, -1, INT32_MAX));
        slot.setShown(false);
        slot.setShownAfter(true, delay);
        computeVisibleRange();
        slot.setAppearBounce(delay, i >= m_firstVisible && i <= m_lastVisible);
    }
}

// The old medal shrinks and takes the idle swing while the next one grows and takes the biased
// spin; execute() does the slide. A stop() is needed between two promotions, as it zeroes the
// elapsed time.
void MedalsLeagueMenuSlots::startPromotion() {
    m_promoting = true;
    MedalMenuSlot& old = *m_slots[kDisplayedSlot];
    old.setScale(kSmallScale);
    old.loopIdleSwing();
    old.playScaleDown(1);
    MedalMenuSlot& promoted = *m_slots[kNextSlot];
    promoted.loopSpinBiased();
    promoted.playScaleUp(1);
}

// The transform is the one kept by the last paint and includes the scroll, so the point follows
// the slide.
Vector3 MedalsLeagueMenuSlots::getNextPositionOnScreen() const {
    const float x = m_spacing * float(LeagueMedalIndex::position(m_ranking) + 1);
    return m_transform.transformPointProjective(Vector3{x, 0.0f, 0.0f});
}

void MedalsLeagueMenuSlots::load() {
    for (auto& slot : m_slots) slot->load();
}

void MedalsLeagueMenuSlots::unload() {
    for (auto& slot : m_slots) slot->unload();
}

void MedalsLeagueMenuSlots::start() {
    m_transformValid = false;
    m_firstVisible = m_lastVisible = -1;
    ScrollableMenu::Motion& axis = m_axis->motion();
    // The position is carried across the reset, so a restarted strip does not lose its place.
    const float was = axis.position;
    ScrollableMenu::resetAxis(axis);
    axis.rampActive = false;
    ScrollableMenu::clampAxis(axis, true, was);
    const LeagueRanking current = currentRanking();
    // Below LEGENDARY 1 the strip reaches as far as that medal; from there on it ends one medal
    // past the current ranking.
    const int32_t end = current.isBelow(kLegendaryOne) ? LeagueMedalIndex::kLegendaryOnePosition
                                                       : LeagueMedalIndex::position(current.next());
    ScrollableMenu::setAxisExtent(axis, m_spacing * float(end));
    setActive(true);
    GameElement::setVisible(true);
    for (auto& slot : m_slots) slot->start();
    m_promoting = m_promotionDone = false;
    m_scrollEnabled = false;
    computeVisibleRange();
}

void MedalsLeagueMenuSlots::stop() {
    setActive(false);
    GameElement::setVisible(false);
    for (auto& slot : m_slots) slot->stop();
    m_promoting = m_promotionDone = false;
    m_promotionElapsedMs = 0;
}

int32_t MedalsLeagueMenuSlots::execute(int64_t dt) {
    m_axis->setFrameStep(dt);
    ScrollableMenu::Motion& axis = m_axis->motion();
    ScrollableMenu::stepAxisRamp(axis, dt);
    if (m_promoting && !m_promotionDone) {
        m_promotionElapsedMs += dt;
        if (m_promotionElapsedMs >= kPromotionDurationMs) {
            m_promotionElapsedMs = kPromotionDurationMs;
            m_promotionDone = true;
        }
        const float t = std::clamp(float(m_promotionElapsedMs) / float(kPromotionDurationMs), 0.0f, 1.0f);
        // Written after the ramp step, so the slide overrides a ramp that still runs. Halfway from
        // position 4 at a spacing of 200 this gives 800 + 100 = 900. The capped time makes the
        // slide end exactly one spacing on.
        axis.position = m_spacing * float(LeagueMedalIndex::position(m_ranking)) + m_spacing * t;
    }
    for (auto& slot : m_slots) slot->execute(dt);
    return -1;
}

void MedalsLeagueMenuSlots::handleInput(Graphic* graphic) {
    if (!m_scrollEnabled || !m_transformValid) return;
    const float y = m_transform.m[7];
    const AARectangle band(0.0f, y - kTouchBandHeight / 2.0f, screenWidth(), y + kTouchBandHeight / 2.0f);
    ScrollableMenu::Axis& axis = m_axis->horizontal();
    // Keys and drag are both handled before the test, as a combined condition could skip the drag.
    // The axis snaps only when neither is active.
    const bool keys = m_axis->handleKeys(axis);
    const bool touching = m_axis->handleDrag(axis, graphic, band);
    if (!keys && !touching) ScrollableMenu::snapAxis(axis.motion);
}

void MedalsLeagueMenuSlots::paint(Graphic* graphic) {
    m_painted.clear();
    if (!graphic) return;
    m_transformValid = true;
    // Input comes before the shift, so a drag moves the strip within the same frame.
    handleInput(graphic);
    graphic->pushMatrix();
    graphic->translate(-getAxisPosition(), 0.0f, 0.0f);
    m_transform = graphic->getMatrix();
    computeVisibleRange();
    const LeagueRanking afterCurrent = currentRanking().next();
    // The last medal painted is LEGENDARY 1 or the one after the player's live ranking, whichever
    // is higher.
    const LeagueRanking limit = afterCurrent.isAbove(kLegendaryOne) ? afterCurrent : kLegendaryOne;
    const int32_t displayed = LeagueMedalIndex::position(m_ranking);
    const int32_t last = std::min(m_lastVisible, m_firstVisible + kMaxVisibleSpan);
    const float middle = float(m_firstVisible + m_lastVisible) / 2.0f;
    for (int32_t p = m_firstVisible; p <= last; ++p) {
        const int32_t index = slotForPosition(p, displayed);
        if (rankingOfSlot(index).isAbove(limit)) continue;
        MedalMenuSlot& slot = *m_slots[size_t(index)];
        graphic->pushMatrix();
        graphic->translate(m_spacing * float(p), 0.0f, 0.0f);
        // The tilt grows with the distance from the middle: with positions 2 to 6 visible the
        // middle is 4, so 6 gets +2 steps, 2 gets -2 and 4 none.
        slot.setTilt((float(p) - middle) * kTiltStep);
        slot.paint(graphic);
        graphic->popMatrix();
        m_painted.emplace_back(p, index);
    }
    graphic->popMatrix();
}
