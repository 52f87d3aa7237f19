#pragma once
// The grid of entities: the view system keeps the view entities that are off screen in it, each
// filed under its view bounds.

#include "game/characters/collisions/ObjectGridT.h"

namespace Kesto {
class Entity;
}

class EntityGrid : public ObjectGridT<Kesto::Entity*> {};
