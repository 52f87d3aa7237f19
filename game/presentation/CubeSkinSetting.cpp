#include "game/presentation/CubeSkinSetting.h"

CubeSkinSetting& currentCubeSkinSetting() {
    static CubeSkinSetting setting; // one skin is in force for the whole game
    return setting;
}
