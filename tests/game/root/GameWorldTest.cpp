/*
 * Checks what constructing a game world sets up: the component types with their pools and class
 * definitions, the tag names, and the systems in the scheduler. The expected orders are written
 * out by hand and compared with the macro lists that the tests expand, so a change to one side
 * alone shows up. Type ids belong to the component type, not to one registry, and constructing a
 * world hands them out; the tests therefore build a world before they ask for an id. Position and
 * id have to agree: entry 40 of the written order is GhostCpt, and its id is 40.
 */
#include "game/root/GameWorld.h"

#include "engine/ecs/DebugEntitySystem.h"
#include "engine/ecs/Entity.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Kesto;

namespace {

// The registration order of the component types, written out independently of the type lists
// that drive the world's construction.
const char* const kComponentOrder[] = {
    "TransformCpt",
    "ChildTransformCpt",
    "ParentTransformCpt",
    "BoundingBoxCpt",
    "CollisionCpt",
    "HeroInteractionCpt",
    "KillerCpt",
    "CullingCpt",
    "TeleportColliderCpt",
    "ViewLayerCpt",
    "ViewBoundingBoxCpt",
    "ViewOffsetCpt",
    "DrawableCpt",
    "FillRectViewCpt",
    "PopUpMgrCpt",
    "TilesetCpt",
    "TilesetAffinityCpt",
    "GulperTrailCpt",
    "GroundDecalCpt",
    "ImHereCpt",
    "HookToBoneCpt",
    "JellyBounceCpt",
    "JellyStartLevelFXCpt",
    "EatPowerUpFXCpt",
    "HeartBeatFXCpt",
    "HookCpt",
    "HookableCpt",
    "DeadCpt",
    "LinearMoveCpt",
    "AutoKillCpt",
    "PickableCpt",
    "PowerUpPelletCpt",
    "PowerDownPelletCpt",
    "PowerDownOverPlayerCpt",
    "UsableCpt",
    "OnlineCpt",
    "PathFollowerCpt",
    "EditorCellCpt",
    "OnlinePlayerCpt",
    "DirectionCpt",
    "GhostCpt",
    "CharParticlesCpt",
    "GulperCpt",
    "CharacterCpt",
    "MoveStateCpt",
    "BumpStateCpt",
    "StopStateCpt",
    "LocalPlayerControllerCpt",
    "LearnLevelCpt",
    "BattleLevelCpt",
    "GhostControllerCpt",
    "GulperAIControllerCpt",
    "CharacterSenderCpt",
    "CharacterReceiverCpt",
    "ViewTransformCpt",
    "TextLabelCpt",
    "CameraModifierCpt",
    "CameraScaleModifierCpt",
    "Skinned3DObjectCpt",
    "MirrorEffectCpt",
    "FollowerCpt",
    "WormholeCpt",
    "MissileCpt",
    "EnergizedPowerupCpt",
    "ElectricFieldCpt",
    "LaserCpt",
    "AirStrikeCpt",
    "OppositeControlsCpt",
    "SlowDownCpt",
    "BaitCpt",
    "MuzzleCpt",
    "StrikeTargetCpt",
    "StrikeExplosionCpt",
    "DamageZoneCpt",
    "GlitchwaveCpt",
    "DamageDropperCpt",
    "DestroyEntityCpt",
    "CubeJellyCpt",
    "FruitCpt",
    "PowerUpPelletAIControllerCpt",
};

// The creation order of the systems, likewise written out on its own.
const char* const kSystemOrder[] = {
    "TransformSystem",
    "BoundingBoxSystem",
    "DeadSystem",
    "ChildTransformSystem",
    "AutoKillSystem",
    "CullingSystem",
    "DestroyEntityMgr",
    "FollowerSystem",
    "WormholeSystem",
    "EnergizedPowerupSystem",
    "ElectricFieldSystem",
    "LaserSystem",
    "AirStrikeSystem",
    "OppositeControlsSystem",
    "SlowDownSystem",
    "BaitSystem",
    "MuzzleSystem",
    "DamageZoneSystem",
    "GlitchwaveSystem",
    "FruitSystem",
    "PowerUpPelletSystem",
    "PowerDownPelletSystem",
    "MovementSystem",
    "PowerUpPelletAIControllerSystem",
    "GhostControllerSystem",
    "GulperAIControllerSystem",
    "LocalPlayerControllerSystem",
    "TouchInputSystem",
    "CharacterSystem",
    "GulperSystem",
    "GhostSystem",
    "CharParticlesSystem",
    "UsableSystem",
    "LearnLevelSystem",
    "BattleLevelSystem",
    "LinearMoveSystem",
    "PickableSystem",
    "PathFollowerSystem",
    "HookSystem",
    "Skinned3DObjectSystem",
    "MirrorEffectSystem",
    "Display3DSystem",
    "ViewSystem",
    "ViewTransformSystem",
    "ViewBoundingBoxSystem",
    "TilesetSystem",
    "FillRectSystem",
    "DrawableSystem",
    "PopUpSystem",
    "TextLabelSystem",
    "GulperTrailSystem",
    "GroundDecalSystem",
    "ImHereSystem",
    "PowerDownOverPlayerSystem",
    "HookToBoneSystem",
    "CubeJellySystem",
    "JellyBounceSystem",
    "JellyStartLevelFXSystem",
    "EatPowerUpFXSystem",
    "HeartBeatFXSystem",
    "CameraModifierSystem",
    "CameraScaleModifierSystem",
    "IngameCameraSystem",
    "OnlineCharacterSystem",
    "OnlineSystem",
    "MasterClientSystem",
    "IngameOutroSystem",
    "EditorCellSystem",
    "DebugHeroSystem",
    "DebugGraphicSystem",
    "DebugOnlineSystem",
    "EntityGizmoSystem",
};

// What one component type should look like in the registry, taken from the type itself: the three
// functions are compared by address with those in the registry's record, and gdDesc with the
// definition found by name hash.
struct TypeRow {
    const char* name;
    uint32_t typeId;
    ComponentRegistry::CreateFunction create;
    ComponentRegistry::DestroyFunction destroy;
    ComponentRegistry::ClearFunction clear;
    const Reflective::ClassDesc* gdDesc;
};

// The name hash of a system: its class name, but for the two transform systems and the eight
// power systems, named in words.
uint32_t systemNameHash(const char* className) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"TransformSystem", "Transform System"},
        {"ChildTransformSystem", "ChildTransform System"},
        {"EnergizedPowerupSystem", "EnergizedPowerup System"},
        {"ElectricFieldSystem", "ElectricField System"},
        {"LaserSystem", "Laser System"},
        {"AirStrikeSystem", "AirStrike System"},
        {"OppositeControlsSystem", "Opposite Controls System"},
        {"SlowDownSystem", "Slow Down System"},
        {"BaitSystem", "Bait PowerDown System"},
        {"MuzzleSystem", "Muzzle Powerdown System"},
    };
    // A std::string makes the comparison below go by content; comparing two const char pointers
    // would only compare addresses.
    const std::string name(className);
    for (const auto& [cls, words] : kNamed) {
        if (name == cls) return djb2Hash(words);
    }
    // A class missing from the table is hashed under its own name, so "DeadSystem" hashes as
    // written while "LaserSystem" hashes as "Laser System". A system whose name is put in words
    // needs a row above.
    return djb2Hash(className);
}

