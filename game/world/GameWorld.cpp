/*
 * Builds the game's world and drives its life cycle. Construction registers the component types,
 * names the tags and creates the systems; the level calls then pass to the scheduler, which runs
 * them over those systems. Templates and layout layers are loaded apart from construction, by
 * initDataManagers, into two managers that share the world's entity manager.
 */
#include "game/world/GameWorld.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/reflection/Reflective.h"

using namespace Kesto;

namespace {

// Defines the class description of XGD, named "XGD" with the definitions' base as its parent.
#define GULPER_DEFINE_GD_DESC(X)                                                                       \
    Reflective::ClassDesc& X##GD::classDesc() {                                                        \
        static Reflective::ClassDescTemplate<X##GD> desc(#X "GD", &ComponentGDBase::classDesc());       \
        return desc;                                                                                   \
    }

// Indexed by tag bit minus kTagActive, so the order must follow the GameTag enum.
const char* const kGameTagNames[] = {"Active", "Culled", "NotVisibleinEditor", "Tile", "LogicalEntity",
                                     "DisableClimb", "NotSafe", "Block2D", "Climbable", "WallStateRule_Element",
                                     "WallStateRule_Full", "Ground", "GoBackToTile", "DisplayCulled",
                                     "Decoration", "Local", "GulpDot", "EditorOnly", "Fruit", "PosToReach", "BG"};
// Compares counts only (23 - 2 = 21 names): a forgotten name stops the build, two swapped names do
// not.
static_assert(sizeof(kGameTagNames) / sizeof(kGameTagNames[0]) == kGameTagEnd - kTagActive);

// The definition class enters the template class set, then the type enters the registry.
template <class T, class GD>
void registerGameComponent(World& world) {
    ComponentGDBase::getClassesSet()->registerClass(&GD::classDesc(), nullptr);
    world.registerComponent<T>();
}

template <class T>
T* createSystem(World& world) {
    // The scheduler gets the system in creation order; the caller keeps the typed pointer for
    // direct access.
    T* system = new T(&world);
    world.getScheduler().addSystem(system);
    return system;
}

} // namespace

GULPER_COMPONENT_TYPES(GULPER_DEFINE_GD_DESC)
namespace {
// Taking each address calls classDesc(), which constructs the function's static description during
// static initialisation instead of at first use.
#define GULPER_TOUCH_GD_DESC(X) &X##GD::classDesc(),
// The descriptions exist from start-up, so that templates can name them before a world is built.
[[maybe_unused]] const Reflective::ClassDesc* const kGameDefinitionDescs[] = {GULPER_COMPONENT_TYPES(GULPER_TOUCH_GD_DESC)};
#undef GULPER_TOUCH_GD_DESC
} // namespace

const char* gameTagName(uint32_t bit) {
    // Bit 2 gives index 0, "Active", and bit 22 gives index 20, "BG"; bits 0, 1 and 23 upwards
    // give null.
    return bit >= kTagActive && bit < kGameTagEnd ? kGameTagNames[bit - kTagActive] : nullptr;
}

GameWorld::GameWorld() : World(nullptr) {
    registerComponents();
    nameTags();
    createSystems();
}

void GameWorld::registerComponents() {
#define GULPER_REGISTER_COMPONENT(X) registerGameComponent<X, X##GD>(*this);
    GULPER_COMPONENT_TYPES(GULPER_REGISTER_COMPONENT)
#undef GULPER_REGISTER_COMPONENT
}

void GameWorld::nameTags() {
    TagsManager* tags = getOrCreateChild<TagsManager>();
    setTagsManager(tags);
    for (uint32_t bit = kTagActive; bit < kGameTagEnd; ++bit) tags->setTagName(kGameTagNames[bit - kTagActive], bit);
}

void GameWorld::createSystems() {
#define GULPER_CREATE_SYSTEM(Class, member) member = createSystem<Class>(*this);
    GULPER_SYSTEMS_CREATION(GULPER_CREATE_SYSTEM)
#undef GULPER_CREATE_SYSTEM
}

void GameWorld::activateAll() { getScheduler().activateAll(); }

void GameWorld::startLevel() { getScheduler().startLevelAll(); }

void GameWorld::endLevel() { getScheduler().endLevelAll(); }

void GameWorld::deactivateAll() {
    getScheduler().deactivateAll();
    // The template manager is made by initDataManagers, so a world deactivated before that has
    // none to stop.
    if (m_gdManager) m_gdManager->stopAll();
}

// Templates are loaded and started before the layout layers are loaded. A failed load is logged
// and does not end the sequence, so the caller gets no failure result.
void GameWorld::initDataManagers() {
    m_gdManager = getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &getEntityMgr());
    m_gdManager->initialize();
    if (!m_gdManager->loadAll()) printText("[game] some templates did not load; the others are used\n");
    m_gdManager->startAll();
    m_ldManager = getOrCreateChild<EntityDataManager<EntityLD>>(std::string(), &getEntityMgr());
    m_ldManager->initialize();
    if (!m_ldManager->loadAll()) printText("[game] some layout layers did not load; the others are used\n");
}
