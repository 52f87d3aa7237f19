#pragma once
// The current cube-skin setting: the skin kind in force (0 jelly, 1 totem, 2 retro, 3 christmas)
// and its colour variant (1000 until a match picks one). One global value: the match set-up and
// the next-game parameters write it; the wall and ground builders, the actor factory's remapping,
// the 3D scene's colour presets and the music read it.

#include <cstdint>

class NetworkableBattleGameSetupInfo;

struct CubeSkinSetting {
    static constexpr int32_t kKindCount = 4;
    static constexpr int32_t kVariantCount = 6;
    static constexpr int32_t kNoColorVariant = 1000;
    int32_t kind = 0;
    int32_t colorVariant = kNoColorVariant;

    bool operator==(const CubeSkinSetting& o) const { return kind == o.kind && colorVariant == o.colorVariant; }
    bool operator!=(const CubeSkinSetting& o) const { return !(*this == o); }
    static bool isKind(int32_t kind) { return kind >= 0 && kind < kKindCount; }
};

CubeSkinSetting& currentCubeSkinSetting();

// The skin kind of a battle setup's skin type: types 0 to 3 are the themes of kinds 0 to 3; the
// rotating type (4) first advances the setup's rotating pool by one (modulo 4) and takes it. A type
// outside 0 to 4 is taken as the rotating one (with a log line), so no table is indexed with it.
int32_t takeSkinKindOfSetup(NetworkableBattleGameSetupInfo& setup);

// The next match's setting after the previous one: the setup's kind and a colour variant drawn
// with rand() % 6, drawn again (kind included) until it differs from the previous setting.
CubeSkinSetting pickNextSkinVariant(const CubeSkinSetting& previous, NetworkableBattleGameSetupInfo& setup);