std::vector<TypeRow> componentRows() {
    std::vector<TypeRow> rows;
// For GhostCpt this adds the name "GhostCpt", the addresses of Component<GhostCpt>'s functions and
// the description from GhostCptGD, so each listed type needs a definition class named after it
// with GD at the end.
#define ROW(X) \
    rows.push_back({#X, Component<X>::GetTypeId(), &Component<X>::Create, &Component<X>::Destroy, &Component<X>::Clear, &X##GD::classDesc()});
    GULPER_COMPONENT_TYPES(ROW)
#undef ROW
    return rows;
}

TEST(GameWorldTest, RegistersTheEightyTypesInOrderWithTheirDefinitions) {
    GameWorld world;
    const ComponentRegistry& registry = world.getComponentRegistry();
    // The rows call GetTypeId, so they are built after the world, whose construction fixes the ids
    // in registration order.
    const std::vector<TypeRow> rows = componentRows();
    ASSERT_EQ(rows.size(), 80u);
    // The size is checked with ASSERT because the loop below indexes the array up to 79.
    ASSERT_EQ(std::size(kComponentOrder), 80u);
    for (uint32_t id = 0; id < 80; ++id) EXPECT_STREQ(registry.findNameByTypeId(id), kComponentOrder[id]) << id;
    EXPECT_EQ(registry.size(), 80u);
    EXPECT_EQ(registry.nameCount(), 80u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TypeRow& row = rows[i];
        SCOPED_TRACE(row.name);
        // Rows come in type list order, so the index doubles as the expected id; a type inserted
        // in the middle of the list shifts the ids of those after it.
        EXPECT_EQ(row.typeId, i);
        const ComponentRegistry::Record* record = registry.getRecord(row.typeId);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->create, row.create);
        EXPECT_EQ(record->destroy, row.destroy);
        EXPECT_EQ(record->clear, row.clear);
        PoolBase* pool = registry.getPool(row.typeId);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->itemsPerChunk(), 64u);
        // A pool exists as soon as its type is registered, but a world without components has
        // allocated no chunk in it yet.
        EXPECT_EQ(pool->chunkCount(), 0u);
        EXPECT_STREQ(registry.findNameByTypeId(row.typeId), row.name);
        EXPECT_EQ(registry.findTypeIdByHash(djb2Hash(row.name)), row.typeId);
        EXPECT_EQ(std::string(row.gdDesc->name), std::string(row.name) + "GD");
        EXPECT_EQ(row.gdDesc->parent, &ComponentGDBase::classDesc());
        // The definitions live in a set shared by the whole program; finding this very address
        // shows that the entry under the name is the type's own description and not a second copy.
        EXPECT_EQ(ComponentGDBase::getClassesSet()->findClass(djb2Hash(row.gdDesc->name)), row.gdDesc);
    }
    // The checks above use djb2Hash on both sides and would still agree if the function changed.
    // These fixed values pin its results, the last two for names that the table puts in words.
    EXPECT_EQ(djb2Hash("TransformCpt"), 0x39bef9a8u);
    EXPECT_EQ(systemNameHash("TransformSystem"), 0xc5332a06u);
    EXPECT_EQ(systemNameHash("ChildTransformSystem"), 0xe53b5b4au);
}

