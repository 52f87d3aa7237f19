/*
 * Builds the game's entity world and runs its frame. The constructor registers the component
 * types, names the tags, creates the systems from the type-list macros, and then hands their
 * pointers to the character rules and the world wiring. Loading the templates and layout layers is
 * a separate call, as are the level start and end calls, which go straight to the scheduler. A
 * frame is a fixed sequence of numbered steps passed through one helper, which registers a step
 * the first time it is reached and lets the scheduler skip it. Flags computed once per frame from
 * the engine's state decide which groups of steps are reached.
 */
#include "game/root/GameWorld.h"

#include "game/root/CharacterWiring.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/reflection/Reflective.h"
#include "game/root/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameViewServices.h"
#include "game/root/WorldWiring.h"
#include "game/online/OnlineMgr.h"
#include "game/characters/CollisionsMgr.h"

#include <cmath>

using namespace Kesto;

namespace {

// Indexed by tag bit minus kTagActive, so the order here must follow the order of the tag
// constants. With 21 names, "Active" belongs to kTagActive and "BG" to kTagActive + 20.
const char* const kGameTagNames[] = {"Active", "Culled", "NotVisibleinEditor", "Tile", "LogicalEntity",
                                     "DisableClimb", "NotSafe", "Block2D", "Climbable", "WallStateRule_Element",
                                     "WallStateRule_Full", "Ground", "GoBackToTile", "DisplayCulled",
                                     "Decoration", "Local", "GulpDot", "EditorOnly", "Fruit", "PosToReach", "BG"};
// Catches a tag added without a name, or a name without a tag. It compares counts only, so two
// swapped names still compile.
static_assert(sizeof(kGameTagNames) / sizeof(kGameTagNames[0]) == kGameTagEnd - kTagActive);

// The definition class enters the template class set, then the type enters the registry.
template <class T, class GD>
void registerGameComponent(World& world) {
    ComponentGDBase::getClassesSet()->registerClass(&GD::classDesc(), nullptr);
    world.registerComponent<T>();
}

// Hands the new system to the scheduler and returns the same pointer for the world's member. Calls
// to this function therefore set the order in which the scheduler receives the systems.
template <class T>
T* createSystem(World& world) {
    T* system = new T(&world);
    world.getScheduler().addSystem(system);
    return system;
}

} // namespace

namespace {
// Pastes GD onto the component name, so TransformCpt becomes &TransformCptGD::classDesc(). A
// component in the list must have a definition class with exactly that name or the build fails.
#define GULPER_TOUCH_GD_DESC(X) &X##GD::classDesc(),
// The descriptions (each defined in the layer that declares its class) exist from start-up, so that
// templates can name them before a world is built.
[[maybe_unused]] const Reflective::ClassDesc* const kGameDefinitionDescs[] = {GULPER_COMPONENT_TYPES(GULPER_TOUCH_GD_DESC)};
#undef GULPER_TOUCH_GD_DESC
} // namespace

// The range test runs before the subtraction. Without it, a bit below kTagActive would wrap around
// as an unsigned value and index far outside the table. Unknown bits give null, so callers must
// check the result.
const char* gameTagName(uint32_t bit) {
    return bit >= kTagActive && bit < kGameTagEnd ? kGameTagNames[bit - kTagActive] : nullptr;
}

// The systems must exist before wireLinks, which copies their pointers out of the members. The
// world wiring comes last and receives a world whose components, tags, systems and character links
// are already in place.
GameWorld::GameWorld() : World(nullptr) {
    registerComponents();
    nameTags();
    createSystems();
    wireLinks();
    wireWorldLinks(*this);
}

void GameWorld::registerComponents() {
// Expands to one call per component type, for example registerGameComponent<TransformCpt,
// TransformCptGD>(*this), in the order of the list.
#define GULPER_REGISTER_COMPONENT(X) registerGameComponent<X, X##GD>(*this);
    GULPER_COMPONENT_TYPES(GULPER_REGISTER_COMPONENT)
#undef GULPER_REGISTER_COMPONENT
}

