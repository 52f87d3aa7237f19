#include "platform/IPInputMgr.h"

#include "platform/TouchState.h"

namespace Kesto {

void IPInputMgr::init() {
    m_x = m_y = m_previousX = m_previousY = 0;
    m_down = m_previousDown = false;
}

void IPInputMgr::reset() { m_down = m_previousDown = false; }

void IPInputMgr::disableInput() {
    InputMgr::disableInput();
    reset();
}

int32_t IPInputMgr::update(int64_t dtMs) {
    const SharedTouchState& touch = sharedTouch();
    m_previousX = m_x;
    m_previousY = m_y;
    m_previousDown = m_down;
    m_x = touch.x;
    m_y = touch.y;
    m_down = touch.down != 0;
    if (isInputEnabled()) {
        if (m_down && !m_previousDown) onTouchDown(m_x, m_y);
        else if (m_down && (m_x != m_previousX || m_y != m_previousY)) onTouchMove(m_previousX, m_previousY, m_x, m_y);
        else if (!m_down && m_previousDown) onTouchUp(m_x, m_y);
    }
    return InputMgr::update(dtMs);
}

} // namespace Kesto
