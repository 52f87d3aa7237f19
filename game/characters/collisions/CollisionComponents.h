#pragma once
// An entity's collision types, one per side of its bounding box, and their definition. Type 1 on
// all four sides is the wall that grid movement tests; the other types meet in the collision
// solver by the collision manager's response table.

#include "game/world/GameComponent.h"

#include <array>
#include <cstdint>

struct CollisionState {
    // The type of each side: left, right, top (smaller y), bottom (larger y).
    std::array<int32_t, 4> sideTypes{};

    static constexpr int32_t kWallType = 1;
    bool isWall() const {
        return sideTypes[0] == kWallType && sideTypes[1] == kWallType && sideTypes[2] == kWallType && sideTypes[3] == kWallType;
    }
    // All four sides take the type.
    void setType(uint8_t type) { sideTypes = {type, type, type, type}; }
    uint8_t leftType() const { return static_cast<uint8_t>(sideTypes[0]); }
    uint8_t rightType() const { return static_cast<uint8_t>(sideTypes[1]); }
    uint8_t topType() const { return static_cast<uint8_t>(sideTypes[2]); }
    uint8_t bottomType() const { return static_cast<uint8_t>(sideTypes[3]); }
};

GULPER_COMPONENT_CLASS(CollisionCpt, GameComponent<CollisionCpt, CollisionState>)

class CollisionCptGD : public Kesto::ComponentGD<CollisionCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    static constexpr uint8_t kNoShape = 255;

    // "bottomType", "topType", "leftType", "rightType", "staticColl", "collideWithTiles", "tile",
    // "huggable", "climbable", "diesAtContactWithTiles".
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // The new component takes the four side types.
    void initComponent(Kesto::ComponentBase* component) const override;

    uint8_t bottomType = 0;
    uint8_t topType = 0;
    uint8_t leftType = 0;
    uint8_t rightType = 0;
    bool collideWithTiles = true;
    bool diesAtContactWithTiles = false;
    // Collides as a cell of the tile grid, never as a moving body.
    bool tile = false;
    bool climbable = false;
    bool huggable = false;
    // The solver's start-overlap rule applies to the body or shape built from this definition.
    bool staticColl = false;
    // The solver shape the collision manager registered for this template at the last level
    // set-up; kNoShape for none.
    uint8_t shapeIndex = kNoShape;
};

// The entity's collision definition, or null.
const CollisionCptGD* getCollisionGD(const CollisionCpt* collision);