void GameWorld::nameTags() {
    TagsManager* tags = getOrCreateChild<TagsManager>();
    setTagsManager(tags);
    // Uses the same bit-to-index rule as gameTagName, so the names given to the manager and those
    // returned by that function agree.
    for (uint32_t bit = kTagActive; bit < kGameTagEnd; ++bit) tags->setTagName(kGameTagNames[bit - kTagActive], bit);
}

void GameWorld::createSystems() {
// Turns a list entry into an assignment such as m_deadSystem = createSystem<DeadSystem>(*this).
// The creation list is used here, not the member list, whose order differs: FollowerSystem, for
// example, is created before WormholeSystem but declared after it.
#define GULPER_CREATE_SYSTEM(Class, member) member = createSystem<Class>(*this);
    GULPER_SYSTEMS_CREATION(GULPER_CREATE_SYSTEM)
#undef GULPER_CREATE_SYSTEM
}

// Gathers the systems that the character rules work with into one links object, so those rules
// need not know the world's members. The pointers are copied once, so replacing a system member
// later would leave the old pointer in the links.
void GameWorld::wireLinks() {
    m_characterLinks = getOrCreateChild<CharacterLinks>();
    CharacterLinks& links = *m_characterLinks;
    links.characters = m_characterSystem;
    links.gulpers = m_gulperSystem;
    links.ghosts = m_ghostSystem;
    links.charParticles = m_charParticlesSystem;
    links.localPlayers = m_localPlayerControllerSystem;
    links.touchInput = m_touchInputSystem;
    links.movement = m_movementSystem;
    links.childTransforms = m_childTransformSystem;
    // The lambda captures the system's pointer, not the radius, so the radius is read afresh at
    // each call. It does not capture the world.
    links.electricFieldRadius = [fields = m_electricFieldSystem] { return fields->getFieldRadius(); };
    links.powerDownPelletKilled = [pellets = m_powerDownPelletSystem](Kesto::Entity* victim, int32_t cause) {
        pellets->onPelletKilled(victim, cause);
    };
    // Called only after the links above are filled in, because the rules receive the links object
    // as it stands here.
    wireCharacterRules(*this, links);
}

void GameWorld::activateAll() { getScheduler().activateAll(); }

void GameWorld::startLevel() { getScheduler().startLevelAll(); }

void GameWorld::endLevel() { getScheduler().endLevelAll(); }

// The systems are deactivated first, then the templates are stopped. The null check covers a world
// whose initDataManagers was not called. The layout layers are not stopped here, matching
// initDataManagers, which starts only the templates.
void GameWorld::deactivateAll() {
    getScheduler().deactivateAll();
    if (m_gdManager) m_gdManager->stopAll();
}

// Loads and starts the templates before the layout layers are loaded. A failed load is reported
// but does not stop the start-up, so callers get a world with whatever could be read.
void GameWorld::initDataManagers() {
    m_gdManager = getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &getEntityMgr());
    m_gdManager->initialize();
    if (!m_gdManager->loadAll()) printText("[game] some templates did not load; the others are used\n");
    m_gdManager->startAll();
    m_ldManager = getOrCreateChild<EntityDataManager<EntityLD>>(std::string(), &getEntityMgr());
    m_ldManager->initialize();
    if (!m_ldManager->loadAll()) printText("[game] some layout layers did not load; the others are used\n");
    // Without the wall's template a match plays with no walls.
    const uint32_t wall = djb2Hash("Wall");
    // The warning needs at least one template record. With no records at all it stays silent, so a
    // world without game data does not print it.
    if (!m_gdManager->getRecords().empty() && !m_gdManager->findLoaded(wall))
        printText("Warning: the wall template \"Wall\" did not load: matches in this world have no walls\n");
}

