/*
 * Picks the picture, turn and mirror of tiles from the templates of their neighbours. The refresh
 * methods walk over cells and call chooseTile for level layers or chooseBufferTile for plain
 * arrays; both hand their own view of the neighbourhood to chooseFor, which tests the rules and
 * writes to the tile's TilesetCpt and TransformCpt. The tile's tileset pointer and the global
 * affinity table must be filled beforehand. Matching reads the neighbours' template hashes and not
 * their chosen pictures, so the order in which cells are visited does not affect which rule
 * matches.
 */
#include "game/presentation/TilesetSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/presentation/TileEditorHooks.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Kesto;

namespace {

// The affinity list of the template (sorted), or none.
const std::vector<uint32_t>* findAffinities(uint32_t templateHash) {
    const auto& table = Global_GD::get().getAffinityTable();
    // The table must be sorted by template hash for this search to work.
    auto it = std::lower_bound(table.begin(), table.end(), templateHash,
                               [](const std::pair<uint32_t, std::vector<uint32_t>>& entry, uint32_t k) { return entry.first < k; });
    return it == table.end() || it->first != templateHash ? nullptr : &it->second;
}

// Whether the neighbour entity connects to a tile of the template.
bool connects(const Entity* neighbour, uint32_t templateHash, const std::vector<uint32_t>* affinities) {
    // Only the tile's own affinity list is consulted, so a connection can be one-sided: if A lists
    // B but B does not list A, an A tile connects to B while the B tile does not connect back. The
    // equal-hash test comes first, so a template without a list still connects to its own kind.
    if (!neighbour) return false;
    const uint32_t hash = neighbour->getGDHash();
    if (hash == templateHash) return true;
    return affinities && std::binary_search(affinities->begin(), affinities->end(), hash);
}

// The tile choice shared by the level layers and the plain arrays. neighbourAt(dx, dy) answers
// whether the cell at that offset is connected; patternRowOf(dy) is the pattern row (0 to 2)
// tested against the neighbour row at offset dy.
template <class NeighbourAt, class PatternRowOf>
void chooseFor(Entity* tile, NeighbourAt neighbourAt, PatternRowOf patternRowOf) {
    if (!tile) return;
    TilesetCpt* tileCpt = tile->getComponent<TilesetCpt>();
    // Without a resolved tileset the tile keeps its present picture and orientation, as it also
    // does when no rule matches.
    if (!tileCpt || !tileCpt->tileset) return;
    // Order is priority: the first matching variation of the earliest matching rule ends the
    // search, so a general rule placed ahead of a specific one hides it.
    for (const Tileset::Rule& rule : tileCpt->tileset->rules) {
        for (size_t v = 0; v < rule.variations.size(); ++v) {
            char rows[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
            const int32_t angle = rule.variations[v].rotationAngle;
            // This skip is needed because buildRulePattern would write nothing for such an angle,
            // and the zeros left in rows mean no condition, so the variation would match every
            // tile.
            if (angle != 0 && angle != 90 && angle != 180 && angle != 270) continue; // no pattern
            TilesetSystem::buildRulePattern(rule, v, rows[0], rows[1], rows[2]);
            bool match = true;
            for (int32_t dy = -1; dy <= 1 && match; ++dy) {
                const char* row = rows[patternRowOf(dy)];
                for (int32_t dx = -1; dx <= 1 && match; ++dx) {
                    const char wanted = row[dx + 1];
                    if (wanted != 'x' && wanted != 'o') continue;
                    // The tile itself is always connected.
                    const bool connected = (dx == 0 && dy == 0) || neighbourAt(dx, dy);
                    // 'x' over a connected cell and 'o' over an unconnected one keep the match;
                    // the other two pairings end both loops. An 'o' in the centre can never match,
                    // since the tile counts as connected to itself.
                    match = (wanted == 'x') == connected;
                }
            }
            if (!match) continue;
            // At least 1, because a remainder by 0 is undefined. With a first state of 4 and 3
            // variations, the result is 4, 5 or 6, drawn anew at each choice.
            const int32_t count = std::max(rule.nbDrawableVariations, 1);
            tileCpt->atlasState = rule.firstDrawableState + std::rand() % count;
            if (TransformCpt* transform = tile->getComponent<TransformCpt>()) {
                // The picture gets the same turn and mirror as the pattern that matched. Both are
                // written even for 0 and false, which clears the result of an earlier choice.
                transform->orientation = static_cast<float>(angle);
                transform->horizontalFlipped = rule.variations[v].horizontalFlip;
            }
            return;
        }
    }
}

} // namespace

bool TilesetSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("Tileset filter", 0);
    m_filter->addRequiredComponent(Component<TilesetCpt>::GetTypeId());
    return true;
}

bool TilesetSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    // Nulled so that a second deactivation does nothing and getFilter does not return a destroyed
    // filter.
    m_filter = nullptr;
    return true;
}

