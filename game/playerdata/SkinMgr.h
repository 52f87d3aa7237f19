#pragma once
// The skin manager's catalogue: the costume parts that exist, read from "assets3d/SkinsList.json"
// (per part an ordered map from element id to the element and its premium flag), the model path
// of a part, the random parts a bot wears, the content stage that says how many it wears, and
// the visual themes' text keys. The save game owns the one manager (SkinMgr::get); until the
// skins' storage comes, its storage calls keep the save slot and count the calls.

#include "game/playerdata/SkinCostume.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <map>
#include <string>

class SkinMgr {
public:
    static constexpr int32_t kPartCount = 3;
    static constexpr const char* kDefaultSet = SkinCostume::kDefaultName;
    static constexpr const char* kCatalogueFile = "assets3d/SkinsList.json";
    // The bots' chances of keeping the "Default" part.
    static constexpr float kArmsDefaultChance = 0.1f;
    static constexpr float kLegsDefaultChance = 0.1f;
    static constexpr float kHatDefaultChance = 0.25f;

    struct CatalogueEntry {
        SkinElement element;
        bool premium = false;
    };
    // Element id -> entry, in ascending id order.
    using Catalogue = std::map<uint32_t, CatalogueEntry>;

    // The save game's manager: the one the game's characters and menus ask.
    static SkinMgr& get();

    // --- Catalogue ---
    // Reads the catalogue file through the file resources once: a missing or unreadable file
    // leaves the catalogue empty, logged; it counts as loaded either way.
    void loadCatalogue();
    // The catalogue from a file's text (source names it in the log). A leading byte-order mark is
    // skipped; the root object's arrays "Sets", "Hats", "Arms" and "Legs" are read in that order,
    // each of objects with a string "Name" and an optional "Premium" (premium only when it is
    // true); a later mention of an id overwrites the entry. Entries without a string "Name" and
    // arrays that are missing or not arrays are skipped; text that is no JSON object leaves what
    // was read (nothing), with one log line naming the source. Marks the catalogue loaded.
    void loadCatalogueFromText(const char* text, size_t size, const char* source);
    bool isCatalogueLoaded() const { return m_catalogueLoaded; }
    // Empties the three catalogues and marks them not loaded.
    void clearCatalogue();

    // One entry, inserted or updated (part types 0 arms, 2 hat, 1 legs).
    void addArmsToCatalogue(const std::string& name, bool premium);
    void addHatToCatalogue(const std::string& name, bool premium);
    void addLegsToCatalogue(const std::string& name, bool premium);

    const Catalogue& getArmsCatalogue() const { return m_arms; }
    const Catalogue& getHatCatalogue() const { return m_hats; }
    const Catalogue& getLegsCatalogue() const { return m_legs; }
    // The catalogue of a part type (0 arms, 1 legs, 2 hat); null for another.
    const Catalogue* getCatalogue(int32_t partType) const;

    // A copy of the catalogue element of the id, looked for among the arms, the hats and the legs
    // in that order; "unknown" of part type -1 when none has it.
    SkinElement findElement(uint32_t id) const;
    // The ids of the "Default" arms, hat and legs.
    static bool isDefaultElementId(uint32_t id);
    // The name when the catalogue of its part lists exactly that name and it holds no "/", "\",
    // ".." or control character; "Default" otherwise (names travel from other devices and reach
    // file paths). "Default" is always allowed.
    std::string checkedName(const SkinElement& element) const;

    // "assets3d/" + ("ghost/ghost" for a ghost, else "gulpers/gulper") + digit + "/Arms/",
    // "/Legs/" or "/Hats/" by part type + the checked name (against the save game's manager's
    // catalogue, logged when it falls back) + ".drc"; "" for another part type.
    static std::string getAssetPath(const SkinElement& element, bool ghost, int32_t digit);

    // A bot's part: "Default" (of the part's type) when the part's catalogue is empty, or when
    // the draw (one step of the generator: seed = (seed x 48271 mod 2^32) mod 2147483647, a seed
    // of 0 first taken from the time manager's microseconds) over 2^31 is at most the default
    // chance; else a copy of the entry at index mod size in id order.
    SkinElement pickPart(int32_t partType, uint32_t index, float defaultChance, uint32_t& seed) const;
    // The same with the calling thread's random seed.
    SkinElement pickRandomArms(uint32_t index, float defaultChance) const;
    SkinElement pickRandomHat(uint32_t index, float defaultChance) const;
    SkinElement pickRandomLegs(uint32_t index, float defaultChance) const;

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
    // Reads the catalogue the first time.
    void load();
    void reset() { ++m_storageCalls.resets; }
    void resetAndSave() { ++m_storageCalls.resetAndSaves; }
    void saveMerged() { ++m_storageCalls.savesMerged; }
    void mergeStoredCopies() { ++m_storageCalls.mergesOfStoredCopies; }
    const StorageCalls& getStorageCalls() const { return m_storageCalls; }

private:
    void readCatalogueSets(const rapidjson::Value& root);
    void readCatalogueHats(const rapidjson::Value& root);
    void readCatalogueArms(const rapidjson::Value& root);
    void readCatalogueLegs(const rapidjson::Value& root);
    template <class Add>
    void readCatalogueArray(const rapidjson::Value& root, const char* key, Add add);
    static void addToCatalogue(Catalogue& catalogue, const std::string& name, int32_t partType, bool premium);

    Catalogue m_arms;
    Catalogue m_hats;
    Catalogue m_legs;
    bool m_catalogueLoaded = false;

    int32_t m_saveSlot = 1;
    StorageCalls m_storageCalls;
};

// How many parts the bots' costumes dress, by the network date: 1 while it is unknown or up to
// 21 days after the content base date (2021-10-01 00:00:00), 2 up to 28 days after it, 3 later.
int32_t getContentStageByDate();
// The content base date and the network date the stage is measured on (LeagueServices).
inline constexpr int32_t kContentBaseYear = 2021;
inline constexpr int32_t kContentBaseMonth = 10;
inline constexpr int32_t kContentBaseDay = 1;
inline constexpr int64_t kContentStage2Seconds = 1814400; // 21 days
inline constexpr int64_t kContentStage3Seconds = 2419200; // 28 days

// The text key of a visual theme: 0 "STR_THEME_TOY", 1 "STR_THEME_TOTEM", 2 "STR_THEME_RETRO",
// 3 "STR_THEME_CHRISTMAS", 4 "STR_THEME_RANDOM"; "" for another id (the tables never change).
const char* getThemeTextId(int32_t theme);
// The maze-skin kind the presentation draws for a theme: the same number for 0 to 4, -1 else.
int32_t getThemeMazeSkinKind(int32_t theme);
