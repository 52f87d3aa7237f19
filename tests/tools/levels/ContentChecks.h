#pragma once
// Checks of the shipped content below a resource root: the entity templates and layouts load and
// name only registered components, and each level loads through the game's loader into a closed,
// connected maze whose cells all come from its palette. Each check answers the problems it finds,
// every one naming its file.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/ComponentRegistry.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/files/FileMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelFile.h"
#include "game/level/PaletteElement.h"
#include "game/rules/RulesComponents.h"
#include "game/world/GameTags.h"
#include "game/root/GameWorld.h"
#include "platform/IPFileMgr.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ContentCheck {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files of one extension below root (paths relative to root, sorted).
inline std::vector<std::string> filesBelow(const std::filesystem::path& root, const std::string& extension) {
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == extension) {
            out.push_back(std::filesystem::relative(it->path(), root).string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A game world over a resource root, with its template and layout libraries loaded.
class ContentWorld {
public:
    explicit ContentWorld(const std::filesystem::path& root) : m_root(root) {
        m_savedRoot = Kesto::FileMgr::getRoot();
        Kesto::FileMgr::setRoot((root.string() + "/").c_str());
        world = std::make_unique<GameWorld>();
        world->initDataManagers();
    }
    ~ContentWorld() {
        world.reset();
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
    }
    ContentWorld(const ContentWorld&) = delete;
    ContentWorld& operator=(const ContentWorld&) = delete;

    // Templates that did not load (a missing or unknown "__type__" among them), and layouts that
    // did not load or that name an unknown component, template or parent layout.
    std::vector<std::string> entityDataProblems() {
        std::vector<std::string> problems;
        const Kesto::ClassesSet* definitions = Kesto::ComponentGDBase::getClassesSet();
        for (const auto& record : world->m_gdManager->getRecords()) {
            const std::string file = record.path.substr(1);
            if (!record.loaded) problems.push_back(file + ": the template does not load");
            // A definition of an unknown class is left out of a loaded template: look for it.
            const std::string text = readFile(m_root / file);
            const std::string key = "__type__";
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
                const size_t open = text.find('"', at);
                const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
                if (close == std::string::npos) break;
                const std::string type = text.substr(open + 1, close - open - 1);
                if (!definitions || !definitions->findClass(Kesto::djb2Hash(type.c_str()))) {
                    problems.push_back(file + ": component definition \"" + type + "\" is not registered");
                }
            }
        }
        for (const auto& record : world->m_ldManager->getRecords()) {
            const std::string file = record.path.substr(1);
            if (!record.loaded) {
                problems.push_back(file + ": the layout does not load");
                continue;
            }
            rapidjson::Document doc;
            const std::string text = readFile(m_root / file);
            doc.Parse(text.c_str(), text.size());
            if (doc.HasParseError() || !doc.IsObject()) {
                problems.push_back(file + ": not a JSON object");
                continue;
            }
            if (doc.HasMember("GD") && doc["GD"].IsString()) {
                const uint32_t hash = Kesto::djb2Hash(doc["GD"].GetString());
                if (!world->m_gdManager->findLoaded(hash)) {
                    problems.push_back(file + ": template \"" + doc["GD"].GetString() + "\" is not loaded");
                }
            }
            if (doc.HasMember("LDs") && doc["LDs"].IsArray()) {
                for (const auto& name : doc["LDs"].GetArray()) {
                    if (!name.IsString() || !world->m_ldManager->findLoaded(Kesto::djb2Hash(name.GetString()))) {
                        problems.push_back(file + ": a parent layout is not loaded");
                    }
                }
            }
            if (doc.HasMember("Components") && doc["Components"].IsObject()) {
                for (const auto& member : doc["Components"].GetObject()) {
                    const uint32_t type =
                        world->getComponentRegistry().findTypeIdByHash(Kesto::djb2Hash(member.name.GetString()));
                    if (!world->getComponentRegistry().isRegistered(type)) {
                        problems.push_back(file + ": component \"" + member.name.GetString() + "\" is not registered");
                    }
                }
            }
        }
        return problems;
    }

    std::unique_ptr<GameWorld> world;

private:
    std::filesystem::path m_root;
    std::string m_savedRoot;
};

// What a level is for: a battle arena for players, or a tutorial lesson (players 0).
struct LevelFacts {
    int32_t width = 0, height = 0;
    int32_t spawns = 0;       // title characters and local players' ghosts
    int32_t localPlayers = 0; // characters with a local player controller
    int32_t localGhosts = 0;  // of which ghosts
    int32_t bots = 0;         // title characters with an AI controller
    int32_t ghosts = 0;
    int32_t dots = 0;
    int32_t reachableDots = 0;
    int32_t energizers = 0;
    int32_t positionsToReach = 0;
    int32_t fruitCells = 0;
    int32_t wormholes = 0;
    int32_t spawnDistanceSpread = 0; // largest minus smallest path distance from the centre
    std::vector<std::string> walls;  // the wall layout, one string per row ('#' wall)
};

inline bool isWall(const Kesto::Entity* e) {
    return e && e->hasTag(kTagTile) && !e->hasTag(kTagGulpDot) && !e->getComponent<PickableCpt>() && !e->getComponent<WormholeCpt>();
}

// The wall cells of a layout ('#' in rows of equal length) that no all-wall 2 x 2 block holds, as
// "(x, y)" in reading order. The wall builder raises a cube only at a grid vertex whose four cells
// are all walls, so such a cell would show as a hole in the maze.
inline std::vector<std::string> thinWallCells(const std::vector<std::string>& walls) {
    const int32_t H = static_cast<int32_t>(walls.size());
    const int32_t W = H ? static_cast<int32_t>(walls[0].size()) : 0;
    auto wall = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < W && y < H && walls[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
    };
    std::vector<std::string> thin;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if (!wall(x, y)) continue;
            bool held = false;
            for (int32_t dy = -1; dy <= 0 && !held; ++dy) {
                for (int32_t dx = -1; dx <= 0 && !held; ++dx) {
                    held = wall(x + dx, y + dy) && wall(x + dx + 1, y + dy) && wall(x + dx, y + dy + 1) &&
                           wall(x + dx + 1, y + dy + 1);
                }
            }
            if (!held) thin.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    }
    return thin;
}

