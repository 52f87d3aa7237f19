#pragma once
// The game's entity-component world: it registers the game's component types with their
// definition classes, names the game's tags and creates the game's systems, all in a fixed order.

#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterSystems.h"
#include "game/hud/HudSystems.h"
#include "game/online/OnlineSystems.h"
#include "game/presentation/PresentationSystems.h"
#include "game/rules/RulesSystems.h"
#include "game/world/EditorSystems.h"
#include "game/world/GameTags.h"
#include "game/root/GameTypeLists.h"
#include "game/world/WorldSystems.h"

#include <array>
#include <cstdint>

// Told of every call the frame update makes, before it is made: the step number (1 to 78, or one
// of the two unnamed calls) and its argument (0 for a call without one). Debug tools and tests
// watch the frame through it.
class GameFrameProbe {
public:
    static constexpr int32_t kDrawablesUpdate = 1001; // right after step 52
    static constexpr int32_t kCollisionsCheck = 1002; // right after step 62

    virtual ~GameFrameProbe() = default;
    virtual void onCall(int32_t step, double argument) = 0;
};

class GameWorld : public Kesto::World {
public:
    GameWorld();
    ~GameWorld() override = default;

    void activateAll() override;
    void startLevel() override;
    void endLevel() override;
    void deactivateAll() override;
    // One frame: the game's 78 named steps in their fixed order, each under its gate (always;
    // play: game started, not over, UI state not 1; display: UI state even; online: display and
    // a positive frame time). Needs the game engine.
    void updateSystems(float elapsedMs) override;

    // The scheduler group mask every step is opened with ("DEBUG+INGAME").
    static constexpr uint64_t kStepGroupMask = 6;

    void setFrameProbe(GameFrameProbe* probe) { m_frameProbe = probe; }

    // Nobody looks at this world's frames (a headless simulation, a dedicated host): the view
    // system's culling and draw-list sort do nothing and its grid no longer follows the movers;
    // their steps keep their places in the frame and everything the rules and the characters see
    // runs as before. Set before the level starts.
    void setDrawsNothing(bool drawsNothing) { m_drawsNothing = drawsNothing; }
    bool drawsNothing() const { return m_drawsNothing; }

    // The systems the character code reaches beyond its own system, wired at creation.
    const CharacterLinks& getCharacterLinks() const { return *m_characterLinks; }

    // Creates (once) the template and layer libraries over the resource root, scans them, loads
    // every file not loaded yet and starts the templates. A file that fails to load is reported
    // by its library and the others still load.
    void initDataManagers();

    Kesto::EntityDataManager<Kesto::EntityGD>* m_gdManager = nullptr;
    Kesto::EntityDataManager<Kesto::EntityLD>* m_ldManager = nullptr;
#define GULPER_DECLARE_SYSTEM_MEMBER(Class, member) Class* member = nullptr;
    GULPER_SYSTEM_MEMBERS(GULPER_DECLARE_SYSTEM_MEMBER)
#undef GULPER_DECLARE_SYSTEM_MEMBER

private:
    template <class Op>
    void runStep(int32_t number, const char* name, Kesto::System* system, double argument, Op&& op);
    void note(int32_t step, double argument) {
        if (m_frameProbe) m_frameProbe->onCall(step, argument);
    }
    void registerComponents();
    void nameTags();
    void createSystems();
    void wireLinks();

    GameFrameProbe* m_frameProbe = nullptr;
    CharacterLinks* m_characterLinks = nullptr; // a service of the world, owned by it
    // The scheduler's record of each numbered step, resolved at the step's first run.
    std::array<uint32_t, 79> m_stepRecords = makeStepRecords();
    static std::array<uint32_t, 79> makeStepRecords() {
        std::array<uint32_t, 79> records;
        records.fill(Kesto::SystemsScheduler::kNoStep);
        return records;
    }
    bool m_drawsNothing = false;
};
