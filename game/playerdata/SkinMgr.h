#pragma once
// The skin catalogue as the game's characters see it: per part (arms, legs, hat) the skin sets a
// costume may pick, the pick itself, the model path of an element and the content stage (how many
// parts a drawn costume dresses). The catalogue is empty until the store's data fill it, so every
// pick is "Default" by default.

#include "game/playerdata/SkinCostume.h"

#include <cstdint>
#include <string>
#include <vector>

class SkinMgr {
public:
    static constexpr int32_t kPartCount = 3;
    static constexpr const char* kDefaultSet = "Default";

    // The skin sets of the part (0 arms, 1 legs, 2 hat), in catalogue order; empty for another part.
    static const std::vector<std::string>& getCatalogue(int32_t part);
    static void setCatalogue(int32_t part, std::vector<std::string> names);
    // "Default", or a name of the part's catalogue.
    static bool isKnownSkinSet(int32_t part, const std::string& name);

    // The part's element for a selector: "Default" when the catalogue is empty; otherwise one step
    // of the generator over 2^31 is compared with keepDefaultChance: above it the catalogue entry at
    // selector mod size, else "Default".
    static SkinElement pickPart(int32_t part, uint32_t selector, float keepDefaultChance, uint32_t& seed);

    // "assets3d/" + folder (the ghost's "ghost/ghost" or the title character's "gulper/gulper") +
    // digit + "/Arms/", "/Legs/" or "/Hats/" + set name + ".drc". Empty for another part type, and
    // for a set name outside the catalogue or holding "/", "\\" or "..": a name that travelled
    // from another device never reaches a path unchecked.
    static std::string getAssetPath(const SkinElement& element, bool ghost, int32_t digit);

    // 1, 2 or 3 parts dressed by a drawn costume (1 until the release date is known).
    static int32_t getContentStage();
    static void setContentStage(int32_t stage);
};
