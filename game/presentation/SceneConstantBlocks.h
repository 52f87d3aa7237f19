#pragma once
// The CPU copies of the 3D scene's shader constant blocks. Their byte layout is shared with the
// shaders (shaders/SceneBlocks.shl declares the same fields at the same offsets), so every field
// offset and block size is fixed and checked here; a float3 takes a 16-byte slot whose fourth
// float is 0. Colours are RGBA in 0..1.

#include <cstddef>
#include <cstdint>

struct Float3Slot {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};
struct Float4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// "CB_MENUS_COMMON": the lights of the 3D menu scenes and of the win screen.
struct MenusCommonBlock {
    Float3Slot defaultPointLightPosition;
    Float4 lightFogColor;
    float defaultPointLightRadius = 0.0f;
    float ambientMultiplier = 0.0f;
    float outlineWidth = 0.0f;
    float flagPointLightRadius = 0.0f;
    float unused = 0.0f;
};
static_assert(sizeof(MenusCommonBlock) == 52);
static_assert(offsetof(MenusCommonBlock, lightFogColor) == 16 && offsetof(MenusCommonBlock, defaultPointLightRadius) == 32 &&
              offsetof(MenusCommonBlock, flagPointLightRadius) == 44 && offsetof(MenusCommonBlock, unused) == 48);

// "CB_SKIN_COMMON": what every cube skin shares, filled each frame in play.
struct SkinCommonBlock {
    Float3Slot defaultPointLightPosition;
    Float3Slot sonarWavePosition;
    Float4 sonarWaveColor;
    Float4 groundColor;
    Float4 characterPosition[4];
    Float4 characterLightColor[4];
    float defaultPointLightRadius = 0.0f;
    float ambientMultiplier = 0.0f;
    float outlineWidth = 0.0f;
    float collectibleAmbientMultiplier = 0.0f;
    float collectibleLightRadius = 0.0f;
    float collectibleLightMultiplier = 0.0f;
    float glitchDisappearRadius = 0.0f;
    float glitchDisappearRadiusOffset = 0.0f;
    float sonarWaveRadius = 0.0f;
    float sonarWavePower = 0.0f;
    float characterVisibility[4] = {};
    float characterLightIntensity[4] = {};
    float characterPresence[4] = {};
};
static_assert(sizeof(SkinCommonBlock) == 280);
static_assert(offsetof(SkinCommonBlock, sonarWaveColor) == 32 && offsetof(SkinCommonBlock, groundColor) == 48 &&
              offsetof(SkinCommonBlock, characterPosition) == 64 && offsetof(SkinCommonBlock, characterLightColor) == 128 &&
              offsetof(SkinCommonBlock, defaultPointLightRadius) == 192 &&
              offsetof(SkinCommonBlock, glitchDisappearRadius) == 216 && offsetof(SkinCommonBlock, sonarWavePower) == 228 &&
              offsetof(SkinCommonBlock, characterVisibility) == 232 &&
              offsetof(SkinCommonBlock, characterLightIntensity) == 248 && offsetof(SkinCommonBlock, characterPresence) == 264);

// "CB_SKIN_PLAYMO": the jelly skin (kind 0).
struct SkinPlaymoBlock {
    Float4 backgroundColor;
    Float4 backgroundColorDark;
    Float4 cubeColor;
    Float4 specularColor;
    Float4 backlightColor;
    Float4 dangerColor;
    float lightFactor = 0.0f;
    float lightWhiteness = 0.0f;
};
static_assert(sizeof(SkinPlaymoBlock) == 104 && offsetof(SkinPlaymoBlock, cubeColor) == 32 &&
              offsetof(SkinPlaymoBlock, dangerColor) == 80 && offsetof(SkinPlaymoBlock, lightWhiteness) == 100);

