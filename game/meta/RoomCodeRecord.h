#pragma once
// A party room code: six digits 0 to 8 (shown as the keys 1 to 9), -1 for an empty place. Its
// number is the six digits read in base 9, the first the most significant (0 to 9^6 - 1); -1
// stands for no code. The transport uses the number as the room's matchmaking group.

#include <array>
#include <cstdint>

struct RoomCodeRecord {
    static constexpr int32_t kPlaces = 6;
    static constexpr int32_t kBase = 9;
    static constexpr int8_t kEmpty = -1;
    using Digits = std::array<int8_t, kPlaces>;

    // Every place empty.
    RoomCodeRecord() { digits.fill(kEmpty); }

    Digits digits;
    // The places holding a digit (0 to 6).
    int32_t count = 0;

    // Six digits 0 to 8.
    static bool isComplete(const Digits& places) {
        for (int8_t digit : places) {
            if (digit < 0 || digit >= kBase) return false;
        }
        return true;
    }
    // The places read in base 9; -1 unless all six hold a digit.
    static int64_t numberOf(const Digits& places) {
        if (!isComplete(places)) return -1;
        int64_t number = 0;
        for (int8_t digit : places) number = number * kBase + digit;
        return number;
    }
    // The digit of a code number at a place (0 the first); -1 for a negative number.
    static int32_t digitOf(int64_t number, int32_t place) {
        if (number < 0 || place < 0 || place >= kPlaces) return kEmpty;
        for (int32_t i = place; i < kPlaces - 1; ++i) number /= kBase;
        return static_cast<int32_t>(number % kBase);
    }
};
