/*
 * Builds the path of element names and creates players under it. A caller pushes a name, may set
 * bounds, creates the player and pops the name.
 */
#include "engine/sprites/PlayerFactory.h"

#include "engine/sprites/Drawable.h"

namespace Kesto {

namespace {
// Returned by reference, so it must outlive the call.
const std::string kEmpty;
}

const std::string& AbstractPlayerFactory::getCurrentPath() const {
    return m_paths.empty() ? kEmpty : m_paths.back();
}

void AbstractPlayerFactory::pushName(const char* name) {
    // Bounds belong to one name, so setBounds has to come after pushName.
    m_boundsSet = false;
    const std::string text = name ? name : "";
    m_names.push_back(text);
    // Pushing "a" then "b" gives "a/b" with nested paths and "b" without.
    if (!m_paths.empty() && m_nestedPaths) m_paths.push_back(m_paths.back() + "/" + text);
    else m_paths.push_back(text);
    m_namePushed = true;
}

void AbstractPlayerFactory::popName() {
    if (!m_names.empty()) m_names.pop_back();
    if (!m_paths.empty()) m_paths.pop_back();
}

void AbstractPlayerFactory::setBounds(const AARectangle& bounds) {
    m_bounds = bounds;
    m_boundsSet = true;
}

GameElement* AbstractPlayerFactory::createWatchedPlayer(const std::string& path, Drawable* definition) {
    if (path != m_watchedPath || !definition) return nullptr;
    return adoptPlayer(definition->createView(this));
}

GameElement* AbstractPlayerFactory::createPlayer(Drawable* definition) {
    const bool named = m_namePushed;
    // Cleared before any view is created, so a nested createPlayer without its own name skips the
    // watch and the notification.
    m_namePushed = false;
    if (!named) return definition ? definition->createView(this) : nullptr;
    const std::string path = getCurrentPath();
    GameElement* element = createWatchedPlayer(path, definition);
    if (!element && definition) element = definition->createView(this);
    onPlayerCreated(path, element);
    return element;
}

} // namespace Kesto
