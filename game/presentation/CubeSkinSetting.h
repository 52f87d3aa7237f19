#pragma once
// The current cube-skin setting: the skin kind in force (0 jelly, 1 totem, 2 retro, 3 christmas)
// and its colour variant (1000 until a match picks one). One global value; the cube skins and the
// match set-up write it, the 3D scene reads it.

#include <cstdint>

struct CubeSkinSetting {
    static constexpr int32_t kNoColorVariant = 1000;
    int32_t kind = 0;
    int32_t colorVariant = kNoColorVariant;
};

CubeSkinSetting& currentCubeSkinSetting();
