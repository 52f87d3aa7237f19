/*
 * Keeps the costume parts that exist, runs the weekly gift and merges gift records from two stored
 * copies. JSON text fills three maps keyed by element id, and the gift draw, the bots' random
 * parts and the model paths all read from them. A gift is drawn into the current slot, archived
 * into the past list and claimed there, so archiving has to come before claiming. Loading brings
 * in the catalogue before the saved fields, because reading checks equipped names against it. The
 * services object and the selected file name are shared by the whole process, while gifts, costume
 * and dirty flag belong to each manager.
 */
#include "game/playerdata/SkinMgr.h"

#include "engine/core/log/Log.h"
#include "engine/core/threads/Thread.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/time/TimeMgr.h"
#include "game/playerdata/League.h"
#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinServices.h"

#include <rapidjson/document.h>

#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>

using Kesto::Date;
using Kesto::printText;

KESTO_DEFINE_CLASS_DESC(SkinMgr, "SkinMgr", nullptr)

namespace {

// The lambda runs while static objects are initialised, so the classes are registered by side
// effect; the bool exists just to hold that call.
[[maybe_unused]] const bool s_registered = [] {
    registerSkinPlayerClasses(Kesto::ClassesSet::staticDefault());
    return true;
}();

SkinServices g_defaultSkinServices;
// Null means that SkinServices::get falls back to g_defaultSkinServices.
SkinServices* g_skinServices = nullptr; // process-wide by nature: the device player's gifts

// A function-local static is built on first use, so the name is ready even for a caller that runs
// during static initialisation.
std::string& currentFileName() {
    static std::string name = "SkinMgr.xml"; // process-wide by nature: the selected save slot's name
    return name;
}

bool isNetworkDateValid(const Date& date) { return date.isValid(); }

// Indexed directly by part type, so the order must stay arms 0, legs 1, hat 2; callers check
// isPart first to stay inside the array.
constexpr const char* kPartFolders[SkinMgr::kPartCount] = {"/Arms/", "/Legs/", "/Hats/"};

bool isPart(int32_t part) { return part >= 0 && part < SkinMgr::kPartCount; }

// No folder separator, no parent step and no control character: a name that stays one file name.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return false;
    // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative there
    // and count as a control character.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20u || c == 0x7F) return false;
    return true;
}

uint32_t defaultId(int32_t type) { return SkinElement(SkinMgr::kDefaultSet, type).getTextId(); }

// The sorted theme tables: theme id -> text key, theme id -> maze-skin kind.
constexpr std::array<std::pair<int32_t, const char*>, 5> kThemeTexts{{{0, "STR_THEME_TOY"},
                                                                      {1, "STR_THEME_TOTEM"},
                                                                      {2, "STR_THEME_RETRO"},
                                                                      {3, "STR_THEME_CHRISTMAS"},
                                                                      {4, "STR_THEME_RANDOM"}}};
constexpr std::array<std::pair<int32_t, int32_t>, 5> kThemeMazeSkins{{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}};

// A binary search, so a table must stay in ascending id order. For theme 7 the search ends at
// table.end(), which is tested before the entry is read, and the result is null. A found pointer
// stays valid because it points into a constant table.
template <class Table>
const typename Table::value_type* findTheme(const Table& table, int32_t theme) {
    const auto at = std::lower_bound(table.begin(), table.end(), theme,
                                     [](const typename Table::value_type& entry, int32_t id) { return entry.first < id; });
    return at != table.end() && at->first == theme ? &*at : nullptr;
}

// Days since 1970-01-01 of a calendar date (proleptic Gregorian), and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    // Integer division rounds towards zero, so a negative year is shifted by 399 first to land in
    // the 400-year block below it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the time of day split off first.
Date civilFromSeconds(int64_t seconds) {
    int64_t days = seconds / 86400, rest = seconds % 86400;
    // Keeps the time of day in 0 to 86399 for moments before 1970: -1 second becomes day -1 with
    // 86399 seconds, which is 1969-12-31 23:59:59.
    if (rest < 0) rest += 86400, --days;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March as 0, so 0 to 9 are March to December and 10 and 11 are January
    // and February of the next calendar year, which the year line below adds back.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    const int64_t y = yoe + era * 400 + (m <= 2);
    return Date(int32_t(y), int32_t(m), int32_t(d), int32_t(rest / 3600), int32_t(rest / 60 % 60), int32_t(rest % 60));
}

// The content base date plus that many seconds, on the calendar.
Date contentDatePlus(int64_t seconds) {
    const int64_t base = daysFromCivil(kContentBaseYear, kContentBaseMonth, kContentBaseDay) * 86400;
    return civilFromSeconds(base + seconds);
}

} // namespace

