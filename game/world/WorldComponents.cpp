/*
 * Reads and writes transforms and child declarations, and turns the children a template declares
 * into requests on each new entity. Names are kept as text for the files and as hashes for
 * lookups, so the code that changes a text here also refreshes its hash. initComponent only
 * queues; ChildTransformSystem creates the entities when it updates. Loading and unloading
 * resources walk the same declared children through one shared helper.
 */
#include "game/world/WorldComponents.h"

#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/reflection/JReflect.h"
#include "game/world/WorldEngine.h"
#include "engine/ecs/World.h"

using namespace Kesto;

const HashedName kChildIdGroundDecal("ground_decal");
const HashedName kChildIdImHere("imhere");

KESTO_DEFINE_CLASS_DESC(ChildTransformCptGD::ChildInfo, "ChildTransformCptGD::ChildInfo", nullptr)

void TransformCpt::reflect(JReflect& visitor) {
    visitor.reflect(&orientation, "orientation");
    visitor.reflect(&horizontalFlipped, "horizontalFlipped");
}

void ChildTransformCptGD::ChildInfo::reflect(ReflectiveFunctor& f) {
    reflectField(f, id, "id");
    if (f.isReading()) idHash = HashedName(id.c_str()).value;
    reflectField(f, name, "name");
    if (f.isReading()) nameHash = HashedName(name.c_str()).value;
}

void ChildTransformCptGD::ChildInfo::set(const char* childId, const char* childName) {
    id = childId ? childId : "";
    idHash = HashedName(id.c_str()).value;
    name = childName ? childName : "";
    nameHash = HashedName(name.c_str()).value;
}

void ChildTransformCptGD::reflect(ReflectiveFunctor& f) {
    reflectField(f, childName, "childName");
    if (f.isReading()) childNameHash = HashedName(childName.c_str()).value;
    reflectField(f, children, "children");
}

void ChildTransformCptGD::setChildName(const char* name) {
    childName = name ? name : "";
    childNameHash = HashedName(childName.c_str()).value;
}

void ChildTransformCptGD::initComponent(ComponentBase* component) const {
    auto* target = static_cast<ChildTransformCpt*>(component);
    // A zero hash means no child is declared. The single child is queued first, so it is created
    // before the listed ones; a list entry naming the same template is queued too but dropped at
    // creation, as a parent holds one child per template.
    if (childNameHash != 0) target->pending.push_back({0, childNameHash, {}});
    for (const ChildInfo& info : children) {
        if (info.nameHash != 0) target->pending.push_back({info.idHash, info.nameHash, {}});
    }
}

void ChildTransformCptGD::forEachChildTemplate(void (*action)(EntityGD*, const int32_t*), const int32_t* options) const {
    // Options of 3 contain the bit and reach the children; options of 5 do not.
    if (!options || (*options & 2) == 0) return;
    WorldEngine* engine = WorldEngine::getInstance();
    if (!engine) return;
    EntityMgr& entities = engine->getEntityWorld().getEntityMgr();
    const auto visit = [&](uint32_t hash) {
        if (hash == 0) return;
        // The options are handed on unchanged, so a child's template can apply them to its own
        // children. A hash that matches no loaded template is skipped.
        if (EntityGD* gd = entities.findGD(&hash)) action(gd, options);
    };
    visit(childNameHash);
    for (const ChildInfo& info : children) visit(info.nameHash);
}

void ChildTransformCptGD::loadResources(const int32_t* options) {
    forEachChildTemplate([](EntityGD* gd, const int32_t* o) { gd->loadResources(o); }, options);
}

void ChildTransformCptGD::unloadResources(const int32_t* options) {
    forEachChildTemplate([](EntityGD* gd, const int32_t* o) { gd->unloadResources(o); }, options);
}

Kesto::Vector2 getEntityPosition(const Kesto::Entity* entity) {
    const TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    return transform ? transform->position : Kesto::Vector2();
}

void placeEntityAt(Kesto::Entity* entity, const Kesto::Vector2& position) {
    TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    if (!transform) return;
    transform->position = position;
    // startPosition keeps its value here, unlike in TransformCpt::setPosition.
    transform->previousPosition = position;
}
