/*
 * Builds the starting values of the scene's constant blocks, and reads and writes floats in the
 * power-up slots. Each maker begins with a block whose member initialisers set every field to 0,
 * writes its own values over that and returns the block by value, so a field it does not name
 * stays 0. Several makers share the colour constants, so changing one alters all the blocks built
 * from it.
 */
#include "game/presentation/SceneConstantBlocks.h"

#include <cstring>

namespace {
constexpr Float4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Opaque, unlike a default Float4, whose alpha is 0 too; leaving a colour at the block's zeros is
// therefore not the same as setting it to this.
constexpr Float4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Float4 kDanger{225.0f / 255.0f, 26.0f / 255.0f, 26.0f / 255.0f, 1.0f};
constexpr Float4 kFog{0.0f, 44.0f / 255.0f, 89.0f / 255.0f, 1.0f};
} // namespace

// The header's extern declaration gives this const array external linkage; without it, a const at
// namespace scope would be visible in this file only.
const Float4 kPlayerColors[4] = {
    {255.0f / 255.0f, 196.0f / 255.0f, 22.0f / 255.0f, 1.0f},
    {98.0f / 255.0f, 255.0f / 255.0f, 59.0f / 255.0f, 1.0f},
    {236.0f / 255.0f, 70.0f / 255.0f, 255.0f / 255.0f, 1.0f},
    {20.0f / 255.0f, 191.0f / 255.0f, 255.0f / 255.0f, 1.0f},
};

// Copies the 32 bits unchanged, with no integer-to-float conversion, and keeps to the aliasing
// rules that a pointer cast would break. The slot is not checked: it must be 0 to 17.
float PowerUpParamsBlock::getFloat(int slot) const {
    float value;
    std::memcpy(&value, &slots[slot], 4);
    return value;
}

void PowerUpParamsBlock::setFloat(int slot, float value) { std::memcpy(&slots[slot], &value, 4); }

MenusCommonBlock makeWinScreenMenusCommon() {
    MenusCommonBlock b;
    b.defaultPointLightPosition = {0.0f, 2.5f, 8.0f, 0.0f};
    b.lightFogColor = kFog;
    b.defaultPointLightRadius = 20.0f;
    b.ambientMultiplier = 1.0f;
    b.outlineWidth = 0.04f;
    b.flagPointLightRadius = 25.0f;
    return b;
}

MenusCommonBlock makeMenuMenusCommon() {
    MenusCommonBlock b;
    b.defaultPointLightPosition = {-40.0f, 40.0f, 40.0f, 0.0f};
    b.lightFogColor = kFog;
    b.defaultPointLightRadius = 1000.0f;
    b.ambientMultiplier = 1.0f;
    b.outlineWidth = 0.04f;
    b.flagPointLightRadius = 1000.0f;
    return b;
}

SkinPlaymoBlock makeDefaultSkinPlaymo() {
    SkinPlaymoBlock b;
    b.backgroundColor = b.backgroundColorDark = b.cubeColor = b.specularColor = b.backlightColor = kBlack;
    b.dangerColor = kDanger;
    b.lightFactor = 1.0f;
    b.lightWhiteness = 0.0f;
    return b;
}

SkinTotemBlock makeDefaultSkinTotem() {
    SkinTotemBlock b;
    b.baseCubeColor = {204.0f / 255.0f, 244.0f / 255.0f, 1.0f, 1.0f};
    b.secondCubeColor = {61.0f / 255.0f, 110.0f / 255.0f, 233.0f / 255.0f, 1.0f};
    b.dangerColor = kDanger;
    b.glowRadius = 17.0f;
    b.glowFactor = 1.55f;
    return b;
}

SkinRetroBlock makeDefaultSkinRetro() {
    SkinRetroBlock b;
    b.backgroundColor = b.backgroundColorDark = b.cubeColor = b.specularColor = b.backlightColor = b.glowColor = kBlack;
    b.dangerColor = kDanger;
    b.lightFactor = 1.0f;
    b.lightWhiteness = 0.0f;
    b.glowWallFactor = 0.9f;
    return b;
}

SkinChristmasBlock makeDefaultSkinChristmas() {
    SkinChristmasBlock b;
    b.backgroundColor = b.backgroundColorDark = b.specularColor = b.backlightColor = kBlack;
    b.dangerColor = kDanger;
    b.lightFactor = 1.0f;
    b.lightWhiteness = 0.0f;
    return b;
}

SkinCommonBlock makeDefaultSkinCommon() {
    SkinCommonBlock b;
    b.sonarWaveColor = b.groundColor = kWhite;
    for (Float4& c : b.characterLightColor) c = kWhite;
    return b;
}

PowerUpParamsBlock makeDefaultPowerUpParams() {
    PowerUpParamsBlock b;
    // Stored as the bits of a float, 0xBF800000, so this slot has to be read with getFloat; getInt
    // would return -1082130432.
    b.setFloat(4, -1.0f);
    b.setFloat(14, -1.0f);
    return b;
}

SkinCommonBlock makeSkinCommonPreset(int32_t kind) {
    struct Light {
        Float3Slot position;
        float radius;
    };
    static constexpr Light kLights[4] = {
        {{18.5f, -10.0f, 17.0f, 0.0f}, 70.0f},
        {{15.0f, -3.5f, 15.0f, 0.0f}, 70.0f},
        {{18.5f, -10.0f, 17.0f, 0.0f}, 70.0f},
        {{19.5f, 5.0f, 100.0f, 0.0f}, 350.0f},
    };
    // Keeps the index into kLights in range: kind 3 takes the light at (19.5, 5, 100) with radius
    // 350, while -1 or 4 gets the white default block.
    if (kind < 0 || kind > 3) return makeDefaultSkinCommon();
    // Character positions, light intensities and presences are not set below and stay 0.
    SkinCommonBlock b;
    b.defaultPointLightPosition = kLights[kind].position;
    b.defaultPointLightRadius = kLights[kind].radius;
    b.sonarWavePosition = {19.5f, 11.5f, 0.0f, 0.0f};
    b.sonarWaveColor = {10.0f / 255.0f, 173.0f / 255.0f, 1.0f, 1.0f};
    b.groundColor = kBlack;
    for (Float4& c : b.characterLightColor) c = {1.0f, 211.0f / 255.0f, 10.0f / 255.0f, 1.0f};
    b.ambientMultiplier = 1.0f;
    b.outlineWidth = 0.07f;
    b.collectibleAmbientMultiplier = 0.9f;
    b.collectibleLightRadius = 17.0f;
    b.collectibleLightMultiplier = 1.1f;
    b.glitchDisappearRadius = 15.0f;
    b.glitchDisappearRadiusOffset = -0.5f;
    b.sonarWaveRadius = 0.0f;
    b.sonarWavePower = 2.0f;
    for (float& v : b.characterVisibility) v = 1.0f;
    return b;
}