SkinMgr& SkinMgr::get() { return SaveGame::get().getSkinMgr(); }

// --- Catalogue ------------------------------------------------------------------------------------

void SkinMgr::clearCatalogue() {
    m_arms.clear();
    m_hats.clear();
    m_legs.clear();
    m_catalogueLoaded = false;
}

void SkinMgr::loadCatalogue() {
    std::string text;
    // Kept apart from the text, so that an empty text is not taken for a failed read.
    bool read = false;
    if (Kesto::FileMgr::getSingleton()) {
        Kesto::FileResMgr* files = Kesto::FileResMgrHandle::getResourceMgr();
        if (auto* file = static_cast<Kesto::File*>(Kesto::ResourceMgr::useAndLoad(files, kCatalogueFile))) {
            uint32_t size = 0;
            if (const uint8_t* data = file->getData(&size)) {
                // Copied out because the text is parsed after the resource has been given back.
                text.assign(reinterpret_cast<const char*>(data), size);
                read = true;
                Kesto::Resource::release(file);
            }
            Kesto::Resource::unuse(file);
        }
    }
    if (!read) {
        printText("[skins] %s is missing or could not be read; the skin catalogue is empty\n", kCatalogueFile);
        // Counting as loaded keeps load from trying the file again. With empty maps, reflect then
        // turns each equipped name other than the default one into the default.
        m_catalogueLoaded = true;
        return;
    }
    loadCatalogueFromText(text.data(), text.size(), kCatalogueFile);
    printText("[skins] %s: %zu arms, %zu hats and %zu legs\n", kCatalogueFile, m_arms.size(), m_hats.size(), m_legs.size());
}

void SkinMgr::loadCatalogueFromText(const char* text, size_t size, const char* source) {
    // Set before parsing, so the early return for bad text counts as loaded too. The maps are not
    // emptied here: a second text adds to the entries already held and overwrites those with the
    // same id.
    m_catalogueLoaded = true;
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3, size -= 3;
    rapidjson::Document document;
    document.Parse(text, size);
    // The object test protects the readers below, since FindMember may be called on a JSON object
    // only.
    if (document.HasParseError() || !document.IsObject()) {
        printText("[skins] %s is no JSON object; the skin catalogue is left empty\n", source);
        return;
    }
    // Sets go first so that the single-part arrays can override them. If a set "Frog" is premium
    // and "Hats" lists "Frog" without the flag, the hat ends up not premium while the arms and
    // legs stay premium.
    readCatalogueSets(document);
    readCatalogueHats(document);
    readCatalogueArms(document);
    readCatalogueLegs(document);
}

// Walks one array and hands each usable entry to the callback, which decides which maps it enters;
// a bad entry is skipped without ending the walk.
template <class Add>
void SkinMgr::readCatalogueArray(const rapidjson::Value& root, const char* key, Add add) {
    const auto member = root.FindMember(key);
    if (member == root.MemberEnd() || !member->value.IsArray()) return;
    for (const rapidjson::Value& entry : member->value.GetArray()) {
        if (!entry.IsObject()) continue;
        const auto name = entry.FindMember("Name");
        if (name == entry.MemberEnd() || !name->value.IsString()) continue;
        const auto premium = entry.FindMember("Premium");
        const bool isPremium = premium != entry.MemberEnd() && premium->value.IsTrue();
        // Built with the explicit length, so a name containing a zero character is kept whole
        // instead of being cut there.
        add(std::string(name->value.GetString(), name->value.GetStringLength()), isPremium);
    }
}

void SkinMgr::readCatalogueSets(const rapidjson::Value& root) {
    readCatalogueArray(root, "Sets", [this](const std::string& name, bool premium) {
        addArmsToCatalogue(name, premium);
        addHatToCatalogue(name, premium);
        addLegsToCatalogue(name, premium);
    });
}

void SkinMgr::readCatalogueHats(const rapidjson::Value& root) {
    readCatalogueArray(root, "Hats", [this](const std::string& name, bool premium) { addHatToCatalogue(name, premium); });
}

void SkinMgr::readCatalogueArms(const rapidjson::Value& root) {
    readCatalogueArray(root, "Arms", [this](const std::string& name, bool premium) { addArmsToCatalogue(name, premium); });
}

void SkinMgr::readCatalogueLegs(const rapidjson::Value& root) {
    readCatalogueArray(root, "Legs", [this](const std::string& name, bool premium) { addLegsToCatalogue(name, premium); });
}

