// The draw database's frame over draw resources served from memory: draw groups, the object-type
// registry, execute's steps and statistics, object draw-call generation (LOD choice, views and
// pass rows) and the camera constant buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/debug/DebugStats.h"
#include "engine/graphics/Camera.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/NodeGrid.h"
#include "engine/renderer/View.h"
#include "tests/engine/renderer/DrawFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

int32_t counter(const char* name) { return DebugStats::getCounter("DrawDatabase", name)->value.load(); }

class DrawDatabaseTest : public DrawResourceTest {
protected:
    void SetUp() override {
        DrawResourceTest::SetUp();
        addMaterial("mat/lit", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD", {"CB_INSTANCE"}));
        resource = loadDrc("drc/one.drc", lods({entry("mesh/a", "[\"mat/lit\"]")}));
        threeLods = loadDrc("drc/three.drc", lods({entry("mesh/a", "[\"mat/lit\"]"), entry("mesh/a", "[\"mat/lit\"]"),
                                                   entry("mesh/a", "[\"mat/lit\"]")}));
    }
    void TearDown() override {
        drop(resource);
        drop(threeLods);
        DrawResourceTest::TearDown();
    }
    uint32_t addView(const char* name, const char* pass, uint32_t lodMode = 0) {
        const uint32_t h = H(pass);
        ViewDescription d;
        d.lodMode = lodMode;
        return uint32_t(database.createView(name, &h, 1, d, CullSettings{}, DepthSettings{}));
    }
    std::unique_ptr<DrawObject> object(DrawResource* r, uint32_t instances = 1) {
        auto o = std::make_unique<DrawObject>(r);
        o->setInstanceCount(instances);
        return o;
    }
    void execute() {
        const float pivot[2] = {0.0f, 0.0f};
        database.execute(pivot, 16.0f);
    }

    DrawDatabase database;
    DrawResource* resource = nullptr;
    DrawResource* threeLods = nullptr;
};

} // namespace

TEST_F(DrawDatabaseTest, ObjectTypesBuildAndDropTemplatesAtExecute) {
    const uint32_t v = addView("main", "FORWARD");
    const int32_t group = database.createDynamicGroup(0, 32768.0f, 64.0f, 31744.0f);
    database.selectDynamicGroup(group);
    auto a = object(resource), b = object(resource);
    const uint64_t type = a->getTypeHash();

    // Added and removed before execute: nothing pending, no templates.
    database.addDynamicObject(group, a.get());
    database.removeDynamicObject(group, a.get());
    EXPECT_EQ(database.pendingTypeAddCount(), 0u);
    EXPECT_EQ(database.pendingTypeRemovalCount(), 0u);
    execute();
    EXPECT_EQ(database.getView(v)->findTemplates(type), nullptr);

    // Two objects share one list; the templates are built at the next execute.
    database.addDynamicObject(group, a.get());
    database.addDynamicObject(group, b.get());
    DrawDatabase::DrawGroup& g = *database.getGroup(group);
    ASSERT_EQ(g.typeHashes.size(), 1u);
    EXPECT_EQ(g.typeLists[0].size(), 2u);
    execute();
    const TemplateSet* built = database.getView(v)->findTemplates(type);
    ASSERT_NE(built, nullptr);

    // Stray removals change nothing: null, an object never added, one removed twice.
    auto stranger = object(resource);
    database.removeDynamicObject(group, nullptr);
    database.removeDynamicObject(group, stranger.get());
    database.removeDynamicObject(group, a.get());
    database.removeDynamicObject(group, a.get());
    EXPECT_EQ(database.typeRefCount(type), 1);
    EXPECT_EQ(g.typeLists[0].size(), 1u);

    // The last object gone and one back before execute: dropped, then rebuilt in that execute.
    database.removeDynamicObject(group, b.get());
    EXPECT_TRUE(g.typeHashes.empty());
    EXPECT_TRUE(g.typeLists.empty());
    database.addDynamicObject(group, a.get());
    EXPECT_EQ(database.pendingTypeRemovalCount(), 1u);
    EXPECT_EQ(database.pendingTypeAddCount(), 1u);
    database.getView(v)->templates[type].rows[0].clear(); // marks the old set
    execute();
    ASSERT_NE(database.getView(v)->findTemplates(type), nullptr);
    EXPECT_FALSE(database.getView(v)->findTemplates(type)->rows[0].empty());
    database.removeDynamicObject(group, a.get());

    // A release of a type never retained is ignored.
    database.releaseObjectType(12345);
    EXPECT_EQ(database.pendingTypeRemovalCount(), 1u);

    // The object that brought a type may be gone before the execute that builds its templates.
    auto first = object(resource), second = object(resource);
    database.addDynamicObject(group, first.get());
    database.addDynamicObject(group, second.get());
    database.removeDynamicObject(group, first.get());
    first.reset();
    execute();
    EXPECT_NE(database.getView(v)->findTemplates(type), nullptr);
    database.removeDynamicObject(group, second.get());
}

