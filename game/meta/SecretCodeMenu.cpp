#include "game/meta/SecretCodeMenu.h"

#include <cstdlib>

SecretCodeMenu::SecretCodeMenu() : MetaMenu("SecretCodeMenu") {
    m_hostCode.fill(kNoDigit);
    m_enteredCode.fill(kNoDigit);
    m_shown.fill(kNoDigit);
}

void SecretCodeMenu::generateCode() {
    for (int8_t& digit : m_shown) digit = static_cast<int8_t>(std::rand() % 9);
}

void SecretCodeMenu::resetCode() { m_shown.fill(kNoDigit); }

bool SecretCodeMenu::isComplete(const Code& code) {
    for (int8_t digit : code) {
        if (digit < 0 || digit > 8) return false;
    }
    return true;
}

int64_t SecretCodeMenu::getCodeNumber(const Code& code) {
    if (!isComplete(code)) return -1;
    int64_t number = 0;
    for (int8_t digit : code) number = number * 9 + digit;
    return number;
}
