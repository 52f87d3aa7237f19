#pragma once
// The room-code screen of a party game: six digits 0 to 8 (shown as the keys 1 to 9), the code the
// host keeps for its room and the code a client last typed. Until its keypad comes it holds the
// digits and the start and back requests that its buttons will set.

#include "game/meta/MetaMenu.h"

#include <array>
#include <cstdint>

class SecretCodeMenu : public MetaMenu {
public:
    static constexpr int32_t kDigits = 6;
    static constexpr int8_t kNoDigit = -1;
    using Code = std::array<int8_t, kDigits>;

    SecretCodeMenu();

    // Six new random digits shown (from the process's random generator).
    void generateCode();
    void showCode(const Code& code) { m_shown = code; }
    // The shown digits copied into code.
    void readCode(Code& code) const { code = m_shown; }
    // No digit shown.
    void resetCode();
    const Code& getShownCode() const { return m_shown; }

    // Six digits 0 to 8.
    static bool isComplete(const Code& code);
    // The digits read in base 9, the first the most significant; -1 unless complete.
    static int64_t getCodeNumber(const Code& code);

    // The code the host keeps for its room, and the code a client last entered.
    Code m_hostCode;
    Code m_enteredCode;

private:
    Code m_shown;
};