TEST_F(DrawDatabaseTest, GroupsViewsAndStatistics) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(database.createDynamicGroup(0, 4096.0f, 64.0f, 1024.0f), i);
    EXPECT_EQ(database.createDynamicGroup(0, 4096.0f, 64.0f, 1024.0f), -1);
    for (uint32_t i = 0; i < DrawDatabase::kGroupCount; ++i) EXPECT_NE(database.getGroup(int32_t(i))->grid, nullptr);

    // No views: the steps run, 0 draw calls in the range 0-1500, the lock released.
    database.selectDynamicGroup(3);
    auto a = object(resource, 4);
    database.addDynamicObject(3, a.get());
    DebugStats::setCounter("DrawDatabase", "Draw calls", 7);
    execute();
    EXPECT_EQ(counter("Draw calls"), 7);
    const DebugCounter* drawCalls = DebugStats::getCounter("DrawDatabase", "Draw calls");
    EXPECT_EQ(drawCalls->rangeFirst, 0);
    EXPECT_EQ(drawCalls->rangeSecond, 1500);
    EXPECT_EQ(counter("DynObj"), 1);
    EXPECT_EQ(counter("DynObj instances"), 4);
    EXPECT_EQ(database.frameLock().getStatus(), 0u);

    // After destroyDynamicGroup the six counters read 0, and execute skips the group steps.
    database.destroyDynamicGroup(3);
    for (uint32_t c : database.getGroup(3)->counters) EXPECT_EQ(c, 0u);
    execute();
    EXPECT_EQ(database.frameLock().getStatus(), 0u);

    // A 65th view is refused.
    for (uint32_t i = 0; i < DrawDatabase::kMaxViews; ++i) EXPECT_EQ(addView("v", "FORWARD"), i);
    EXPECT_EQ(database.createView("v", nullptr, 0, ViewDescription{}, CullSettings{}, DepthSettings{}), -1);
    EXPECT_EQ(database.getViewCount(), DrawDatabase::kMaxViews);
}

