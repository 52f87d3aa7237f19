#include "engine/ecs/DebugEntitySystem.h"


namespace Kesto {

namespace {
bool s_windowsShown = false;
DebugEntitySystem::WindowsFactory s_windowsFactory = nullptr;
}

DebugEntitySystem::DebugEntitySystem(World* world) : SystemT<DebugEntitySystem>(world, djb2Hash("DebugEntity System")) {}

// Systems are deleted with the world's service tree, after the world's own members: the windows
// must not give their filter back to a filter manager that no longer exists.
DebugEntitySystem::~DebugEntitySystem() {
    if (m_debugger) m_debugger->onWorldGone();
}

void DebugEntitySystem::setWindowsShown(bool shown) { s_windowsShown = shown; }
void DebugEntitySystem::setWindowsFactory(WindowsFactory factory) { s_windowsFactory = factory; }

bool DebugEntitySystem::areWindowsShown() { return s_windowsShown; }

bool DebugEntitySystem::userActivate() {
    // The entity list labels the entities that entered: only the just-added list is kept.
    m_filter = m_world->getFilterMgr().createFilter("Debug entity sytem", 1);
    return true;
}

bool DebugEntitySystem::userDeactivate() {
    m_debugger.reset();
    m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void DebugEntitySystem::onLevelStart() {
    if (m_debugger) m_debugger->restart();
}

void DebugEntitySystem::update(float elapsedMs) {
    (void)elapsedMs;
    ++m_updates;
    if (m_filter) m_filter->getJustAdded().clear();
    // The entity list follows the world from the first frame its window is shown.
    if (s_windowsShown && !m_debugger && m_filter && s_windowsFactory) m_debugger = s_windowsFactory(m_world);
    if (m_debugger && s_windowsShown) m_debugger->update();
}

} // namespace Kesto
