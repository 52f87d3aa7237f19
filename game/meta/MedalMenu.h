#pragma once
// The league badge shown in a menu, chosen by the medal's tier and level.

#include "game/meta/MenuObject3D.h"

#include <cstdint>
#include <string>

class MedalMenu : public MenuObject3D {
public:
    // A medal: the tier in the low 32 bits, the level in the high 32 bits (both signed).
    static uint64_t makeMedal(int32_t tier, int32_t level) {
        return uint64_t(uint32_t(tier)) | (uint64_t(uint32_t(level)) << 32);
    }

    explicit MedalMenu(uint64_t medal);

    // "assets3d/badges/badge_" + the tier's piece + the level (1 to 3; from 3 up, compared
    // unsigned, 3) + ".3da.lua"; tier 0 is "None/NObadge" and tier 6 "legendary/badge1" (no level),
    // and a tier outside 0-6 counts as bronze.
    static void getBadgePath(uint64_t medal, std::string& path);
    // The assembly renamed to the medal's badge (unloaded when it was loaded); the owner loads it.
    void setBadge(uint64_t medal);

    void setVisible(bool visible) override { showAssembly(visible); }
    // Only while visible.
    void paint(Kesto::Graphic* graphic) override;

private:
    static std::string badgePath(uint64_t medal) {
        std::string path;
        getBadgePath(medal, path);
        return path;
    }
};