TEST_F(DrawDatabaseTest, LodChoice) {
    struct Case {
        float value;
        uint32_t lodCount;
        uint32_t lod;
    } cases[] = {{2.7f, 3, 2}, {-0.5f, 3, 0}, {-3.0f, 3, 0}, {9.0f, 3, 2}, {0.99f, 1, 0}, {1.0f, 7, 1}};
    for (const Case& c : cases) EXPECT_EQ(lodFromValue(c.value, c.lodCount), c.lod) << c.value;

    // Distance mode: linear in the distance with lodLogBase 0; lodLogBase 2 turns 8 into ~2.04.
    Camera3D camera;
    camera.setPerspective(0, 1.2f, 1.0f, 0.5f, 100.0f);
    camera.update();
    DrawDatabase::View& view = *database.getView(addView("far", "FORWARD", 1));
    view.description.lodCamera = &camera;
    auto o = object(threeLods);
    float values[3];
    for (int i = 0; i < 3; ++i) {
        camera.cameraToWorld.setTranslation(0.0f, 0.0f, float(10 * (i + 1)));
        values[i] = database.lodValueOf(view, *o, 0);
    }
    EXPECT_GT(values[1], values[0]);
    EXPECT_NEAR(values[2] - values[1], values[1] - values[0], 1e-3f);

    view.description.lodFactors[0] = 8.0f; // the LOD value
    view.description.lodFactors[1] = 0.0f; // no distance term
    database.lodLogBase = 2.0f;
    EXPECT_NEAR(database.lodValueOf(view, *o, 0), std::log(8.0f) / 2.0f + 1.0f, 1e-5f);
    EXPECT_EQ(database.chooseLod(view, *o, 0), 2u);
    // Mode 0 takes the value as it stands.
    view.description.lodMode = 0;
    view.description.lodFactors[0] = 2.7f;
    EXPECT_EQ(database.chooseLod(view, *o, 0), 2u);
}

TEST_F(DrawDatabaseTest, ObjectRunsReachTheViewsThatWantThem) {
    const uint32_t main = addView("main", "FORWARD");
    const uint32_t menu = addView("menu", "MENU");
    const uint32_t skipped = addView("skipped", "FORWARD");
    const uint32_t rowless = uint32_t(database.createView(ViewDescription{}, "rowless"));
    database.getView(rowless)->addPass(H("FORWARD"));
    database.getView(skipped)->flags |= 4;
    // Two pass rows on main: the second keeps only z > 0.
    PassRow clipped;
    clipped.cullMode = 2;
    const float plane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::memcpy(clipped.clipPlane, plane, sizeof(plane));
    database.getView(main)->addPassRow(clipped);

    auto near = object(resource), far = object(resource), none = object(resource, 0);
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}; // columns: z = -5
    near->setParameter(near->findParameter(H("WorldMatrix")), 0, world, 64);
    near->updateInstanceBounds(0, 1);
    world[14] = 5.0f;
    far->setParameter(far->findParameter(H("WorldMatrix")), 0, world, 64);
    far->updateInstanceBounds(0, 1);
    for (uint32_t v = 0; v < database.getViewCount(); ++v) database.getView(v)->buildTemplates(near->type, database);

    DrawDatabase::DynamicDrawCallPool pool;
    DrawDatabase::DynamicCBufferPool cbuffers;
    DrawObject* empty[] = {none.get()};
    EXPECT_EQ(database.buildObjectDrawCalls(empty, 1, true, pool, cbuffers), 0u);
    EXPECT_EQ(pool.count(), 0u);

    DrawObject* run[] = {near.get(), far.get()};
    const uint32_t added = database.buildObjectDrawCalls(run, 2, true, pool, cbuffers);
    // main: one call per row (column); nothing for menu, the skipped view or the row-less one.
    ASSERT_EQ(added, 2u);
    EXPECT_EQ(pool.count(), 2u);
    ASSERT_EQ(database.getView(main)->ranges.size(), 1u);
    for (uint32_t v : {menu, skipped, rowless}) EXPECT_TRUE(database.getView(v)->ranges.empty()) << v;
    // Column 0 draws both instances, column 1 only the one in front of the plane.
    EXPECT_EQ(pool.row(0), 0);
    EXPECT_EQ(pool.drawCall(0).instanceCount, 2);
    EXPECT_EQ(pool.row(1), 1);
    EXPECT_EQ(pool.drawCall(1).instanceCount, 1);

    // A static run of a one-LOD resource never reads the camera (an unreadable one here); static
    // runs fill one column, so the row-less view gets its call too.
    DrawDatabase::View& distant = *database.getView(main);
    distant.description.lodMode = 1;
    distant.description.lodCamera = reinterpret_cast<const void*>(uintptr_t(16));
    DrawDatabase::StaticDrawCallPool staticPool;
    DrawDatabase::StaticCBufferPool staticBuffers;
    EXPECT_EQ(database.buildObjectDrawCalls(run, 2, false, staticPool, staticBuffers), 2u);
    EXPECT_EQ(staticPool.drawCall(0).instanceCount, 2);
    EXPECT_EQ(distant.registeredPools.size(), 1u);
}

