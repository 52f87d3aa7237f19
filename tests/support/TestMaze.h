#pragma once
// A maze for movement tests and benches, laid out from text rows over a GameTestWorld: the level is
// loaded through the game engine (walls and wormholes become tiles of its tiled world) and
// characters are made from templates built in code. Header-only, like GameTestWorld.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "game/characters/CharacterComponents.h"
#include "game/rules/RulesComponents.h"
#include "game/world/GameTags.h"
#include "tests/support/GameTestWorld.h"
#include "game/characters/CollisionsMgr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestoTest {

// The mover values of a character template.
struct TestCharacterDef {
    float speed = 4.0f;
    int32_t wallEffect = 0;
    bool speedAffectedByHurryUp = true;
    // A collision type (CollisionType) gives the template a collision and a square bounding box
    // of the half size: its characters then collide and join the engine's active actors.
    int32_t collisionType = -1;
    float halfSize = 0.4f;
};

class TestMaze {
public:
    struct Wormhole {
        int32_t column = 0, row = 0, destinationColumn = 0, destinationRow = 0;
    };

    // rows: the top row first (y points up): '#' a wall, '<' '>' '^' 'v' a wormhole entered in
    // that direction (its destination listed in wormholes), 'o' a plain gulp-dot (no collision), anything else free. With dotCell set,
    // each cell of that character holds a gulp-dot tile (edible, eaten through the collisions).
    TestMaze(GameTestWorld& game, const std::vector<std::string>& rows, const std::vector<Wormhole>& wormholes = {},
             char dotCell = 0)
        : m_game(game), m_level(rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())) {
        game.world().activateAll();
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        game.makeLayout("fx_wall_bump_front");
        m_library = game.world().getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityGD>>(std::string(), &game.world().getEntityMgr());
        const size_t layer = m_level.addLayer(LevelLayout::kLayerLD);
        Kesto::Entity* wall = game.makePrototype("wall");
        wall->addTag(kTagTile, false);
        wall->addComponent<CollisionCpt>(nullptr, false)->sideTypes = {1, 1, 1, 1};
        Kesto::Entity* dot = nullptr;
        if (dotCell) {
            defineTemplate("GulpDot", nullptr, CollisionType::Edible, 0.1f, true);
            dot = game.makePrototype("GulpDot");
            dot->addComponent<TransformCpt>(nullptr, false);
            dot->addComponent<CollisionCpt>(m_collisions.back(), false);
            dot->addComponent<PickableCpt>(nullptr, false);
            dot->addTag(kTagTile, false);
            dot->addTag(kTagGulpDot, false);
        }
        const int32_t height = static_cast<int32_t>(rows.size());
        for (int32_t r = 0; r < height; ++r) {
            const int32_t row = height - 1 - r;
            for (int32_t column = 0; column < static_cast<int32_t>(rows[static_cast<size_t>(r)].size()); ++column) {
                const char c = rows[static_cast<size_t>(r)][static_cast<size_t>(column)];
                if (c == '#') m_level.set(layer, column, row, wall);
                if (dot && c == dotCell) m_level.set(layer, column, row, dot);
                else if (c == 'o') m_level.set(layer, column, row, dotPrototype());
                const Direction d = c == '<' ? LEFT : c == '>' ? RIGHT
                                                  : c == '^'   ? UP
                                                  : c == 'v'   ? DOWN
                                                               : NONE;
                if (d == NONE) continue;
                Kesto::Entity* hole = game.makePrototype("wormhole");
                hole->addTag(kTagTile, false);
                hole->addComponent<TransformCpt>(nullptr, false);
                WormholeCpt* cpt = hole->addComponent<WormholeCpt>(nullptr, false);
                cpt->direction = d;
                for (const Wormhole& w : wormholes) {
                    if (w.column == column && w.row == row) cpt->destinationRef.column = w.destinationColumn, cpt->destinationRef.row = w.destinationRow;
                }
                m_level.set(layer, column, row, hole);
            }
        }
        game.engine->setLevel(&m_level);
        game.engine->loadLevel(0, nullptr, 1.0f);
    }

    // A character template of the name: the three state definitions with the given mover values.
    // A template with a collision makes the collision manager take its shapes anew.
    void defineCharacter(const char* name, const TestCharacterDef& def = TestCharacterDef()) {
        auto* move = new MoveStateCptGD();
        move->speed = def.speed;
        move->wallEffect = def.wallEffect;
        move->speedAffectedByHurryUp = def.speedAffectedByHurryUp;
        defineTemplate(name, move, def.collisionType, def.halfSize, false);
        if (def.collisionType >= 0) m_game.engine->getCollisionsMgr().rebuild();
    }
    // A moving character of the template at (x, y) with its initial direction, active and culled.
    Kesto::Entity* spawn(const char* name, float x, float y, Direction initial = NONE, bool gulper = false) {
        Kesto::Entity* e = m_game.world().createEntity(false);
        e->setGDHash(Kesto::HashedName(name).value);
        e->addComponent<TransformCpt>()->setPosition({x, y});
        e->addComponent<DirectionCpt>()->direction = initial;
        e->addComponent<TeleportColliderCpt>();
        if (gulper) e->addComponent<GulperCpt>();
        CharacterCpt* character = e->addComponent<CharacterCpt>();
        CharacterCpt::switchToMoveState(*character);
        e->addTag(kTagActive, true);
        e->addTag(kTagCulled, true);
        if (e->addComponentFromGD(Kesto::Component<CollisionCpt>::GetTypeId())) {
            e->addComponentFromGD(Kesto::Component<BoundingBoxCpt>::GetTypeId());
            m_game.engine->activateActor(e, true);
        }
        return e;
    }
    // The level started (every character wishes its initial direction), play on.
    void start() {
        m_game.engine->startLevel();
        m_game.startPlay();
    }

    TestLevel& level() { return m_level; }

