/*
 * Loads tilesets from a Lua file and keeps them, like the affinities, in tables sorted by hash.
 * Tilesets_GD::load reads into m_readList, drops the rules findFault rejects, moves the rest into
 * the entry of the tileset's ID and empties the list. getTileset and getAffinities go through
 * findOrInsert, so asking for an unknown key creates an empty entry.
 */
#include "game/world/Tilesets.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"
#include "game/world/GameServices.h"

#include <algorithm>

using namespace Kesto;

KESTO_DEFINE_CLASS_DESC(Global_GD, "Global_GD", nullptr)
KESTO_DEFINE_CLASS_DESC(Tilesets_GD, "Tilesets_GD", nullptr)
KESTO_DEFINE_CLASS_DESC(Tileset, "Tileset", nullptr)
KESTO_DEFINE_CLASS_DESC(Tileset::Rule, "Rule", nullptr)
KESTO_DEFINE_CLASS_DESC(Tileset::Rule::Variation, "Variation", nullptr)

namespace {

// Binary search of a table of (key, value) pairs sorted by key; absent keys are inserted.
template <class V>
V& findOrInsert(std::vector<std::pair<uint32_t, V>>& table, uint32_t key) {
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const std::pair<uint32_t, V>& entry, uint32_t k) { return entry.first < k; });
    // lower_bound stops at the first key not below the wanted one, where inserting keeps the
    // order: with keys 3 and 8, 5 goes before 8. Inserting may move the entries, so references
    // returned earlier must not be used after it.
    if (it == table.end() || it->first != key) it = table.insert(it, {key, V()});
    return it->second;
}

} // namespace

void Tileset::Rule::Variation::reflect(ReflectiveFunctor& f) {
    reflectField(f, rotationAngle, "rotationAngle");
    reflectField(f, horizontalFlip, "horizontalFlip");
}

void Tileset::Rule::reflect(ReflectiveFunctor& f) {
    reflectField(f, top, "top");
    reflectField(f, middle, "middle");
    reflectField(f, bottom, "bottom");
    reflectField(f, firstDrawableState, "firstDrawableState");
    reflectField(f, nbDrawableVariations, "nbDrawableVariations");
    reflectField(f, variations, "variations");
}

char Tileset::Rule::getPatternChar(int32_t column, int32_t row) const {
    const std::string* rows[] = {&top, &middle, &bottom};
    // Checked before row indexes the array. 0 means no character, also past the end of a short
    // row.
    if (row < 0 || row > 2 || column < 0 || column > 2) return 0;
    const std::string& text = *rows[row];
    return static_cast<size_t>(column) < text.size() ? text[static_cast<size_t>(column)] : 0;
}

bool Tileset::Rule::hasFullRows() const { return top.size() >= 3 && middle.size() >= 3 && bottom.size() >= 3; }

bool Tileset::Rule::Variation::isQuarterTurn() const {
    // Exact values only: 360 and -90 are refused.
    return rotationAngle == 0 || rotationAngle == 90 || rotationAngle == 180 || rotationAngle == 270;
}

// The first fault, worded as the end of the warning that load prints; null for a usable rule.
const char* Tileset::Rule::findFault() const {
    if (!hasFullRows()) return "has a row shorter than three characters";
    if (nbDrawableVariations < 1) return "has an \"nbDrawableVariations\" below 1";
    for (const Variation& variation : variations) {
        if (!variation.isQuarterTurn()) return "has a \"rotationAngle\" other than 0, 90, 180 or 270";
    }
    return nullptr;
}

void Tileset::reflect(ReflectiveFunctor& f) {
    std::string idText;
    reflectField(f, idText, "ID");
    // Without an ID text the hash stays as it was.
    if (f.isReading() && !idText.empty()) ID = HashedName(idText.c_str()).value;
    reflectField(f, rules, "rules");
}

void Tilesets_GD::reflect(ReflectiveFunctor& f) { reflectField(f, m_readList, "tilesetList"); }

int32_t Tilesets_GD::load(const char* path) {
    ReadLua reader;
    if (!reader.loadFile(path)) {
        printText("Warning: cannot read \"%s\" (%s); no tileset loaded\n", path, reader.errorLine().c_str());
        return 0;
    }
    // Emptied first, so an empty list after reflectTop means that the file gave no tileset.
    m_readList.clear();
    reflectTop(reader, *this, "Tilesets_GD");
    if (m_readList.empty()) {
        printText("Warning: \"%s\" defines no tileset (no table \"Tilesets_GD\" with a \"tilesetList\"); none loaded\n",
                  path);
        reader.close();
        return 0;
    }
    // Counts what was read, so two tilesets of one ID count as two.
    m_loadedCount = m_readList.size();
    for (Tileset& read : m_readList) {
        // A rule whose pattern, picture count or orientations cannot be used is dropped: a row
        // shorter than three characters, a picture count below 1, or a turn other than a quarter.
        std::vector<Tileset::Rule> rules;
        for (size_t i = 0; i < read.rules.size(); ++i) {
            const char* fault = read.rules[i].findFault();
            if (!fault) {
                rules.push_back(read.rules[i]);
            } else {
                printText("Warning: \"%s\": tileset %s, rule %zu %s; rule skipped\n", path,
                          read.ID ? lookupHashedName(read.ID) : "(no ID)", i + 1, fault);
            }
        }
        // A later tileset of the same ID replaces the earlier one's rules. One whose rules were
        // all dropped is still stored, with none.
        Tileset& entry = getTileset(read.ID);
        entry.ID = read.ID;
        entry.rules = std::move(rules);
    }
    m_readList.clear();
    m_readList.shrink_to_fit();
    reader.close();
    return 1;
}

Tileset& Tilesets_GD::getTileset(uint32_t id) {
    Tileset& tileset = findOrInsert(m_entries, id);
    tileset.ID = id;
    return tileset;
}

Global_GD& Global_GD::get() { return GameServices::current().record<Global_GD>(); }

// Returns 1 in both cases; the outcome shows in the printed text.
int32_t Global_GD::load() {
    printText("Loading levelGD files");
    if (m_tilesets.load())
        printText("\nLoading levelGD files : success! (%zu tilesets)\n", m_tilesets.getLoadedCount());
    else
        printText("\nLoading levelGD files : failed: the tilesets (%s) could not be read\n", Tilesets_GD::kPath);
    return 1;
}

// The caller may fill the list through the reference, but must take it anew after a call with
// another hash, which can move the table.
std::vector<uint32_t>& Global_GD::getAffinities(uint32_t templateHash) {
    return findOrInsert(m_affinities, templateHash);
}
