/*
 * Declares the factory interface and a base that keeps the name stack and decides which players
 * are watched or reported. createPlayer consumes the name pushed just before it: a named player is
 * checked against the watched path and passed to onPlayerCreated, an unnamed one is simply
 * created.
 */
#pragma once
// The protocol through which drawable definitions create their run-time elements ("players")
// while a path of element names is built.

#include "engine/core/math/AARectangle.h"

#include <deque>
#include <string>

namespace Kesto {

class Drawable;
class GameElement;

class PlayerFactory {
public:
    virtual ~PlayerFactory() = default;
    virtual GameElement* createPlayer(Drawable* definition) = 0;
    virtual void pushName(const char* name) = 0;
    virtual void popName() = 0;
    virtual void setBounds(const AARectangle& bounds) = 0;
    virtual GameElement* adoptPlayer(GameElement* element) = 0;
    virtual GameElement* createWatchedPlayer(const std::string& path, Drawable* definition) = 0;
    virtual void onPlayerCreated(const std::string& path, GameElement* element) = 0;
};

// Still abstract: a subclass supplies adoptPlayer, which takes the watched player's view, and
// onPlayerCreated, which may receive null.
class AbstractPlayerFactory : public PlayerFactory {
public:
    GameElement* createPlayer(Drawable* definition) override;
    void pushName(const char* name) override;
    void popName() override;
    void setBounds(const AARectangle& bounds) override;
    GameElement* createWatchedPlayer(const std::string& path, Drawable* definition) override;

    void setNestedPaths(bool nested) { m_nestedPaths = nested; }
    void setWatchedPath(const std::string& path) { m_watchedPath = path; }
    const std::string& getCurrentPath() const;
    bool hasBounds() const { return m_boundsSet; }
    const AARectangle& getBounds() const { return m_bounds; }

protected:
    bool m_nestedPaths = true;
    // Set by setBounds and cleared by the next pushName; m_bounds keeps its old value meanwhile,
    // so ask hasBounds first.
    bool m_boundsSet = false;
    AARectangle m_bounds;
    std::string m_watchedPath;
    bool m_namePushed = false;
    std::deque<std::string> m_names;
    // Full paths, pushed and popped together with m_names, so leaving a name needs no string
    // cutting.
    std::deque<std::string> m_paths;
};

} // namespace Kesto
