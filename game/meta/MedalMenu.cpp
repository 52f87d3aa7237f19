/*
 * Turns a packed medal into the path of its badge model, names the assembly with it and paints
 * only while visible.
 */
#include "game/meta/MedalMenu.h"

MedalMenu::MedalMenu(uint64_t medal) : MenuObject3D(badgePath(medal)) {}

void MedalMenu::getBadgePath(uint64_t medal, std::string& path) {
    struct Tier {
        const char* piece;
        bool level;
    };
    static constexpr Tier kTiers[] = {
        {"None/NObadge", false},
        {"bronze/badge", true},
        {"silver/badge", true},
        {"gold/badge", true},
        {"crystal/badge", true},
        {"diamond/badge", true},
        {"legendary/badge1", false},
    };
    // The cast back to signed turns a tier packed from -1 into -1 again, which then falls to the
    // bronze entry.
    const int32_t tier = int32_t(uint32_t(medal & 0xffffffffu));
    const uint32_t level = uint32_t(medal >> 32);
    const Tier& t = tier >= 0 && tier <= 6 ? kTiers[tier] : kTiers[1];
    path = std::string("assets3d/badges/badge_") + t.piece;
    // Tier 3 at level 2 ends in "gold/badge2.3da.lua"; a level of -1 is huge as an unsigned number
    // and becomes 3.
    if (t.level) path += std::to_string(level >= 3 ? 3 : int32_t(level));
    path += ".3da.lua";
}

void MedalMenu::setBadge(uint64_t medal) { renameAssembly(badgePath(medal)); }

void MedalMenu::paint(Kesto::Graphic* graphic) {
    if (isVisible()) MenuObject3D::paint(graphic);
}
