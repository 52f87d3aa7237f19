#pragma once
// The shared headless game world of the game's tests: a game engine over the real entity-component
// world with its 72 systems, a recording event queue, null views that count what they are asked,
// fixed-step frames and one seeded game random state. Header-only: every folder of tests/ is a
// program of its own.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/world/WorldComponents.h"
#include "tests/support/FakeManagers.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KestoTest {

// Keeps every posted event and counts the dispatches; onDispatch runs inside each dispatch.
class RecordingEventHooks : public GameEventHooks {
public:
    struct Posted {
        uint16_t type = 0;
        std::vector<uint8_t> payload;
    };

    void postEvent(uint16_t type, const void* payload, uint32_t size) override {
        Posted event;
        event.type = type;
        if (payload && size) {
            event.payload.resize(size);
            std::memcpy(event.payload.data(), payload, size);
        }
        posted.push_back(std::move(event));
    }
    void dispatchEvents() override {
        ++dispatches;
        if (onDispatch) onDispatch();
        dispatched.insert(dispatched.end(), posted.begin(), posted.end());
        posted.clear();
    }

    // Posted since the last dispatch.
    std::vector<Posted> posted;
    // Handed out by the dispatches so far, in order.
    std::vector<Posted> dispatched;
    int dispatches = 0;
    std::function<void()> onDispatch;
};

// Draws nothing; counts the views it is asked for and remaps the templates it is told to.
class NullViewServices : public GameViewServices {
public:
    void createEntityView(Kesto::Entity* entity) override { created.push_back(entity); }
    void releaseEntityView(Kesto::Entity* entity) override { released.push_back(entity); }
    void updateDrawables(int64_t ms) override { drawableUpdates.push_back(ms); }
    uint32_t remapSkinName(uint32_t hash) override {
        for (const auto& [from, to] : skinRemaps) {
            if (from == hash) return to;
        }
        return hash;
    }

    std::vector<Kesto::Entity*> created;
    std::vector<Kesto::Entity*> released;
    std::vector<int64_t> drawableUpdates;
    std::vector<std::pair<uint32_t, uint32_t>> skinRemaps;
};

class GameTestWorld {
public:
    static constexpr uint32_t kDefaultSeed = 12345;
    static constexpr int64_t kFrameMs = 16;

    explicit GameTestWorld(uint32_t seed = kDefaultSeed) {
        GameEventHooks::install(&events);
        GameViewServices::install(&views);
        engine = std::make_unique<GameEngine>();
        *engine->getRandomState() = seed;
        ActorFactory::resetActorGuids();
        ActorFactory::setGuidAllocForbidden(false);
        layouts = world().getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string(), &world().getEntityMgr());
    }
    ~GameTestWorld() {
        engine.reset();
        GameViewServices::install(nullptr);
        GameEventHooks::install(nullptr);
    }
    GameTestWorld(const GameTestWorld&) = delete;
    GameTestWorld& operator=(const GameTestWorld&) = delete;

    GameWorld& world() { return engine->getWorld(); }
    ActorFactory& factory() { return engine->getActorFactory(); }

    // One fixed-step frame: the game clock advances by ms, then the world runs its steps.
    void frame(int64_t ms = kFrameMs) {
        engine->setFrameTime(ms);
        engine->setGameTime(engine->getGameTime() + ms);
        world().update(static_cast<float>(ms));
    }
    void frames(int count, int64_t ms = kFrameMs) {
        for (int i = 0; i < count; ++i) frame(ms);
    }
    // The play gate open: started, not over, running.
    void startPlay() {
        engine->setGameStarted(true);
        engine->setGameOver(false);
        engine->setUIState(GameEngine::kUIRunning);
    }

    // An in-memory entity layout named name whose entities are of the template of the same name;
    // the prototype is returned for its components.
    Kesto::Entity* makeLayout(const char* name) {
        Kesto::EntityLD* layout = layouts->createLD(name);
        layout->m_prototype->setGDHash(Kesto::HashedName(name).value);
        return layout->m_prototype;
    }
    // An actor of the layout, at (x, y), active and in the culling region (tags Active and Culled).
    Kesto::Entity* spawnActive(const char* layout, float x, float y) {
        Kesto::Entity* actor = factory().createActorAt(Kesto::HashedName(layout).value, {x, y});
        if (actor) engine->activateActor(actor, true);
        return actor;
    }
    // The next value of the game's random generator.
    uint32_t nextRandom() {
        uint32_t& state = *engine->getRandomState();
        state = (state * 48271u) % 2147483647u;
        return state;
    }

    // The scheduler's step timing reads the time manager; this clock only moves when told.
    FakeTimeMgr time;
    RecordingEventHooks events;
    NullViewServices views;
    std::unique_ptr<GameEngine> engine;
    Kesto::EntityDataManager<Kesto::EntityLD>* layouts = nullptr;
};

} // namespace KestoTest
