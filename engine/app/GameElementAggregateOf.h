/*
 * Runs a vector of typed children while changes to it wait in two lists. add and remove touch only
 * those lists, and flushPending moves them into the vector, either at the end of an active execute
 * or when called directly. Iteration therefore stays valid while children queue changes, but a
 * queued child is not yet loaded, started, executed or painted with the others.
 */
#pragma once
// A typed container of game elements in insertion order. Adds and removes are queued and applied
// by flushPending, so children may be added or removed while the container executes.

#include "engine/graphics/GameElement.h"

#include <algorithm>
#include <list>
#include <vector>

namespace Kesto {

template <typename T>
class GameElementAggregateOf : public GameElement {
public:
    explicit GameElementAggregateOf(bool owned = true)
        : m_notOwning(!owned), m_policy(owned ? kPolicyShared : kPolicyDirect) {}
    explicit GameElementAggregateOf(int32_t policy) : m_policy(policy) {}

    ~GameElementAggregateOf() override {
        // Pending adds are merged in so that one loop releases them too. Pending removes need no
        // handling: such a child is still in the vector and is released there, once.
        for (T* child : m_pendingAdds) m_children.push_back(child);
        m_pendingAdds.clear();
        for (T* child : m_children) release(child);
    }

    void add(T* child) { m_pendingAdds.push_back(child); }
    void remove(T* child) { m_pendingRemoves.push_back(child); }

    void flushPending() {
        // Removes are applied before adds, whichever was queued first.
        for (T* child : m_pendingRemoves) {
            auto it = std::find(m_children.begin(), m_children.end(), child);
            // A child that is not in the vector is skipped without a release, so queuing the same
            // remove twice for a child held once gives its use back once.
            if (it == m_children.end()) continue;
            release(child);
            m_children.erase(it);
        }
        m_pendingRemoves.clear();
        for (T* child : m_pendingAdds) m_children.push_back(child);
        m_pendingAdds.clear();
    }

    // A live view of the applied children only: queued adds are absent, queued removes still
    // present. flushPending may invalidate iterators into it.
    const std::vector<T*>& getChildren() const { return m_children; }
    bool isLoaded() const { return m_loaded; }

    void load() override {
        m_loaded = true;
        for (T* child : m_children) Resource::loadByPolicy(child, m_policy);
    }
    void unload() override {
        for (T* child : m_children) Resource::unloadByPolicy(child, m_policy);
        m_loaded = false;
    }
    void loadAndStart() override {
        m_loaded = true;
        for (T* child : m_children) child->loadAndStart();
    }
    void stopAndUnload() override {
        m_loaded = false;
        for (T* child : m_children) child->stopAndUnload();
    }
    void start() override {
        for (T* child : m_children) child->start();
    }
    void stop() override {
        for (T* child : m_children) child->stop();
    }
    void restart() override {
        for (T* child : m_children) child->restart();
    }
    // Answers from the container's own active flag; the children are not asked.
    bool isStopped() override { return !isActive(); }

    int32_t execute(int64_t dt) override {
        if (!isActive()) return -1;
        // A child must not call flushPending from its execute, since that would change the vector
        // under these iterators.
        const int32_t result = run(m_children.begin(), m_children.end(), dt);
        // Not reached while inactive, so changes queued then wait for the next active execute or a
        // direct flushPending.
        flushPending();
        return result;
    }
    // Runs the children from last to first with the same result rule.
    int32_t executeReverse(int64_t dt) {
        if (!isActive()) return -1;
        // Unlike execute, this leaves the queues alone; the caller has to flush them.
        return run(m_children.rbegin(), m_children.rend(), dt);
    }

    void paint(Graphic* graphic) override {
        if (!isVisible()) return;
        for (T* child : m_children) child->paint(graphic);
    }
    AARectangle getBoundingBox() override { return AARectangle(); }

private:
    // Templated on the iterator so both directions share one rule: the first non-negative result
    // met wins, otherwise the last result. Children returning -1, 4, 2 give 4 forwards and 2 in
    // reverse.
    template <typename It>
    static int32_t run(It first, It last, int64_t dt) {
        int32_t found = -1;
        int32_t result = -1;
        for (It it = first; it != last; ++it) {
            result = (*it)->execute(dt);
            if (found < 0 && result >= 0) found = result;
        }
        return found >= 0 ? found : result;
    }

    void release(T* child) {
        if (m_notOwning) return;
        // The load has to be undone while the use still keeps the child alive.
        if (m_loaded) Resource::unloadByPolicy(child, m_policy);
        Resource::unuseByPolicy(child, m_policy);
    }

    bool m_notOwning = false;
    int32_t m_policy = kPolicyShared;
    bool m_loaded = false;
    std::vector<T*> m_children;
    std::list<T*> m_pendingRemoves;
    std::list<T*> m_pendingAdds;
};

} // namespace Kesto
