#pragma once
// Run-time components: the base every component derives from, and Component<T>, which gives each
// component class its type id, its names and the pool functions the component registry stores.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/PoolBase.h"
#include "engine/ecs/ValueStore.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace Kesto {

class Entity;
class ComponentGDBase;
class ComponentBase;
class JReflect;

// Type id that names no component type.
constexpr uint32_t kNoComponentType = 0xFFFFFFFFu;

// Tag bits that belong to the entity record rather than to the game.
constexpr uint32_t kTagDangling = 0;
constexpr uint32_t kTagOutOfContext = 1;
constexpr uint32_t kTagCount = 64;

// Entity index of a heap ("OutOfContext") entity: it has no place in the entity pool.
constexpr uint32_t kNoEntityIndex = 0xFFFFFFFFu;

namespace Private {
// Hands out the next component type id (0, 1, 2, ... in order of first request).
uint32_t nextComponentTypeId();
// Whether the entity carries the "OutOfContext" tag (its components live on the heap). A template
// so that it stays inline: E is Entity, complete where the pool functions are instantiated.
template <class E>
inline bool carriesOutOfContext(const E* entity) {
    return entity && entity->isOutOfContext();
}
// Reports a component destroyed while its pool slot was already free.
void reportDoubleDestroy(const char* name, const void* component);
// Heap components ("OutOfContext" owners) are remembered while they live, so that one destroyed
// a second time is reported instead of being read and freed again.
void rememberHeapComponent(const ComponentBase* component);
// True (and the component forgotten) when the component is a live heap component.
bool forgetHeapComponent(const ComponentBase* component);
// Whether T keeps ComponentBase's empty onDestroy. An override anywhere between them, or one that
// cannot be seen from here (a private one), counts as T's own.
template <class T, class = void>
struct KeepsBaseOnDestroy : std::false_type {};
template <class T>
struct KeepsBaseOnDestroy<
    T, std::enable_if_t<std::is_same_v<decltype(&T::onDestroy), void (ComponentBase::*)()>>>
    : std::true_type {};
// Whether T keeps its values apart (derives from ValueComponent).
template <class T, class = void>
struct KeepsValuesApart : std::false_type {};
template <class T>
struct KeepsValuesApart<T, std::void_t<decltype(T::kKeepsValuesApart)>> : std::bool_constant<T::kKeepsValuesApart> {};
} // namespace Private

class ComponentBase {
public:
    ComponentBase(uint32_t typeId, Entity* entity, const ComponentGDBase* gd)
        : m_entity(entity), m_gd(gd), m_typeId(typeId) {}
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Releases what the component owns; called before its pool destroys it.
    virtual void onDestroy() {}
    // Sets the run-time state to its starting values, before the definition is applied.
    virtual void reset() {}
    // Instance fields in an entity's "Components" object.
    virtual void reflect(JReflect& visitor) { (void)visitor; }
    // Copies the run-time state of a component of the same type.
    virtual void copyFrom(const ComponentBase& source) = 0;
    // Entity::updateComponentsFrom: most classes copy, some apply part of the state.
    virtual void applyFrom(const ComponentBase& source) = 0;
    virtual const char* getName() const = 0;
    virtual HashedName getHashedName() const = 0;
    // Stores the definition, then lets it initialise this component.
    virtual void setGD(const ComponentGDBase* gd);
    virtual bool hasDebugView(uint32_t options) const {
        (void)options;
        return true;
    }
    // Debug editor of the component; nonzero when something was changed.
    virtual int32_t drawDebug(uint32_t options) {
        (void)options;
        return 0;
    }
    // Tree node around drawDebug; the debug UI fills it in.
    int32_t drawDebugTree(uint32_t options);

    Entity* getEntity() const { return m_entity; }
    uint32_t getTypeId() const { return m_typeId; }
    const ComponentGDBase* getGD() const { return m_gd; }

protected:
    // Components are destroyed by their pool, which runs the concrete destructor.
    virtual ~ComponentBase() = default;

    // The type id comes last: a class's own fields of four bytes or less then fill the room the
    // base leaves at its end (a component with one float is 32 bytes, not 40).
    Entity* m_entity;
    const ComponentGDBase* m_gd;
    uint32_t m_typeId;
};

// Base of every component class T. T declares `static const char* GetName()` returning its class
// name and is constructible from (Entity*, const ComponentGDBase*).
template <class T>
class Component : public ComponentBase {
public:
    Component(Entity* entity, const ComponentGDBase* gd) : ComponentBase(GetTypeId(), entity, gd) {}

    static uint32_t GetTypeId() {
        static const uint32_t id = Private::nextComponentTypeId();
        return id;
    }
    static HashedName GetHashedName() {
        static const HashedName name(T::GetName());
        return name;
    }

    const char* getName() const override { return T::GetName(); }
    HashedName getHashedName() const override { return GetHashedName(); }