TEST(GameWorldTest, ARegisteredTypeIsFoundByItsNameAndHash) {
    GameWorld world;
    const ComponentRegistry& registry = world.getComponentRegistry();
    const uint32_t id = Component<GhostCpt>::GetTypeId();
    EXPECT_STREQ(registry.findNameByTypeId(id), "GhostCpt");
    EXPECT_EQ(registry.findTypeIdByHash(djb2Hash("GhostCpt")), id);
    // This lookup goes through a free function instead of the registry, so the name must also be
    // known to the program-wide table of hashed names.
    EXPECT_STREQ(lookupHashedName(djb2Hash("GhostCpt")), "GhostCpt");
    EXPECT_EQ(Component<GhostCpt>::GetHashedName().value, djb2Hash("GhostCpt"));
}

// A registry grows to the highest id it is given; the ids in between stay empty rows until
// their types are registered, and a lower id changes only its own row.
TEST(GameWorldTest, RegisteringAHighIdLeavesTheRowsBetweenEmpty) {
    // A game world hands out the type ids in registration order (also when this test runs alone).
    const GameWorld world;
    // A registry apart from the world's own, yet its rows land at the same ids because those
    // belong to the types.
    ComponentRegistry registry;
    size_t registered = 0;
// The list expands to one statement for each of the 80 types, so the counter does the cutting off:
// the first 41, ids 0 to 40, are registered and the rest are only counted.
#define REGISTER_FIRST_41(X)                              \
    if (registered < 41) registry.registerComponent<X>(); \
    ++registered;
    GULPER_COMPONENT_TYPES(REGISTER_FIRST_41)
#undef REGISTER_FIRST_41
    ASSERT_EQ(registry.size(), 41u);
    ASSERT_EQ(Component<MuzzleCpt>::GetTypeId(), 70u);
    // Id 70 in a registry of 41 rows makes it grow to 71, which leaves the 29 rows from 41 to 69
    // empty.
    registry.registerComponent<MuzzleCpt>();
    ASSERT_EQ(registry.size(), 71u);
    EXPECT_EQ(registry.nameCount(), 71u);
    for (uint32_t id = 41; id < 70; ++id) {
        const ComponentRegistry::Record* row = registry.getRecord(id);
        // An id inside the range has a record even when its type was never registered, so a
        // non-null record proves nothing; isRegistered or the name tells the two apart.
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(!row->pool && !row->create && !row->destroy && !row->clear) << id;
        EXPECT_EQ(registry.findNameByTypeId(id), nullptr) << id;
        EXPECT_FALSE(registry.isRegistered(id)) << id;
    }
    EXPECT_STREQ(registry.findNameByTypeId(70), "MuzzleCpt");
    EXPECT_EQ(registry.getRecord(70)->create, &Component<MuzzleCpt>::Create);

    // Copied by value, so the checks after the next registration compare with the old contents of
    // row 40 and not with the row itself.
    const ComponentRegistry::Record before = *registry.getRecord(40);
    // Bait has id 69, inside the present range: its empty row is filled, the size stays 71 and its
    // neighbour 68 stays empty.
    registry.registerComponent<BaitCpt>();
    EXPECT_EQ(registry.size(), 71u);
    EXPECT_STREQ(registry.findNameByTypeId(69), "BaitCpt");
    EXPECT_EQ(registry.getRecord(40)->create, before.create);
    EXPECT_EQ(registry.getRecord(40)->pool, before.pool);
    EXPECT_EQ(registry.findNameByTypeId(68), nullptr);
    // Rows 41 to 68 still have no pool and no functions here, so clearing has to cope with empty
    // rows.
    registry.clearAll();
}