// The key comes from a temporary element of the same name and type. Indexing the map creates a
// missing entry or returns the held one, and writing every field makes the last mention win.
void SkinMgr::addToCatalogue(Catalogue& catalogue, const std::string& name, int32_t partType, bool premium) {
    const SkinElement element(name, partType);
    CatalogueEntry& entry = catalogue[element.getTextId()];
    entry.element.partType = partType;
    entry.element.name = name;
    entry.premium = premium;
}

void SkinMgr::addArmsToCatalogue(const std::string& name, bool premium) { addToCatalogue(m_arms, name, SkinElement::kArms, premium); }
void SkinMgr::addHatToCatalogue(const std::string& name, bool premium) { addToCatalogue(m_hats, name, SkinElement::kHat, premium); }
void SkinMgr::addLegsToCatalogue(const std::string& name, bool premium) { addToCatalogue(m_legs, name, SkinElement::kLegs, premium); }

const SkinMgr::Catalogue* SkinMgr::getCatalogue(int32_t partType) const {
    switch (partType) {
    case SkinElement::kArms: return &m_arms;
    case SkinElement::kLegs: return &m_legs;
    case SkinElement::kHat: return &m_hats;
    default: return nullptr;
    }
}

// The part type of the result tells the caller which map matched, and kNoPart marks a miss, so
// there is no null to handle.
SkinElement SkinMgr::findElement(uint32_t id) const {
    for (const Catalogue* catalogue : {&m_arms, &m_hats, &m_legs}) {
        const auto at = catalogue->find(id);
        if (at != catalogue->end()) return at->second.element;
    }
    return SkinElement("unknown", SkinElement::kNoPart);
}

// The three ids are computed on the first call and then reused. Gift drawing, unlocking and the
// worn flags all depend on this test to keep the default parts out of the gift records.
bool SkinMgr::isDefaultElementId(uint32_t id) {
    static const uint32_t ids[3] = {defaultId(SkinElement::kArms), defaultId(SkinElement::kHat), defaultId(SkinElement::kLegs)};
    return id == ids[0] || id == ids[1] || id == ids[2];
}

// The map is keyed by id, so the stored name is compared as well: a different name that yields the
// same id falls back to the default part.
std::string SkinMgr::checkedName(const SkinElement& element) const {
    if (element.name == kDefaultSet) return element.name;
    const Catalogue* catalogue = getCatalogue(element.partType);
    if (!catalogue || !isSafeName(element.name)) return kDefaultSet;
    const auto at = catalogue->find(element.getTextId());
    return at != catalogue->end() && at->second.element.name == element.name ? element.name : std::string(kDefaultSet);
}

// For default arms, no ghost and digit 2 the result is
// "assets3d/gulpers/gulper2/Arms/Default.drc". The part type is tested first because it indexes
// kPartFolders.
std::string SkinMgr::getAssetPath(const SkinElement& element, bool ghost, int32_t digit) {
    if (!isPart(element.partType)) return std::string();
    std::string name = get().checkedName(element);
    if (name != element.name) {
        // Printable characters only: the name may come from another device.
        std::string shown;
        for (const char c : element.name.substr(0, 64)) shown += static_cast<unsigned char>(c) < 0x20u || c == 0x7F ? '?' : c;
        printText("[skins] \"%s\" is no catalogue part of type %d; the \"%s\" part is used\n", shown.c_str(),
                  element.partType, kDefaultSet);
    }
    return std::string("assets3d/") + (ghost ? "ghost/ghost" : "gulpers/gulper") + std::to_string(digit) +
           kPartFolders[element.partType] + name + ".drc";
}

SkinElement SkinMgr::pickPart(int32_t partType, uint32_t index, float defaultChance, uint32_t& seed) const {
    const Catalogue* catalogue = getCatalogue(partType);
    // Returns before the seed is touched, so an empty catalogue does not advance the caller's
    // random sequence.
    if (!catalogue || catalogue->empty()) return SkinElement(kDefaultSet, partType);
    // A seed of 0 would stay 0 under the multiplication below. Without a time manager it does stay
    // 0, the fraction is 0, and any default chance of 0 or more yields the default part.
    if (seed == 0) {
        Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
        seed = time ? static_cast<uint32_t>(time->getSystemTimeUs()) : 0u;
    }
    // The product wraps at 32 bits before the modulo, so widening the type would change the
    // sequence. A seed of 1 becomes 48271, a fraction of about 0.00002, which is below a chance of
    // 0.1 and gives the default part.
    seed = (seed * 48271u) % 2147483647u;
    const double fraction = static_cast<double>(seed) * (1.0 / 2147483648.0);
    if (fraction <= static_cast<double>(defaultChance)) return SkinElement(kDefaultSet, partType);
    auto at = catalogue->begin();
    // The index wraps round the catalogue: index 7 with 5 entries takes the entry at position 2.
    // The draw above decides only between the default and this entry, not which entry it is.
    std::advance(at, static_cast<std::ptrdiff_t>(index % catalogue->size()));
    return at->second.element;
}

