#pragma once
// The game's entity-component world: it registers the game's component types with their
// definition classes, names the game's tags and creates the game's systems, all in a fixed order.

#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterSystems.h"
#include "game/hud/HudSystems.h"
#include "game/online/OnlineSystems.h"
#include "game/presentation/PresentationSystems.h"
#include "game/rules/RulesSystems.h"
#include "game/world/EditorSystems.h"
#include "game/world/GameTypeLists.h"
#include "game/world/WorldSystems.h"

#include <cstdint>

// The game's tag bits (0 and 1 belong to the entity record).
enum GameTag : uint32_t {
    kTagActive = 2,
    kTagCulled,
    kTagNotVisibleInEditor,
    kTagTile,
    kTagLogicalEntity,
    kTagDisableClimb,
    kTagNotSafe,
    kTagBlock2D,
    kTagClimbable,
    kTagWallStateRuleElement,
    kTagWallStateRuleFull,
    kTagGround,
    kTagGoBackToTile,
    kTagDisplayCulled,
    kTagDecoration,
    kTagLocal,
    kTagGulpDot,
    kTagEditorOnly,
    kTagFruit,
    kTagPosToReach,
    kTagBG,
    kGameTagEnd
};

// The name of a game tag bit, or null for bits the game does not name.
const char* gameTagName(uint32_t bit);

class GameWorld : public Kesto::World {
public:
    GameWorld();
    ~GameWorld() override = default;

    void activateAll() override;
    void startLevel() override;
    void endLevel() override;
    void deactivateAll() override;
    // The game's named per-frame steps are added with the systems' own work.
    void updateSystems(float elapsedMs) override { (void)elapsedMs; }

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
    void registerComponents();
    void nameTags();
    void createSystems();
};
