#pragma once
// Service locator: long-lived service objects form a tree; each node owns its children, keyed by
// a per-class type id, and a service is found by its class from any node by walking up.

#include <atomic>
#include <cstdint>
#include <utility>

namespace Kesto {

namespace Private {
uint32_t nextDependencyTypeId();

template <class T>
struct DependencyTypeIdGenerator {
    static uint32_t GetId() {
        static const uint32_t id = nextDependencyTypeId();
        return id;
    }
};
} // namespace Private

class Dependency {
public:
    // Map from type id to child; the first kInlineNodes nodes and the buckets live in the object.
    class ChildMap {
    public:
        struct Node {
            uint32_t typeId = 0;
            Dependency* value = nullptr;
            Node* next = nullptr;
        };
        static constexpr uint32_t kBucketCount = 32;
        static constexpr uint32_t kInlineNodes = 32;

        ChildMap();
        ~ChildMap() { clear(); }
        ChildMap(const ChildMap&) = delete;
        ChildMap& operator=(const ChildMap&) = delete;

        // The node of the id; inserted with a null value when absent.
        Node* insert(uint32_t typeId);
        Node* find(uint32_t typeId) const;
        // Frees every node and empties the buckets.
        void clear();
        uint32_t size() const { return m_count; }
        // Visits the nodes in bucket order, each chain in order.
        template <class F>
        void forEach(F&& f) const {
            for (uint32_t b = 0; b < kBucketCount; ++b) {
                for (Node* n = m_buckets[b]; n; n = n->next) f(*n);
            }
        }

    private:
        bool isInline(const Node* n) const { return n >= m_inline && n < m_inline + kInlineNodes; }

        Node* m_buckets[kBucketCount];
        Node m_inline[kInlineNodes];
        Node* m_freeInline = nullptr;
        uint32_t m_count = 0;
    };

    Dependency(uint32_t typeId, Dependency* parent) : m_typeId(typeId), m_parent(parent) {}
    virtual ~Dependency();
    Dependency(const Dependency&) = delete;
    Dependency& operator=(const Dependency&) = delete;

    // Called by the creator right after creating the node; empty here.
    virtual void initialize() {}
    // Called at the end of deleteChildren; empty here.
    virtual void onChildrenDeleted() {}

    // Deletes the subtree below this node, deepest first, then empties the map.
    void deleteChildren();

    // Enters child under typeId; a child already registered under the id is replaced (and no
    // longer owned through the map).
    void registerChild(uint32_t typeId, Dependency* child) { m_children.insert(typeId)->value = child; }

    // The service of class T from this node or its nearest ancestor that has one; null when none.
    template <class T>
    T* find() const {
        const uint32_t id = Private::DependencyTypeIdGenerator<T>::GetId();
        for (const Dependency* node = this; node; node = node->m_parent) {
            if (ChildMap::Node* n = node->m_children.find(id); n && n->value) return static_cast<T*>(n->value);
        }
        return nullptr;
    }

    // This node's own child of class T, created with (this, args...) when absent.
    template <class T, class... Args>
    T* getOrCreateChild(Args&&... args) {
        const uint32_t id = Private::DependencyTypeIdGenerator<T>::GetId();
        ChildMap::Node* n = m_children.insert(id);
        if (n->value) return static_cast<T*>(n->value);
        T* child = new T(this, std::forward<Args>(args)...);
        n->value = static_cast<Dependency*>(child);
        return child;
    }

    uint32_t getDependencyTypeId() const { return m_typeId; }
    Dependency* getParent() const { return m_parent; }
    const ChildMap& getChildren() const { return m_children; }

private:
    void deleteChildNodes();

    uint32_t m_typeId;
    ChildMap m_children;
    Dependency* m_parent;
};

} // namespace Kesto
