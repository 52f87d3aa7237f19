#pragma once
// The shared view pools of tiles and decorations. Per entity template (keyed by its template
// hash) the manager keeps rows of views of one drawable, row r showing state r (a tileset's atlas
// picture); every pooled view is executed once per frame here and lent to any number of entities
// of that template, which paint it at their own place. The manager owns every pooled view.
//
// One manager lives with each game engine and is reached through get(). Views of drawables are
// made through makeView, which the entities' own views use as well.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {
class GameElement;
class PlayerFactory;
} // namespace Kesto

class DrawableManager {
public:
    using Row = std::vector<Kesto::GameElement*>;
    struct Entry {
        uint32_t key = 0;
        std::vector<Row> rows;
    };

    // randomState is the game's shared random state the pools draw from (not owned; the manager
    // keeps a state of its own when it is null).
    explicit DrawableManager(uint32_t* randomState = nullptr);
    // Releases every pooled view; the global manager is none afterwards if it was this one.
    ~DrawableManager();
    DrawableManager(const DrawableManager&) = delete;
    DrawableManager& operator=(const DrawableManager&) = delete;

    // The current game engine's manager; without one, the last manager made that still lives.
    static DrawableManager* get();

    // The pool of the template key: `rows` rows (at least 1) of `size` views (at least 0) of the
    // drawable, row r set to state r. Surplus rows and views are released; every slot of a
    // non-empty row gets a fresh view (loaded, started, set to its row's state), and every view of
    // the row but the first is executed once with (next random value mod 1000) ms so that the
    // pooled animations are out of step. A drawable that no view can be made of leaves the rows
    // empty and logs one line.
    void reservePool(uint32_t key, uint32_t drawableHash, int32_t rows, int32_t size);
    // A view of the key's pool: a random one of the row (the random state advances) when the row
    // exists and holds views; the first view of row 0 for a row outside the pool; none when the
    // row needed is empty or missing. An unknown key gets an empty entry and no view.
    Kesto::GameElement* acquireView(uint32_t key, int32_t row);
    // Executes every pooled view once with the elapsed milliseconds.
    void update(int64_t ms);
    // Stops, unloads and deletes every pooled view and forgets every entry.
    void clear();

    // The entry of the key, or null.
    const Entry* findEntry(uint32_t key) const;
    const std::vector<Entry>& getEntries() const { return m_entries; }

    // A new view of the drawable (through the view factory when one is set), or none when no
    // drawable has that name; the caller owns it. A name no drawable has is logged once per level
    // (once until clear).
    static Kesto::GameElement* makeView(uint32_t drawableHash);
    // Stops, unloads and deletes a view made by makeView; nothing for none.
    static void deleteView(Kesto::GameElement* view);
    // The factory views are made through (none: each drawable makes its own kind); not owned.
    static void setViewFactory(Kesto::PlayerFactory* factory) { s_factory = factory; }
    static Kesto::PlayerFactory* getViewFactory() { return s_factory; }

private:
    Entry& findOrInsert(uint32_t key);
    uint32_t nextRandom();
    static void releaseRow(Row& row, size_t from);

    std::vector<Entry> m_entries;
    uint32_t* m_random;
    uint32_t m_ownRandom = 1;

    static inline DrawableManager* s_instance = nullptr;
    static inline Kesto::PlayerFactory* s_factory = nullptr;
};