// The thread's seed is passed by reference, so each draw moves that shared sequence on for whoever
// uses it next.
SkinElement SkinMgr::pickRandomArms(uint32_t index, float defaultChance) const {
    return pickPart(SkinElement::kArms, index, defaultChance, *Kesto::getRandomSeed());
}

SkinElement SkinMgr::pickRandomHat(uint32_t index, float defaultChance) const {
    return pickPart(SkinElement::kHat, index, defaultChance, *Kesto::getRandomSeed());
}

SkinElement SkinMgr::pickRandomLegs(uint32_t index, float defaultChance) const {
    return pickPart(SkinElement::kLegs, index, defaultChance, *Kesto::getRandomSeed());
}

// --- Services -------------------------------------------------------------------------------------

SkinServices& SkinServices::get() { return g_skinServices ? *g_skinServices : g_defaultSkinServices; }

// Stores the bare pointer without taking ownership: the object must outlive its use here, and
// passing null brings the default services back.
void SkinServices::install(SkinServices* services) { g_skinServices = services; }

Date SkinServices::getNetworkDate() { return LeagueServices::get().getNetworkDate(); }

// False also covers a missing time manager or an invalid date, so callers can't read it as "a
// different week" for certain; isNewWeekDue and mergeCurrentGift go on to compare the stamps.
bool SkinServices::isSameWeek(const Date& a, const Date& b) {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    return time && a.isValid() && b.isValid() && time->isSameWeek(a, b);
}

void registerSkinPlayerClasses(Kesto::ClassesSet& set) {
    set.registerClass(&SkinPlayer::classDesc());
    set.registerClass(&SkinPlayerInProgress::classDesc());
    set.registerClass(&SkinsPast::classDesc());
    set.registerClass(&SkinMgr::classDesc());
}

// --- Weekly gift ------------------------------------------------------------------------------------

void SkinMgr::addGamePlayed() {
    m_currentSkinPlayer.addGamePlayed();
    m_dirty = true;
}

// An unknown date comes first, so nothing is due offline even without a gift.
bool SkinMgr::isNewWeekDue() const {
    SkinServices& services = SkinServices::get();
    const Date now = services.getNetworkDate();
    if (!isNetworkDateValid(now)) return false;
    if (m_currentSkinPlayer.m_id.value == 0) return true;
    if (services.isSameWeek(decodeTimestamp(m_currentSkinPlayer.m_timestampStartUTC), now)) return false;
    // Not being in the same week could also mean that the gift is stamped later than now, so the
    // stamps are compared and a gift from the future does not start a new week.
    return m_currentSkinPlayer.m_timestampStartUTC < encodeTimestamp(now);
}

// Compares counts and claims rather than matching ids, which relies on the past list holding one
// record per id. With an empty catalogue and no past gifts the answer is true, and
// pickNextWeeklyGift then draws nothing.
bool SkinMgr::areAllElementsUnlocked() const {
    // Every catalogue part but the "Default" ones (never gifts).
    size_t parts = 0;
    for (const Catalogue* catalogue : {&m_arms, &m_hats, &m_legs})
        for (const auto& [id, entry] : *catalogue) parts += !isDefaultElementId(id);
    if (m_skinsPast.m_list.size() < parts) return false;
    for (const SkinPlayer& record : m_skinsPast.m_list)
        if (!record.isClaimed()) return false;
    return true;
}

// Must run before claimWeeklyGift, which stamps the record remembered here, and before a new draw,
// since pickNextWeeklyGift replaces the current gift without archiving it.
void SkinMgr::archiveCurrentGift() {
    if (m_currentSkinPlayer.m_id.value == 0 || !decodeTimestamp(m_currentSkinPlayer.m_timestampStartUTC).isValid()) return;
    m_skinsPast.addOrMerge(m_currentSkinPlayer);
    m_lastArchivedId = m_currentSkinPlayer.m_id.value;
    m_dirty = true;
}

// The draw picks by position in this list, so changing the order of the maps changes which gift a
// given random state selects.
std::vector<uint32_t> SkinMgr::collectGiftCandidates(bool premium) const {
    std::vector<uint32_t> out;
    for (const Catalogue* catalogue : {&m_arms, &m_legs, &m_hats})
        for (const auto& [id, entry] : *catalogue)
            if (entry.premium == premium && !m_skinsPast.find(id) && !isDefaultElementId(id)) out.push_back(id);
    return out;
}

