#pragma once
// The skin manager: the costume catalogue, the parts that exist, read from
// "assets3d/SkinsList.json" (per part an ordered map from element id to the element and its
// premium flag), the model path of a part, the random parts a bot wears, the content stage that
// says how many it wears and the visual themes' text keys; the weekly gift (the current gift, the
// past gifts, drawing, unlocking and claiming); and the equipped costume. Gifts and costume are
// stored as "SkinMgr.xml" (per save slot) locally and in the players-data copy, whose gift records
// are merged whenever the two meet. The save game owns the one manager (SkinMgr::get). Main thread.

#include "game/playerdata/SkinCostume.h"
#include "game/playerdata/SkinPlayer.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SkinMgr : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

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

    // --- Weekly gift ---
    static constexpr uint32_t kGamesToUnlock = SkinPlayerInProgress::kGamesToUnlock;
    static constexpr int64_t kReminderDelay = 86400;
    static constexpr int64_t kTwoDays = 172800;
    static constexpr int64_t kWeekSeconds = 604800;

    // One won league game for the current gift (up to 7).
    void addGamePlayed();
    // A new week is due: the network date is known and there is no current gift, or it was drawn
    // in an earlier week than now.
    bool isNewWeekDue() const;
    // Every part but the three "Default" ones was given and claimed.
    bool areAllElementsUnlocked() const;
    // The current gift into the past list (when it has an id and a valid start stamp).
    void archiveCurrentGift();
    // Draws the next gift (not forced: only with a known network date); true when one was drawn.
    bool pickNextWeeklyGift(bool force);
    // The parts of that premium flag that were never given and are no "Default", arms, legs then
    // hats in id order.
    std::vector<uint32_t> collectGiftCandidates(bool premium) const;
    // Claims the gift archived last, stamped with the network date, and reports the claimed weekly
    // challenge; false without a network date or an archived gift.
    bool claimWeeklyGift();
    bool isUnlocked(uint32_t id) const;
    bool wasEquippedOnce(uint32_t id) const;
    void setEquippedOnce(uint32_t id);
    // Notification queries (seconds; -1 for none).
    bool isWeeklyGiftWaiting() const;
    int64_t getWeeklyGiftReminderDelay() const;
    bool isWeeklyGiftWaitingBeforeWeekEnd() const;
    int64_t getSecondsUntilTwoDaysBeforeWeekEnd() const;
    int64_t getSecondsUntilWeekStart(int32_t n) const;

    SkinPlayerInProgress& getCurrentGift() { return m_currentSkinPlayer; }
    const SkinPlayerInProgress& getCurrentGift() const { return m_currentSkinPlayer; }
    SkinsPast& getPastGifts() { return m_skinsPast; }
    const SkinsPast& getPastGifts() const { return m_skinsPast; }

    // --- Equipped costume ---
    // The element's name into its slot (0 arms, 1 legs, 2 hat); dirty when the name changes.
    void equipElement(const SkinElement& element);
    // A copy of the slot; another part type: an empty name of that type.
    SkinElement getEquippedElement(int32_t partType) const;
    SkinCostume getEquippedCostume() const { return m_equippedSkinCostume; }

    // --- Storage, driven by the save game ---
    struct StorageCalls {
        int32_t loads = 0;
        int32_t resets = 0;
        int32_t resetAndSaves = 0;
        int32_t savesMerged = 0;
        int32_t mergesOfStoredCopies = 0;
    };
    // Slot 1 "SkinMgr.xml", 2 "SkinMgr2.xml", 3 "SkinMgr3.xml" (one name for the process); any
    // other slot leaves the name.
    void setSaveSlot(int32_t slot);
    int32_t getSaveSlot() const { return m_saveSlot; }
    static const std::string& getFileName();
    // The catalogue the first time, the local copy, then the players-data copy's gifts merged in
    // (the equipped costume is the local copy's). True when either copy was read.
    bool load();
    // The stored copies' gifts merged into these; true when either was read.
    bool mergeStoredCopies();
    // Nothing unless something changed: the stored copies merged in, then both written.
    void saveMerged();
    // Both copies written, after the stored past gifts are merged in (that list only grows). True
    // when every copy there is a store for was written; after a failed write the manager stays
    // dirty, so the next save writes the records again.
    bool save();
    // Gifts and costume back to a new player's; resetAndSave writes both copies too.
    void reset();
    void resetAndSave();
    bool isDirty() const { return m_dirty; }
    const StorageCalls& getStorageCalls() const { return m_storageCalls; }

    // One copy under a file name.
    bool readLocal(const std::string& name);
    bool readFromPlayersData(const std::string& name);
    bool writeLocal(const std::string& name);
    bool writeToPlayersData(const std::string& name);
    // The saved fields; after reading, an empty equipped name, or one the loaded catalogue does not
    // list for its part, becomes "Default".
    void reflect(Kesto::ReflectiveFunctor& f);
    // The other copy's past gifts, walked together with these by start stamp: each id once, with
    // its first start stamp, the latest claim and the worn flag of either.
    void mergeWith(const SkinsPast& other);
    // The other copy's current gift against this one (same week: same gift combined, or the one
    // that was not earned here yet, or the further one; different weeks: the later one stays
    // current and the earlier one goes to the past gifts).
    void mergeCurrentGift(const SkinPlayerInProgress& other);

private:
    void readCatalogueSets(const rapidjson::Value& root);
    void readCatalogueHats(const rapidjson::Value& root);
    void readCatalogueArms(const rapidjson::Value& root);
    void readCatalogueLegs(const rapidjson::Value& root);
    template <class Add>
    void readCatalogueArray(const rapidjson::Value& root, const char* key, Add add);
    static void addToCatalogue(Catalogue& catalogue, const std::string& name, int32_t partType, bool premium);

    // A fresh manager sharing this one's catalogue.
    SkinMgr freshCopy() const;
    // The current gift became this one.
    void setCurrentGift(const SkinPlayerInProgress& gift);

    SkinPlayerInProgress m_currentSkinPlayer;
    SkinsPast m_skinsPast;
    SkinCostume m_equippedSkinCostume;
    Catalogue m_arms;
    Catalogue m_hats;
    Catalogue m_legs;
    bool m_catalogueLoaded = false;
    bool m_dirty = false;
    // The gift archived last, the one a claim stamps (not kept).
    uint32_t m_lastArchivedId = 0;

    int32_t m_saveSlot = 1;
    StorageCalls m_storageCalls;
};

// Enters "SkinPlayer", "SkinPlayerInProgress", "SkinsPast" and "SkinMgr" into a class set (the
// default set gets them at start-up).
void registerSkinPlayerClasses(Kesto::ClassesSet& set);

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
