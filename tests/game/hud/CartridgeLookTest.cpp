// What a cartridge shows for its player: the icon state, which power gauge is up and the fills,
// from the facts of the running game; the carried-dot fill; the shift of the cartridges when fewer
// than four players take part.

#include "game/hud/PlayerCartridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Facts = PlayerCartridge::Facts;

// A living player character with room for 10 dots. With nothing else set its icon state equals its
// slot, so gulper(3) shows icon 3.
Facts gulper(int32_t slot) {
    Facts f;
    f.slot = slot;
    f.hasCharacter = true;
    f.isGulper = true;
    f.hasDots = true;
    f.maxDots = 10;
    return f;
}
// Has a character but is not the gulper, which is how computeLook tells a ghost apart.
Facts ghost(int32_t slot) {
    Facts f;
    f.slot = slot;
    f.hasCharacter = true;
    return f;
}
// Only the slot is set. With no character the slot no longer matters for the icon: slots 0, 2 and
// 3 all give 20.
Facts gone(int32_t slot) {
    Facts f;
    f.slot = slot;
    return f;
}
// Takes the facts by value, so each case changes its own copy. Calls can be nested to combine
// changes, as the scared and disconnected case does.
Facts with(Facts f, void (*change)(Facts&)) {
    change(f);
    return f;
}

// The two fills use a negative number for "must not be set"; any value from 0 up, including 0
// itself, is an expected fill.
struct LookCase {
    const char* name;
    Facts facts;
    int32_t icon;
    bool energized, powerDown;
    float energizedFill; // -1: not set
    float powerDownFill; // -1: not set
};

class CartridgeIcons : public testing::TestWithParam<LookCase> {};

TEST_P(CartridgeIcons, IconGaugesAndFills) {
    const LookCase& c = GetParam();
    const PlayerCartridge::Look look = PlayerCartridge::computeLook(c.facts);
    EXPECT_EQ(look.iconState, c.icon);
    EXPECT_EQ(look.energizedVisible, c.energized);
    EXPECT_EQ(look.powerDownVisible, c.powerDown);
    // The flag is checked in both directions, but the value only when it is set, because a fill
    // without its flag has no meaning.
    EXPECT_EQ(look.setEnergizedFill, c.energizedFill >= 0.0f);
    if (c.energizedFill >= 0.0f) {
        EXPECT_FLOAT_EQ(look.energizedFill, c.energizedFill);
    }
    EXPECT_EQ(look.setPowerDownFill, c.powerDownFill >= 0.0f);
    if (c.powerDownFill >= 0.0f) {
        EXPECT_FLOAT_EQ(look.powerDownFill, c.powerDownFill);
    }
}

void disconnected(Facts& f) { f.disconnectedOutsideArena = true; }
void someonePowered(Facts& f) { f.someonePowered = true; }
// The progress of 0.7 is there to be ignored: while a power-up comes in, the gauge is full at 1.0.
void powerUpIn(Facts& f) { f.powerUpType = 2, f.powerPhase = 0, f.phaseProgress = 0.7f; }
// In phase 1 the fill is one minus the progress, so 0.25 leaves 0.75.
void powerUpActive(Facts& f) { f.powerUpType = 0, f.powerPhase = 1, f.phaseProgress = 0.25f, f.someonePowered = true; }
// In phase 2 the gauge is empty whatever the progress, here 0.5.
void powerUpOut(Facts& f) { f.powerUpType = 1, f.powerPhase = 2, f.phaseProgress = 0.5f, f.someonePowered = true; }
// A power-down uses the same rule as a power-up: 1 - 0.4 leaves 0.6.
void powerDownActive(Facts& f) { f.powerDownType = 3, f.powerPhase = 1, f.phaseProgress = 0.4f; }
void powerDownIn(Facts& f) { f.powerDownType = 0, f.powerPhase = 0; }
void powerDownWhileSomeonePowered(Facts& f) { f.powerDownType = 1, f.powerPhase = 2, f.someonePowered = true; }
// Both powers share one phase and one progress. The power-up wins, so only the energized gauge
// shows, at 1 - 0.5 = 0.5.
void powerUpAndDown(Facts& f) { f.powerUpType = 0, f.powerDownType = 0, f.powerPhase = 1, f.phaseProgress = 0.5f; }
void disconnectedPoweredDown(Facts& f) { powerDownActive(f), disconnected(f); }

