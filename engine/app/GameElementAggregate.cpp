/*
 * Passes each game-element call on to a list of children and folds their answers into one. An
 * owning aggregate takes a use on a child when it is added, plus a load if the aggregate is
 * already loaded, and gives both back when the child is removed. m_loaded ties this together: it
 * lets a late child catch up and tells remove and clear whether there is a load to undo.
 */
#include "engine/app/GameElementAggregate.h"

namespace Kesto {

// An integer argument selects this overload and a bool the other one: 1 is a policy, true is
// ownership. An aggregate built here owns its children.
GameElementAggregate::GameElementAggregate(int32_t policy) : m_policy(policy) {}

GameElementAggregate::GameElementAggregate(bool owned)
    : m_notOwning(!owned), m_policy(owned ? kPolicyShared : kPolicyDirect) {}

GameElementAggregate::~GameElementAggregate() {
    for (GameElement* child : m_children) Resource::unuseByPolicy(child, m_policy);
}

void GameElementAggregate::take(GameElement* child) {
    if (m_notOwning) return;
    Resource::useByPolicy(child, m_policy);
    if (m_loaded) Resource::loadByPolicy(child, m_policy);
}

void GameElementAggregate::add(GameElement* child) {
    m_children.add(child);
    take(child);
}

void GameElementAggregate::insertFront(GameElement* child) {
    m_children.insert(0, child);
    take(child);
}

void GameElementAggregate::remove(GameElement* child) {
    const int32_t index = m_children.indexOf(child);
    if (index < 0) return;
    // The child leaves the array first, so the array no longer refers to it if the use given back
    // below was the last one.
    m_children.removeAt(static_cast<uint16_t>(index));
    if (m_notOwning) return;
    if (m_loaded) Resource::unloadByPolicy(child, m_policy);
    Resource::unuseByPolicy(child, m_policy);
}

void GameElementAggregate::clear() {
    if (!m_notOwning) {
        for (GameElement* child : m_children) {
            // Unload comes before unuse, the reverse of take, because the child may not outlive
            // its last use.
            if (m_loaded) Resource::unloadByPolicy(child, m_policy);
            Resource::unuseByPolicy(child, m_policy);
        }
    }
    m_children.clear();
}

void GameElementAggregate::load() {
    m_loaded = true;
    for (GameElement* child : m_children) Resource::loadByPolicy(child, m_policy);
}

void GameElementAggregate::unload() {
    for (GameElement* child : m_children) Resource::unloadByPolicy(child, m_policy);
    m_loaded = false;
}

void GameElementAggregate::loadAndStart() {
    m_loaded = true;
    for (GameElement* child : m_children) child->loadAndStart();
}

void GameElementAggregate::stopAndUnload() {
    m_loaded = false;
    for (GameElement* child : m_children) child->stopAndUnload();
}

void GameElementAggregate::start() {
    setActive(true);
    setVisible(true);
    for (GameElement* child : m_children) child->start();
}

void GameElementAggregate::stop() {
    // With children, the aggregate stays active while they play their stop.
    if (m_children.count() == 0) {
        setActive(false);
        setVisible(false);
    }
    for (GameElement* child : m_children) child->stop();
}

void GameElementAggregate::stopNow() {
    // The qualified call runs this class's stop even if a subclass overrides it; each child
    // therefore gets stop and then stopNow.
    GameElementAggregate::stop();
    for (GameElement* child : m_children) child->stopNow();
}

void GameElementAggregate::restart() {
    for (GameElement* child : m_children) child->restart();
}

bool GameElementAggregate::isStopped() {
    if (m_children.count() == 0) return !isActive();
    bool stopped = true;
    // The child is asked before the && is evaluated, so each child's isStopped runs even after an
    // earlier one answered false.
    for (GameElement* child : m_children) stopped = child->isStopped() && stopped;
    return stopped;
}

int32_t GameElementAggregate::execute(int64_t dt) {
    if (!isActive() || m_children.count() == 0) return -1;
    int32_t first = -1;
    int32_t last = -1;
    for (GameElement* child : m_children) {
        last = child->execute(dt);
        // Keeps the first non-negative result while still running the remaining children: results
        // -1, 3, 5 give 3. If none is non-negative, the last child's result is returned.
        if (first < 0 && last >= 0) first = last;
    }
    return first >= 0 ? first : last;
}

void GameElementAggregate::paint(Graphic* graphic) {
    if (!isVisible()) return;
    for (GameElement* child : m_children) child->paint(graphic);
}

AARectangle GameElementAggregate::getBoundingBox() {
    AARectangle box;
    // Children count whether visible or not; with no children the result is a default rectangle.
    for (GameElement* child : m_children) box.merge(child->getBoundingBox());
    return box;
}

} // namespace Kesto