TEST(GameWorldTest, ASecondWorldKeepsOneDefinitionPerClassAndTheSameIds) {
    size_t setSize = 0;
    {
        GameWorld first;
        // Read while the first world exists and compared after the second is built: a world that
        // added its definitions again would make the shared set larger.
        setSize = ComponentGDBase::getClassesSet()->size();
    }
    GameWorld second;
    EXPECT_EQ(ComponentGDBase::getClassesSet()->size(), setSize);
    // The first and last ids of the list; a second round of numbering would have started at 80.
    EXPECT_EQ(Component<TransformCpt>::GetTypeId(), 0u);
    EXPECT_EQ(Component<PowerUpPelletAIControllerCpt>::GetTypeId(), 79u);
    EXPECT_EQ(second.getComponentRegistry().size(), 80u);
}

TEST(GameWorldTest, NamesTheGameTags) {
    GameWorld world;
    TagsManager* tags = world.getTagsManager();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(world.find<TagsManager>(), tags);
    // A sample of the tags by bit number. The names fill bits 0 to 22, which gives the count of 23
    // and makes 23 the first bit without a name.
    const struct {
        uint32_t bit;
        const char* name;
    } expected[] = {{0, "Dangling"}, {1, "OutOfContext"}, {2, "Active"}, {4, "NotVisibleinEditor"}, {11, "WallStateRule_Element"}, {13, "Ground"}, {18, "GulpDot"}, {22, "BG"}};
    for (const auto& e : expected) EXPECT_STREQ(tags->getTagName(e.bit), e.name) << e.bit;
    EXPECT_EQ(tags->getTagName(23), nullptr);
    EXPECT_EQ(tags->getCount(), 23u);
}

TEST(GameWorldTest, CreatesTheSeventyTwoSystemsInOrder) {
    GameWorld world;
    const std::vector<System*>& systems = world.getScheduler().getSystems();
    ASSERT_EQ(systems.size(), 72u);
    ASSERT_EQ(std::size(kSystemOrder), 72u);
    for (size_t i = 0; i < 72; ++i) EXPECT_EQ(systems[i]->getTypeHash(), systemNameHash(kSystemOrder[i])) << kSystemOrder[i];
    size_t index = 0;
// Walks the creation list in step with the scheduler's vector. The cast to System* matches the
// vector's element type, and typeid on the dereferenced pointer gives the class of the object
// itself, so a system created as another class is caught even when its member's type fits.
#define CHECK_SYSTEM(Class, member)                                           \
    EXPECT_EQ(systems[index], static_cast<System*>(world.member)) << #Class;  \
    EXPECT_EQ(world.find<Class>(), world.member) << #Class;                   \
    EXPECT_EQ(world.member->getTypeHash(), systemNameHash(#Class)) << #Class; \
    EXPECT_EQ(typeid(*systems[index]), typeid(Class));                        \
    ++index;
    GULPER_SYSTEMS_CREATION(CHECK_SYSTEM)
#undef CHECK_SYSTEM
    EXPECT_EQ(index, 72u);
    EXPECT_EQ(world.m_gdManager, nullptr);
    EXPECT_EQ(world.m_ldManager, nullptr);
    // Index 33 is LearnLevelSystem in the written order, so this member is a second pointer to
    // that system and not a system of its own.
    EXPECT_EQ(static_cast<System*>(world.m_coopLevelSystem), systems[33]);
}

TEST(GameWorldTest, TheDebugSystemComesLastAndEverySystemActivates) {
    GameWorld world;
    // The constructor leaves this system out; the separate call appends it as the 73rd, behind the
    // 72 others.
    world.createDebugEntitySystem();
    const std::vector<System*>& systems = world.getScheduler().getSystems();
    ASSERT_EQ(systems.size(), 73u);
    EXPECT_EQ(systems.back(), static_cast<System*>(world.getDebugEntitySystem()));
    for (System* s : systems) EXPECT_TRUE(s->isActive());
    // The vector is a reference into the scheduler, so the second loop sees the same systems after
    // the change.
    world.deactivateAll();
    for (System* s : systems) EXPECT_FALSE(s->isActive());
}

} // namespace
