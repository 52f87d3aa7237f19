#pragma once
// What the meta state's source files share among themselves: the loading screen's title keys, the
// developer-menu switch, the progress marks of the resources job and the progress cap. Only the
// MetaStateMgr*.cpp files include it.

#include "game/meta/MetaStateMgr.h"
#include "game/world/GameParams.h"

#include <cstdint>

namespace MetaStateMgrDetail {

inline constexpr const char* kTitleLoadingPercentage = "STR_UI_LOADING_PERCENTAGE";
inline constexpr const char* kTitleResourcesPercentage = "STR_UI_RESOURCES_LOADING_PERCENTAGE";

// The resources job's progress once the world is loaded, and once the level sounds are; the menus
// it makes fill the rest.
inline constexpr uint32_t kProgressWorld = 170;
inline constexpr uint32_t kProgressLevelSounds = 246;

inline bool useDevMenu() { return getConfig().useDevMenu; }

// A progress value in thousandths: 0 for none (or not a number), at most full.
inline uint32_t capProgress(double value) {
    if (!(value > 0.0)) return 0;
    return value >= MetaStateMgr::kProgressFull ? MetaStateMgr::kProgressFull : static_cast<uint32_t>(value);
}

} // namespace MetaStateMgrDetail
