#pragma once
// The game's collision types (all four sides of a character carry the same one) and the causes
// of death that contacts credit to a killer.

#include <cstdint>

struct CollisionType {
    enum : uint8_t {
        // A title character simulated on this device: no power-up, neither baited nor muzzled,
        // no invincibility left.
        GulperLocal = 0,
        // Takes part in no solver pair: grid movement stops at it.
        Wall = 1,
        // Eaten by a locally simulated title character of type 0, 9, 13, 15 or 17.
        Edible = 2,
        // A ghost without a power-down pellet.
        Ghost = 3,
        // As GulperLocal, simulated on another device.
        GulperRemote = 6,
        EnergizedLocal = 9,
        EnergizedRemote = 10,
        // Eaten by a locally simulated title character of type 0, 13 or 17; stops against 12.
        EdibleWhenUnpowered = 11,
        // A ghost that carries a power-down pellet.
        PowerDownGhost = 12,
        InvincibleLocal = 13,
        InvincibleRemote = 14,
        // Holding the electric field, the laser or the air strike.
        PoweredLocal = 15,
        PoweredRemote = 16,
        BaitedLocal = 17,
        BaitedRemote = 18,
        MuzzledLocal = 19,
        MuzzledRemote = 20,
    };
    static constexpr uint32_t kCount = 21;
};

// What a death is credited to: 4 to 7 are power-up kills, 2 to 4 are eaten.
enum class DeathCause : int32_t {
    None = 0,
    Glitch = 1,
    EatenByGhost = 2,
    EatenByGulper = 3,
    EatenByEnergizer = 4,
    ElectricField = 5,
    Laser = 6,
    AirStrike = 7,
};
