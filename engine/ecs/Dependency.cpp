/*
 * Implements the service tree's child map and its teardown. Each tree node hashes its children by
 * type id, taking map nodes from the inline free list before the heap. Clearing the map frees only
 * map nodes; deleteChildNodes deletes the services they point to first.
 */
#include "engine/ecs/Dependency.h"

namespace Kesto {

namespace Private {
uint32_t nextDependencyTypeId() {
    static std::atomic<uint32_t> counter{0};
    return counter.fetch_add(1);
}
} // namespace Private

Dependency::ChildMap::ChildMap() {
    for (Node*& b : m_buckets) b = nullptr;
    for (uint32_t i = 0; i < kInlineNodes; ++i) m_inline[i].next = i + 1 < kInlineNodes ? &m_inline[i + 1] : nullptr;
    m_freeInline = &m_inline[0];
}

Dependency::ChildMap::Node* Dependency::ChildMap::find(uint32_t typeId) const {
    for (Node* n = m_buckets[typeId % kBucketCount]; n; n = n->next) {
        if (n->typeId == typeId) return n;
    }
    return nullptr;
}

// Appends at the chain's tail, so ids 3 and 35, both in bucket 3, are visited in insertion order.
// Nodes never move, which lets getOrCreateChild hold one while the child is constructed.
Dependency::ChildMap::Node* Dependency::ChildMap::insert(uint32_t typeId) {
    if (Node* n = find(typeId)) return n;
    Node* n = m_freeInline;
    if (n) m_freeInline = n->next;
    else n = new Node();
    n->typeId = typeId;
    n->value = nullptr;
    n->next = nullptr;
    Node** tail = &m_buckets[typeId % kBucketCount];
    while (*tail) tail = &(*tail)->next;
    *tail = n;
    ++m_count;
    return n;
}

void Dependency::ChildMap::clear() {
    for (Node*& head : m_buckets) {
        Node* n = head;
        while (n) {
            Node* next = n->next;
            if (isInline(n)) {
                n->next = m_freeInline;
                m_freeInline = n;
            } else {
                delete n;
            }
            n = next;
        }
        head = nullptr;
    }
    m_count = 0;
}

// The base's own onChildrenDeleted is empty, so the destructor only deletes the subtree.
Dependency::~Dependency() { deleteChildNodes(); }

void Dependency::deleteChildren() {
    deleteChildNodes();
    onChildrenDeleted();
}

void Dependency::deleteChildNodes() {
    m_children.forEach([](ChildMap::Node& n) {
        if (!n.value) return;
        // Called while the child is still whole, so that an override of onChildrenDeleted runs;
        // from the base destructor it could not.
        n.value->deleteChildren();
        delete n.value;
    });
    m_children.clear();
}

} // namespace Kesto