// "CB_SKIN_TOTEM": skin kind 1.
struct SkinTotemBlock {
    Float4 baseCubeColor;
    Float4 secondCubeColor;
    Float4 dangerColor;
    float glowRadius = 0.0f;
    float glowFactor = 0.0f;
};
static_assert(sizeof(SkinTotemBlock) == 56 && offsetof(SkinTotemBlock, dangerColor) == 32 &&
              offsetof(SkinTotemBlock, glowFactor) == 52);

// "CB_SKIN_RETRO": skin kind 2.
struct SkinRetroBlock {
    Float4 backgroundColor;
    Float4 backgroundColorDark;
    Float4 cubeColor;
    Float4 specularColor;
    Float4 backlightColor;
    Float4 glowColor;
    Float4 dangerColor;
    float lightFactor = 0.0f;
    float lightWhiteness = 0.0f;
    float glowWallFactor = 0.0f;
};
static_assert(sizeof(SkinRetroBlock) == 124 && offsetof(SkinRetroBlock, glowColor) == 80 &&
              offsetof(SkinRetroBlock, lightFactor) == 112 && offsetof(SkinRetroBlock, glowWallFactor) == 120);

// "CB_SKIN_CHRISTMAS": skin kind 3.
struct SkinChristmasBlock {
    Float4 backgroundColor;
    Float4 backgroundColorDark;
    Float4 specularColor;
    Float4 backlightColor;
    Float4 dangerColor;
    float lightFactor = 0.0f;
    float lightWhiteness = 0.0f;
};
static_assert(sizeof(SkinChristmasBlock) == 88 && offsetof(SkinChristmasBlock, dangerColor) == 64 &&
              offsetof(SkinChristmasBlock, lightWhiteness) == 84);

// "CB_GLOBAL_PARAMS": the running game's clock, skin and glitch.
struct GlobalParamsBlock {
    int32_t playTimeMs = 0;
    int32_t cubeSkinKind = 0;
    int32_t cubeSkinColorVariant = 0;
    float glitchProgress = 0.0f;
    float musicBeatPosition = 0.0f;
    float glitchSeconds = 0.0f;
    float botsUseBotSkins = 0.0f;
};
static_assert(sizeof(GlobalParamsBlock) == 28 && offsetof(GlobalParamsBlock, glitchProgress) == 12 &&
              offsetof(GlobalParamsBlock, botsUseBotSkins) == 24);

// "CB_POWERUP_PARAMS": eighteen 32-bit slots; slot 13 (the laser's flag) holds an integer.
struct PowerUpParamsBlock {
    static constexpr int kSlotCount = 18;
    static constexpr int kLaserFlagSlot = 13;
    uint32_t slots[kSlotCount] = {};

    float getFloat(int slot) const;
    void setFloat(int slot, float value);
    int32_t getInt(int slot) const { return int32_t(slots[slot]); }
    void setInt(int slot, int32_t value) { slots[slot] = uint32_t(value); }
};
static_assert(sizeof(PowerUpParamsBlock) == 72);

// The player colours of slots 0 to 3 (shared with the title character's trail).
extern const Float4 kPlayerColors[4];

// The values a block holds before anybody writes it.
MenusCommonBlock makeWinScreenMenusCommon();
MenusCommonBlock makeMenuMenusCommon();
SkinPlaymoBlock makeDefaultSkinPlaymo();
SkinTotemBlock makeDefaultSkinTotem();
SkinRetroBlock makeDefaultSkinRetro();
SkinChristmasBlock makeDefaultSkinChristmas();
// Zeros except the four light colours at 128 and the two colours at 32 and 48: (1, 1, 1, 1).
SkinCommonBlock makeDefaultSkinCommon();
// Zeros except slots 4 and 14: -1 (no power-up, no power-down).
PowerUpParamsBlock makeDefaultPowerUpParams();
// The common preset of a cube-skin kind (0 jelly, 1 totem, 2 retro, 3 christmas); any other kind
// gets the default block.
SkinCommonBlock makeSkinCommonPreset(int32_t kind);
