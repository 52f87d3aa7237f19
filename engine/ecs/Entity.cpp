/*
 * Attaches components and tags to an entity and, when asked, tells the world's filter manager
 * about the change. Components come from and go back to the world's registry; the entity holds
 * only pairs of type id and pointer, sorted for binary search. Tags and the component list change
 * before the filters are notified, so they see the new state. Component notifications are held
 * back while the entity is out of context, tag notifications are not.
 */
#include "engine/ecs/Entity.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <cstring>

namespace Kesto {

LayerList& LayerList::operator=(const LayerList& other) {
    if (this == &other) return *this;
    m_size = 0;
    for (uint32_t h : other) push_back(h);
    return *this;
}

void LayerList::push_back(uint32_t hash) {
    if (m_size == m_capacity) {
        const uint32_t capacity = m_capacity * 2;
        auto* storage = new uint32_t[capacity];
        // Copied before m_heap is written, because at capacity 1 the only hash sits in the same
        // memory as that pointer. Capacity then goes 1, 2, 4 and so on.
        std::memcpy(storage, data(), m_size * sizeof(uint32_t));
        if (!isInline()) delete[] m_heap;
        m_heap = storage;
        m_capacity = capacity;
    }
    data()[m_size++] = hash;
}

void LayerList::freeStorage() {
    if (isInline()) return;
    // Read before the block is freed; m_inline can be written only after delete[], since it
    // overlays the pointer.
    const uint32_t first = m_size > 0 ? m_heap[0] : 0;
    delete[] m_heap;
    m_inline = first;
    m_capacity = 1;
    if (m_size > 1) m_size = 0;
}

void ComponentList::grow() {
    const uint32_t capacity = m_capacity * 2;
    auto* storage = new value_type[capacity];
    std::copy(begin(), end(), storage);
    if (!isInline()) delete[] m_heap;
    m_heap = storage;
    m_capacity = capacity;
}

void ComponentList::erase(value_type* position) {
    value_type* items = data();
    std::move(position + 1, items + m_size, position);
    --m_size;
}

void ComponentList::freeStorage() {
    if (!isInline()) delete[] m_heap;
    // Back at the inline capacity a second call deletes nothing, so ~Entity and then the list's
    // own destructor can both free.
    m_capacity = kInline;
    m_size = 0;
}

namespace {
bool checkTagBit(uint32_t bit, const char* what) {
    if (bit < kTagCount) return true;
    printText("[ecs] error: %s: tag bit %u is out of range (0 to 63); ignored\n", what, bit);
    return false;
}
} // namespace

Entity::Entity(World* world, uint32_t gdHash) : m_world(world), m_tags(0), m_gdHash(gdHash) {
    m_tags &= ~(uint64_t(1) << kTagDangling);
}

// Frees the lists' storage only: components still attached are not returned to their pools, so
// they have to be removed beforehand.
Entity::~Entity() {
    m_tags |= uint64_t(1) << kTagDangling;
    m_components.freeStorage();
    m_lds.freeStorage();
}

ComponentBase* Entity::addComponent(uint32_t typeId, const ComponentGDBase* gd, bool notify) {
    // Finds the type's pair or the place where a new one keeps the order: with types 2 and 7
    // present, type 5 goes in before 7.
    auto it = std::lower_bound(m_components.begin(), m_components.end(), typeId,
                               [](const ComponentPair& p, uint32_t id) { return p.first < id; });
    // An existing component is returned untouched: gd is ignored and no filter is told.
    if (it != m_components.end() && it->first == typeId && it->second) return it->second;
    ComponentBase* component = m_world->getComponentRegistry().create(typeId, this, gd);
    if (!component) return nullptr;
    if (it != m_components.end() && it->first == typeId) {
        it->second = component;
    } else {
        m_components.insert(it, ComponentPair(typeId, component));
    }
    component->reset();
    if (gd) component->setGD(gd);
    if (notify && !isOutOfContext()) m_world->getFilterMgr().onComponentAdded(this, typeId);
    return component;
}

ComponentBase* Entity::addComponentFromGD(uint32_t typeId) {
    const EntityGD* gd = getGD();
    if (!gd) return nullptr;
    const ComponentGDBase* definition = gd->findComponentGD(typeId);
    return definition ? addComponent(typeId, definition, true) : nullptr;
}

void Entity::removeComponent(uint32_t typeId, bool notify) {
    auto it = std::lower_bound(m_components.begin(), m_components.end(), typeId,
                               [](const ComponentPair& p, uint32_t id) { return p.first < id; });
    if (it == m_components.end() || it->first != typeId || !it->second) return;
    ComponentBase* component = it->second;
    ComponentRegistry& registry = m_world->getComponentRegistry();
    // onDestroy runs while the component is still live and listed; its pool slot is given up only
    // afterwards.
    if (registry.callsOnDestroy(typeId)) component->onDestroy();
    registry.destroy(typeId, component);
    m_components.erase(it);
    if (notify && !isOutOfContext()) m_world->getFilterMgr().onComponentRemoved(this, typeId);
}

void Entity::addTag(uint32_t bit, bool notify) {
    if (!checkTagBit(bit, "Entity::addTag")) return;
    m_tags |= uint64_t(1) << bit;
    if (notify) m_world->getFilterMgr().onTagChanged(this, bit);
}

void Entity::removeTag(uint32_t bit, bool notify) {
    if (!checkTagBit(bit, "Entity::removeTag")) return;
    m_tags &= ~(uint64_t(1) << bit);
    if (notify) m_world->getFilterMgr().onTagChanged(this, bit);
}

// Tags from bit 2 up, layers and template hash become the source's, but components are only added
// or overwritten: types that the source lacks stay.
void Entity::copyFrom(const Entity& source, bool notify) {
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        const bool want = source.hasTag(bit);
        if (want == hasTag(bit)) continue;
        if (want) m_tags |= uint64_t(1) << bit;
        else m_tags &= ~(uint64_t(1) << bit);
        if (notify) m_world->getFilterMgr().onTagChanged(this, bit);
    }
    // Copying onto itself may add nothing, so walking the source's list stays valid; a copy of the
    // list keeps the walk safe when the source is another entity of the same world.
    const std::vector<ComponentPair> components = source.m_components;
    for (const ComponentPair& pair : components) {
        ComponentBase* mine = addComponent(pair.first, pair.second->getGD(), notify);
        if (mine) mine->copyFrom(*pair.second);
    }
    if (&source != this) m_lds = source.m_lds;
    m_gdHash = source.m_gdHash;
}

void Entity::updateComponentsFrom(const Entity& source) {
    // Only types that both entities have are updated; none is added or removed here.
    for (const ComponentPair& pair : source.m_components) {
        if (ComponentBase* mine = getComponent(pair.first)) mine->applyFrom(*pair.second);
    }
}

// Bits 0 and 1 and the template hash survive. The component loop ends because each removal erases
// the front pair.
void Entity::clear() {
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        if (!hasTag(bit)) continue;
        m_tags &= ~(uint64_t(1) << bit);
        m_world->getFilterMgr().onTagChanged(this, bit);
    }
    m_lds.clear();
    while (!m_components.empty()) removeComponent(m_components.front().first, true);
}

EntityGD* Entity::getGD() const {
    if (m_gdHash == 0) return nullptr;
    return m_world->getEntityMgr().findGD(&m_gdHash);
}

} // namespace Kesto
