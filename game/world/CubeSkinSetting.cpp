/*
 * Holds the one skin setting shared by the whole game and picks the next one from a battle setup.
 * Picking can change the setup, because the rotating type stores its advanced pool position back
 * into it.
 */
#include "game/world/CubeSkinSetting.h"

#include "engine/core/log/Log.h"
#include "game/playerdata/NetworkableBattleGameSetupInfo.h"

#include <cstdlib>

CubeSkinSetting& currentCubeSkinSetting() {
    static CubeSkinSetting setting; // one skin is in force for the whole game
    return setting;
}

int32_t takeSkinKindOfSetup(NetworkableBattleGameSetupInfo& setup) {
    // The themes of skin types 0 to 3, in kind order.
    static constexpr int32_t kThemeKinds[CubeSkinSetting::kKindCount] = {0, 1, 2, 3};
    int32_t type = setup.skinType;
    if (type < 0 || type > NetworkableBattleGameSetupInfo::kSkinTypeRotating) {
        Kesto::printText("[game] skin type %d is not a theme; the rotating kind is used\n", type);
        type = NetworkableBattleGameSetupInfo::kSkinTypeRotating;
    }
    if (type < NetworkableBattleGameSetupInfo::kSkinTypeRotating) return kThemeKinds[type];
    const int32_t n = CubeSkinSetting::kKindCount;
    // The inner modulo brings a negative pool into 0 to 3 before the step: 3 gives 0, and -1
    // becomes 3, then 0.
    setup.skinTypeRandomPool = ((setup.skinTypeRandomPool % n + n) % n + 1) % n;
    return setup.skinTypeRandomPool;
}

CubeSkinSetting pickNextSkinVariant(const CubeSkinSetting& previous, NetworkableBattleGameSetupInfo& setup) {
    CubeSkinSetting next;
    // With the rotating type each redraw also advances the pool again.
    do {
        next.kind = takeSkinKindOfSetup(setup);
        next.colorVariant = std::rand() % CubeSkinSetting::kVariantCount;
    } while (next == previous);
    return next;
}
