/*
 * Shows the progress towards the next promotion: a bar, a number with its label, a medal and a
 * counter, each tied to a named element of the layout. createElement keeps a pointer to what it
 * makes or binds, and the setters act through these pointers and do nothing while one is null, so
 * a layout may leave elements out. The bar and the medal can change at once or animated, and
 * isFillDone() tells a caller when the bar has arrived.
 */
#include "game/meta/LeagueNextMedalGauge.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/MedalMenuSlot.h"
#include "game/widgets/FillAnimationSinAlpha.h"
#include "game/widgets/MyAnimatedGauge.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>

using namespace Kesto;

namespace {

constexpr uint32_t kGaugeElement = djb2Hash("Next_Medal_Gauge");
constexpr uint32_t kMedalElement = djb2Hash("Next_Medal");
constexpr uint32_t kLong = djb2Hash("2long");

// The gauge picture's margins (picture pixels) and its least fill.
constexpr float kGaugeMargin = 68.0f;
constexpr float kGaugeMinimum = 0.0f;

} // namespace

LeagueNextMedalGauge::LeagueNextMedalGauge(uint32_t layoutNameHash) {
    for (const char* name : {"NextGauge", "Next_Medal_Gauge", "Next_Medal", "medalCounter", "2long",
                             "txt_Nextpromotion_Number", "txt_Nextpromotion_Label"})
        registerHashedName(djb2Hash(name), name);
    setDrawable(layoutNameHash);
}

void LeagueNextMedalGauge::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    const bool boxed = hasBounds();
    const AARectangle bounds = boxed ? getBounds() : AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    struct Label {
        const char* name;
        MenuUtils::MyTextLabel** slot;
        int32_t size;
    };
    // Each entry carries the address of its member, so the factory fills m_number or m_label
    // directly.
    for (const Label& label : {Label{"txt_Nextpromotion_Number", &m_number, 70}, Label{"txt_Nextpromotion_Label", &m_label, 50}}) {
        const bool made = !*label.slot;
        if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, label.name, *label.slot,
                                               MenuUtils::kLightFont, nullptr, out))
            continue;
        if (made && *label.slot) {
            // With bounds the text is fitted into them; without, it is laid out as a block in the
            // label's own box. This happens at creation, so a later match keeps the layout.
            if (boxed) (*label.slot)->setTextLayoutInRect(FitBox, label.size, bounds, 0.0f, 0.0f);
            else (*label.slot)->setTextLayoutInRect(Block, label.size, (*label.slot)->getBoundingBox(), 0.0f, 0.0f);
            (*label.slot)->setTextFlags(AlignCentreX | AlignMiddleY);
        }
        return;
    }
    if (elementNameHash == kGaugeElement) {
        // A second element of this name gets a wrapper around the same gauge, so setFillNow() and
        // animateFill() still drive one bar.
        if (m_gauge) {
            out = new DrawableMultiComponent(m_gauge);
            return;
        }
        m_gauge = new MyAnimatedGauge(drawable ? drawable->getNameHash() : 0u, true, kGaugeMargin, kGaugeMargin, kGaugeMinimum);
        // The pulse term starts at its peak, 0.5 + 0.5 x sin(pi / 2) = 1, and reaches 0 after 100
        // ms, half a period at 5 Hz.
        m_gauge->setFillAnimation(new FillAnimationSinAlpha(kPulseAmplitude, kPulseFrequency, kPulsePhase, kPulseOffset));
        out = m_gauge;
        return;
    }
    if (elementNameHash == kMedalElement) {
        if (m_nextMedal) {
            out = new DrawableMultiComponent(m_nextMedal);
            return;
        }
        m_nextMedal = new MedalMenuSlot();
        m_nextMedal->setLoopClip(MedalMenuSlot::kIdle);
        m_nextMedal->setScale(kNextMedalScale);
        m_nextMedal->setLoopClip(MedalMenuSlot::kIdleSwing);
        m_nextMedal->setTilt(kNextMedalTilt);
        out = m_nextMedal;
        return;
    }
    bindNamedComponent(elementNameHash, drawable, "medalCounter", m_counter, out);
}

void LeagueNextMedalGauge::start() {
    setActive(true);
    setVisible(true);
    GameElementWrapper::start();
    if (m_label) m_label->setTextKey("STR_UI_NEXT_PROMOTION_LEAGUE");
}

void LeagueNextMedalGauge::stop() {
    setActive(false);
    setVisible(false);
    GameElementWrapper::stop();
}

void LeagueNextMedalGauge::paint(Graphic* graphic) {
    if (!graphic) return;
    // The push and pop keep transforms made while painting the layout from reaching what is
    // painted next; the null check stands before both, so they stay paired.
    graphic->pushMatrix();
    GameElementWrapper::paint(graphic);
    graphic->popMatrix();
}

void LeagueNextMedalGauge::setNumberText(const char* text) {
    if (m_number) m_number->setText(text);
}

void LeagueNextMedalGauge::setFillNow(float fraction) {
    if (m_gauge) m_gauge->setValueNow(fraction);
}

void LeagueNextMedalGauge::animateFill(int64_t durationMs, float fraction) {
    if (m_gauge) m_gauge->animateTo(durationMs, fraction);
}

// A missing bar counts as done, so a caller waiting for the fill is not held up by a layout
// without one.
bool LeagueNextMedalGauge::isFillDone() const { return !m_gauge || m_gauge->isAnimationDone(); }

void LeagueNextMedalGauge::setNextMedal(const LeagueRanking& ranking) {
    // When setRanking answers false the medal is left as it is, and its running clip is not cut
    // off.
    if (!m_nextMedal || !m_nextMedal->setRanking(ranking)) return;
    m_nextMedal->stop();
    m_nextMedal->start();
    // A step of 0 ms updates the restarted medal at once without moving its time on.
    m_nextMedal->execute(0);
}

void LeagueNextMedalGauge::showMedal(bool show, bool animated) {
    if (!m_nextMedal) return;
    if (!animated) {
        m_nextMedal->setShown(show);
    } else if (show) {
        m_nextMedal->setShown(true);
        m_nextMedal->setAppearBounce(0, true);
        m_nextMedal->loopIdle();
    } else {
        m_nextMedal->playDisappear(0);
        m_nextMedal->loopIdle();
    }
}

void LeagueNextMedalGauge::setCounter(int32_t count, bool allowLong) {
    if (!m_counter) return;
    // With allowLong a count of 5 shows "2long", without it state 2; 1 shows state 1 either way,
    // and a negative count shows state 0.
    if (count < 2 || !allowLong) m_counter->setState(std::clamp(count, 0, 2));
    else m_counter->setStateByName(kLong);
}
