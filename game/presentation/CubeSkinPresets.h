#pragma once
// The colour presets of the cube skins: a setting's colour variant (0..4; any other variant takes
// the default column) written into its kind's skin block and into the ground colour of the kind's
// working "CB_SKIN_COMMON" preset. Fields a preset does not list (the danger colours, the totem
// glow) keep their values.

#include "game/presentation/SceneConstantBlocks.h"
#include "game/world/CubeSkinSetting.h"

void applyJellySkinPreset(const CubeSkinSetting& setting, SkinPlaymoBlock& block, SkinCommonBlock& common);
void applyTotemSkinPreset(const CubeSkinSetting& setting, SkinTotemBlock& block, SkinCommonBlock& common);
void applyRetroSkinPreset(const CubeSkinSetting& setting, SkinRetroBlock& block, SkinCommonBlock& common);
void applyChristmasSkinPreset(const CubeSkinSetting& setting, SkinChristmasBlock& block, SkinCommonBlock& common);
