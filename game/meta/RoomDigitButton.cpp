/*
 * Draws a keypad key as a menu button with a digit picture on top. Loading, unloading, execution
 * and painting each run the button first and the digit after it; while the button is frozen its
 * digit neither advances nor is painted.
 */
#include "game/meta/RoomDigitButton.h"

#include "engine/graphics/Graphic.h"
#include "game/fonts/GameFonts.h"
#include "game/meta/RoomDigit.h"

using namespace Kesto;

RoomDigitButton::RoomDigitButton(ButtonListener* listener, uint32_t drawableNameHash, int32_t value)
    : MyButton(listener, drawableNameHash, GameFonts::LUCKIEST_GUY_LIGHT_FONT.value, nullptr),
      m_digit(std::make_unique<RoomDigit>(RoomDigit::kBlue)) {
    setSoundId(kDefaultSoundId);
    m_digit->show(value);
}

RoomDigitButton::~RoomDigitButton() = default;

void RoomDigitButton::load() {
    MyButton::load();
    m_digit->load();
}

void RoomDigitButton::unload() {
    MyButton::unload();
    m_digit->unload();
}

int32_t RoomDigitButton::execute(int64_t dt) {
    const int32_t result = MyButton::execute(dt);
    if (!isFrozen()) m_digit->execute(dt);
    return result;
}

void RoomDigitButton::paint(Graphic* graphic) {
    MyButton::paint(graphic);
    if (!graphic || !isVisible() || isFrozen()) return;
    // The push and pop keep the button's alpha and transform from reaching what is painted next.
    graphic->pushState();
    graphic->multiplyAlpha(getAlpha());
    applyTransform(graphic);
    m_digit->paint(graphic);
    graphic->popState();
}
