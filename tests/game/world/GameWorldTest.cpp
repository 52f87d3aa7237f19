/*
 * Checks what a freshly built world has set up: its component registry, tag names and system list.
 * The expected lists come from the macros that name the component and system classes, and are
 * compared with the world position by position. Position matters because a component's type id is
 * its index in the component list. Worlds are built per test, while type ids and definition
 * classes are reached through static calls and must stay the same from one world to the next.
 */
#include "game/world/GameWorld.h"

#include "engine/ecs/DebugEntitySystem.h"
#include "engine/ecs/Entity.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace Kesto;

namespace {

struct TypeRow {
    const char* name;
    uint32_t typeId;
    ComponentRegistry::CreateFunction create;
    ComponentRegistry::DestroyFunction destroy;
    ComponentRegistry::ClearFunction clear;
    const Reflective::ClassDesc* gdDesc;
};

// Builds the expected registry content: for X the macro quotes the name with #X, takes the static
// functions of Component<X> and pastes X##GD to reach the definition class. A class added to the
// list gets its row here by itself, but the literal 80 in the tests has to follow.
std::vector<TypeRow> componentRows() {
    std::vector<TypeRow> rows;
#define ROW(X) \
    rows.push_back({#X, Component<X>::GetTypeId(), &Component<X>::Create, &Component<X>::Destroy, &Component<X>::Clear, &X##GD::classDesc()});
    GULPER_COMPONENT_TYPES(ROW)
#undef ROW
    return rows;
}

TEST(GameWorldTest, RegistersTheEightyTypesInOrderWithTheirDefinitions) {
    GameWorld world;
    const ComponentRegistry& registry = world.getComponentRegistry();
    const std::vector<TypeRow> rows = componentRows();
    ASSERT_EQ(rows.size(), 80u);
    EXPECT_EQ(registry.size(), 80u);
    EXPECT_EQ(registry.nameCount(), 80u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TypeRow& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.typeId, i);
        const ComponentRegistry::Record* record = registry.getRecord(row.typeId);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->create, row.create);
        EXPECT_EQ(record->destroy, row.destroy);
        EXPECT_EQ(record->clear, row.clear);
        PoolBase* pool = registry.getPool(row.typeId);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->itemsPerChunk(), 64u);
        // No component has been created yet, so the pool exists without a chunk.
        EXPECT_EQ(pool->chunkCount(), 0u);
        EXPECT_STREQ(registry.findNameByTypeId(row.typeId), row.name);
        EXPECT_EQ(registry.findTypeIdByHash(djb2Hash(row.name)), row.typeId);
        EXPECT_EQ(std::string(row.gdDesc->name), std::string(row.name) + "GD");
        EXPECT_EQ(row.gdDesc->parent, &ComponentGDBase::classDesc());
        EXPECT_EQ(ComponentGDBase::getClassesSet()->findClass(djb2Hash(row.gdDesc->name)), row.gdDesc);
    }
    EXPECT_EQ(djb2Hash("TransformCpt"), 0x39bef9a8u);
}

TEST(GameWorldTest, ASecondWorldKeepsOneDefinitionPerClassAndTheSameIds) {
    size_t setSize = 0;
    {
        GameWorld first;
        setSize = ComponentGDBase::getClassesSet()->size();
    }
    GameWorld second;
    // The set is shared by both worlds, so a class entered twice would show as a larger size.
    EXPECT_EQ(ComponentGDBase::getClassesSet()->size(), setSize);
    EXPECT_EQ(Component<TransformCpt>::GetTypeId(), 0u);
    EXPECT_EQ(Component<PowerUpPelletAIControllerCpt>::GetTypeId(), 79u);
    EXPECT_EQ(second.getComponentRegistry().size(), 80u);
}

TEST(GameWorldTest, NamesTheGameTags) {
    GameWorld world;
    TagsManager* tags = world.getTagsManager();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(world.find<TagsManager>(), tags);
    const struct {
        uint32_t bit;
        const char* name;
    } expected[] = {{0, "Dangling"}, {1, "OutOfContext"}, {2, "Active"}, {4, "NotVisibleinEditor"},
                    {11, "WallStateRule_Element"}, {13, "Ground"}, {18, "GulpDot"}, {22, "BG"}};
    for (const auto& e : expected) EXPECT_STREQ(tags->getTagName(e.bit), e.name) << e.bit;
    // Bits count from 0: 23 names fill bits 0 to 22, and bit 23 is the first without one.
    EXPECT_EQ(tags->getTagName(23), nullptr);
    EXPECT_EQ(tags->getCount(), 23u);
}

TEST(GameWorldTest, CreatesTheSeventyTwoSystemsInOrder) {
    GameWorld world;
    const std::vector<System*>& systems = world.getScheduler().getSystems();
    ASSERT_EQ(systems.size(), 72u);
    size_t index = 0;
// Expands once per listed system and moves index on, so the list order is the expected scheduler
// order. typeid on the dereferenced pointer yields the dynamic class, not the System base.
#define CHECK_SYSTEM(Class, member)                                         \
    EXPECT_EQ(systems[index], static_cast<System*>(world.member)) << #Class; \
    EXPECT_EQ(world.find<Class>(), world.member) << #Class;                  \
    EXPECT_EQ(world.member->getTypeHash(), djb2Hash(#Class));               \
    EXPECT_EQ(typeid(*systems[index]), typeid(Class));                      \
    ++index;
    GULPER_SYSTEMS_CREATION(CHECK_SYSTEM)
#undef CHECK_SYSTEM
    EXPECT_EQ(index, 72u);
    EXPECT_EQ(world.m_gdManager, nullptr);
    EXPECT_EQ(world.m_ldManager, nullptr);
    EXPECT_EQ(static_cast<System*>(world.m_coopLevelSystem), systems[33]);
}

TEST(GameWorldTest, TheDebugSystemComesLastAndEverySystemActivates) {
    GameWorld world;
    // The constructor makes 72 systems without this one; the call appends it as the 73rd.
    world.createDebugEntitySystem();
    const std::vector<System*>& systems = world.getScheduler().getSystems();
    ASSERT_EQ(systems.size(), 73u);
    EXPECT_EQ(systems.back(), static_cast<System*>(world.getDebugEntitySystem()));
    for (System* s : systems) EXPECT_TRUE(s->isActive());
    world.deactivateAll();
    for (System* s : systems) EXPECT_FALSE(s->isActive());
}

} // namespace
