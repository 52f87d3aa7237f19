#pragma once
// Entity layout layer: a prototype entity ("OutOfContext", on the heap) holding the layer's state.
// Reading, writing and rebuilding layers belong to the layer library.

namespace Kesto {

class Entity;

class EntityLD {
public:
    explicit EntityLD(Entity* prototype = nullptr) : m_prototype(prototype) {}
    EntityLD(const EntityLD&) = delete;
    EntityLD& operator=(const EntityLD&) = delete;

    // Not owning here: the layer library destroys the prototype through the entity manager.
    Entity* m_prototype;
};

} // namespace Kesto
