#pragma once
// The pieces every game component type and game system is built from: a component base that
// copies its run-time state as a whole, an array that keeps its first elements inside the
// component, and the macros that declare a component with its definition class and a system.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/SystemT.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// State of a component type that has no run-time members of its own yet.
struct NoCptState {};

// A state struct whose members link to other entities (parent, children, targets) says so by
// declaring `void dropEntityLinks()`, which empties those links. An entity copied from another
// (a prototype, a layer, Entity::copyFrom or Entity::updateComponentsFrom) must not share the
// source's links: the copy is a different entity, so its links start empty and are made again by
// the code that owns them (a child list keeps its ids and pending requests, with no entity yet).
template <class S>
concept StateWithEntityLinks = requires(S& state) { state.dropEntityLinks(); };

// Base of the game's component types: the component class T keeps its run-time members in the
// state struct S, whose member initialisers are the constructor's values; copying a component
// (copyFrom, applyFrom) copies the state whole, except for links to other entities (above).
template <class T, class S = NoCptState>
class GameComponent : public Kesto::Component<T>, public S {
public:
    using State = S;
    GameComponent(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<T>(entity, gd) {}

    void copyFrom(const Kesto::ComponentBase& source) override {
        if (&source == static_cast<const Kesto::ComponentBase*>(this)) return; // a copy onto itself keeps its links
        static_cast<S&>(*this) = static_cast<const S&>(static_cast<const T&>(source));
        if constexpr (StateWithEntityLinks<S>) S::dropEntityLinks();
    }
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }

    S& state() { return *this; }
    const S& state() const { return *this; }
};

// Array of trivially copyable elements that holds up to N of them inside its owner and moves
// them to the engine heap when it needs more.
template <class E, size_t N>
class InlineArray {
    static_assert(std::is_trivially_copyable_v<E>);

public:
    InlineArray() = default;
    InlineArray(const InlineArray& other) { *this = other; }
    InlineArray& operator=(const InlineArray& other) {
        if (this == &other) return *this;
        clear();
        reserve(other.m_size);
        if (other.m_size) std::memcpy(data(), other.data(), other.m_size * sizeof(E));
        m_size = other.m_size;
        return *this;
    }
    ~InlineArray() { delete[] m_heap; }

    void push_back(const E& value) {
        if (m_size == capacity()) reserve(capacity() * 2);
        data()[m_size++] = value;
    }
    void clear() { m_size = 0; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_heap ? m_capacity : N; }
    bool usesHeap() const { return m_heap != nullptr; }
    E* data() { return m_heap ? m_heap : m_inline; }
    const E* data() const { return m_heap ? m_heap : m_inline; }
    E& operator[](size_t i) { return data()[i]; }
    const E& operator[](size_t i) const { return data()[i]; }

private:
    void reserve(size_t count) {
        if (count <= capacity()) return;
        E* heap = new E[count];
        if (m_size) std::memcpy(heap, data(), m_size * sizeof(E));
        delete[] m_heap;
        m_heap = heap;
        m_capacity = count;
    }

    E m_inline[N] = {};
    E* m_heap = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// The definition class XGD of the component class X, with no reflected fields yet.
#define GULPER_COMPONENT_GD(X, BASE)                                                  \
    class X##GD : public BASE {                                                       \
        KESTO_VIRTUAL_REFLECTIVE_CLASS();                                             \
                                                                                      \
    public:                                                                           \
        void reflect(::Kesto::ReflectiveFunctor& functor) override { (void)functor; } \
    };

// A component type X over the base given last (a GameComponent); its definition class is declared apart.
#define GULPER_COMPONENT_CLASS(X, ...)                                                              \
    class X : public __VA_ARGS__ {                                                                  \
    public:                                                                                         \
        X(::Kesto::Entity* entity, const ::Kesto::ComponentGDBase* gd) : __VA_ARGS__(entity, gd) {} \
        static const char* GetName() { return #X; }                                                 \
    };
// A component type X over the base given last, with its definition class over GDBASE.
#define GULPER_COMPONENT_OVER(X, GDBASE, ...) GULPER_COMPONENT_CLASS(X, __VA_ARGS__) GULPER_COMPONENT_GD(X, GDBASE)

// A component type X whose run-time state is the struct S.
#define GULPER_COMPONENT_WITH(X, S) GULPER_COMPONENT_OVER(X, ::Kesto::ComponentGD<X>, GameComponent<X, S>)
// A component type X with no run-time state of its own yet.
#define GULPER_COMPONENT(X) GULPER_COMPONENT_WITH(X, NoCptState)

// The class description of the definition class of X (in one source file).
#define GULPER_DEFINE_COMPONENT_GD(X) KESTO_DEFINE_CLASS_DESC(X##GD, #X "GD", &::Kesto::ComponentGDBase::classDesc())

// Base of the game's systems: a SystemT named after its class.
template <class T>
class GameSystem : public Kesto::SystemT<T> {
public:
    GameSystem(Kesto::World* world, const char* name) : Kesto::SystemT<T>(world, Kesto::djb2Hash(name)) {}
};

// A system class X over the base given last (constructed from the world and the class name);
// its per-frame work is added by its own subsystem.
#define GULPER_SYSTEM_OVER(X, ...)                                    \
    class X : public __VA_ARGS__ {                                    \
    public:                                                           \
        explicit X(::Kesto::World* world) : __VA_ARGS__(world, #X) {} \
    };
#define GULPER_SYSTEM(X) GULPER_SYSTEM_OVER(X, GameSystem<X>)
