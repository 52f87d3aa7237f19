/*
 * Draws a room code as a row of digits with a dash after the third, optionally pulsing. setValue
 * splits the number into places and setDigit shows or empties each one; paint then walks the row
 * from left to right, moving the origin by each element's width. The digits, the dash and one
 * shared pulse effect are owned here and are loaded, run and stopped together.
 */
#include "game/meta/RoomCode.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ElementEffects.h"
#include "engine/text/TextView.h"
#include "game/fonts/GameFonts.h"
#include "game/meta/RoomDigit.h"
#include "game/widgets/ButtonEffects.h"

using namespace Kesto;

namespace {

constexpr int32_t kDashSize = 60;
constexpr float kDashFoot = 32.0f;

float widthOf(GameElement* element) { return element ? element->getBoundingBox().getWidth() : 0.0f; }

} // namespace

RoomCode::RoomCode(int32_t style) : m_style(style) {
    for (auto& digit : m_digits) digit = std::make_unique<RoomDigit>(style);
    m_dash = std::make_unique<TextView>(GameFonts::ARIAL_FONT.value, "-", AlignBottom, AutoBox, kDashSize, AARectangle());
    // The line's foot below the digits' middle, so that the dash stands at their half height.
    m_dash->setAnchor(0.0f, kDashFoot);
    m_pulse.reset(makeCardPulseFX());
    // The pulse wraps a digit only while it paints it; the digits are the code's.
    m_pulse->setElement(nullptr, 0);
}

RoomCode::~RoomCode() = default;

void RoomCode::setValue(int64_t number) {
    for (int32_t place = 0; place < kPlaces; ++place) setDigit(place, RoomCodeRecord::digitOf(number, place));
}

void RoomCode::setDigit(int32_t place, int32_t value) {
    if (place < 0 || place >= kPlaces) return;
    RoomDigit& digit = *m_digits[static_cast<size_t>(place)];
    // A negative value empties the place. getDigitValue then returns -1, the same answer as for a
    // place out of range.
    if (value < 0) {
        digit.setValue(-1);
        digit.stop();
    } else {
        digit.show(value);
    }
}

int32_t RoomCode::getDigitValue(int32_t place) const {
    return place >= 0 && place < kPlaces ? m_digits[static_cast<size_t>(place)]->getValue() : -1;
}

void RoomCode::setPulsing(bool on) {
    m_pulsing = on;
    if (on) {
        m_pulse->start();
    } else {
        m_pulse->stop();
    }
}

void RoomCode::load() {
    m_pulse->load();
    for (auto& digit : m_digits) digit->load();
    m_dash->load();
}

void RoomCode::unload() {
    m_pulse->unload();
    for (auto& digit : m_digits) digit->unload();
    m_dash->unload();
}

void RoomCode::start() {
    setVisible(true);
    setActive(true);
    for (auto& digit : m_digits) digit->start();
    m_dash->start();
}

void RoomCode::stop() {
    for (auto& digit : m_digits) digit->stop();
    m_dash->stop();
    setActive(false);
    setVisible(false);
}

int32_t RoomCode::execute(int64_t dt) {
    for (auto& digit : m_digits) digit->execute(dt);
    m_dash->execute(dt);
    if (m_pulsing) {
        // With no element attached, the step moves only the pulse itself; the digits have already
        // had their time above and must not get it twice.
        m_pulse->setElement(nullptr, 0);
        m_pulse->execute(dt);
    }
    return -1;
}

float RoomCode::getGap() const { return m_style == RoomDigit::kBlue ? 10.0f : 5.0f; }

// Needs a digit on both sides of the dash: a code filled only up to place 2 shows none.
bool RoomCode::showsDash() const { return getDigitValue(2) >= 0 && getDigitValue(3) >= 0; }

RoomDigit* RoomCode::getDigit(int32_t place) const {
    return place >= 0 && place < kPlaces ? m_digits[static_cast<size_t>(place)].get() : nullptr;
}

void RoomCode::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    const float gap = getGap();
    // The translations below add up along the row, so the state is saved here and restored at the
    // end.
    graphic->pushState();
    for (int32_t place = 0; place < kPlaces; ++place) {
        RoomDigit* digit = m_digits[static_cast<size_t>(place)].get();
        if (m_pulsing) {
            m_pulse->setElement(digit, 0);
            m_pulse->paint(graphic);
            m_pulse->setElement(nullptr, 0);
        } else {
            digit->paint(graphic);
        }
        // An empty place is stepped over in the same way. A digit 40 wide moves the next one by 50
        // in the blue style and by 45 in any other.
        graphic->translate(widthOf(digit) + gap, 0.0f, 0.0f);
        if (place == 2 && showsDash()) {
            m_dash->paint(graphic);
            graphic->translate(widthOf(m_dash.get()) + gap, 0.0f, 0.0f);
        }
    }
    graphic->popState();
}
