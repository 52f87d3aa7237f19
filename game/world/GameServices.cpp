#include "game/world/GameServices.h"

#include "game/playerdata/UserData.h"

#include <atomic>

namespace {
// The running game is a thread's own: a loading thread that runs a game's level load does not
// make it the running game of the thread that plays another.
thread_local WorldEngine* s_runningEngine = nullptr;
thread_local GameServices* s_runningServices = nullptr;
} // namespace

GameServices::GameServices() : m_parent(&application()) {
    // A game's own services may hold a user record of the game's own device: the user data asks
    // the running game's services for it (set once, by the first game of its own).
    static const bool lookupSet = [] {
        UserData::setGameRecordLookup([]() { return GameServices::current().find<UserData>(); });
        return true;
    }();
    (void)lookupSet;
}

GameServices::~GameServices() {
    if (s_runningServices == this) s_runningServices = nullptr, s_runningEngine = nullptr;
}

GameServices& GameServices::application() {
    static GameServices services{ApplicationTag{}};
    return services;
}

GameServices& GameServices::current() { return s_runningServices ? *s_runningServices : application(); }

WorldEngine* GameServices::runningEngine() { return s_runningEngine; }

GameServices::Running::Running(WorldEngine* engine, GameServices& services)
    : m_previousEngine(s_runningEngine), m_previousServices(s_runningServices) {
    s_runningEngine = engine;
    s_runningServices = &services;
}

GameServices::Running::~Running() {
    s_runningEngine = m_previousEngine;
    s_runningServices = m_previousServices;
}

size_t GameServices::nextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void GameServices::installAt(size_t slot, void* service) {
    if (slot >= m_installed.size()) {
        if (!service) return;
        m_installed.resize(slot + 1, nullptr);
    }
    m_installed[slot] = service;
}

std::shared_ptr<void>& GameServices::recordAt(size_t slot) {
    if (slot >= m_records.size()) m_records.resize(slot + 1);
    return m_records[slot];
}
