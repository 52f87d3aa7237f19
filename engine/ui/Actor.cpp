/*
 * Runs, transforms and draws an actor together with its slots of actions. setAction is the way
 * into a slot, and the playAction forms end there; an action leaves when execute finds it
 * finished, or through removeAction, clearActions or replacement. Each filled slot stands for one
 * use, taken on entry and given back on exit. The view manager's own work follows the actions in
 * load, start, stop and execute.
 */
#include "engine/ui/Actor.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"

namespace Kesto {

// Inside a destructor the virtual call reaches Actor's own clearActions, whatever a derived class
// overrides.
Actor::~Actor() { clearActions(); }

void Actor::load() {
    for (GameElement* action : m_actions) Resource::memLoad(action);
    ViewMgr::load();
}

void Actor::unload() {
    for (GameElement* action : m_actions) Resource::memUnload(action);
    ViewMgr::unload();
}

void Actor::start() {
    for (GameElement* action : m_actions)
        if (action) action->start();
    ViewMgr::start();
}

void Actor::stop() {
    for (GameElement* action : m_actions)
        if (action) action->stop();
    ViewMgr::stop();
}

bool Actor::isStopped() { return !isActive() && !isVisible(); }

int32_t Actor::execute(int64_t dt) {
    if (!isActive()) return -1;
    for (size_t i = m_actions.size(); i-- > 0;) {
        GameElement* action = m_actions[i];
        if (!action) continue;
        action->execute(dt);
        // The element may have changed the list while it ran.
        if (i < m_actions.size() && m_actions[i] == action && action->isFinished()) {
            // Emptied before the use is given back, so the slot never points at an element that
            // may have gone with its last use.
            m_actions[i] = nullptr;
            Resource::memUnuse(action);
        }
    }
    return ViewMgr::update(dt);
}

void Actor::applyTransform(Graphic* graphic) {
    TRSTransform& transform = getTransform();
    if (transform.areComponentsValid()) {
        const TransformComponents& c = transform.getComponents();
        if (c.rotation.x == 0.0f && c.rotation.y == 0.0f && c.rotation.z == 0.0f) {
            graphic->translate(c.translation);
            graphic->scale(c.scale);
            return;
        }
    }
    // Also taken when the components are not valid, since the rotation cannot be read then.
    graphic->multMatrix(getMatrix());
}

void Actor::paint(Graphic* graphic) {
    if (!isVisible()) return;
    graphic->pushState();
    applyTransform(graphic);
    ViewMgr::paint(graphic);
    graphic->popState();
}

void Actor::setAction(int32_t index, GameElement* element) {
    if (index < 0) return;
    // Index 3 on a list of one slot grows it to four, with slots 1 and 2 empty.
    if (m_actions.size() < static_cast<size_t>(index) + 1) m_actions.resize(static_cast<size_t>(index) + 1, nullptr);
    GameElement* old = m_actions[static_cast<size_t>(index)];
    // The new use first: the same element set again is never released on the way.
    Resource::memUse(element);
    Resource::memUnuse(old);
    m_actions[static_cast<size_t>(index)] = element;
    if (element) element->start();
}

void Actor::removeAction(GameElement* element) {
    if (!element) return;
    for (GameElement*& slot : m_actions) {
        if (slot != element) continue;
        slot = nullptr;
        Resource::memUnuse(element);
        return;
    }
}

void Actor::clearActions() {
    std::vector<GameElement*> actions;
    // The member list is empty before the first use is given back, so code run by that release
    // finds no stale slots.
    actions.swap(m_actions);
    for (GameElement* action : actions) Resource::memUnuse(action);
}

void Actor::playAction(GameElement* element) { setAction(0, element); }

void Actor::playAction(Drawable* description, ActionPlayerFactory* factory) { playAction(0, description, factory); }

void Actor::playAction(int32_t index, Drawable* description, ActionPlayerFactory* factory) {
    if (!description) {
        setAction(index, nullptr);
        return;
    }
    GameElement* player = (factory ? factory : this)->createActionPlayer(this, description);
    // This use covers the player until the slot has taken its own, and is given back below.
    Resource::memUseOrDefault(player);
    setAction(index, player);
    Resource::unuseNullSafe(player);
}

GameElement* Actor::createActionPlayer(Actor* target, Drawable* description) {
    (void)target;
    return description ? description->createView(nullptr) : nullptr;
}

GameElement* Actor::getAction(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < m_actions.size() ? m_actions[static_cast<size_t>(index)] : nullptr;
}

} // namespace Kesto
