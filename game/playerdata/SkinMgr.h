#pragma once
// The skin catalogue as the game's characters see it: per part (arms, legs, hat) the skin sets a
// costume may pick, the pick itself, the model path of an element and the content stage (how many
// parts a drawn costume dresses). The catalogue is empty until the store's data fill it, so every
// pick is "Default" by default. An instance is the skins' storage as the save game drives it: until
// the skin ownership and its files come, it keeps the save slot and counts the calls.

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

    // --- Storage, driven by the save game ---
    struct StorageCalls {
        int32_t loads = 0;
        int32_t resets = 0;
        int32_t resetAndSaves = 0;
        int32_t savesMerged = 0;
        int32_t mergesOfStoredCopies = 0;
    };
    void setSaveSlot(int32_t slot) { m_saveSlot = slot; }
    int32_t getSaveSlot() const { return m_saveSlot; }
    void load() { ++m_storageCalls.loads; }
    void reset() { ++m_storageCalls.resets; }
    void resetAndSave() { ++m_storageCalls.resetAndSaves; }
    void saveMerged() { ++m_storageCalls.savesMerged; }
    void mergeStoredCopies() { ++m_storageCalls.mergesOfStoredCopies; }
    const StorageCalls& getStorageCalls() const { return m_storageCalls; }

private:
    int32_t m_saveSlot = 1;
    StorageCalls m_storageCalls;
};
