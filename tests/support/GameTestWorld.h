#pragma once
// The shared headless game world of the game's tests: a game engine over the real entity-component
// world with its 72 systems, a recording event queue, the presentation's views recording what they
// are asked, fixed-step frames and one seeded game random state. Header-only: every folder of tests/ is a
// program of its own.

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityLD.h"
#include "game/world/ActorFactory.h"
#include "game/root/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/presentation/EntityViewServices.h"
#include "game/level/LevelPath.h"
#include "game/world/LevelLayout.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "tests/support/FakeManagers.h"
#include "game/root/GameWorld.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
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

// The presentation's own view services, recording what they are asked: activated entities get
// their DrawableCpt views (own or pooled) and the pools run each frame as in the game. A test can
// answer getEntityView for an entity with a view of its own (entityViews, first), and named
// drawable views are plain elements kept here when no drawable of that name is loaded. It also
// remaps the templates it is told to.
class RecordingViewServices : public EntityViewServices {
public:
    void createEntityView(Kesto::Entity* entity) override {
        created.push_back(entity);
        EntityViewServices::createEntityView(entity);
    }
    void releaseEntityView(Kesto::Entity* entity) override {
        released.push_back(entity);
        EntityViewServices::releaseEntityView(entity);
    }
    Kesto::GameElement* getEntityView(Kesto::Entity* entity) override {
        for (const auto& [owner, view] : entityViews) {
            if (owner == entity) return view;
        }
        return EntityViewServices::getEntityView(entity);
    }
    // A loaded drawable's view goes to the entity's DrawableCpt; without one, a plain element is
    // kept here with the entity it was made for.
    Kesto::GameElement* createDrawableView(Kesto::Entity* entity, uint32_t drawableHash) override {
        if (Kesto::GameElement* real = EntityViewServices::createDrawableView(entity, drawableHash)) {
            drawableViews.push_back({entity, drawableHash, nullptr, real});
            return real;
        }
        auto plain = std::make_unique<Kesto::GameElement>();
        Kesto::GameElement* view = plain.get();
        drawableViews.push_back({entity, drawableHash, std::move(plain), view});
        entityViews.push_back({entity, view});
        return view;
    }
    void updateDrawables(int64_t ms) override {
        drawableUpdates.push_back(ms);
        EntityViewServices::updateDrawables(ms);
    }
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
    // The views getEntityView answers before the entities' own.
    std::vector<std::pair<Kesto::Entity*, Kesto::GameElement*>> entityViews;
    struct DrawableView {
        Kesto::Entity* entity;
        uint32_t drawableHash;
        std::unique_ptr<Kesto::GameElement> plain; // the plain element kept here, or none
        Kesto::GameElement* view;                  // the view handed out
    };
    std::vector<DrawableView> drawableViews;
};

// A level built in code: width x height cells per layer, each holding a prototype or nothing.
class TestLevel : public LevelLayout {
public:
    TestLevel(int32_t width, int32_t height) : m_width(width), m_height(height) {}

    // Appends a layer of the type; returns its index.
    size_t addLayer(int32_t type) {
        m_types.push_back(type);
        m_cells.emplace_back(static_cast<size_t>(std::max(m_width, 0)) * static_cast<size_t>(std::max(m_height, 0)), nullptr);
        return m_types.size() - 1;
    }
    void set(size_t layer, int32_t column, int32_t row, Kesto::Entity* prototype) {
        m_cells[layer][static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)] = prototype;
    }

    int32_t getWidth() const override { return m_width; }
    int32_t getHeight() const override { return m_height; }
    size_t getLayerCount() const override { return m_types.size(); }
    int32_t getLayerType(size_t layer) const override { return m_types[layer]; }
    Kesto::Entity* getCell(size_t layer, int32_t column, int32_t row) const override {
        if (layer >= m_cells.size() || column < 0 || row < 0 || column >= m_width || row >= m_height) return nullptr;
        return m_cells[layer][static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)];
    }
    void resetRuntimePaths() override { ++pathResets; }
    std::vector<LevelPath>* getRuntimePaths() override { return &runtimePaths; }

    int pathResets = 0;
    std::vector<LevelPath> runtimePaths;

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<int32_t> m_types;
    std::vector<std::vector<Kesto::Entity*>> m_cells;
};

