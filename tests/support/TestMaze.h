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
#include "tests/support/GameTestWorld.h"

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
};

class TestMaze {
public:
    struct Wormhole {
        int32_t column = 0, row = 0, destinationColumn = 0, destinationRow = 0;
    };

    // rows: the top row first (y points up): '#' a wall, '<' '>' '^' 'v' a wormhole entered in
    // that direction (its destination listed in wormholes), 'o' a gulp-dot, anything else free.
    TestMaze(GameTestWorld& game, const std::vector<std::string>& rows, const std::vector<Wormhole>& wormholes = {})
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
        const int32_t height = static_cast<int32_t>(rows.size());
        for (int32_t r = 0; r < height; ++r) {
            const int32_t row = height - 1 - r;
            for (int32_t column = 0; column < static_cast<int32_t>(rows[static_cast<size_t>(r)].size()); ++column) {
                const char c = rows[static_cast<size_t>(r)][static_cast<size_t>(column)];
                if (c == '#') m_level.set(layer, column, row, wall);
                if (c == 'o') m_level.set(layer, column, row, dotPrototype());
                const Direction d = c == '<' ? LEFT : c == '>' ? RIGHT : c == '^' ? UP : c == 'v' ? DOWN : NONE;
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
    void defineCharacter(const char* name, const TestCharacterDef& def = TestCharacterDef()) {
        auto* gd = new Kesto::EntityGD(m_library);
        auto* move = new MoveStateCptGD();
        move->speed = def.speed;
        move->wallEffect = def.wallEffect;
        move->speedAffectedByHurryUp = def.speedAffectedByHurryUp;
        gd->m_definitions = {move, new StopStateCptGD(), new BumpStateCptGD()};
        m_library->findOrInsertRecord(Kesto::HashedName(name).value).loaded = gd;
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
        return e;
    }
    // The level started (every character wishes its initial direction), play on.
    void start() {
        m_game.engine->startLevel();
        m_game.startPlay();
    }

    TestLevel& level() { return m_level; }

private:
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
};

} // namespace KestoTest
