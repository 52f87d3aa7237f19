/*
 * Builds views from drawable hashes and keeps pools of them in a vector sorted by key, each entry
 * holding rows of raw owning pointers. reservePool fills the rows, acquireView lends from them
 * without recording the borrower, and update advances them all. A lent pointer therefore stays
 * valid only until its pool is reserved again or cleared. Filling and lending both draw from the
 * same random state, so the order of these calls affects the numbers that follow.
 */
#include "game/presentation/DrawableManager.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/sprites/Drawable.h"
#include "game/presentation/PresentationEngine.h"

#include <algorithm>
#include <mutex>
#include <set>

using namespace Kesto;

namespace {

// The names already reported as unknown since the last clear: the log's, process-wide like the log
// it keeps from repeating itself.
std::mutex s_reportedLock;
std::set<uint32_t>& reportedNames() {
    static std::set<uint32_t> names;
    return names;
}

void reportUnknown(uint32_t hash) {
    std::lock_guard<std::mutex> guard(s_reportedLock);
    // The insert fails for a hash already in the set, which is what limits the log to one line per
    // name.
    if (!reportedNames().insert(hash).second) return;
    const char* text = lookupHashedName(hash);
    printText("[drawables] no drawable is named \"%s\" (0x%08x); nothing is shown for it\n", text ? text : "?", hash);
}

} // namespace

DrawableManager::DrawableManager(uint32_t* randomState) : m_random(randomState ? randomState : &m_ownRandom) {
    s_instance = this;
}

DrawableManager* DrawableManager::get() {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (engine && engine->getDrawableManager()) return engine->getDrawableManager();
    return s_instance;
}

DrawableManager::~DrawableManager() {
    clear();
    if (s_instance == this) s_instance = nullptr;
}

GameElement* DrawableManager::makeView(uint32_t drawableHash) {
    if (drawableHash == 0) return nullptr;
    GameElement* view = createDrawableView(drawableHash, s_factory);
    if (!view) reportUnknown(drawableHash);
    return view;
}

void DrawableManager::deleteView(GameElement* view) {
    if (!view) return;
    view->stop();
    view->unload();
    delete view;
}

uint32_t DrawableManager::nextRandom() { return PresentationEngine::stepRandom(*m_random); }

// The search needs m_entries in ascending key order, and inserting at the position found keeps it
// so. The returned reference lasts only until the next insertion, which may move the entries.
DrawableManager::Entry& DrawableManager::findOrInsert(uint32_t key) {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& entry, uint32_t k) { return entry.key < k; });
    if (it == m_entries.end() || it->key != key) {
        Entry fresh;
        fresh.key = key;
        it = m_entries.insert(it, std::move(fresh));
    }
    return *it;
}

const DrawableManager::Entry* DrawableManager::findEntry(uint32_t key) const {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& entry, uint32_t k) { return entry.key < k; });
    return it == m_entries.end() || it->key != key ? nullptr : &*it;
}

void DrawableManager::releaseRow(Row& row, size_t from) {
    for (size_t i = from; i < row.size(); ++i) deleteView(row[i]);
    // The min stops resize from padding a short row with nulls: from = 5 on a row of 3 leaves it
    // at 3.
    row.resize(std::min(from, row.size()));
}

void DrawableManager::reservePool(uint32_t key, uint32_t drawableHash, int32_t rows, int32_t size) {
    const size_t rowCount = static_cast<size_t>(std::max(rows, 1));
    const size_t slots = static_cast<size_t>(std::max(size, 0));
    Entry& entry = findOrInsert(key);
    // Rows hold raw pointers, so surplus ones are emptied before the resize drops them. With 4
    // rows of 5 reserved anew as 2 rows of 3, rows 2 and 3 are emptied here and rows 0 and 1 are
    // trimmed to 3 below.
    for (size_t r = rowCount; r < entry.rows.size(); ++r) releaseRow(entry.rows[r], 0);
    entry.rows.resize(rowCount);
    for (size_t r = 0; r < rowCount; ++r) {
        Row& row = entry.rows[r];
        releaseRow(row, slots);
        // Added slots are null only until the loop below fills them; a failure empties every row
        // instead, so update can call each view unchecked.
        row.resize(slots, nullptr);
        for (size_t i = 0; i < row.size(); ++i) {
            GameElement* view = makeView(drawableHash);
            if (!view) {
                // Nothing can be shown of this drawable: the pool stays empty.
                for (Row& emptied : entry.rows) releaseRow(emptied, 0);
                return;
            }
            view->load();
            view->start();
            view->setState(static_cast<int32_t>(r));
            deleteView(row[i]);
            row[i] = view;
        }
        // Uses one random number per view after the first: 2 rows of 3 views advance the state 4
        // times.
        for (size_t i = 1; i < row.size(); ++i) row[i]->execute(static_cast<int64_t>(nextRandom() % 1000u));
    }
}

GameElement* DrawableManager::acquireView(uint32_t key, int32_t row) {
    Entry& entry = findOrInsert(key);
    if (row >= 0 && static_cast<size_t>(row) < entry.rows.size()) {
        Row& views = entry.rows[static_cast<size_t>(row)];
        if (views.empty()) return nullptr;
        // With 3 views, a random value of 7 picks index 1. The empty check above also keeps this
        // modulo from dividing by zero.
        return views[nextRandom() % views.size()];
    }
    // A row the pool does not have: the first view of row 0, when there is one.
    if (entry.rows.empty() || entry.rows[0].empty()) return nullptr;
    return entry.rows[0][0];
}

void DrawableManager::update(int64_t ms) {
    KESTO_PROFILE_SCOPE("DrawableManager::update");
    for (Entry& entry : m_entries) {
        for (Row& row : entry.rows) {
            for (GameElement* view : row) view->execute(ms);
        }
    }
}

void DrawableManager::clear() {
    for (Entry& entry : m_entries) {
        // Destroying the entries would free only the pointers, so the views are deleted first.
        for (Row& row : entry.rows) releaseRow(row, 0);
    }
    m_entries.clear();
    m_entries.shrink_to_fit();
    std::lock_guard<std::mutex> guard(s_reportedLock);
    reportedNames().clear();
}
