#pragma once
// A scripted player for headless matches. It steers the player's character only through the
// player's own controls: each frame it feeds the arrow keys of the first key set to an input
// manager that the game's input mapper reads, the path a human's key presses take to the
// character's wished direction. The key it presses is the first move of a shortest walkable path
// (breadth-first over the maze's tiles, wormholes included) from the tile where the character can
// next turn to a target tile. Header-only: every folder of tests/ is a program of its own.

#include "engine/ecs/Entity.h"
#include "engine/input/InputCodes.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/characters/movement/Direction.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/WormholeCpt.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"
#include "tests/support/InputFeed.h"
#include "tests/support/GameTestWorld.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>
#include "engine/files/ResourceRoot.h"

namespace KestoTest {

// Shortest walkable paths from one tile: the distance of every tile in moves (-1: unreachable)
// and the first move of a shortest path to it.
struct MazePlan {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int32_t> distance;
    std::vector<Direction> first;

    bool inside(const Vector2i& t) const { return t.x >= 0 && t.y >= 0 && t.x < width && t.y < height; }
    size_t index(const Vector2i& t) const { return static_cast<size_t>(t.y) * static_cast<size_t>(width) + static_cast<size_t>(t.x); }
    int32_t distanceTo(const Vector2i& t) const { return inside(t) ? distance[index(t)] : -1; }
    Direction firstMove(const Vector2i& t) const { return inside(t) ? first[index(t)] : NONE; }
    // The reachable tile whose centre lies nearest to the point (the fewer moves on a tie); (0, 0)
    // for a plan that reaches nothing.
    Vector2i nearestReachableTo(const Kesto::Vector2& point) const {
        Vector2i best;
        float bestDistance = -1.0f;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const Vector2i t{x, y};
                if (distanceTo(t) < 0) continue;
                const Kesto::Vector2 offset = tileCenter(t) - point;
                const float d = offset.x * offset.x + offset.y * offset.y;
                if (bestDistance < 0.0f || d < bestDistance || (d == bestDistance && distanceTo(t) < distanceTo(best)))
                    best = t, bestDistance = d;
            }
        }
        return best;
    }
};

class ScriptedPlayer {
public:
    static constexpr int64_t kFrameMs = GameTestWorld::kFrameMs;

    // Player controllerNum plays on the first key set with the shipped key bindings (read from the
    // source tree).
    explicit ScriptedPlayer(int32_t controllerNum = 1) {
        m_input.connected[Kesto::InputDevice::kKeyboard] = true;
        m_mapper.initActions();
        m_mapper.loadInputConfig(Kesto::builtResourceRoot());
        m_mapper.setPlayerDevice(controllerNum, PlayerDeviceKind::K1);
    }

    // The tiles one move leads to from the tile, with the move: a free neighbour, or through the
    // tile's wormhole in its direction to the wormhole's destination.
    static std::vector<std::pair<Direction, Vector2i>> moves(const Vector2i& tile) {
        std::vector<std::pair<Direction, Vector2i>> out;
        const WormholeCpt* wormhole = wormholeAt(tile);
        for (Direction d : {LEFT, RIGHT, UP, DOWN}) {
            if (wormhole && wormhole->direction == d) {
                out.emplace_back(d, wormholeDestination(*wormhole));
                continue;
            }
            const Vector2i next = neighbourTile(tile, directionToVector(d));
            if (!isTileBlocked(next)) out.emplace_back(d, next);
        }
        return out;
    }

    // Breadth-first over the current maze from the tile.
    static MazePlan plan(const Vector2i& from) {
        MazePlan p;
        if (const TiledWorld* grid = currentTiledWorld()) p.width = grid->getWidth(), p.height = grid->getHeight();
        p.distance.assign(static_cast<size_t>(p.width * p.height), -1);
        p.first.assign(p.distance.size(), NONE);
        if (!p.inside(from)) return p;
        p.distance[p.index(from)] = 0;
        std::deque<Vector2i> open{from};
        while (!open.empty()) {
            const Vector2i t = open.front();
            open.pop_front();
            for (const auto& [d, next] : moves(t)) {
                if (!p.inside(next) || p.distance[p.index(next)] >= 0) continue;
                p.distance[p.index(next)] = p.distance[p.index(t)] + 1;
                p.first[p.index(next)] = t == from ? d : p.first[p.index(t)];
                open.push_back(next);
            }
        }
        return p;
    }

    // The tile whose centre the character crosses next, where its next turn is made; its own tile
    // when it stands still or runs into a wall.
    static Vector2i decisionTile(const Kesto::Entity& character) {
        const TransformCpt* transform = character.getComponent<TransformCpt>();
        const DirectionCpt* direction = character.getComponent<DirectionCpt>();
        if (!transform) return {};
        const Vector2i own = positionToTile(transform->position);
        if (!direction || vectorToDirection(direction->motion) == NONE) return own;
        const Vector2i ahead = leadingTile(transform->position, direction->motion);
        return isTileBlocked(ahead) ? own : ahead;
    }
    static Vector2i tileOf(const Kesto::Entity& entity) {
        const TransformCpt* transform = entity.getComponent<TransformCpt>();
        return transform ? positionToTile(transform->position) : Vector2i{};
    }

    // The plan from where the character next decides.
    static MazePlan planFor(const Kesto::Entity& character) { return plan(decisionTile(character)); }

    // Presses the key of the direction for this input frame unless the character already wishes
    // it (NONE presses nothing). A key is held for one frame and released on the next, so two
    // presses are at least two frames apart.
    void press(const Kesto::Entity* character, Direction d) {
        m_input.next.clear();
        if (m_pressed) {
            m_pressed = false;
            return;
        }
        const DirectionCpt* direction = character ? character->getComponent<DirectionCpt>() : nullptr;
        if (d == NONE || !direction || vectorToDirection(direction->wishedDirection) == d) return;
        m_input.next[{Kesto::InputDevice::kKeyboard, keyOf(d)}] = 1.0f;
        m_pressed = true;
        ++m_presses;
    }
    // The first move toward the target from where the character next decides; NONE when it is
    // there or cannot get there.
    static Direction towards(const Kesto::Entity& character, const Vector2i& target) {
        return planFor(character).firstMove(target);
    }

    // One frame: the key for the direction, the input manager and the mapper advance, then the
    // match's frame (where the controls read the mapper).
    void frame(GameTestWorld& game, const Kesto::Entity* character, Direction d) {
        press(character, d);
        m_input.update(kFrameMs);
        m_mapper.update();
        game.matchFrame(kFrameMs);
    }
    void frameToward(GameTestWorld& game, const Kesto::Entity* character, const Vector2i& target) {
        frame(game, character, character ? towards(*character, target) : NONE);
    }

    // Key presses fed so far.
    int32_t presses() const { return m_presses; }

private:
    static int32_t keyOf(Direction d) {
        switch (d) {
        case LEFT: return Kesto::InputCode::kKeyLeft;
        case RIGHT: return Kesto::InputCode::kKeyRight;
        case UP: return Kesto::InputCode::kKeyUp;
        default: return Kesto::InputCode::kKeyDown;
        }
    }

    InputTest::FeedInputMgr m_input;
    BrovaInputMapper m_mapper;
    bool m_pressed = false;
    int32_t m_presses = 0;
};

} // namespace KestoTest