void TilesetSystem::buildRulePattern(const Tileset::Rule& rule, size_t variation, char row0[3], char row1[3], char row2[3]) {
    if (variation >= rule.variations.size()) return;
    const Tileset::Rule::Variation& v = rule.variations[variation];
    const int32_t angle = v.rotationAngle;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return;
    // P(r, c): the character at row r (0 top, 1 middle, 2 bottom), column c.
    const auto P = [&](int32_t r, int32_t c) { return rule.getPatternChar(c, r); };
    char* out[3] = {row0, row1, row2};
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            char value = 0;
            // Each case names the source cell of out[r][c], with the mirror applied before the
            // turn. At 90 degrees the top left character P(0, 0) lands at row 0, column 2, the top
            // right. With the mirror it first moves to the top right and the turn then takes it to
            // row 2, column 2, the bottom right. Swapping the two steps would give different
            // results at 90 and 270.
            switch (angle) {
            case 0: value = v.horizontalFlip ? P(r, 2 - c) : P(r, c); break;
            case 90: value = v.horizontalFlip ? P(2 - c, 2 - r) : P(2 - c, r); break;
            case 180: value = v.horizontalFlip ? P(2 - r, c) : P(2 - r, 2 - c); break;
            default: value = v.horizontalFlip ? P(c, r) : P(c, 2 - r); break;
            }
            out[r][c] = value;
        }
    }
}

void TilesetSystem::chooseTile(int32_t x, int32_t y, const Grid& grid, const Level& level) {
    const auto inside = [&](int32_t cx, int32_t cy) { return cx >= 0 && cy >= 0 && cx < level.cellCountX && cy < level.cellCountY; };
    if (!inside(x, y)) return;
    Entity* tile = grid.getEntity(x, y);
    if (!tile) return;
    const uint32_t hash = tile->getGDHash();
    const std::vector<uint32_t>* affinities = findAffinities(hash);
    chooseFor(
        tile,
        [&](int32_t dx, int32_t dy) {
            // At the level's border an 'x' is therefore met and an 'o' fails, so tiles there look
            // as if the tileset went on outside.
            if (!inside(x + dx, y + dy)) return true;
            return connects(grid.getEntity(x + dx, y + dy), hash, affinities);
        },
        [](int32_t dy) { return 1 - dy; });
}

void TilesetSystem::chooseBufferTile(int32_t x, int32_t y, Entity* const* cells, int32_t width, int32_t height) {
    const auto inside = [&](int32_t cx, int32_t cy) { return cx >= 0 && cy >= 0 && cx < width && cy < height; };
    if (!cells || !inside(x, y)) return;
    const auto at = [&](int32_t cx, int32_t cy) {
        // Widened before multiplying so that a large array does not overflow 32 bits. With a width
        // of 10, cell (3, 2) is index 23.
        return cells[static_cast<size_t>(cy) * static_cast<size_t>(width) + static_cast<size_t>(cx)];
    };
    Entity* tile = at(x, y);
    if (!tile) return;
    const uint32_t hash = tile->getGDHash();
    const std::vector<uint32_t>* affinities = findAffinities(hash);
    chooseFor(
        tile,
        [&](int32_t dx, int32_t dy) { return inside(x + dx, y + dy) && connects(at(x + dx, y + dy), hash, affinities); },
        [](int32_t dy) { return 1 + dy; });
}

void TilesetSystem::refreshTileAndNeighbours(int32_t x, int32_t y, const Grid& grid, const Level& level, TileEditorHooks* editor) {
    TileEditorHooks defaults;
    TileEditorHooks& hooks = editor ? *editor : defaults;
    for (int32_t cy = y - 1; cy <= y + 1; ++cy) {
        for (int32_t cx = x - 1; cx <= x + 1; ++cx) {
            // The centre itself may lie outside: for x = -1 the cells of column 0 are still
            // refreshed.
            if (cx < 0 || cy < 0 || cx >= level.cellCountX || cy >= level.cellCountY) continue;
            chooseTile(cx, cy, grid, level);
            // Saved whether or not a rule matched; empty cells have nothing to save.
            if (Entity* entity = grid.getEntity(cx, cy)) hooks.saveEntityToEditorSnapshot(entity);
        }
    }
}

void TilesetSystem::refreshTileAt(uint64_t packedCell, const Grid& grid, const Level& level, TileEditorHooks* editor) {
    // The value 0x0000000200000005 gives column 5 and row 2. Going through uint32_t lets a half of
    // 0xFFFFFFFF come back as -1.
    const auto column = static_cast<int32_t>(static_cast<uint32_t>(packedCell & 0xFFFFFFFFu));
    const auto row = static_cast<int32_t>(static_cast<uint32_t>(packedCell >> 32));
    refreshTileAndNeighbours(column, row, grid, level, editor);
}

void TilesetSystem::refreshLayer(const Level& level, TileEditorHooks* editor) {
    for (const Grid* grid : level.grids) {
        if (!grid) continue;
        for (int32_t y = 0; y < level.cellCountY; ++y) {
            // Each call covers a 3 x 3 block, so an inner cell is chosen nine times, and where a
            // rule has several pictures the last draw is the one that stays.
            for (int32_t x = 0; x < level.cellCountX; ++x) refreshTileAndNeighbours(x, y, *grid, level, editor);
        }
    }
}

void TilesetSystem::refreshAllTiles(Entity* const* cells, int32_t width, int32_t height) {
    if (width < 1 || height < 1) return;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) chooseBufferTile(x, y, cells, width, height);
    }
}