TEST_F(DrawDatabaseTest, NodeJobsBuildIntoTheThreadsNodePools) {
    const uint32_t v = addView("main", "FORWARD");
    auto a = object(resource, 3);
    database.getView(v)->buildTemplates(a->type, database);
    DrawDatabase::NodeGrid grid;
    grid.init(&database, 0, 0, 0, 1024, 64, 100);
    DrawDatabase::Node* node = grid.trees[0]->root;
    node->findOrAddBucket(a->getTypeHash()).add(a.get(), 0);

    // With its own slot the job registers one call drawing the three instances.
    database.updateNode(node, false);
    EXPECT_EQ(node->drawCallCount, 1u);
    ASSERT_EQ(database.getView(v)->registeredPools.size(), 1u);
    EXPECT_EQ(database.getView(v)->registeredPools[0].pool->drawCall(0).instanceCount, 3);

    // This thread and 31 others hold the node's 32 slots: a job on one more thread builds nothing.
    std::latch taken(32), finish(32);
    std::vector<std::thread> holders;
    for (int i = 0; i < 31; ++i)
        holders.emplace_back([&] {
            node->getThreadDrawCallPool();
            node->getThreadCBufferPool();
            taken.arrive_and_wait();
            finish.arrive_and_wait();
        });
    taken.arrive_and_wait();
    std::thread([&] { database.updateNode(node, false); }).join();
    EXPECT_EQ(node->drawCallCount, 0u);
    EXPECT_EQ(database.getView(v)->registeredPools.size(), 1u);
    finish.arrive_and_wait();
    for (std::thread& holder : holders) holder.join();
    node->clearDrawCalls(&database);
}

TEST(CameraConstants, LayoutOfTheBlock) {
    uint8_t block[kCameraConstantsSize];
    std::memset(block, 0xAB, sizeof(block));
    Camera3D identity;
    identity.projection = Matrix44();
    identity.viewProjection = Matrix44();
    identity.nearZ = 0.25f;
    identity.farZ = 300.0f;
    identity.aspect = 1.5f;
    buildCameraConstants(identity, block);
    float matrices[96];
    std::memcpy(matrices, block, sizeof(matrices));
    for (int i = 0; i < 96; ++i) EXPECT_EQ(matrices[i], (i % 16) % 5 == 0 ? 1.0f : 0.0f) << i;
    float values[4];
    std::memcpy(values, block + 392, 16);
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], 300.0f);
    EXPECT_EQ(values[2], 1.5f);
    const uint8_t zeros[8] = {};
    EXPECT_EQ(std::memcmp(block + 404, zeros, 4), 0);
    EXPECT_EQ(std::memcmp(block + 384, zeros, 8), 0);

    // 90 degrees of vertical field: 1.0 at 408; matrices go in transposed.
    Camera3D camera;
    camera.setPerspective(0, float(M_PI) / 2.0f, 1.0f, 1.0f, 10.0f);
    camera.lookAt(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f});
    camera.update();
    buildCameraConstants(camera, block);
    float top;
    std::memcpy(&top, block + 408, 4);
    EXPECT_NEAR(top, 1.0f, 1e-6f);
    float world[16];
    std::memcpy(world, block, 64);
    EXPECT_EQ(world[12], 1.0f);
    EXPECT_EQ(world[13], 2.0f);
    EXPECT_EQ(world[14], 3.0f);
}
