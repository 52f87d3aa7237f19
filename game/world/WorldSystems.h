#pragma once
// Systems of the game world proper: positions and their end-of-frame copy, parent and child
// entities, deaths and the deferred destruction of entities.

#include "engine/core/math/Vector2.h"
#include "game/world/LifeCycleSystems.h"
#include "game/world/WorldComponents.h"

#include <cstdint>
#include <functional>

namespace Kesto {
class EntityFilter;
}

// Keeps the previous position of every active, culled entity and places entities.
class TransformSystem : public GameSystem<TransformSystem> {
public:
    explicit TransformSystem(Kesto::World* world) : GameSystem<TransformSystem>(world, "Transform System") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // The entity's TransformCpt (added, filters notified, when missing) placed at (x, y).
    static void setPosition(Kesto::Entity* entity, float x, float y);
    // Previous and current position := p, when the entity has a TransformCpt; nothing otherwise.
    static void teleport(Kesto::Entity* entity, const Kesto::Vector2& p);
    // End of frame: previous position := current position for every entity of the filter but tiles.
    void nextFrame();

    // "Transform Filter": TransformCpt, tags Active and Culled.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};

// Creates the children parents ask for, links them to their parent and ends them with it.
class ChildTransformSystem : public GameSystem<ChildTransformSystem> {
public:
    using Callback = std::function<void(Kesto::Entity*)>;

    explicit ChildTransformSystem(Kesto::World* world)
        : GameSystem<ChildTransformSystem>(world, "ChildTransform System") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Per frame: releases the children of parents that left the filter or are no longer active,
    // detaches children that are no longer active, and creates the requested children.
    void update();

    // Queues a child made from the template at the parent's next update (ChildTransformCpt added
    // to the parent when missing).
    void createChildWith(Kesto::Entity* parent, uint32_t id, uint32_t templateHash, const Callback& onCreated);
    void createChild(Kesto::Entity* parent, uint32_t templateHash) { createChildWith(parent, 0, templateHash, {}); }
    void createChildCallback(Kesto::Entity* parent, uint32_t templateHash, const Callback& onCreated) {
        createChildWith(parent, 0, templateHash, onCreated);
    }
    void createChildReturn(Kesto::Entity* parent, uint32_t id, uint32_t templateHash) {
        createChildWith(parent, id, templateHash, {});
    }

    // Attaches an existing entity under the id; false when the parent already has a child from
    // the same template.
    bool addChild(Kesto::Entity* parent, uint32_t id, Kesto::Entity* child);
    // The first attached child with the id (in template-hash order), or null.
    static Kesto::Entity* getChild(Kesto::Entity* parent, uint32_t id);
    // The entity of the first entry with the id (null when that entry is empty), or null.
    static Kesto::Entity* findChild(ChildTransformCpt& children, uint32_t id);
    // Detaches every child with the id (destroying them when asked) and drops the requests with
    // the id; the last detached entity, or null.
    Kesto::Entity* removeChild(Kesto::Entity* parent, uint32_t id, bool destroy);
    // Detaches and destroys that child.
    void removeChildEntity(Kesto::Entity* parent, Kesto::Entity* child);
    // Destroys the child made from the template and drops the requests for it.
    void destroyChild(Kesto::Entity* parent, uint32_t templateHash);
    // Moves every attached child to the parent's current position.
    static void teleportChildren(ChildTransformCpt& children);
    // Detaches and destroys every child, drops every request and removes the parent's ChildTransformCpt.
    void releaseAllChildren(Kesto::Entity* parent);

    // "ChildTransform filter": ChildTransformCpt and TransformCpt, no DestroyEntityCpt, tags
    // Active and Culled; keeps its just-added and just-removed lists.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    // Clears the child's link and removes its ParentTransformCpt (filters notified).
    static void unlinkChild(Kesto::Entity* child);
    // Links a child just attached under the id: ParentTransformCpt, parent's position, hook.
    void linkChild(Kesto::Entity* parent, uint32_t id, Kesto::Entity* child);
    void releaseHook(Kesto::Entity* child);
    void createPendingChildren(Kesto::Entity* parent, ChildTransformCpt& children);

    Kesto::EntityFilter* m_filter = nullptr;
};
