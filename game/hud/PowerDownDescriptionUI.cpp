#include "game/hud/PowerDownDescriptionUI.h"

void PowerDownDescriptionUI::showDescription(int32_t iconState, bool isBot, int32_t powerDownType) {
    (void)isBot;
    m_iconState = iconState;
    m_powerDownType = powerDownType;
    start();
}
