#include "game/playerdata/SkinMgr.h"

#include "engine/core/log/Log.h"
#include "engine/core/threads/Thread.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/time/TimeMgr.h"
#include "game/playerdata/League.h"
#include "game/playerdata/SaveGame.h"

#include <rapidjson/document.h>

#include <array>
#include <cstring>
#include <utility>

using Kesto::Date;
using Kesto::printText;

namespace {

constexpr const char* kPartFolders[SkinMgr::kPartCount] = {"/Arms/", "/Legs/", "/Hats/"};

bool isPart(int32_t part) { return part >= 0 && part < SkinMgr::kPartCount; }

// No folder separator, no parent step and no control character: a name that stays one file name.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return false;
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

template <class Table>
const typename Table::value_type* findTheme(const Table& table, int32_t theme) {
    const auto at = std::lower_bound(table.begin(), table.end(), theme,
                                     [](const typename Table::value_type& entry, int32_t id) { return entry.first < id; });
    return at != table.end() && at->first == theme ? &*at : nullptr;
}

// Days since 1970-01-01 of a calendar date (proleptic Gregorian), and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date civilFromSeconds(int64_t seconds) {
    int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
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
    bool read = false;
    if (Kesto::FileMgr::getSingleton()) {
        Kesto::FileResMgr* files = Kesto::FileResMgrHandle::getResourceMgr();
        if (auto* file = static_cast<Kesto::File*>(Kesto::ResourceMgr::useAndLoad(files, kCatalogueFile))) {
            uint32_t size = 0;
            if (const uint8_t* data = file->getData(&size)) {
                text.assign(reinterpret_cast<const char*>(data), size);
                read = true;
                Kesto::Resource::release(file);
            }
            Kesto::Resource::unuse(file);
        }
    }
    if (!read) {
        printText("[skins] %s is missing or could not be read; the skin catalogue is empty\n", kCatalogueFile);
        m_catalogueLoaded = true;
        return;
    }
    loadCatalogueFromText(text.data(), text.size(), kCatalogueFile);
    printText("[skins] %s: %zu arms, %zu hats and %zu legs\n", kCatalogueFile, m_arms.size(), m_hats.size(), m_legs.size());
}

void SkinMgr::loadCatalogueFromText(const char* text, size_t size, const char* source) {
    m_catalogueLoaded = true;
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3, size -= 3;
    rapidjson::Document document;
    document.Parse(text, size);
    if (document.HasParseError() || !document.IsObject()) {
        printText("[skins] %s is no JSON object; the skin catalogue is left empty\n", source);
        return;
    }
    readCatalogueSets(document);
    readCatalogueHats(document);
    readCatalogueArms(document);
    readCatalogueLegs(document);
}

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

SkinElement SkinMgr::findElement(uint32_t id) const {
    for (const Catalogue* catalogue : {&m_arms, &m_hats, &m_legs}) {
        const auto at = catalogue->find(id);
        if (at != catalogue->end()) return at->second.element;
    }
    return SkinElement("unknown", SkinElement::kNoPart);
}

bool SkinMgr::isDefaultElementId(uint32_t id) {
    static const uint32_t ids[3] = {defaultId(SkinElement::kArms), defaultId(SkinElement::kHat), defaultId(SkinElement::kLegs)};
    return id == ids[0] || id == ids[1] || id == ids[2];
}

std::string SkinMgr::checkedName(const SkinElement& element) const {
    if (element.name == kDefaultSet) return element.name;
    const Catalogue* catalogue = getCatalogue(element.partType);
    if (!catalogue || !isSafeName(element.name)) return kDefaultSet;
    const auto at = catalogue->find(element.getTextId());
    return at != catalogue->end() && at->second.element.name == element.name ? element.name : std::string(kDefaultSet);
}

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
    if (!catalogue || catalogue->empty()) return SkinElement(kDefaultSet, partType);
    if (seed == 0) {
        Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
        seed = time ? static_cast<uint32_t>(time->getSystemTimeUs()) : 0u;
    }
    seed = (seed * 48271u) % 2147483647u;
    const double fraction = static_cast<double>(seed) * (1.0 / 2147483648.0);
    if (fraction <= static_cast<double>(defaultChance)) return SkinElement(kDefaultSet, partType);
    auto at = catalogue->begin();
    std::advance(at, static_cast<std::ptrdiff_t>(index % catalogue->size()));
    return at->second.element;
}

SkinElement SkinMgr::pickRandomArms(uint32_t index, float defaultChance) const {
    return pickPart(SkinElement::kArms, index, defaultChance, *Kesto::getRandomSeed());
}

SkinElement SkinMgr::pickRandomHat(uint32_t index, float defaultChance) const {
    return pickPart(SkinElement::kHat, index, defaultChance, *Kesto::getRandomSeed());
}

SkinElement SkinMgr::pickRandomLegs(uint32_t index, float defaultChance) const {
    return pickPart(SkinElement::kLegs, index, defaultChance, *Kesto::getRandomSeed());
}

void SkinMgr::load() {
    ++m_storageCalls.loads;
    if (!m_catalogueLoaded) loadCatalogue();
}

// --- Content stage and themes -----------------------------------------------------------------------

int32_t getContentStageByDate() {
    const Date now = LeagueServices::get().getNetworkDate();
    if (!now.isValid()) return 1;
    if (now > contentDatePlus(kContentStage3Seconds)) return 3;
    if (now > contentDatePlus(kContentStage2Seconds)) return 2;
    return 1;
}

const char* getThemeTextId(int32_t theme) {
    const auto* entry = findTheme(kThemeTexts, theme);
    return entry ? entry->second : "";
}

int32_t getThemeMazeSkinKind(int32_t theme) {
    const auto* entry = findTheme(kThemeMazeSkins, theme);
    return entry ? entry->second : -1;
}
