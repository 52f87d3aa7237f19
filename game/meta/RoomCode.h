#pragma once
// A party room code shown in a row: six digit pictures of one style, and a dash between the third
// and the fourth when both hold a digit (so a full code reads 1 2 3 - 4 5 6 and a partial one has no
// dash). While pulsing, every digit is drawn through the card pulse (750 ms, to 1.5 of its size).

#include "engine/graphics/GameElement.h"
#include "game/meta/RoomCodeRecord.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kesto {
class PulseFX;
class TextView;
} // namespace Kesto
class RoomDigit;

class RoomCode : public Kesto::GameElement {
public:
    static constexpr int32_t kPlaces = RoomCodeRecord::kPlaces;

    // Six digits of the style (RoomDigit's), all empty.
    explicit RoomCode(int32_t style);
    ~RoomCode() override;
    RoomCode(const RoomCode&) = delete;
    RoomCode& operator=(const RoomCode&) = delete;

    // Below 0 every digit empty and stopped; otherwise digit i shows (number / 9^(5 - i)) mod 9.
    void setValue(int64_t number);
    // One place: started showing the value, or stopped for a value below 0.
    void setDigit(int32_t place, int32_t value);
    int32_t getDigitValue(int32_t place) const;
    // Stores the flag and starts or stops the pulse.
    void setPulsing(bool on);
    bool isPulsing() const { return m_pulsing; }

    void load() override;
    void unload() override;
    // Visible and active, the digits and the dash started.
    void start() override;
    // The digits and the dash stopped, then inactive and invisible.
    void stop() override;
    // The digits, the dash, and the pulse while pulsing; -1.
    int32_t execute(int64_t dt) override;
    // Left to right from the current position, each digit followed by the gap.
    void paint(Kesto::Graphic* graphic) override;

    // 10 between the blue digits, 5 between the white ones.
    float getGap() const;
    // Whether the dash is drawn: the third and the fourth place both hold a digit.
    bool showsDash() const;
    RoomDigit* getDigit(int32_t place) const;
    Kesto::TextView* getDash() const { return m_dash.get(); }
    Kesto::PulseFX* getPulse() const { return m_pulse.get(); }

private:
    std::array<std::unique_ptr<RoomDigit>, kPlaces> m_digits;
    int32_t m_style;
    std::unique_ptr<Kesto::TextView> m_dash;
    std::unique_ptr<Kesto::PulseFX> m_pulse;
    bool m_pulsing = false;
};