// Candidates are sought in four steps, each tried when the ones before found nothing: parts never
// given with the wanted premium flag, unclaimed past gifts with that flag, parts never given with
// the other flag, and finally any unclaimed past gift.
bool SkinMgr::pickNextWeeklyGift(bool force) {
    SkinServices& services = SkinServices::get();
    const Date now = services.getNetworkDate();
    if (!force && !isNetworkDateValid(now)) return false;
    if (areAllElementsUnlocked()) return false;
    const size_t past = m_skinsPast.m_list.size();
    // Two gifts in each run of five are premium: with 0 or 3 past gifts the next one is, with 1, 2
    // or 4 it is not, and 5 starts the pattern again. The count moves on as gifts are archived.
    const bool premium = past % 5 == 0 || past % 5 == 3;
    std::vector<uint32_t> candidates = collectGiftCandidates(premium);
    if (candidates.empty() && past > 0) {
        // Gifts never claimed of that premium flag (a part no catalogue lists counts as not premium).
        for (const SkinPlayer& record : m_skinsPast.m_list) {
            if (record.isClaimed()) continue;
            bool isPremium = false;
            for (const Catalogue* catalogue : {&m_arms, &m_hats, &m_legs}) {
                const auto at = catalogue->find(record.m_id.value);
                if (at != catalogue->end()) {
                    isPremium = at->second.premium;
                    break;
                }
            }
            if (isPremium == premium) candidates.push_back(record.m_id.value);
        }
    }
    if (candidates.empty()) candidates = collectGiftCandidates(!premium);
    if (candidates.empty())
        for (const SkinPlayer& record : m_skinsPast.m_list)
            if (!record.isClaimed()) candidates.push_back(record.m_id.value);
    if (candidates.empty()) return false;
    size_t index = 0;
    // A single candidate is taken without using up a random step.
    if (candidates.size() > 1) {
        uint32_t& state = services.randomState();
        if (state == 0) {
            Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
            state = static_cast<uint32_t>(time ? time->getSystemTimeUs() : 0) * 48259u;
        }
        // With a state of 1 and four candidates, the state becomes 48271 and 48271 mod 4 is 3, so
        // the last candidate is drawn. The product wraps at 32 bits first, as in pickPart.
        state = (state * 48271u) % 2147483647u;
        index = state % candidates.size();
    }
    // Starting from a new object keeps the old gift's progress, claim and worn flag from carrying
    // over.
    SkinPlayerInProgress gift;
    gift.m_id = Kesto::HashedName(candidates[index]);
    gift.m_timestampStartUTC = encodeTimestamp(now);
    m_currentSkinPlayer = gift;
    m_dirty = true;
    return true;
}

// Stamps the record in the past list, not the current gift. The remembered id is not among the
// saved fields, so a newly created manager has to archive a gift before it can claim one.
bool SkinMgr::claimWeeklyGift() {
    SkinServices& services = SkinServices::get();
    const Date now = services.getNetworkDate();
    if (!isNetworkDateValid(now) || m_skinsPast.m_list.empty()) return false;
    // The record of the gift archived last: a redrawn gift merges into its earlier record, which
    // need not be the last one.
    SkinPlayer* record = m_lastArchivedId ? m_skinsPast.find(m_lastArchivedId) : nullptr;
    if (!record) {
        printText("[skins] no archived weekly gift to claim\n");
        return false;
    }
    record->m_timestampClaimedUTC = encodeTimestamp(now);
    m_dirty = true;
    services.reportWeeklyChallengeClaimed();
    return true;
}

// For the current gift its own claim stamp decides, even when the past list holds a record of the
// same id; id 0 is kept from matching an empty current slot.
bool SkinMgr::isUnlocked(uint32_t id) const {
    if (isDefaultElementId(id)) return true;
    if (id != 0 && id == m_currentSkinPlayer.m_id.value) return m_currentSkinPlayer.isClaimed();
    const SkinPlayer* record = m_skinsPast.find(id);
    return record && record->isClaimed();
}

// Checks both places, since setEquippedOnce marks either the current gift or the past records, not
// both.
bool SkinMgr::wasEquippedOnce(uint32_t id) const {
    if (isDefaultElementId(id)) return true;
    if (id != 0 && id == m_currentSkinPlayer.m_id.value && m_currentSkinPlayer.m_equippedOnce) return true;
    for (const SkinPlayer& record : m_skinsPast.m_list)
        if (record.m_id.value == id && record.m_equippedOnce) return true;
    return false;
}

