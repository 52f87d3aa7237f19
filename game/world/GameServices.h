#pragma once
// The services and match records of one running game: the services installed for it (the seams
// the game's code asks through a class's get()), the records it keeps (player slots, statistics,
// actor identifiers) and its event manager. A game engine made for a game of its own owns one;
// the application's game engine plays with the application's services, which are also the ones
// of the code that runs outside any game (menus, start-up) and the fallback of every game for a
// service it does not install itself (the sound, the achievements and the interface host the
// application installs once).
//
// While a game runs (its frame, its paint, its level and match starts, the receiving of its
// peers' data) it is the running game of its thread: a class's get() answers from the running
// game's services, so that two games in one process each see their own without any global being
// swapped.

#include <cstddef>
#include <memory>
#include <vector>

class EventLink;
class EventMgr;
class WorldEngine;

class GameServices {
public:
    // A game's own services; a service the game does not install is asked of the application's.
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The application's services (never a game's own).
    static GameServices& application();
    // The running game's services; outside any running game, the application's.
    static GameServices& current();
    // The running game's engine, or null outside any running game.
    static WorldEngine* runningEngine();

    // The game is the running one for the life of the guard; the game that ran before runs again
    // afterwards (guards nest).
    class Running {
    public:
        Running(WorldEngine* engine, GameServices& services);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        WorldEngine* m_previousEngine;
        GameServices* m_previousServices;
    };

    // The service of the class installed for this game, else for its parent; null for none.
    template <class T>
    T* find() const {
        for (const GameServices* s = this; s; s = s->m_parent)
            if (T* p = static_cast<T*>(s->installedAt(slotOf<T>()))) return p;
        return nullptr;
    }
    // Installs the service of the class for this game (not owned); null removes this game's one.
    template <class T>
    void install(T* service) {
        installAt(slotOf<T>(), service);
    }
    // The service of the class installed for this game or its parent, else this game's own
    // default one (a record: default services that keep state keep it for their game).
    template <class T>
    T& serviceOf() {
        T* installed = find<T>();
        return installed ? *installed : record<T>();
    }
    // The game's own record of the class, made (value-initialised) at its first use.
    template <class T>
    T& record() {
        std::shared_ptr<void>& r = recordAt(slotOf<T>());
        if (!r) r = std::make_shared<T>();
        return *static_cast<T*>(r.get());
    }

    // The game's event manager and the link of its online session (its online manager; not
    // owned), or null when the game has none of its own (the application's game uses the
    // process's managers).
    EventMgr* getEventMgr() const { return m_events; }
    void setEventMgr(EventMgr* events) { m_events = events; }
    EventLink* getEventLink() const { return m_online; }
    void setEventLink(EventLink* online) { m_online = online; }
    // The application's services, or the game's own.
    bool isApplication() const { return m_parent == nullptr; }

private:
    struct ApplicationTag {};
    explicit GameServices(ApplicationTag) : m_parent(nullptr) {}
    static size_t nextSlot();
    template <class T>
    static size_t slotOf() {
        static const size_t slot = nextSlot();
        return slot;
    }
    void* installedAt(size_t slot) const { return slot < m_installed.size() ? m_installed[slot] : nullptr; }
    void installAt(size_t slot, void* service);
    std::shared_ptr<void>& recordAt(size_t slot);

    GameServices* m_parent;
    std::vector<void*> m_installed;
    std::vector<std::shared_ptr<void>> m_records;
    EventMgr* m_events = nullptr;
    EventLink* m_online = nullptr;
};