// Runs one numbered step of the frame. The number is the index into the cached scheduler records,
// so it must be unique and within that array. The name is used only when the step is registered,
// and the argument is only noted, not passed to the operation. The operation runs before this
// returns, which is why callers can capture their locals by reference.
template <class Op>
void GameWorld::runStep(int32_t number, const char* name, System* system, double argument, Op&& op) {
    SystemsScheduler& scheduler = getScheduler();
    uint32_t& record = m_stepRecords[static_cast<size_t>(number)];
    // Registration happens the first time a step is reached, not at construction. If the first
    // frame has display open but play closed, step 18 is registered right after step 13, and step
    // 14 only once play opens.
    if (record == SystemsScheduler::kNoStep) record = scheduler.registerStep(name);
    // When the scheduler refuses the step, neither the note nor the operation happens, so a noted
    // step is one that really ran. The endStep call below is made in both cases, to keep each
    // beginStep paired.
    if (scheduler.beginStep(record, system, kStepGroupMask)) {
        note(number, argument);
        op();
    }
    scheduler.endStep();
}

void GameWorld::updateSystems(float elapsedMs) {
    GameEngine* engine = GameEngine::getInstance();
    if (!engine) {
        printText("[game] error: the game world's frame needs the game engine; frame skipped\n");
        return;
    }
    // A frame time that is not a finite number counts as 0 for the steps that take whole
    // milliseconds or seconds (it still fails the online gate below).
    const float frame = elapsedMs;
    // Converting a NaN or infinite float to an integer is undefined in C++, hence the test before
    // the cast. The cast drops the fraction: a frame of 16.7 gives 16 ms, while seconds keeps
    // 0.0167.
    const int64_t ms = std::isfinite(frame) ? static_cast<int64_t>(frame) : 0;
    const float seconds = std::isfinite(frame) ? frame / 1000.0f : 0.0f;
    const double msArg = static_cast<double>(ms);
    const double secondsArg = static_cast<double>(seconds);

    // Steps 1 to 13 sit outside the gates computed below, so they are reached even when the game
    // is paused, over or not yet started.
    runStep(1, "m_viewSystem::cleanup()", m_viewSystem, 0, [&] { m_viewSystem->cleanup(); });
    runStep(2, "m_destroyEntityMgr::update()", m_destroyEntityMgr, 0, [&] { m_destroyEntityMgr->update(false); });

    // Step 3: the received network data, then the game events; the game time every later step
    // sees is read right after.
    note(3, 0);
    // These two calls do not go through runStep, so the scheduler cannot skip them.
    engine->getOnlineMgr().manageReceivedData();
    GameEventHooks::get().dispatchEvents();
    const int64_t gameTime = engine->getGameTime();
    const double gameTimeArg = static_cast<double>(gameTime);

    runStep(4, "m_skinned3DObjectSystem::initSkinned3DObjects()", m_skinned3DObjectSystem, 0,
            [&] { m_skinned3DObjectSystem->initSkinned3DObjects(); });
    runStep(5, "m_mirrorEffectSystem::initMirrorEffects()", m_mirrorEffectSystem, 0,
            [&] { m_mirrorEffectSystem->initMirrorEffects(); });
    runStep(6, "m_mirrorEffectSystem::shutdownMirrorEffects()", m_mirrorEffectSystem, 0,
            [&] { m_mirrorEffectSystem->shutdownMirrorEffects(); });
    runStep(7, "m_skinned3DObjectSystem::shutdownSkinned3DObjects()", m_skinned3DObjectSystem, 0,
            [&] { m_skinned3DObjectSystem->shutdownSkinned3DObjects(); });
    runStep(8, "m_characterSystem::initCharacters()", m_characterSystem, 0, [&] { m_characterSystem->initCharacters(); });
    runStep(9, "m_childTransformSystem::update()", m_childTransformSystem, 0, [&] { m_childTransformSystem->update(); });
    runStep(10, "m_boundingBoxSystem::update()", m_boundingBoxSystem, 0, [&] { m_boundingBoxSystem->update(); });
    runStep(11, "m_cullingSystem::update()", m_cullingSystem, 0, [&] { m_cullingSystem->update(); });
    runStep(12, "m_viewBoundingBoxSystem::update()", m_viewBoundingBoxSystem, 0, [&] { m_viewBoundingBoxSystem->update(); });
    runStep(13, "m_viewTransformSystem::update()", m_viewTransformSystem, 0, [&] { m_viewTransformSystem->update(); });

    // Read after the network data, the events and the first steps, so a state change made by them
    // already counts in this frame. The flags are then fixed: a game over during step 20 closes
    // the play steps only from the next frame.
    const uint8_t uiState = engine->getUIState();
    const bool play = !engine->isGameOver() && engine->isGameStarted() && uiState != GameEngine::kUIPaused;
    // Open when the lowest bit of the state is clear, so states 0 and 2 pass while 1 and 3 do not.
    // This is tested apart from play: display can be open before the game starts or after it is
    // over.
    const bool display = (uiState & 1u) == 0;
    const bool online = display && frame > 0.0f; // false for a frame time that is not a number

    if (play) {
        // Some systems take the absolute game time and others the elapsed milliseconds. Both are
        // int64_t, so passing the wrong one compiles without a warning.
        runStep(14, "m_pathFollowerSystem::update()", m_pathFollowerSystem, gameTimeArg, [&] { m_pathFollowerSystem->update(gameTime); });
        runStep(15, "m_movementSystem::update()", m_movementSystem, msArg, [&] { m_movementSystem->update(ms); });
        runStep(16, "m_powerUpAIControllerSystem::update()", m_powerUpAIControllerSystem, msArg,
                [&] { m_powerUpAIControllerSystem->update(ms); });
        runStep(17, "m_ghostControllerSystem::update()", m_ghostControllerSystem, msArg, [&] { m_ghostControllerSystem->update(ms); });
    }
    // The play and display blocks alternate to keep one order when both are open. Merging blocks
    // with the same condition would reorder the steps; here the controllers would no longer run
    // just before the character update of step 20.
    if (display) {
        runStep(18, "m_gulperAIControllerSystem::update()", m_gulperAIControllerSystem, msArg,
                [&] { m_gulperAIControllerSystem->update(ms); });
        runStep(19, "m_localPlayerControllerSystem::update()", m_localPlayerControllerSystem, msArg,
                [&] { m_localPlayerControllerSystem->update(ms); });
    }
    if (play) {
        runStep(20, "m_characterSystem::update()", m_characterSystem, msArg, [&] { m_characterSystem->update(ms); });
        runStep(21, "m_glitchwaveSystem::update()", m_glitchwaveSystem, msArg, [&] { m_glitchwaveSystem->update(ms); });
        runStep(22, "m_fruitSystem::update()", m_fruitSystem, msArg, [&] { m_fruitSystem->update(ms); });
    }
    if (display) {
        runStep(23, "m_pickableSystem::update()", m_pickableSystem, msArg, [&] { m_pickableSystem->update(ms); });
        runStep(24, "m_jellyStartLevelSystem::update()", m_jellyStartLevelSystem, msArg, [&] { m_jellyStartLevelSystem->update(ms); });
        runStep(25, "m_eatPowerUpFXSystem::update()", m_eatPowerUpFXSystem, msArg, [&] { m_eatPowerUpFXSystem->update(ms); });
        runStep(26, "m_heartBeatFXSystem::update()", m_heartBeatFXSystem, msArg, [&] { m_heartBeatFXSystem->update(ms); });
        runStep(27, "m_jellyBounceSystem::update()", m_jellyBounceSystem, msArg, [&] { m_jellyBounceSystem->update(ms); });
    }
    if (play) {
        runStep(28, "m_linearMoveSystem::update()", m_linearMoveSystem, gameTimeArg, [&] { m_linearMoveSystem->update(gameTime); });
        runStep(29, "m_usableSystem::update()", m_usableSystem, gameTimeArg, [&] { m_usableSystem->update(gameTime); });
        runStep(30, "m_cameraModifierSystem::update()", m_cameraModifierSystem, msArg, [&] { m_cameraModifierSystem->update(ms); });
        runStep(31, "m_cameraScaleModifierSystem::update()", m_cameraScaleModifierSystem, gameTimeArg,
                [&] { m_cameraScaleModifierSystem->update(gameTime); });
    }
    if (display) {
        // Follows the camera modifier steps 30 and 31, so in a playing frame the camera is updated
        // after them.
        runStep(32, "m_ingameCameraSystem::update()", m_ingameCameraSystem, gameTimeArg, [&] { m_ingameCameraSystem->update(gameTime); });
    }
    if (play) {
        runStep(33, "m_gulperSystem::update()", m_gulperSystem, msArg, [&] { m_gulperSystem->update(ms); });
        runStep(34, "m_ghostSystem::update()", m_ghostSystem, msArg, [&] { m_ghostSystem->update(ms); });
        runStep(35, "m_followerSystem::update()", m_followerSystem, msArg, [&] { m_followerSystem->update(ms); });
        // The power and pellet systems: the scheduler gets their System part, the frame calls
        // their update through their common base.
        const auto power = [&](int32_t number, const char* name, auto* system) {
            // The casts choose the base explicitly, and a class unrelated to either base does not
            // compile.
            runStep(number, name, static_cast<System*>(system), msArg, [&] { static_cast<PowerSystemBase*>(system)->update(ms); });
        };
        power(36, "m_energizedPowerupSystem::update()", m_energizedPowerupSystem);
        power(37, "m_electricFieldSystem::update()", m_electricFieldSystem);
        power(38, "m_laserSystem::update()", m_laserSystem);
        power(39, "m_airStrikeSystem::update()", m_airStrikeSystem);
        power(40, "m_oppositeControlsSystem::update()", m_oppositeControlsSystem);
        power(41, "m_slowDownSystem::update()", m_slowDownSystem);
        power(42, "m_baitSystem::update()", m_baitSystem);
        power(43, "m_muzzleSystem::update()", m_muzzleSystem);
        // Same scheme as above, with the pellet systems' own base in place of PowerSystemBase.
        const auto pellet = [&](int32_t number, const char* name, auto* system) {
            runStep(number, name, static_cast<System*>(system), msArg,
                    [&] { static_cast<PowerPelletSystemBase*>(system)->update(ms); });
        };
        pellet(44, "m_powerUpPelletSystem::update()", m_powerUpPelletSystem);
        pellet(45, "m_powerDownPelletSystem::update()", m_powerDownPelletSystem);
        runStep(46, "m_charParticlesSystem::update()", m_charParticlesSystem, msArg, [&] { m_charParticlesSystem->update(ms); });
        runStep(47, "m_deadSystem::update()", m_deadSystem, gameTimeArg, [&] { m_deadSystem->update(gameTime); });
        runStep(48, "m_autoKillSystem::update()", m_autoKillSystem, msArg, [&] { m_autoKillSystem->update(ms); });
        runStep(49, "m_popUpSystem::update()", m_popUpSystem, gameTimeArg, [&] { m_popUpSystem->update(gameTime); });
        runStep(50, "m_textLabelSystem::update()", m_textLabelSystem, msArg, [&] { m_textLabelSystem->update(ms); });
        // The last step under the play gate, so threats are processed after the movement,
        // character, power and death updates of the same frame.
        runStep(51, "m_characterSystem::processThreats()", m_characterSystem, 0, [&] { m_characterSystem->processThreats(); });
    }
    if (display) {
        runStep(52, "m_viewSystem::executeViews()", m_viewSystem, msArg, [&] { m_viewSystem->executeViews(ms); });
        // The drawables update has no step record, so it is noted under its own marker and runs
        // whenever display is open, between steps 52 and 53.
        note(GameFrameProbe::kDrawablesUpdate, msArg);
        GameViewServices::get().updateDrawables(ms);
        // The animation updates take the unrounded frame time, so they keep the fraction that ms
        // loses.
        runStep(53, "m_gulperSystem::updateAnims()", m_gulperSystem, frame, [&] { m_gulperSystem->updateAnims(frame); });
        runStep(54, "m_ghostSystem::updateAnims()", m_ghostSystem, frame, [&] { m_ghostSystem->updateAnims(frame); });
        runStep(55, "m_coopLevelSystem::update()", m_coopLevelSystem, msArg, [&] { m_coopLevelSystem->update(ms); });
        runStep(56, "m_battleLevelSystem::update()", m_battleLevelSystem, msArg, [&] { m_battleLevelSystem->update(ms); });
        runStep(57, "m_gulperTrailSystem::update()", m_gulperTrailSystem, msArg, [&] { m_gulperTrailSystem->update(ms); });
        runStep(58, "m_skinned3DObjectSystem::execute()", m_skinned3DObjectSystem, secondsArg,
                [&] { m_skinned3DObjectSystem->execute(seconds); });
        runStep(59, "m_skinned3DObjectSystem::updateRenderingParams()", m_skinned3DObjectSystem, secondsArg,
                [&] { m_skinned3DObjectSystem->updateRenderingParams(seconds); });
        runStep(60, "m_mirrorEffectSystem::execute()", m_mirrorEffectSystem, secondsArg, [&] { m_mirrorEffectSystem->execute(seconds); });
        runStep(61, "m_display3DSystem::execute()", m_display3DSystem, secondsArg, [&] { m_display3DSystem->execute(seconds); });
        runStep(62, "m_ingameOutroSystem::update()", m_ingameOutroSystem, msArg, [&] { m_ingameOutroSystem->update(ms); });
        note(GameFrameProbe::kCollisionsCheck, 0);
        // The check comes after this frame's movement and play steps, whose next updates therefore
        // come in a later frame. It depends on display alone, so it also runs when no match is in
        // play.
        engine->getCollisionsMgr().checkCollisions();
        runStep(63, "m_hookSystem::update()", m_hookSystem, 0, [&] { m_hookSystem->update(); });
        runStep(64, "m_groundDecalSystem::update()", m_groundDecalSystem, msArg, [&] { m_groundDecalSystem->update(ms); });
        runStep(65, "m_imHereSystem::update()", m_imHereSystem, msArg, [&] { m_imHereSystem->update(ms); });
        runStep(66, "m_powerDownOverPlayerSystem::update()", m_powerDownOverPlayerSystem, msArg,
                [&] { m_powerDownOverPlayerSystem->update(ms); });
        runStep(67, "m_hookToBoneSystem::update()", m_hookToBoneSystem, msArg, [&] { m_hookToBoneSystem->update(ms); });
        runStep(68, "m_mirrorEffectSystem::updateRenderingParams()", m_mirrorEffectSystem, secondsArg,
                [&] { m_mirrorEffectSystem->updateRenderingParams(seconds); });
        // A world that draws nothing updates only the grid members. The choice is made inside the
        // operation, so the step is still registered and noted in the same place either way.
        runStep(69, "m_viewSystem::updateQuadTree()", m_viewSystem, 0, [&] {
            if (m_drawsNothing) m_viewSystem->updateGridMembers();
            else m_viewSystem->updateQuadTree();
        });
        runStep(70, "m_transformSystem::nextFrame()", m_transformSystem, 0, [&] { m_transformSystem->nextFrame(); });
    }
    // Outside the gates again, so culling and sorting are reached even when display is closed.
    // With nothing to draw, both steps still count but do no work.
    runStep(71, "m_viewSystem::culling()", m_viewSystem, 0, [&] {
        if (!m_drawsNothing) m_viewSystem->culling();
    });
    runStep(72, "m_viewSystem::sort()", m_viewSystem, 0, [&] {
        if (!m_drawsNothing) m_viewSystem->sort();
    });
    runStep(73, "m_debugHeroSystem::update()", m_debugHeroSystem, frame, [&] { m_debugHeroSystem->update(frame); });
    runStep(74, "m_debugGraphicSystem::update()", m_debugGraphicSystem, frame, [&] { m_debugGraphicSystem->update(frame); });
    runStep(75, "m_entityGizmoSystem::update()", m_entityGizmoSystem, 0, [&] { m_entityGizmoSystem->update(); });
    runStep(76, "m_onlineSystem::update()", m_onlineSystem, 0, [&] { m_onlineSystem->update(); });
    // The text is only the step's label; the call that runs is runDeferredCalls. Steps 76 and 77
    // need no gate, so they go on while the game is paused.
    runStep(77, "m_masterClientSystem::update()", m_masterClientSystem, 0, [&] { m_masterClientSystem->runDeferredCalls(); });
    if (online) {
        // Uses the game time read after step 3, the same value the earlier steps received. A frame
        // of zero length skips this step.
        runStep(78, "m_onlineCharacterSystem::update()", m_onlineCharacterSystem, gameTimeArg,
                [&] { m_onlineCharacterSystem->execute(gameTime); });
    }
}