// The icon is a base plus the slot. Power-ups start at 4, so slots 0 to 3 give 4 to 7; power-downs
// start at 42, so slot 1 gives 43. A power of one's own comes before the icon for someone else
// being powered. Disconnecting moves to another base: slot 1 goes from 1 to 22, and slot 3 under a
// power-down shows 66. Without a character the result is 20, or 41 when disconnected outside the
// arena.
INSTANTIATE_TEST_SUITE_P(
    Cases, CartridgeIcons,
    testing::Values(
        LookCase{"NeitherAlive", gone(2), 20, false, false, -1, -1},
        LookCase{"NeitherAliveAnySlot", gone(0), 20, false, false, -1, -1},
        LookCase{"NeitherAliveDisconnectedOutsideTheArena", with(gone(3), disconnected), 41, false, false, -1, -1},
        LookCase{"NeitherAliveDisconnectedInTheArenaIsNot41", gone(3), 20, false, false, -1, -1},
        LookCase{"Ghost", ghost(1), 13, false, false, -1, -1},
        LookCase{"GhostWhileSomeoneIsPowered", with(ghost(1), someonePowered), 17, false, false, -1, -1},
        LookCase{"GhostDisconnected", with(ghost(2), disconnected), 35, false, false, -1, -1},
        LookCase{"PowerUpComingInIsFull", with(gulper(2), powerUpIn), 6, true, false, 1.0f, -1},
        LookCase{"PowerUpActiveEmptiesWithProgress", with(gulper(0), powerUpActive), 4, true, false, 0.75f, -1},
        LookCase{"PowerUpGoingOutIsEmpty", with(gulper(3), powerUpOut), 7, true, false, 0.0f, -1},
        LookCase{"PowerDown", with(gulper(1), powerDownActive), 43, false, true, -1, 0.6f},
        LookCase{"PowerDownComingIn", with(gulper(0), powerDownIn), 42, false, true, -1, 1.0f},
        LookCase{"PowerDownWhileSomeoneIsPowered", with(gulper(2), powerDownWhileSomeonePowered), 44, false, true, -1, 0.0f},
        LookCase{"PowerUpBeforePowerDown", with(gulper(1), powerUpAndDown), 5, true, false, 0.5f, -1},
        LookCase{"PowerDownDisconnected", with(gulper(3), disconnectedPoweredDown), 66, false, true, -1, 0.6f},
        LookCase{"Plain", gulper(3), 3, false, false, -1, -1},
        LookCase{"PlainWhileSomeoneIsPowered", with(gulper(0), someonePowered), 8, false, false, -1, -1},
        LookCase{"PlainDisconnected", with(gulper(1), disconnected), 22, false, false, -1, -1},
        LookCase{"ScaredAndDisconnected", with(with(gulper(2), someonePowered), disconnected), 31, false, false, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct DotsCase {
    const char* name;
    bool hasDots;
    float carried;
    int32_t maxDots;
    // Whether a fill is expected at all. When false, the gauge keeps what it showed and the fill
    // value of the case is not compared.
    bool set;
    float fill;
};

class CartridgeDots : public testing::TestWithParam<DotsCase> {};

TEST_P(CartridgeDots, TheCarriedDotFillIsTheCarriedDotsOverTheMaximum) {
    const DotsCase& c = GetParam();
    // Starts from a living gulper, so the dots are the only facts that differ between the cases.
    Facts f = gulper(0);
    f.hasDots = c.hasDots;
    f.carriedDots = c.carried;
    f.maxDots = c.maxDots;
    const PlayerCartridge::Look look = PlayerCartridge::computeLook(f);
    EXPECT_EQ(look.setDotsFill, c.set);
    if (c.set) {
        EXPECT_FLOAT_EQ(look.dotsFill, c.fill);
    }
}

// The fill is carried over maximum, held to at most 1: 3 of 10 gives 0.3 and 14 of 10 gives 1. A
// maximum of zero or below gives 0 and not a division, and the flag is still set so that the gauge
// is emptied.
INSTANTIATE_TEST_SUITE_P(Cases, CartridgeDots,
                         testing::Values(DotsCase{"None", true, 0.0f, 10, true, 0.0f},
                                         DotsCase{"Some", true, 3.0f, 10, true, 0.3f},
                                         DotsCase{"All", true, 10.0f, 10, true, 1.0f},
                                         DotsCase{"AboveTheMaximumClamped", true, 14.0f, 10, true, 1.0f},
                                         DotsCase{"MaximumZeroGivesZero", true, 5.0f, 0, true, 0.0f},
                                         DotsCase{"NegativeMaximumGivesZero", true, 5.0f, -3, true, 0.0f},
                                         DotsCase{"NoCarrierLeavesTheFill", false, 5.0f, 10, false, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CartridgeDotsOfTheGone, NeitherCharacterNorGhostLeavesTheCarriedDotFill) {
    // Without a character no fill is set, so the gauge is not forced to zero when a player is
    // gone.
    EXPECT_FALSE(PlayerCartridge::computeLook(gone(1)).setDotsFill);
}

struct ShiftCase {
    const char* name;
    int32_t players;
    int32_t position;
    float shift;
};

class CartridgeShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(CartridgeShift, ByPlayerCountAndPosition) {
    EXPECT_FLOAT_EQ(PlayerCartridge::shiftFor(GetParam().players, GetParam().position), GetParam().shift);
}

// The shift depends on both numbers: the second of two players moves by 420, the second of three
// by 170. One or four players are not shifted, and a position beyond the player count, such as the
// third of two, gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, CartridgeShift,
                         testing::Values(ShiftCase{"TwoFirst", 2, 0, 370.0f}, ShiftCase{"TwoSecond", 2, 1, 420.0f},
                                         ShiftCase{"ThreeFirst", 3, 0, 160.0f}, ShiftCase{"ThreeSecond", 3, 1, 170.0f},
                                         ShiftCase{"ThreeThird", 3, 2, 190.0f}, ShiftCase{"FourNone", 4, 0, 0.0f},
                                         ShiftCase{"FourLastNone", 4, 3, 0.0f}, ShiftCase{"OneNone", 1, 0, 0.0f},
                                         ShiftCase{"TwoThirdPositionNone", 2, 2, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