// Loads a level through the game's loader and checks it; problems name the file.
inline std::vector<std::string> levelProblems(GameWorld& world, const std::string& path, LevelFacts& facts) {
    std::vector<std::string> problems;
    auto fail = [&](const std::string& why) { problems.push_back(path + ": " + why); };
    Level level(&world);
    std::string error;
    if (!LevelFile::load(level, world, path, &error)) {
        fail("does not load: " + error);
        return problems;
    }
    const int32_t W = level.cellCountX, H = level.cellCountY;
    facts.width = W;
    facts.height = H;
    if (W <= 0 || H <= 0 || level.grids.empty()) {
        fail("has no cells");
        return problems;
    }
    // Every placed cell comes from a palette element that holds a layout.
    for (size_t l = 0; l < level.grids.size(); ++l) {
        for (const Kesto::Entity* cell : level.grids[l]->cells()) {
            if (!cell) continue;
            const int32_t index = LevelCells::paletteIndexOf(cell);
            const PaletteElement* element = LevelCells::getPaletteElementOfCell(level.palette, cell);
            if (index <= 0 || !element || !element->layout) {
                fail("layer " + std::to_string(l) + " has a cell whose palette entry is missing");
                return problems;
            }
        }
    }
    // The maze layer (walls and actors) and the ground layer after it.
    const Grid* maze = nullptr;
    const Grid* ground = nullptr;
    for (const Grid* grid : level.grids) {
        bool hasGround = false;
        for (const Kesto::Entity* cell : grid->cells()) hasGround = hasGround || (cell && cell->hasTag(kTagGround));
        if (hasGround && !ground) ground = grid;
        if (!hasGround && !maze) maze = grid;
    }
    if (!maze || !ground || std::find(level.grids.begin(), level.grids.end(), maze) > std::find(level.grids.begin(), level.grids.end(), ground)) {
        fail("needs a maze layer followed by a ground layer");
        return problems;
    }
    auto at = [&](const Grid* g, int32_t x, int32_t y) { return g->getEntity(x, y); };
    auto isFloor = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < W && y < H && at(ground, x, y) && !isWall(at(maze, x, y));
    };
    std::vector<std::pair<int32_t, int32_t>> spawns;
    facts.walls.assign(static_cast<size_t>(H), std::string(static_cast<size_t>(W), ' '));
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const Kesto::Entity* e = at(maze, x, y);
            const std::string where = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (isWall(e)) {
                facts.walls[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
                if (at(ground, x, y)) fail("ground under the wall" + where);
                continue;
            }
            if (!e) continue;
            if (!at(ground, x, y)) fail("an actor outside the floor" + where);
            if (e->hasTag(kTagGulpDot)) ++facts.dots;
            if (e->getComponent<PickableCpt>() && e->hasTag(kTagFruit)) ++facts.fruitCells;
            if (e->hasTag(kTagPosToReach)) ++facts.positionsToReach;
            if (e->getComponent<PowerUpPelletCpt>()) ++facts.energizers;
            const bool local = e->getComponent<LocalPlayerControllerCpt>() != nullptr;
            if (e->getComponent<GulperCpt>() || (local && e->getComponent<GhostCpt>())) {
                ++facts.spawns;
                spawns.emplace_back(x, y);
            }
            if (local) ++facts.localPlayers;
            if (local && e->getComponent<GhostCpt>()) ++facts.localGhosts;
            if (e->getComponent<GulperCpt>() && e->getComponent<GulperAIControllerCpt>()) ++facts.bots;
            if (e->getComponent<GhostCpt>() && !local) ++facts.ghosts;
        }
    }
    // Wormholes: on the border, facing out, paired with the wormhole at their destination.
    auto wormholeAt = [&](int32_t x, int32_t y) -> const WormholeCpt* {
        const Kesto::Entity* e = x >= 0 && y >= 0 && x < W && y < H ? at(maze, x, y) : nullptr;
        return e ? e->getComponent<WormholeCpt>() : nullptr;
    };
    auto exitOf = [](int32_t direction, int32_t& dx, int32_t& dy) {
        dx = direction == 0 ? -1 : direction == 1 ? 1
                                                  : 0;
        dy = direction == 2 ? 1 : direction == 3 ? -1
                                                 : 0;
    };
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const WormholeCpt* w = wormholeAt(x, y);
            const std::string where = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (!w) {
                if (isFloor(x, y) && (x == 0 || y == 0 || x == W - 1 || y == H - 1)) fail("floor open to the outside" + where);
                continue;
            }
            ++facts.wormholes;
            int32_t dx = 0, dy = 0;
            exitOf(w->direction, dx, dy);
            if ((dx == 0 && dy == 0) || isFloor(x + dx, y + dy)) fail("wormhole not facing out of the maze" + where);
            const WormholeCpt* partner = wormholeAt(w->destinationRef.column, w->destinationRef.row);
            if (!partner || partner->destinationRef.column != x || partner->destinationRef.row != y) {
                fail("wormhole without its pair" + where);
            }
        }
    }
    // Distances over the floor, the wormholes leading to their destinations.
    auto distances = [&](const std::vector<std::pair<int32_t, int32_t>>& from) {
        std::vector<int32_t> d(static_cast<size_t>(W * H), -1);
        std::deque<std::pair<int32_t, int32_t>> queue;
        for (auto [x, y] : from) {
            d[static_cast<size_t>(y * W + x)] = 0;
            queue.emplace_back(x, y);
        }
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            std::vector<std::pair<int32_t, int32_t>> next = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            if (const WormholeCpt* w = wormholeAt(x, y)) next.emplace_back(w->destinationRef.column, w->destinationRef.row);
            for (auto [nx, ny] : next) {
                if (!isFloor(nx, ny) || d[static_cast<size_t>(ny * W + nx)] >= 0) continue;
                d[static_cast<size_t>(ny * W + nx)] = d[static_cast<size_t>(y * W + x)] + 1;
                queue.emplace_back(nx, ny);
            }
        }
        return d;
    };
    if (spawns.empty()) fail("has no spawn point");
    for (auto spawn : spawns) {
        const std::vector<int32_t> d = distances({spawn});
        int32_t unreachable = 0, reachableDots = 0;
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                if (!isFloor(x, y)) continue;
                if (d[static_cast<size_t>(y * W + x)] < 0) ++unreachable;
                else if (at(maze, x, y) && at(maze, x, y)->hasTag(kTagGulpDot)) ++reachableDots;
            }
        }
        if (unreachable) {
            fail(std::to_string(unreachable) + " floor cells out of reach of the spawn point at (" +
                 std::to_string(spawn.first) + ", " + std::to_string(spawn.second) + ")");
        }
        facts.reachableDots = std::max(facts.reachableDots, reachableDots);
    }
    // Path distance of each spawn point from the centre: from the floor cells nearest the middle.
    std::vector<std::pair<int32_t, int32_t>> centre;
    double best = 1e9;
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            if (!isFloor(x, y)) continue;
            const double r = std::hypot(x - cx, y - cy);
            if (r < best - 1e-9) {
                best = r;
                centre.clear();
            }
            if (std::abs(r - best) < 1e-9) centre.emplace_back(x, y);
        }
    }
    if (!centre.empty() && !spawns.empty()) {
        const std::vector<int32_t> d = distances(centre);
        int32_t lo = 1 << 30, hi = -1;
        for (auto [x, y] : spawns) {
            lo = std::min(lo, d[static_cast<size_t>(y * W + x)]);
            hi = std::max(hi, d[static_cast<size_t>(y * W + x)]);
        }
        facts.spawnDistanceSpread = hi - lo;
    }
    return problems;
}

} // namespace ContentCheck
