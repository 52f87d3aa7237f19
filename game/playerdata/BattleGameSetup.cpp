/*
 * Reads, writes and edits a battle setup. Its operations keep both power lists sorted, free of
 * repeats and within 0 to 3, which the binary searches rely on, and set rules.firstTo whenever
 * they change firstToIndex. toXml() and fromXml() both go through reflect(), so saving and loading
 * share their keys and order. The arena draw takes its values from bags that persist between
 * calls.
 */
#include "game/playerdata/BattleGameSetup.h"

#include "engine/core/log/Log.h"
#include "engine/core/threads/Thread.h"
#include "engine/reflection/ReadXml.h"
#include "engine/time/TimeMgr.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using Kesto::printText;

KESTO_DEFINE_CLASS_DESC(BattleGameSetup, "BattleGameSetup", nullptr)

namespace {

constexpr const char* kRootKey = "data";
constexpr uint32_t kSeedMultiplier = 48271u;
constexpr uint32_t kSeedModulus = 2147483647u;
constexpr uint32_t kClockSeedMultiplier = 48259u;

// A null or empty source gets a general name, so the log calls never pass null to %s.
const char* sourceName(const char* source) { return source && *source ? source : "a setup record"; }

bool isPowerId(int32_t id) { return id >= 0 && id < BattleGameSetup::kPowerCount; }

int64_t microsecondClock() {
    if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton()) return time->getTimeMarker();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

BattleGameSetup::BattleGameSetup() = default;

void BattleGameSetup::reflect(Kesto::ReflectiveFunctor& f) { reflect(f, nullptr); }

void BattleGameSetup::reflect(Kesto::ReflectiveFunctor& f, const char* source) {
    using Kesto::reflectField;
    // When the object is not entered, the rules keep their values; endObject() is called either
    // way.
    if (f.beginObject(&rules, &NetworkableBattleGameSetupInfo::classDesc(), "netBattleGameSetupInfo", nullptr)) {
        rules.reflect(f, source);
    }
    f.endObject("netBattleGameSetupInfo");
    reflectField(f, firstToIndex, "firstToIndex");
    // Must come after the rules are read: it overwrites the firstTo stored with them by the
    // preset's value, so the two agree after loading.
    if (f.isReading()) readFirstToIndex(source);

    const auto visitList = [&](std::vector<int32_t>& list, const char* key) {
        // Reading fills a fresh vector, so nothing of the old list survives, and readList()
        // filters it. Writing hands over a copy of at most four ids.
        if (f.isReading()) {
            std::vector<int32_t> read;
            reflectField(f, read, key);
            readList(list, read, key, source);
        } else {
            std::vector<int32_t> written(list.begin(), list.begin() + std::min<ptrdiff_t>(kPowerCount, std::ssize(list)));
            reflectField(f, written, key);
        }
    };
    visitList(m_powerUps, "powerUpsActivated");
    visitList(m_powerDowns, "powerDownsActivated");
}

void BattleGameSetup::readFirstToIndex(const char* source) {
    if (firstToIndex < 0 || firstToIndex >= kFirstToPresetCount) {
        printText("[data] %s: firstToIndex %d is out of range; %d (first to %d) is used\n", sourceName(source), firstToIndex,
                  kDefaultFirstToIndex, kFirstToPresets[kDefaultFirstToIndex]);
        firstToIndex = kDefaultFirstToIndex;
    }
    // Index 2 gives first to 3, and index 4 gives first to 7.
    rules.firstTo = static_cast<uint16_t>(kFirstToPresets[static_cast<size_t>(firstToIndex)]);
}

// Rebuilds the list in sorted order whatever the stored order: 3, 1, 1, 9 becomes 1, 3, with the
// repeated 1 and the unknown 9 logged.
void BattleGameSetup::readList(std::vector<int32_t>& list, const std::vector<int32_t>& read, const char* key,
                               const char* source) {
    list.clear();
    if (read.size() > static_cast<size_t>(kPowerCount)) {
        printText("[data] %s: %s holds %zu ids; only the first %d are read\n", sourceName(source), key, read.size(), kPowerCount);
    }
    // The limit counts entries read, not ids kept: 0, 0, 1, 2, 3 gives 0, 1, 2, as the fifth entry
    // is not looked at.
    const size_t n = std::min(read.size(), static_cast<size_t>(kPowerCount));
    for (size_t i = 0; i < n; ++i) {
        const int32_t id = read[i];
        // One search serves twice: it shows whether the id is already there, and where to insert
        // it if not.
        const auto at = std::lower_bound(list.begin(), list.end(), id);
        if (!isPowerId(id)) {
            printText("[data] %s: %s id %d is not a power id; dropped\n", sourceName(source), key, id);
        } else if (at != list.end() && *at == id) {
            printText("[data] %s: %s id %d is repeated; dropped\n", sourceName(source), key, id);
        } else {
            list.insert(at, id);
        }
    }
}

std::string BattleGameSetup::toXml() {
    Kesto::WriteXml writer;
    Kesto::reflectTop(writer, *this, kRootKey);
    std::string text = writer.getText();
    // The zero byte counts in the string's size, so a caller must write size() bytes to keep it.
    text.push_back('\0');
    return text;
}

bool BattleGameSetup::fromXml(const char* bytes, size_t length, const char* source) {
    Kesto::ReadXml reader;
    // An empty file is unparsable (the reader takes length 0 as a zero-terminated text).
    if (!bytes || length == 0 || !reader.parse(bytes, length)) {
        printText("[data] %s: the setup cannot be parsed; it is left as it was\n", sourceName(source));
        return false;
    }
    // Parsing and the root's name are both checked before the first field is written, which is
    // what leaves the setup whole on failure.
    if (std::strcmp(reader.getRootName(), kRootKey) != 0) {
        printText("[data] %s: the root is \"%s\", not \"%s\"; the setup is left as it was\n", sourceName(source),
                  reader.getRootName(), kRootKey);
        return false;
    }
    if (reader.beginObject(this, &classDesc(), nullptr, nullptr)) reflect(reader, source);
    reader.endObject(nullptr);
    return true;
}

void BattleGameSetup::cycleFirstTo() {
    // A damaged index restarts the cycle from the default rather than indexing past the presets.
    if (firstToIndex < 0 || firstToIndex >= kFirstToPresetCount) firstToIndex = kDefaultFirstToIndex;
    // Index 4 wraps to 0, from first to 7 back to first to 1. A damaged index ends at 3, first to
    // 5, because the step follows the reset.
    firstToIndex = (firstToIndex + 1) % kFirstToPresetCount;
    rules.firstTo = static_cast<uint16_t>(kFirstToPresets[static_cast<size_t>(firstToIndex)]);
}

void BattleGameSetup::cycleGameDuration(int32_t presetCount) {
    const int32_t limit = std::min(presetCount, kMaxGameDurations);
    if (limit <= 0) return;
    // Steps from the usable index, not the stored one: with 5 presets a stored 9 counts as 4, so
    // the next is 0.
    rules.gameDurationTimer = (getGameDurationIndex(presetCount) + 1) % limit;
}

void BattleGameSetup::cycleDifficulty() {
    const int32_t n = NetworkableBattleGameSetupInfo::kDifficultyCount;
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder. If n were 3, -1 would become 2 and then step to 0.
    rules.difficulty = ((rules.difficulty % n + n) % n + 1) % n;
}

void BattleGameSetup::cycleSkinTypeRandomPool() {
    const int32_t n = NetworkableBattleGameSetupInfo::kSkinKindCount;
    rules.skinTypeRandomPool = ((rules.skinTypeRandomPool % n + n) % n + 1) % n;
}

bool BattleGameSetup::isPowerUpActivated(int32_t id) const { return std::binary_search(m_powerUps.begin(), m_powerUps.end(), id); }

bool BattleGameSetup::isPowerDownActivated(int32_t id) const {
    return std::binary_search(m_powerDowns.begin(), m_powerDowns.end(), id);
}

// Inserting at the lower bound keeps the list sorted without a separate sort.
void BattleGameSetup::toggle(std::vector<int32_t>& list, int32_t id) {
    if (!isPowerId(id)) {
        printText("[data] setup: power id %d is not one of 0 to %d; ignored\n", id, kPowerCount - 1);
        return;
    }
    const auto at = std::lower_bound(list.begin(), list.end(), id);
    if (at != list.end() && *at == id) {
        list.erase(at);
    } else {
        list.insert(at, id);
    }
}

void BattleGameSetup::toggleAll(std::vector<int32_t>& list) {
    if (!list.empty()) {
        list.clear();
    } else {
        // The ids must be listed in ascending order and match kPowerCount.
        list = {0, 1, 2, 3};
    }
}

// Deals without replacement. From a full bag and seed 1, the seed becomes 48271, whose remainder
// by 4 is 3, so 3 is dealt; the next seed, 182605794, picks position 0 of the remaining three, so
// 0 follows.
int32_t BattleGameSetup::drawFromBag(std::vector<int32_t>& bag) {
    if (bag.empty()) bag = {0, 1, 2, 3};
    // The product is taken in 32 bits and may wrap before the modulus; a wider type would change
    // the sequence of draws.
    uint32_t* seed = Kesto::getRandomSeed();
    *seed = (*seed * kSeedMultiplier) % kSeedModulus;
    const int32_t value = bag[*seed % static_cast<uint32_t>(bag.size())];
    bag.erase(std::find(bag.begin(), bag.end(), value));
    return value;
}

void BattleGameSetup::randomizeForArena() {
    uint32_t* seed = Kesto::getRandomSeed();
    // A zero seed would stay zero through the multiplication, and each draw would then take the
    // front of its bag.
    if (*seed == 0) *seed = static_cast<uint32_t>(microsecondClock()) * kClockSeedMultiplier;
    // The draws share one seed, so their order (power-up, power-down, skin) decides which values a
    // given seed yields.
    m_powerUps = {drawFromBag(m_powerUpBag)};
    m_powerDowns = {drawFromBag(m_powerDownBag)};
    firstToIndex = 0;
    rules.firstTo = static_cast<uint16_t>(kFirstToPresets[0]);
    rules.version = NetworkableBattleGameSetupInfo::kVersion;
    rules.completeWithBots = true;
    rules.gameDurationTimer = kArenaGameDuration;
    rules.enableGhost = true;
    rules.difficulty = NetworkableBattleGameSetupInfo::kDefaultDifficulty;
    const int32_t skin = drawFromBag(m_skinBag);
    rules.skinType = skin;
    rules.skinTypeRandomPool = skin;
}

// With 20 presets the limit is 12, so a stored 15 gives 11, while a negative value gives 0. The
// stored value itself is not corrected.
int32_t BattleGameSetup::getGameDurationIndex(int32_t presetCount) const {
    const int32_t limit = std::min(presetCount, kMaxGameDurations);
    if (limit <= 0) return 0;
    const int32_t stored = rules.gameDurationTimer;
    if (stored >= 0 && stored < limit) return stored;
    const int32_t used = stored < 0 ? 0 : limit - 1;
    // Remembers the value last logged, so repeated calls do not fill the log.
    if (m_loggedDuration != stored) {
        printText("[data] setup: match duration %d is not one of the %d usable presets; preset %d is used\n", stored, limit, used);
        m_loggedDuration = stored;
    }
    return used;
}