void SkinMgr::setEquippedOnce(uint32_t id) {
    if (isDefaultElementId(id)) return;
    if (id != 0 && id == m_currentSkinPlayer.m_id.value) {
        m_currentSkinPlayer.m_equippedOnce = true;
    } else {
        for (SkinPlayer& record : m_skinsPast.m_list)
            if (record.m_id.value == id) record.m_equippedOnce = true;
    }
    m_dirty = true;
}

bool SkinMgr::isWeeklyGiftWaiting() const {
    return m_currentSkinPlayer.m_progression >= kGamesToUnlock && !m_currentSkinPlayer.isClaimed();
}

int64_t SkinMgr::getWeeklyGiftReminderDelay() const { return isWeeklyGiftWaiting() ? kReminderDelay : -1; }

bool SkinMgr::isWeeklyGiftWaitingBeforeWeekEnd() const {
    SkinServices& services = SkinServices::get();
    // Strictly more than two days must be left, so the delay computed from it below is above zero:
    // 200000 seconds left gives 27200, while exactly 172800 gives -1.
    return isNetworkDateValid(services.getNetworkDate()) && isWeeklyGiftWaiting() && services.secondsUntilWeekEnd() > kTwoDays;
}

int64_t SkinMgr::getSecondsUntilTwoDaysBeforeWeekEnd() const {
    return isWeeklyGiftWaitingBeforeWeekEnd() ? SkinServices::get().secondsUntilWeekEnd() - kTwoDays : -1;
}

// With n = 0 this is the start of next week, and each further n adds a week: 3600 seconds left and
// n = 1 give 608400. A negative time to the week's end is passed on as -1.
int64_t SkinMgr::getSecondsUntilWeekStart(int32_t n) const {
    const int64_t end = SkinServices::get().secondsUntilWeekEnd();
    return end < 0 ? -1 : end + int64_t(n) * kWeekSeconds;
}

// --- Equipped costume ---------------------------------------------------------------------------------

void SkinMgr::equipElement(const SkinElement& element) {
    if (!isPart(element.partType)) return;
    SkinElement& slot = m_equippedSkinCostume.elements[size_t(element.partType)];
    if (slot.name == element.name) return;
    slot.name = element.name;
    m_dirty = true;
}

SkinElement SkinMgr::getEquippedElement(int32_t partType) const {
    if (!isPart(partType)) return SkinElement("", partType);
    return m_equippedSkinCostume.elements[size_t(partType)];
}

// --- Storage ------------------------------------------------------------------------------------------

void SkinMgr::setSaveSlot(int32_t slot) {
    static const char* const kNames[3] = {"SkinMgr.xml", "SkinMgr2.xml", "SkinMgr3.xml"};
    if (slot < 1 || slot > 3) return;
    m_saveSlot = slot;
    currentFileName() = kNames[slot - 1];
}

const std::string& SkinMgr::getFileName() { return currentFileName(); }

// Copying the maps with their flag lets reflect check names in the copy without reading the
// catalogue file again. Gifts, costume, dirty flag and call counts start anew.
SkinMgr SkinMgr::freshCopy() const {
    SkinMgr fresh;
    fresh.m_arms = m_arms;
    fresh.m_hats = m_hats;
    fresh.m_legs = m_legs;
    fresh.m_catalogueLoaded = m_catalogueLoaded;
    return fresh;
}

// Leaves the dirty flag alone; mergeCurrentGift sets it once at its end.
void SkinMgr::setCurrentGift(const SkinPlayerInProgress& gift) { m_currentSkinPlayer = gift; }

void SkinMgr::reflect(Kesto::ReflectiveFunctor& f) {
    Kesto::reflectObject(f, m_currentSkinPlayer, "m_currentSkinPlayer");
    Kesto::reflectObject(f, m_skinsPast, "m_skinsPast");
    Kesto::reflectObject(f, m_equippedSkinCostume, "m_equippedSkinCostume");
    // The repairs below apply to values just read; writing leaves the costume untouched.
    if (!f.isReading()) return;
    for (const int32_t type : {SkinElement::kArms, SkinElement::kHat, SkinElement::kLegs}) {
        SkinElement& slot = m_equippedSkinCostume.elements[size_t(type)];
        if (slot.name.empty()) {
            slot.name = kDefaultSet;
        } else if (m_catalogueLoaded && slot.name != kDefaultSet) {
            const Catalogue* catalogue = getCatalogue(type);
            const auto at = catalogue->find(slot.getTextId());
            if (at == catalogue->end() || at->second.element.name != slot.name) slot.name = kDefaultSet;
        }
    }
}