private:
    // A template of the name with a transform, the mover's three state definitions (move may be
    // null: no states) and, for a collision type of 0 or more, a collision and a bounding box.
    void defineTemplate(const char* name, MoveStateCptGD* move, int32_t collisionType, float half, bool tile) {
        auto* gd = new Kesto::EntityGD(m_library);
        if (move) gd->m_definitions = {move, new StopStateCptGD(), new BumpStateCptGD()};
        if (collisionType >= 0) {
            gd->m_definitions.push_back(new TransformCptGD());
            auto* collision = new CollisionCptGD();
            collision->leftType = collision->rightType = collision->topType = collision->bottomType = static_cast<uint8_t>(collisionType);
            collision->tile = tile;
            gd->m_definitions.push_back(collision);
            m_collisions.push_back(collision);
            auto* bounds = new BoundingBoxCptGD();
            bounds->start = {-half, -half};
            bounds->width = bounds->height = 2.0f * half;
            bounds->computeLocalBox();
            gd->m_definitions.push_back(bounds);
        }
        m_library->findOrInsertRecord(Kesto::HashedName(name).value).loaded = gd;
    }

    // The gulp-dot of the maze's cells: a tile that title characters eat.
    Kesto::Entity* dotPrototype() {
        if (m_dot) return m_dot;
        m_dot = m_game.makePrototype("GulpDot");
        m_dot->addTag(kTagTile, false);
        m_dot->addTag(kTagGulpDot, false);
        m_dot->addComponent<TransformCpt>(nullptr, false);
        m_dot->addComponent<PickableCpt>(nullptr, false);
        return m_dot;
    }

    Kesto::Entity* m_dot = nullptr;
    GameTestWorld& m_game;
    TestLevel m_level;
    Kesto::EntityDataManager<Kesto::EntityGD>* m_library = nullptr;
    std::vector<CollisionCptGD*> m_collisions;
};

} // namespace KestoTest