    // Pool functions (void* is the type's pool: a PoolBase, or a ValuePool when T keeps its values
    // apart). Components of "OutOfContext" entities live on the heap; the others in the pool's
    // slots. The values of either kind live in the pool's value store.
    static void* MakePool(uint64_t itemsPerChunk) {
        if constexpr (Private::KeepsValuesApart<T>::value) {
            using V = typename T::Values;
            return new ValuePool(itemsPerChunk, sizeof(T), sizeof(V), alignof(V));
        } else {
            return new PoolBase(itemsPerChunk, sizeof(T));
        }
    }
    static void DeletePool(void* pool) {
        if constexpr (Private::KeepsValuesApart<T>::value) delete static_cast<ValuePool*>(pool);
        else delete static_cast<PoolBase*>(pool);
    }

    static ComponentBase* Create(void* pool, Entity* entity, const ComponentGDBase* gd) {
        if constexpr (Private::KeepsValuesApart<T>::value) {
            using V = typename T::Values;
            ValueStore& store = static_cast<ValuePool*>(pool)->values;
            uint32_t index = 0;
            void* values = store.take(index);
            if (!values) return nullptr;
            T* component = make(pool, entity, gd);
            if (!component) {
                store.give(index);
                return nullptr;
            }
            static_cast<typename T::ValueBase*>(component)->bindValues(new (values) V(), index);
            return component;
        } else {
            return make(pool, entity, gd);
        }
    }

    // Runs T's destructor and releases its memory. The pool (or, for heap components, the list of
    // live heap components) is asked first, by address only, so that a component already
    // destroyed is reported instead of being read or destroyed a second time.
    static void Destroy(void* pool, ComponentBase* component) {
        PoolBase* p = static_cast<PoolBase*>(pool);
        uint64_t chunk = 0, index = 0;
        switch (p->stateOf(component, chunk, index)) {
        case PoolBase::SlotState::Free:
            Private::reportDoubleDestroy(T::GetName(), component);
            return;
        case PoolBase::SlotState::Live: {
            giveValues(pool, component);
            // The pool holds T exactly: the destructor is called directly, without reading the
            // component's virtual table (an empty destructor touches nothing).
            static_cast<T*>(component)->T::~T();
            p->pushFree(chunk, index);
            return;
        }
        case PoolBase::SlotState::Outside:
            if (Private::forgetHeapComponent(component)) {
                giveValues(pool, component);
                delete static_cast<T*>(component);
            } else {
                Private::reportDoubleDestroy(T::GetName(), component);
            }
            return;
        }
    }

    // Destroys every pooled component of the type; heap components are left alone.
    static void Clear(void* pool) {
        PoolBase* p = static_cast<PoolBase*>(pool);
        if (p->liveCount() == 0) return;
        for (uint64_t c = 0; c < p->chunkCount(); ++c) {
            char* base = static_cast<char*>(p->chunk(c));
            for (uint64_t i = 0; i < p->itemsPerChunk(); ++i) {
                if (!p->liveAt(c, i)) continue;
                T* component = reinterpret_cast<T*>(base + i * sizeof(T));
                giveValues(pool, component);
                component->~T();
                p->pushFree(c, i);
            }
        }
    }

protected:
    ~Component() override = default;

private:
    static T* make(void* pool, Entity* entity, const ComponentGDBase* gd) {
        if (Private::carriesOutOfContext(entity)) {
            T* component = new T(entity, gd);
            Private::rememberHeapComponent(component);
            return component;
        }
        void* slot = static_cast<PoolBase*>(pool)->take();
        if (!slot) return nullptr;
        return new (slot) T(entity, gd);
    }
    static void giveValues(void* pool, ComponentBase* component) {
        if constexpr (Private::KeepsValuesApart<T>::value) {
            static_cast<ValuePool*>(pool)->values.give(
                static_cast<const typename T::ValueBase*>(static_cast<T*>(component))->m_valueIndex);
        } else {
            (void)pool;
            (void)component;
        }
    }
};

// Base of a component class T whose often walked fields V are kept apart from the component, side
// by side with those of the other components of the type in the world (see ValueStore), so that a
// system can walk them as arrays (EntityFilter::forEachRun). V is a plain record: its initialisers
// give a new component's starting values, and it is never destroyed. values() is valid from the
// end of T's constructor to the start of its destructor; reflect handles the values like any other
// state of T.
template <class T, class V>
class ValueComponent : public Component<T> {
    static_assert(std::is_trivially_destructible_v<V>, "component values are never destroyed");
    static_assert(alignof(V) <= 64, "component values are aligned to at most a cache line");

public:
    using Values = V;
    using ValueBase = ValueComponent;
    static constexpr bool kKeepsValuesApart = true;

    using Component<T>::Component;

    V& values() { return *m_values; }
    const V& values() const { return *m_values; }
    // The run-time state is the values unless T has more (then T overrides both).
    void copyFrom(const ComponentBase& source) override { values() = static_cast<const T&>(source).values(); }
    void applyFrom(const ComponentBase& source) override { copyFrom(source); }
    // The values of a component of type T.
    static void* ValuesOf(ComponentBase* component) {
        return static_cast<ValueComponent*>(static_cast<T*>(component))->m_values;
    }

protected:
    ~ValueComponent() override = default;

private:
    friend class Component<T>;
    void bindValues(V* values, uint32_t index) {
        m_values = values;
        m_valueIndex = index;
    }
    // The index first, in the room the base leaves at its end.
    uint32_t m_valueIndex = 0;
    V* m_values = nullptr;
};

} // namespace Kesto