// The bool passed to SaveCopies selects the copy in this and the next three methods: false for the
// local one, true for the players-data one.
bool SkinMgr::readLocal(const std::string& name) { return SaveCopies::readRecord(*this, name.c_str(), false, nullptr); }

bool SkinMgr::readFromPlayersData(const std::string& name) {
    return SaveCopies::readRecord(*this, name.c_str(), true, nullptr);
}

bool SkinMgr::writeLocal(const std::string& name) { return SaveCopies::writeRecord(*this, name.c_str(), false); }

bool SkinMgr::writeToPlayersData(const std::string& name) { return SaveCopies::writeRecord(*this, name.c_str(), true); }

bool SkinMgr::load() {
    ++m_storageCalls.loads;
    if (!m_catalogueLoaded) loadCatalogue();
    const bool local = readLocal(getFileName());
    // The second copy is read into its own manager, because reading it into this one would
    // overwrite the local gifts and costume.
    SkinMgr other = freshCopy();
    const bool cloud = other.readFromPlayersData(getFileName());
    if (cloud) {
        // The past list is merged before the current gift, because mergeCurrentGift looks both
        // gifts up in it.
        mergeWith(other.m_skinsPast);
        mergeCurrentGift(other.m_currentSkinPlayer);
        m_dirty = true;
    }
    return local || cloud;
}

bool SkinMgr::mergeStoredCopies() {
    ++m_storageCalls.mergesOfStoredCopies;
    // Each stored copy is read once: the cloud copy's gifts go into the local one's (as a load
    // would), and what they make together into these.
    SkinMgr stored = freshCopy();
    if (!stored.m_catalogueLoaded) stored.loadCatalogue();
    const bool local = stored.readLocal(getFileName());
    SkinMgr cloud = stored.freshCopy();
    const bool fromCloud = cloud.readFromPlayersData(getFileName());
    // With neither copy read, this manager keeps its records and its dirty flag as they were.
    if (!local && !fromCloud) return false;
    if (fromCloud) {
        stored.mergeWith(cloud.m_skinsPast);
        stored.mergeCurrentGift(cloud.m_currentSkinPlayer);
    }
    mergeWith(stored.m_skinsPast);
    mergeCurrentGift(stored.m_currentSkinPlayer);
    m_dirty = true;
    return true;
}

void SkinMgr::saveMerged() {
    ++m_storageCalls.savesMerged;
    if (!m_dirty) return;
    // Merging has to come before the write, which would otherwise replace gift records that only
    // the stored copies hold.
    mergeStoredCopies();
    SaveCopies::writeBothCopies(*this, getFileName().c_str());
    m_dirty = false;
}

// Writes whether or not anything changed. Unlike saveMerged it takes over just the stored past
// gifts, so this manager's current gift is written as it stands.
bool SkinMgr::save() {
    SkinMgr stored = freshCopy();
    if (stored.load()) mergeWith(stored.m_skinsPast);
    const bool written = SaveCopies::writeBothCopies(*this, getFileName().c_str());
    m_dirty = !written;
    return written;
}

void SkinMgr::reset() {
    ++m_storageCalls.resets;
    m_skinsPast.m_list.clear();
    m_currentSkinPlayer = SkinPlayerInProgress();
    m_equippedSkinCostume.resetToDefault();
    m_lastArchivedId = 0;
    m_dirty = true;
}

void SkinMgr::resetAndSave() {
    ++m_storageCalls.resetAndSaves;
    // No stored copy is merged in on this path: that would bring back the gifts just cleared.
    reset();
    writeToPlayersData(getFileName());
    writeLocal(getFileName());
    m_dirty = false;
}

// Expects both lists in order of start stamp; the first record met for an id then holds its
// earliest start. Given 5 from 100 and 7 from 300 here, and 7 from 200 claimed at 250 there, the
// result is 5 from 100, then 7 from 200 with the claim at 250.
void SkinMgr::mergeWith(const SkinsPast& other) {
    const std::vector<SkinPlayer>& a = m_skinsPast.m_list;
    const std::vector<SkinPlayer>& b = other.m_list;
    std::vector<SkinPlayer> merged;
    merged.reserve(a.size() + b.size());
    // Where each id sits in the new list: the past-list rule of SkinsPast::addOrMerge without
    // walking the list for every record.
    std::unordered_map<uint32_t, size_t> at;
    at.reserve(a.size() + b.size());
    const auto add = [&](const SkinPlayer& record) {
        // The size before the push is the position the new record will get; for an id already
        // held, the stored position stays and the new value is ignored.
        const auto [held, added] = at.try_emplace(record.m_id.value, merged.size());
        if (added) {
            merged.push_back(record);
            return;
        }
        SkinPlayer& kept = merged[held->second];
        kept.m_timestampClaimedUTC = std::max(kept.m_timestampClaimedUTC, record.m_timestampClaimedUTC);
        kept.m_equippedOnce = kept.m_equippedOnce || record.m_equippedOnce;
    };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].m_timestampStartUTC == b[j].m_timestampStartUTC) {
            add(a[i++]);
            add(b[j++]);
        } else if (a[i].m_timestampStartUTC < b[j].m_timestampStartUTC) {
            add(a[i++]);
        } else {
            add(b[j++]);
        }
    }
    for (; i < a.size(); ++i) add(a[i]);
    for (; j < b.size(); ++j) add(b[j]);
    // Moved in last, because a still refers to this list during the walk.
    m_skinsPast.m_list = std::move(merged);
}

