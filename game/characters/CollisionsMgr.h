#pragma once
// The collision manager of a match. At each level set-up it gives the collision solver the
// game's 21 types and their response table, one static shape per entity template that collides
// and the level's tile grid; once per frame it turns every active collidable actor into a solver
// body (two for an actor crossing a teleporter), solves, and turns each resolved contact into
// bumps, deaths, pick-ups, eaten power pellets and missile explosions. It writes no position
// back to the entities.

#include "game/characters/collisions/CollisionTypes.h"
#include "game/characters/collisions/CollisionsSolver.h"

#include <cstdint>
#include <memory>
#include <vector>

class CharacterEngine;
namespace Kesto {
class Entity;
}

class CollisionsMgr {
public:
    // The engine whose level and actors it reads; the global game engine when null.
    explicit CollisionsMgr(CharacterEngine* engine = nullptr);
    virtual ~CollisionsMgr();
    CollisionsMgr(const CollisionsMgr&) = delete;
    CollisionsMgr& operator=(const CollisionsMgr&) = delete;

    // Level load and the re-spawning of dots: the set-up is made anew (every eaten dot can be
    // eaten again).
    void rebuild();
    // Types, responses, shapes of the templates, the tile grid and the body grid.
    void initLevel();
    // The cell table from the tiles of the tiled world; a cell without a collidable tile gets no
    // shape and its consumed flag is cleared.
    void updateTiles();
    // Finds the contacts of this frame and answers them.
    void checkCollisions();

    CollisionsSolver& getSolver() { return *m_solver; }
    const CollisionsSolver& getSolver() const { return *m_solver; }
    // The shape index of each cell (row-major), CollisionsSolver::kNoShape for none.
    const std::vector<uint8_t>& getShapeOfCell() const { return m_shapeOfCell; }
    uint64_t getRebuildCount() const { return m_rebuilds; }
    uint64_t getCheckCount() const { return m_checks; }

private:
    CharacterEngine* engine() const;
    void addBody(Kesto::Entity* entity, int64_t owner, const Kesto::Vector2& offset);
    void handleContact(const CollisionContact& contact);
    void handleGulperContact(const CollisionContact& contact, Kesto::Entity* me, Kesto::Entity* other,
                             const Kesto::Vector2& myFinal, const Kesto::Vector2& otherFinal);
    void handleOtherContact(const CollisionContact& contact, Kesto::Entity* me, Kesto::Entity* other);

    CharacterEngine* m_engine = nullptr;
    std::unique_ptr<CollisionsSolver> m_solver;
    std::vector<uint8_t> m_shapeOfCell;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // The active actors of the pass: a body's owner is its position in this list.
    std::vector<Kesto::Entity*> m_actors;
    uint64_t m_rebuilds = 0;
    uint64_t m_checks = 0;
};

// The game time at which a contact of the current frame happened: the game clock plus
// trunc((time - 1) x the frame time).
int64_t getContactGameTime(float contactTime);
// The cause credited to a killer: None for null, EatenByGhost for a ghost, for a title character
// EatenByEnergizer when it holds the Energizer and EatenByGulper otherwise; None for the rest.
DeathCause getKillCause(Kesto::Entity* killer);
