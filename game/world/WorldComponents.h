#pragma once
// Component types of the game world proper: positions and their parent/child links, death and
// the deferred destruction of entities.

#include "engine/core/math/Vector2.h"
#include "game/world/GameComponent.h"
#include "game/world/LifeCycleComponents.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kesto {
class EntityGD;
class JReflect;
} // namespace Kesto

// Position on the maze plane in tile units, orientation in degrees and horizontal flip. A fresh
// component reads (-1, -1) for its three positions until a position is set.
struct TransformState {
    // The position given to the last setPosition.
    Kesto::Vector2 startPosition{-1.0f, -1.0f};
    // The position at the last end-of-frame copy.
    Kesto::Vector2 previousPosition{-1.0f, -1.0f};
    Kesto::Vector2 position{-1.0f, -1.0f};
    float orientation = 0.0f;
    bool horizontalFlipped = false;
    // Added to the entity's layer height when its 3D object is placed.
    float height = 0.0f;
};

class TransformCpt : public GameComponent<TransformCpt, TransformState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "TransformCpt"; }

    void reset() override { state() = TransformState(); }
    // "orientation" then "horizontalFlipped"; the positions and the height are not written.
    void reflect(Kesto::JReflect& visitor) override;

    // Start, previous and current position := p.
    void setPosition(const Kesto::Vector2& p) { startPosition = previousPosition = position = p; }
};
GULPER_COMPONENT_GD(TransformCpt, Kesto::ComponentGD<TransformCpt>)

// The entity's position (its TransformCpt's); the origin for a null entity or one without a transform.
Kesto::Vector2 getEntityPosition(const Kesto::Entity* entity);
// Puts the entity at the position, with no movement this frame (its previous position too); nothing
// without a transform.
void placeEntityAt(Kesto::Entity* entity, const Kesto::Vector2& position);

// On a child entity: the parent and the id under which the parent knows it.
struct ParentTransformState {
    uint32_t childId = 0;
    Kesto::Entity* parent = nullptr;
    // A copy is nobody's child until a parent attaches it.
    void dropEntityLinks() { parent = nullptr; }
};

class ParentTransformCpt : public GameComponent<ParentTransformCpt, ParentTransformState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "ParentTransformCpt"; }

    void onDestroy() override { state() = ParentTransformState(); }
    bool hasDebugView(uint32_t options) const override { return options == 4; }
};
GULPER_COMPONENT_GD(ParentTransformCpt, Kesto::ComponentGD<ParentTransformCpt>)

// On a parent entity: its children by template hash and the children still to create.
struct ChildTransformState {
    struct ChildEntry {
        uint32_t id = 0;
        Kesto::Entity* entity = nullptr;
    };
    struct PendingChild {
        uint32_t id = 0;
        uint32_t templateHash = 0;
        std::function<void(Kesto::Entity*)> onCreated;
    };

    // One entry per template hash, walked in hash order.
    std::map<uint32_t, ChildEntry> children;
    std::vector<PendingChild> pending;
    // A copy keeps the entries (ids) and the pending requests, with no child entity yet.
    void dropEntityLinks() {
        for (auto& entry : children) entry.second.entity = nullptr;
    }
};

class ChildTransformCpt : public GameComponent<ChildTransformCpt, ChildTransformState> {
public:
    using GameComponent::GameComponent;
    using ChildEntry = ChildTransformState::ChildEntry;
    using PendingChild = ChildTransformState::PendingChild;
    static const char* GetName() { return "ChildTransformCpt"; }

    // Updating an entity from its layer keeps the children it already has.
    void applyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    bool hasDebugView(uint32_t options) const override { return options == 4; }
};

// The children a template declares: one child with id 0 by name, then a list of (id, name).
class ChildTransformCptGD : public Kesto::ComponentGD<ChildTransformCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    struct ChildInfo : Kesto::Reflective {
        KESTO_REFLECTIVE_CLASS();

        void reflect(Kesto::ReflectiveFunctor& f);
        // Sets both texts and their hashes.
        void set(const char* childId, const char* childName);

        std::string id;
        uint32_t idHash = 0;
        std::string name;
        uint32_t nameHash = 0;
    };

    void reflect(Kesto::ReflectiveFunctor& f) override;
    // Queues the declared children on the new component.
    void initComponent(Kesto::ComponentBase* component) const override;
    // With option bit 2, the resources of the children's templates (those loaded) follow the parent's.
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;
    // Sets the single child's name and its hash.
    void setChildName(const char* childName);

    std::string childName;
    uint32_t childNameHash = 0;
    std::vector<ChildInfo> children;

private:
    void forEachChildTemplate(void (*action)(Kesto::EntityGD*, const int32_t*), const int32_t* options) const;
};

// Child ids that other systems look up: a character's ground decal and its player marker.
extern const Kesto::HashedName kChildIdGroundDecal;
extern const Kesto::HashedName kChildIdImHere;