void SkinMgr::mergeCurrentGift(const SkinPlayerInProgress& other) {
    SkinPlayerInProgress& current = m_currentSkinPlayer;
    if (other.m_id.value == 0) return;
    // The further gift wins, and at equal progress the higher id. Two devices holding ids 10 and
    // 25 at progress 4 both settle on 25, whichever copy is merged into the other.
    const auto byProgression = [&] {
        if (other.m_progression > current.m_progression ||
            (other.m_progression == current.m_progression && other.m_id.value > current.m_id.value))
            setCurrentGift(other);
    };
    const Date currentStart = decodeTimestamp(current.m_timestampStartUTC);
    const Date otherStart = decodeTimestamp(other.m_timestampStartUTC);
    if (SkinServices::get().isSameWeek(otherStart, currentStart)) {
        if (other.m_id.value == current.m_id.value) {
            current.m_equippedOnce = current.m_equippedOnce || other.m_equippedOnce;
            current.m_timestampClaimedUTC = std::max(current.m_timestampClaimedUTC, other.m_timestampClaimedUTC);
            current.m_progression = std::max(current.m_progression, other.m_progression);
        } else if (current.m_id.value == 0) {
            // With no gift here, the other one is taken unless it was already claimed on this
            // side; then a new one is drawn, which needs a known network date.
            if (isUnlocked(other.m_id.value)) {
                pickNextWeeklyGift(false);
            } else {
                setCurrentGift(other);
            }
        } else if (!m_skinsPast.m_list.empty()) {
            const SkinPlayer* otherPast = m_skinsPast.find(other.m_id.value);
            const SkinPlayer* currentPast = m_skinsPast.find(current.m_id.value);
            if (otherPast && !currentPast) {
                // This copy's gift stays.
            } else if (otherPast && currentPast) {
                // Both gifts were archived here before. If both are claimed a new one is drawn, if
                // only this one is claimed the other replaces it, and if neither is, progress
                // decides. When only the other is claimed no branch applies and this gift stays.
                const bool otherUnlocked = otherPast->isClaimed(), currentUnlocked = currentPast->isClaimed();
                if (otherUnlocked && currentUnlocked) {
                    pickNextWeeklyGift(true);
                } else if (currentUnlocked && !otherUnlocked) {
                    setCurrentGift(other);
                } else if (!currentUnlocked && !otherUnlocked) {
                    byProgression();
                }
            } else if (currentPast) {
                // This gift is already among the past ones and the other has never been, so the
                // other becomes current.
                setCurrentGift(other);
            } else {
                byProgression();
            }
        } else {
            byProgression();
        }
    } else if (current.m_timestampStartUTC >= other.m_timestampStartUTC) {
        m_skinsPast.addOrMerge(other);
    } else {
        // An empty slot is not archived, which would put a record with id 0 into the past list.
        if (current.m_id.value != 0) m_skinsPast.addOrMerge(current);
        setCurrentGift(other);
    }
    m_dirty = true;
}

// --- Content stage and themes -----------------------------------------------------------------------

int32_t getContentStageByDate() {
    const Date now = LeagueServices::get().getNetworkDate();
    if (!now.isValid()) return 1;
    if (now > contentDatePlus(kContentStage3Seconds)) return 3;
    if (now > contentDatePlus(kContentStage2Seconds)) return 2;
    return 1;
}

// An unknown theme gives an empty string rather than null, so the result can be used as text
// without a test.
const char* getThemeTextId(int32_t theme) {
    const auto* entry = findTheme(kThemeTexts, theme);
    return entry ? entry->second : "";
}

int32_t getThemeMazeSkinKind(int32_t theme) {
    const auto* entry = findTheme(kThemeMazeSkins, theme);
    return entry ? entry->second : -1;
}
