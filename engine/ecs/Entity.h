#pragma once
// An entity: a sorted bag of typed components (the first few inside the record), a 64-bit tag mask, its template and its layers.

#include "engine/ecs/Component.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kesto {

class World;
class EntityGD;

// Ordered list of layer hashes; one layer needs no heap storage (it sits where the heap pointer
// would).
class LayerList {
public:
    LayerList() = default;
    LayerList(const LayerList& other) { *this = other; }
    LayerList& operator=(const LayerList& other);
    ~LayerList() { freeStorage(); }

    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + m_size; }
    uint32_t operator[](uint32_t i) const { return data()[i]; }
    bool isInline() const { return m_capacity == 1; }

    void push_back(uint32_t hash);
    void clear() { m_size = 0; }
    // Frees heap storage (back to the inline slot, which keeps the first layer).
    void freeStorage();

private:
    const uint32_t* data() const { return isInline() ? &m_inline : m_heap; }
    uint32_t* data() { return isInline() ? &m_inline : m_heap; }

    union {
        uint32_t* m_heap = nullptr; // while the capacity is above one
        uint32_t m_inline;          // while it is one
    };
    uint32_t m_size = 0;
    uint32_t m_capacity = 1;
};

// An entity's (type id, component) pairs, sorted by type id: the first few sit inside the entity
// record, more move to the heap. Reads like a vector of pairs (and converts to one).
class ComponentList {
public:
    using value_type = std::pair<uint32_t, ComponentBase*>;
    using const_iterator = const value_type*;
    using iterator = value_type*;
    static constexpr uint32_t kInline = 4;

    ComponentList() : m_heap(nullptr) {}
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() { freeStorage(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const value_type* data() const { return isInline() ? m_inline : m_heap; }
    value_type* data() { return isInline() ? m_inline : m_heap; }
    const value_type* begin() const { return data(); }
    const value_type* end() const { return data() + m_size; }
    value_type* begin() { return data(); }
    value_type* end() { return data() + m_size; }
    const value_type& operator[](size_t i) const { return data()[i]; }
    const value_type& front() const { return data()[0]; }
    const value_type& back() const { return data()[m_size - 1]; }
    bool isInline() const { return m_capacity == kInline; }
    operator std::vector<value_type>() const { return std::vector<value_type>(begin(), end()); }

    // Inserts before position; returns the new pair's place.
    value_type* insert(value_type* position, const value_type& pair) {
        const size_t at = static_cast<size_t>(position - data());
        if (m_size == m_capacity) grow();
        value_type* items = data();
        for (size_t i = m_size; i > at; --i) items[i] = items[i - 1];
        items[at] = pair;
        ++m_size;
        return items + at;
    }
    void erase(value_type* position);
    // Empties the list and frees heap storage (back to the inline room).
    void freeStorage();

private:
    // Doubles the room, moving the pairs to the heap.
    void grow();

    // The pairs sit inside the list while they fit, and the heap pointer in their place once
    // they do not (the capacity tells which).
    union {
        value_type m_inline[kInline];
        value_type* m_heap;
    };
    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
};

class Entity {
public:
    using ComponentPair = std::pair<uint32_t, ComponentBase*>;

    Entity(World* world, uint32_t gdHash);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    World* getWorld() const { return m_world; }
    // Place of the record in the entity pool: chunk number x 64 + slot. Stable for the life of
    // the pool (a reused record keeps it); kNoEntityIndex for a heap entity.
    uint32_t getIndex() const { return m_index; }

    // The component of the type, or null (binary search over the sorted list).
    ComponentBase* getComponent(uint32_t typeId) const {
        size_t lo = 0, hi = m_components.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (m_components[mid].first < typeId) lo = mid + 1;
            else hi = mid;
        }
        return lo < m_components.size() && m_components[lo].first == typeId ? m_components[lo].second : nullptr;
    }
    template <class T>
    T* getComponent() const {
        return static_cast<T*>(getComponent(Component<T>::GetTypeId()));
    }

    // The existing component of the type, or a new one (reset, then given the definition).
    // Null when the type is not registered in the world.
    ComponentBase* addComponent(uint32_t typeId, const ComponentGDBase* gd, bool notify);
    template <class T>
    T* addComponent(const ComponentGDBase* gd = nullptr, bool notify = true) {
        return static_cast<T*>(addComponent(Component<T>::GetTypeId(), gd, notify));
    }
    // The component of the type as the entity's template defines it; null without a template or
    // without a definition for the type.
    ComponentBase* addComponentFromGD(uint32_t typeId);
    void removeComponent(uint32_t typeId, bool notify);
    template <class T>
    void removeComponent(bool notify = true) {
        removeComponent(Component<T>::GetTypeId(), notify);
    }

    // Bits 0 to 63; a larger bit is reported and ignored.
    void addTag(uint32_t bit, bool notify);
    void removeTag(uint32_t bit, bool notify);
    bool hasTag(uint32_t bit) const { return bit < kTagCount && ((m_tags >> bit) & 1u); }
    uint64_t getTags() const { return m_tags; }
    bool isDangling() const { return hasTag(kTagDangling); }
    bool isOutOfContext() const { return hasTag(kTagOutOfContext); }

    void copyFrom(const Entity& source, bool notify);
    void updateComponentsFrom(const Entity& source);
    void clear();

    // The loaded template named by the template hash, or null.
    EntityGD* getGD() const;
    uint32_t getGDHash() const { return m_gdHash; }
    void setGDHash(uint32_t hash) { m_gdHash = hash; }
    const LayerList& getLDs() const { return m_lds; }
    LayerList& getLDs() { return m_lds; }
    const ComponentList& getComponents() const { return m_components; }

private:
    friend class EntityMgr;
    void setTagsSilently(uint64_t tags) { m_tags = tags; }

    ComponentList m_components;
    World* m_world;
    uint64_t m_tags;
    uint32_t m_gdHash;
    // Written by the entity manager; neither the destructor nor the pool's free list touches it,
    // so a stale pointer to a destroyed record still reads its index.
    uint32_t m_index = kNoEntityIndex;
    LayerList m_lds;
};

} // namespace Kesto
