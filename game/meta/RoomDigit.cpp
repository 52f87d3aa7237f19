/*
 * Shows one digit by keeping a single drawable view and switching its child. show() stores the
 * value and runs start(), which either stops the view or sets its state to the value; execute()
 * and paint() then follow the shown flag. Without a view, the calls here pass over the picture.
 */
#include "game/meta/RoomDigit.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"

using namespace Kesto;

namespace {

uint32_t pictureOf(int32_t style) {
    const char* name = style == RoomDigit::kBlue    ? "Blue_Digit_Number"
                       : style == RoomDigit::kWhite ? "White_Digit_Number"
                                                    : nullptr;
    // A hash of 0 tells the constructor to make no view.
    if (!name) return 0;
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

} // namespace

RoomDigit::RoomDigit(int32_t style) {
    if (const uint32_t picture = pictureOf(style)) m_view = createDrawableView(picture, nullptr);
}

RoomDigit::~RoomDigit() { delete m_view; }

void RoomDigit::load() {
    if (m_view) m_view->load();
}

void RoomDigit::unload() {
    if (m_view) m_view->unload();
}

void RoomDigit::start() {
    GameElement::start();
    if (!m_view) return;
    m_shown = m_value >= 0;
    if (!m_shown) {
        m_view->stop();
        return;
    }
    m_view->start();
    m_view->setState(m_value);
}

// The value is kept, so a later start() shows the same digit again.
void RoomDigit::stop() {
    m_shown = false;
    if (m_view) m_view->stop();
    GameElement::stop();
}

int32_t RoomDigit::execute(int64_t dt) {
    if (m_view && isShown()) m_view->execute(dt);
    return -1;
}

void RoomDigit::paint(Graphic* graphic) {
    if (m_view && isShown()) m_view->paint(graphic);
}

AARectangle RoomDigit::getBoundingBox() { return m_view ? m_view->getBoundingBox() : AARectangle(); }

void RoomDigit::show(int32_t value) {
    m_value = value;
    start();
}

bool RoomDigit::isShown() const { return m_view && m_shown; }