class GameTestWorld {
public:
    static constexpr uint32_t kDefaultSeed = 12345;
    static constexpr int64_t kFrameMs = 16;

    // A game of its own that is the running game for its whole life: its recording hooks and
    // views, its records and whatever the test installs are its game's alone and go with it.
    explicit GameTestWorld(uint32_t seed = kDefaultSeed) : GameTestWorld(seed, GameEngine::Services::OwnGame, true) {}
    // With Services::OwnGame a game of its own that runs only in its own calls (a test that
    // switches between several games runs each itself); with Services::Application the world
    // plays with the application's services, as the program's own game does.
    GameTestWorld(uint32_t seed, GameEngine::Services services) : GameTestWorld(seed, services, false) {}
    ~GameTestWorld() {
        for (Kesto::Entity* prototype : m_prototypes) world().getEntityMgr().destroyEntity(prototype, false);
        m_running.reset();
        engine.reset();
        if (m_ownGame) return;
        GameViewServices::install(nullptr);
        GameEventHooks::install(nullptr);
    }
    GameTestWorld(const GameTestWorld&) = delete;
    GameTestWorld& operator=(const GameTestWorld&) = delete;

private:
    GameTestWorld(uint32_t seed, GameEngine::Services services, bool runningForLife)
        : m_ownGame(services == GameEngine::Services::OwnGame) {
        if (!m_ownGame) {
            GameEventHooks::install(&events);
            GameViewServices::install(&views);
        }
        engine = std::make_unique<GameEngine>(services);
        if (runningForLife) m_running.emplace(engine.get(), engine->services());
        auto running = engine->run();
        if (m_ownGame) {
            GameEventHooks::install(&events);
            GameViewServices::install(&views);
        }
        *engine->getRandomState() = seed;
        ActorFactory::resetActorGuids();
        ActorFactory::setGuidAllocForbidden(false);
        layouts = world().getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string(), &world().getEntityMgr());
    }

public:
    GameWorld& world() { return engine->getWorld(); }
    ActorFactory& factory() { return engine->getActorFactory(); }

    // One fixed-step frame: the game clock advances by ms, then the world runs its steps.
    void frame(int64_t ms = kFrameMs) {
        auto running = engine->run();
        engine->setFrameTime(ms);
        engine->setGameTime(engine->getGameTime() + ms);
        world().update(static_cast<float>(ms));
    }
    void frames(int count, int64_t ms = kFrameMs) {
        for (int i = 0; i < count; ++i) frame(ms);
    }
    // One fixed-step frame of the match: the game clock advances by ms, then the engine's execute.
    void matchFrame(int64_t ms = kFrameMs) {
        engine->setFrameTime(ms);
        engine->setGameTime(engine->getGameTime() + ms);
        engine->execute(ms);
    }
    // A prototype entity for level cells (outside the world's filters), of the template named;
    // destroyed with the test world.
    Kesto::Entity* makePrototype(const char* templateName) {
        Kesto::Entity* prototype = world().getEntityMgr().createEmptyEntity(true, false);
        prototype->setGDHash(Kesto::HashedName(templateName).value);
        m_prototypes.push_back(prototype);
        return prototype;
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
    RecordingViewServices views;
    std::unique_ptr<GameEngine> engine;
    Kesto::EntityDataManager<Kesto::EntityLD>* layouts = nullptr;

private:
    bool m_ownGame = false;
    std::optional<GameServices::Running> m_running;
    std::vector<Kesto::Entity*> m_prototypes;
};

} // namespace KestoTest
