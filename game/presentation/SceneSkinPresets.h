#pragma once
// The global tables of the 3D scene: its tunables, the per-skin "CB_SKIN_COMMON" presets (a working
// copy used every frame and edited by the debug window and the skins, and a pristine copy it is
// restored from at the end of a level), the four skin blocks, and the two "CB_MENUS_COMMON" sets
// (the menus' and the win screen's).

#include "game/presentation/SceneConstantBlocks.h"

#include <cstdint>

struct SceneTunables {
    float cameraFovHMin = 17.5f;
    float cameraFovWMin = 30.0f;
    float cameraAngle = 53.0f;
    float cameraDistance = 74.0f;
    float cameraOffset = 1.5f;
    float otherGulperColorMult = 1.0f;
    float playerGulperColorMult = 1.0f;
};

namespace ScenePresets {
constexpr int32_t kSkinKindCount = 4;

SceneTunables& tunables();
// Working and pristine presets of a kind 0..3; null for any other kind.
SkinCommonBlock* workingSkinCommon(int32_t kind);
const SkinCommonBlock* pristineSkinCommon(int32_t kind);
// Every working preset back to its pristine copy (jelly, totem, retro, christmas).
void restoreSkinCommonPresets();

SkinPlaymoBlock& skinPlaymo();
SkinTotemBlock& skinTotem();
SkinRetroBlock& skinRetro();
SkinChristmasBlock& skinChristmas();
MenusCommonBlock& menuMenusCommon();
MenusCommonBlock& winScreenMenusCommon();

// All of the above back to their defaults (tests, and a fresh run).
void resetAll();
} // namespace ScenePresets
