#pragma once
// The rules' sound hooks answered by the level sound manager and the music manager: the
// characters, ghosts, collisions, movement, pellets, powers, game mode and glitch zone ask for
// their sounds through their services, and these services play them. Everything else of each
// service keeps its default. While installed, each hook goes to the current managers (found
// through their instances: a hook with no manager does nothing); the glitch's beat follows the
// music's playback time while a track plays, and the stand-in beat otherwise.

#include <memory>

class GameSoundServices {
public:
    GameSoundServices();
    ~GameSoundServices();
    GameSoundServices(const GameSoundServices&) = delete;
    GameSoundServices& operator=(const GameSoundServices&) = delete;

    // Installs every service; uninstall (also by the destructor) restores the defaults of those
    // still installed.
    void install();
    void uninstall();
    bool isInstalled() const { return m_installed; }

private:
    struct Services;
    std::unique_ptr<Services> m_services;
    bool m_installed = false;
};
