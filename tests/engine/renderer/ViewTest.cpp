// Views, draw-call templates and instanced draw calls over draw resources served from memory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/graphics/GpuBuffer.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/View.h"
#include "tests/engine/renderer/DrawFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Gives each test a database and a view with one pass, FORWARD, and one default pass row. The
// usual path is to make a resource, wrap it in a DrawObject, have the view build templates for the
// object's type, and let a BatchBuilder turn those into pool entries.
class ViewTest : public DrawResourceTest {
protected:
    void SetUp() override {
        DrawResourceTest::SetUp();
        files.add("mesh/bones2", meshFile({SubMesh{}}, 2).b);
        view = database.getView(database.createView(ViewDescription{}, "main"));
        view->addPass(H("FORWARD"));
        view->addPassRow(PassRow{});
    }
    // The first template of row 0 of the object's type.
    const DrawCallTemplate& firstTemplate(const DrawObject& object) {
        // Templates are stored per type hash. The returned reference points into the view's set,
        // so it must not be used after removeTemplates().
        view->buildTemplates(object.type, database);
        const TemplateSet* set = view->findTemplates(object.getTypeHash());
        EXPECT_NE(set, nullptr);
        EXPECT_FALSE(set->rows[0].empty());
        return set->rows[0][0];
    }
    // One LOD with one mesh entry; the name "t" gives material mat/t and resource drc/t.drc. The
    // caller gives the resource back with drop().
    DrawResource* resourceWith(const std::string& name, const MaterialReflect& material, const char* mesh = "mesh/a") {
        addMaterial("mat/" + name, material);
        return loadDrc("drc/" + name + ".drc", lods({entry(mesh, ("[\"mat/" + name + "\"]").c_str())}));
    }

    DrawDatabase database;
    // Belongs to the database. Tests go on using it after creating more views, so creating a view
    // must leave earlier ones in place.
    DrawDatabase::View* view = nullptr;
};

} // namespace

TEST_F(ViewTest, TemplatesFollowPassesAndLods) {
    DrawResource* r = resourceWith("t", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD", {"CB_INSTANCE"}));
    DrawObject object(r);
    // A view without the pass gets no set.
    DrawDatabase::View& menu = *database.getView(database.createView(ViewDescription{}, "menu"));
    menu.addPass(H("MENU"));
    // No pass of the material matches MENU, so the build stores nothing rather than an empty set;
    // callers must expect null.
    menu.buildTemplates(object.type, database);
    EXPECT_EQ(menu.findTemplates(object.getTypeHash()), nullptr);

    // One LOD fills row 0 only; a pass listed twice gives two templates per submesh.
    view->addPass(H("FORWARD"));
    view->buildTemplates(object.type, database);
    const TemplateSet* set = view->findTemplates(object.getTypeHash());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->rows[0].size(), 2u);
    for (uint32_t lod = 1; lod < DrawResource::kMaxLods; ++lod) EXPECT_TRUE(set->rows[lod].empty());

    // The key: priority at bits 44-47, the pipeline hash at bits 0-31.
    const DrawCallTemplate& t = set->rows[0][0];
    // PassRow's sort keys carry the priority 16 bits higher, at bits 60 to 63, which leaves their
    // low bits for the depth.
    EXPECT_EQ(t.key & 0xFFFFFFFFu, t.drawCall.pipelineHash());
    EXPECT_EQ((t.key >> 44) & 15, r->getMaterials(0).materialAt(0)->getPasses()[0].priority);
    EXPECT_EQ(t.drawCall.vertexBuffer, r->getMesh(0)->getSubMeshes()[0].vertexBuffer);
    // A template has no instances yet; the count is set on the pool's draw call when a builder
    // finishes.
    EXPECT_EQ(t.drawCall.instanceCount, 0);

    view->removeTemplates(object.getTypeHash());
    EXPECT_EQ(view->findTemplates(object.getTypeHash()), nullptr);
    drop(r);
}

TEST_F(ViewTest, InstanceRowsAndBindings) {
    // CB_INSTANCE twice and CB_SKINNING once: two rows, bindings on rows 0, 0 and 1.
    DrawResource* r = resourceWith(
        "rows",
        materialOf({{"CB_INSTANCE", kInstanceMembers}, {"CB_SKINNING", {member("Tint", 0, 16, 0)}, {member("N", 0, 4, 12)}}},
                   "FORWARD", {"CB_INSTANCE", "CB_INSTANCE", "CB_SKINNING", "CB_CAMERA:1", "CB_INVERSE_BIND_POSE:1"}),
        "mesh/bones2");
    DrawObject object(r);
    view->addConstantBuffer(H("CB_CAMERA"));
    const DrawCallTemplate& t = firstTemplate(object);
    // Two bindings of the same buffer share a row, so its data is written once and bound twice.
    EXPECT_EQ(t.rowCount, 2);
    EXPECT_EQ(t.bindingRow[0], 0);
    EXPECT_EQ(t.bindingRow[1], 0);
    EXPECT_EQ(t.bindingRow[2], 1);
    EXPECT_EQ(t.rowBuffer[1], uint8_t(r->findConstantBuffer(H("CB_SKINNING"))));
    EXPECT_EQ(t.rowCommonSize[1], 16);
    // The row points at the resource's common data instead of holding a copy.
    EXPECT_EQ(t.rowCommonData[1], r->getCommonData(r->findConstantBuffer(H("CB_SKINNING"))));
    // The bone buffer takes the inverse-bind-pose slot and counts before the instance bindings.
    EXPECT_EQ(t.firstInstanceBinding, 1);
    DrawCall call = t.drawCall;
    // The bone buffer plus three instance bindings make 4; CB_CAMERA is counted apart, as a
    // reference.
    ASSERT_EQ(call.constantBufferCount(), 4u);
    EXPECT_EQ(call.constantBuffers()[0].buffer, r->getMesh(0)->getBoneBuffer());
    EXPECT_EQ(call.bindingPairs(2)[0], 1);
    EXPECT_EQ(call.bindingPairs(2)[1], 1);
    // The view's CB_CAMERA is referenced: later writes into the entry are seen.
    ASSERT_EQ(call.constantBufferRefCount(), 1u);
    view->findConstantBuffer(H("CB_CAMERA"))->size = 412;
    EXPECT_EQ(call.constantBufferRefs()[0]->size, 412u);
    drop(r);
}

TEST_F(ViewTest, NamesTheResourceLacksOrPastTheLimitsBindNothing) {
    // Three listed buffers; a fourth per-instance buffer is not in the resource's list.
    MaterialReflect m = materialOf({{"CB_INSTANCE", kInstanceMembers},
                                    {"CB_A", {member("A", 0, 16, 0)}},
                                    {"CB_B", {member("B", 0, 16, 0)}},
                                    {"CB_C", {member("C", 0, 16, 0)}}},
                                   "FORWARD", {"CB_C", "CB_INSTANCE"});
    DrawResource* r = resourceWith("lack", m);
    DrawObject object(r);
    const DrawCallTemplate& t = firstTemplate(object);
    // CB_C is listed first but gets no row, and CB_INSTANCE behind it still takes row 0. The
    // binding keeps its place with an empty slice, so the positions of the other bindings still
    // match the pass's list.
    EXPECT_EQ(t.bindingRow[0], DrawCallTemplate::kNoRow);
    EXPECT_EQ(t.bindingRow[1], 0);
    EXPECT_EQ(t.rowCount, 1);
    DrawCall call = t.drawCall;
    EXPECT_EQ(call.constantBuffers()[0].buffer, nullptr);
    EXPECT_EQ(call.constantBuffers()[0].size, 0u);

    // Seven per-instance names: the seventh binds nothing, logged once per pass.
    MaterialReflect seven = materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD",
                                       {"CB_INSTANCE", "CB_INSTANCE", "CB_INSTANCE", "CB_INSTANCE:1", "CB_INSTANCE:1",
                                        "CB_INSTANCE:1", "CB_INSTANCE:1"});
    DrawResource* r7 = resourceWith("seven", seven);
    DrawObject object7(r7);
    // Starts before the first build, so the count covers both views: the message belongs to the
    // pass, and the second view does not repeat it.
    LogCapture log;
    const DrawCallTemplate& t7 = firstTemplate(object7);
    DrawDatabase::View& second = *database.getView(database.createView(ViewDescription{}, "second"));
    second.addPass(H("FORWARD"));
    second.buildTemplates(object7.type, database);
    // The limit of six counts bindings, not rows: the names all mean the same buffer, so one row
    // serves the six bindings that are kept.
    EXPECT_EQ(t7.rowCount, 1);
    for (uint32_t k = 0; k < DrawCallTemplate::kMaxInstanceBuffers; ++k) EXPECT_EQ(t7.bindingRow[k], 0) << k;
    EXPECT_EQ(log.count("names 7 instance buffers"), 1u) << log.text();
    drop(r7);
    drop(r);
}

TEST_F(ViewTest, InstancedDrawCallsFillAndFinish) {
    // 64 bytes of common data and 256-byte instances: full after 255 instances.
    InstancedDrawCall idc;
    std::vector<uint8_t> common(64, 1), instance(256, 2);
    idc.rowCount = 1;
    // Common data goes in once, ahead of the instances. 64 + 254 * 256 = 65088 leaves 448 bytes of
    // 65536, enough for one more instance; after 255 the row holds 65344, and the 192 bytes left
    // cannot take another 256.
    idc.addRowDataDirect(0, common.data(), 64);
    for (int i = 0; i < 254; ++i) idc.addRowData(0, instance.data(), 256);
    EXPECT_EQ(idc.full, 0);
    idc.addRowData(0, instance.data(), 256);
    EXPECT_EQ(idc.full, 1);
    EXPECT_EQ(idc.rowBytes[0], 65344u);
    // A device whose uniform range is below 64 KiB closes rows at its range.
    struct Limit {
        uint32_t device, row;
    };
    // A range of 0 counts as 64 KiB, and a larger one, such as 1 << 27, is capped there.
    for (const Limit& l : {Limit{0, 65536}, Limit{16384, 16384}, Limit{65536, 65536}, Limit{1u << 27, 65536}})
        EXPECT_EQ(InstancedDrawCall::rowLimitFor(l.device), l.row) << l.device;
    {
        DrawDatabase::StaticDrawCallPool pool;
        BatchBuilder builder(&pool, 0);
        builder.setView(view);
        builder.setDeviceUniformRange(16384);
        InstancedDrawCall& small = *builder.openOne(DrawCallTemplate{}, 0, 0, 0);
        small.rowCount = 1;
        // 16384 / 256 = 64 pieces fit, as there is no common data. After 63 there are exactly 256
        // bytes left, so the row is still open; the 64th fills it.
        for (int i = 0; i < 63; ++i) small.addRowData(0, instance.data(), 256);
        EXPECT_EQ(small.full, 0);
        small.addRowData(0, instance.data(), 256);
        EXPECT_EQ(small.full, 1);
    }

    // Two columns: one pool entry per (template, column), the column as row byte.
    DrawResource* r = resourceWith("idc",
                                   materialOf({{"CB_INSTANCE", kInstanceMembers, {member("Common", 0, 16, 0)}}},
                                              "FORWARD", {"CB_INSTANCE"}));
    DrawObject object(r);
    object.setInstanceCount(2);
    const float colour[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    const float world0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The translation starts at element 12, so this instance moves by 4 along x. Camera3D's
    // cameraToWorld, by contrast, keeps its position in elements 3, 7 and 11.
    const float world1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    for (uint32_t i = 0; i < 2; ++i) {
        object.setParameter(object.findParameter(H("ColorAlpha")), i, colour[i], 16);
        object.setParameter(object.findParameter(H("WorldMatrix")), i, i ? world1 : world0, 64);
    }
    // The bounds depend on WorldMatrix, so they are refreshed after the parameters are written.
    object.updateInstanceBounds(0, 2);
    std::memset(r->getCommonData(0), 7, 16);
    // A second pass row makes the second column. It must exist before openRow(), which allocates
    // an entry for each template and column: 1 template * 2 rows = 2 entries.
    view->addPassRow(PassRow{});
    view->buildTemplates(object.type, database);
    DrawDatabase::StaticDrawCallPool pool;
    BatchBuilder builder(&pool, 1);
    builder.setView(view);
    builder.openRow(0, object.getTypeHash());
    ASSERT_EQ(pool.count(), 2u);
    EXPECT_EQ(pool.row(0), 0);
    EXPECT_EQ(pool.row(1), 1);
    InstancedDrawCall& call = *builder.getRow(0)[0];
    // A fade of -1 leaves the instance data as the object holds it; the comparison of 160 bytes
    // below relies on this.
    call.addInstance(object, 0, -1.0f);
    call.addInstance(object, 1, -1.0f);
    DrawDatabase::StaticCBufferPool buffers;
    builder.finish(buffers);
    // The slice: common data, then each instance's piece.
    const BufferSlice& slice = pool.drawCall(0).constantBuffers()[call.firstInstanceBinding];
    ASSERT_NE(slice.buffer, nullptr);
    // 16 common bytes, then 64 for the matrix and 16 for the colour of each of two instances: 176
    // in all.
    ASSERT_EQ(slice.buffer->getByteSize(), 16u + 2 * 80);
    const uint8_t* bytes = slice.buffer->map(0, kMapToEnd);
    EXPECT_EQ(std::memcmp(bytes, r->getCommonData(0), 16), 0);
    EXPECT_EQ(std::memcmp(bytes + 16, object.getConstantData() + object.getBlockStart(0), 160), 0);
    slice.buffer->unmap();
    // The sphere: the box centre, half the diagonal as radius.
    const BoundingSphere& sphere = pool.sphere(0);
    const BoundingBox& box = pool.box(0);
    EXPECT_FLOAT_EQ(sphere.center[0], 0.5f * (box.min[0] + box.max[0]));
    // The mesh is 2 wide and the second instance is shifted by 4, so the box around both is 6
    // wide.
    EXPECT_FLOAT_EQ(box.max[0] - box.min[0], 2.0f + 4.0f);
    const float dx = box.max[0] - box.min[0], dy = box.max[1] - box.min[1], dz = box.max[2] - box.min[2];
    EXPECT_FLOAT_EQ(sphere.radius, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
    EXPECT_EQ(pool.drawCall(0).instanceCount, 2);
    // A type without templates opens nothing.
    builder.openRow(0, 12345);
    EXPECT_EQ(pool.count(), 2u);
    drop(r);
}

TEST_F(ViewTest, ARowThePoolRefusesIsNeverDrawn) {
    // A pool whose every slice has no buffer, as a transient pool answers a request it refuses.
    struct Refusing : DrawDatabase::CBufferPool {
        // The null buffer is how a pool says no; finish() answers by logging and leaving the
        // instance count at 0.
        BufferSlice allocate(uint32_t) override { return BufferSlice{}; }
    } refusing;
    DrawResource* r = resourceWith("refused", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD",
                                                         {"CB_INSTANCE"}));
    DrawObject object(r);
    object.setInstanceCount(1);
    object.updateInstanceBounds(0, 1);
    view->buildTemplates(object.type, database);
    DrawDatabase::StaticDrawCallPool pool;
    LogCapture log;
    auto build = [&] {
        BatchBuilder builder(&pool, 0);
        builder.setView(view);
        builder.openRow(0, object.getTypeHash());
        InstancedDrawCall& call = *builder.getRow(0)[0];
        call.addInstance(object, 0, -1.0f);
        builder.finish(refusing);
        return &call;
    };
    // Two calls refused in one frame: both skipped, one message.
    build();
    build();
    const char* message = "no constant memory for a row of 80 bytes; the draw call is skipped this frame";
    EXPECT_EQ(log.count(message), 1u) << log.text();
    // The next frame reports again.
    advanceTransientPools();
    build();
    EXPECT_EQ(log.count(message), 2u) << log.text();
    ASSERT_EQ(pool.count(), 3u);
    for (uint32_t i = 0; i < pool.count(); ++i) {
        // The instance was added, yet the count stays 0: that is the mark by which the view leaves
        // the entry out of its rows.
        EXPECT_EQ(pool.drawCall(i).instanceCount, 0) << i;
        EXPECT_EQ(pool.drawCall(i).constantBuffers()[0].buffer, nullptr) << i;
    }
    // Never queued, so never bound.
    view->addRange(&pool, 0, pool.count());
    view->executeQuery();
    EXPECT_EQ(view->countQueued(), 0u);
    drop(r);
}

TEST_F(ViewTest, TransientRowsAreWrittenOnceAtTheirOwnRange) {
    DrawResource* r = resourceWith("transient", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD",
                                                           {"CB_INSTANCE"}));
    DrawObject object(r);
    object.setInstanceCount(2);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (uint32_t i = 0; i < 2; ++i) object.setParameter(object.findParameter(H("ColorAlpha")), i, colour, 16);
    object.updateInstanceBounds(0, 2);
    view->buildTemplates(object.type, database);
    DrawDatabase::DynamicDrawCallPool pool;
    DrawDatabase::DynamicCBufferPool cbuffers;
    // Something else takes the start of the frame's constant buffer first.
    const BufferSlice before = allocTransientConstants(16, BufferFlags::kNoCpuCopy);
    ASSERT_NE(before.buffer, nullptr);
    BatchBuilder builder(&pool, 0);
    builder.setView(view);
    builder.openRow(0, object.getTypeHash());
    InstancedDrawCall& call = *builder.getRow(0)[0];
    call.addInstance(object, 0, -1.0f);
    call.addInstance(object, 1, -1.0f);
    builder.finish(cbuffers);
    const BufferSlice& slice = pool.drawCall(0).constantBuffers()[call.firstInstanceBinding];
    // No CPU copy to upload again at bind time: the bytes are in the buffer, at the slice's offset.
    EXPECT_EQ(slice.data, nullptr);
    ASSERT_NE(slice.buffer, nullptr);
    EXPECT_GT(slice.offset, before.offset);
    EXPECT_EQ(slice.size, 160u);
    const uint8_t* bytes = slice.buffer->map(slice.offset, 160);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, object.getConstantData() + object.getBlockStart(0), 160), 0);
    slice.buffer->unmap();
    // The transient pools are reached through free functions and belong to no object of this test,
    // so they are released by hand.
    releaseTransientPools();
    drop(r);
}

TEST_F(ViewTest, AReusedBuilderKeepsItsRecords) {
    DrawResource* r = resourceWith("reuse", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD",
                                                       {"CB_INSTANCE"}));
    DrawObject object(r);
    object.setInstanceCount(3);
    object.updateInstanceBounds(0, 3);
    view->buildTemplates(object.type, database);
    BatchBuilder builder;
    DrawDatabase::StaticCBufferPool buffers;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        DrawDatabase::StaticDrawCallPool pool;
        // The builder outlives each frame's pool, so it has to be pointed at the new one before
        // anything is opened.
        builder.setPool(&pool, 0);
        builder.setView(view);
        // Reset comes before openRow(), so each frame starts with an empty store. Size 1 and
        // capacity 1 in every frame show that the old record is taken again and the store does not
        // grow.
        builder.reset();
        builder.openRow(0, object.getTypeHash());
        InstancedDrawCall& call = *builder.getRow(0)[0];
        for (uint32_t i = 0; i < 3; ++i) call.addInstance(object, i, -1.0f);
        builder.finish(buffers);
        // A fresh record each time: only this frame's pieces (the empty common piece and three
        // instances), one call.
        EXPECT_EQ(call.rowData[0].size(), 4u);
        // 3 * 80 bytes; the empty common piece adds an entry to rowData but no bytes.
        EXPECT_EQ(call.rowBytes[0], 240u);
        EXPECT_EQ(builder.getStoreSize(), 1u);
        EXPECT_EQ(builder.getStoreCapacity(), 1u);
        EXPECT_EQ(pool.drawCall(0).instanceCount, 3);
    }
    drop(r);
}

TEST_F(ViewTest, FadeScalesACopyThroughTheSecondSelector) {
    addMaterial("mat/fade", materialOf({{"CB_INSTANCE", kInstanceMembers}}, "FORWARD", {"CB_INSTANCE"}));
    const std::string text = lods({entry("mesh/a", "[\"mat/fade\"]")});
    files.add("drc/fade.drc", std::vector<uint8_t>(text.begin(), text.end()));
    for (bool selector : {true, false}) {
        SCOPED_TRACE(selector ? "selector" : "none");
        DrawResource resource("drc/fade.drc");
        // Elements 2 and 3 form the second selector: the hash of a buffer and of a parameter in
        // it. With zeros there, no parameter is faded.
        const uint32_t keys[5] = {0, 0, selector ? H("CB_INSTANCE") : 0u, selector ? H("ColorAlpha") : 0u, 0};
        // The keys are set before load(), hence a resource made by hand here instead of through
        // loadDrc().
        resource.setSelectorKeys(keys);
        resource.load();
        DrawObject object(&resource);
        object.setInstanceCount(1);
        const float colour[4] = {1, 1, 1, 0.8f};
        object.setParameter(object.findParameter(H("ColorAlpha")), 0, colour, 16);
        // Both rounds load the same path, so a set from the first one, built on a resource now
        // unloaded, could still be found under the same hash.
        view->removeTemplates(object.getTypeHash());
        view->buildTemplates(object.type, database);
        DrawDatabase::StaticDrawCallPool pool;
        BatchBuilder builder(&pool, 0);
        builder.setView(view);
        builder.openRow(0, object.getTypeHash());
        InstancedDrawCall& call = *builder.getRow(0)[0];
        call.addInstance(object, 0, 0.5f);
        const uint8_t* own = object.getConstantData() + object.getBlockStart(0);
        const uint8_t* piece = call.rowData[0][1];
        float alpha;
        // Alpha is the fourth float of the colour: 64 bytes of matrix, then 12. With the selector
        // it becomes 0.8 * 0.5 = 0.4.
        std::memcpy(&alpha, piece + 64 + 12, 4);
        EXPECT_FLOAT_EQ(alpha, selector ? 0.4f : 0.8f);
        // Without a fade parameter the row points straight at the object's block. With one it must
        // point at a copy, because scaling in place would shrink the object's own alpha again with
        // each use.
        EXPECT_EQ(piece == own, !selector);
        std::memcpy(&alpha, own + 64 + 12, 4);
        EXPECT_FLOAT_EQ(alpha, 0.8f);
        resource.unload();
    }
}

TEST_F(ViewTest, QueriesPoolsAndCounts) {
    view->addPassRow(PassRow{});
    DrawDatabase::StaticDrawCallPool pool;
    for (uint8_t row : {0, 1, 1, 0}) pool.allocate(row);
    // A draw call with no instances is left out of the query. That leaves entry 3 for row 0 and
    // entries 1 and 2 for row 1.
    pool.drawCall(0).instanceCount = 0;
    view->addRange(&pool, 0, 4);
    view->executeQuery();
    EXPECT_EQ(view->passRows[0].pairs.size(), 1u);
    EXPECT_EQ(view->passRows[1].pairs.size(), 2u);
    EXPECT_EQ(view->countQueued(), 3u);

    // Registered pools go to every row (with culling, none here).
    view->beginFrame();
    EXPECT_EQ(view->countQueued(), 0u);
    DrawDatabase::StaticDrawCallPool a, b, c;
    a.allocate(0);
    // The one entry of this pool was allocated for row 0, yet it lands in both rows: for
    // registered pools the row byte is ignored, hence 2 queued.
    view->registerPool(&a, 0, 1);
    view->registerPool(&b, 0, 0);
    view->registerPool(&c, 0, 0);
    view->executeQuery();
    EXPECT_EQ(view->countQueued(), 2u);
    // Two withdrawals: the last withdrawn slot is reused first.
    database.unregisterPoolFromViews(&a);
    database.unregisterPoolFromViews(&c);
    DrawDatabase::StaticDrawCallPool d;
    view->registerPool(&d, 0, 0);
    EXPECT_EQ(view->registeredPools[2].pool, &d);
    EXPECT_EQ(view->registeredPools[0].pool, nullptr);
}

TEST_F(ViewTest, TransitionsLodStatesNamesAndPasses) {
    using Key = DrawDatabase::View::InstanceKey;
    // The key is just an object pointer and an instance index, and advancing does not look at the
    // object, so null will do.
    DrawObject* none = nullptr;
    view->transitions[Key{none, 0}] = {0, 1, 0.5f};
    view->transitions[Key{none, 1}] = {0, 1, 0.8f};
    // 0.5 + 0.25 = 0.75 stays; 0.8 + 0.25 = 1.05 has passed 1, so that transition is finished and
    // erased.
    view->advanceTransitions(0.25f);
    EXPECT_EQ(view->transitions.size(), 1u);
    EXPECT_FLOAT_EQ(view->transitions.begin()->second.progress, 0.75f);

    // LOD states only with fading and more than one LOD.
    const std::string e = entry("mesh/a", "[\"mat/instance\"]");
    DrawResource* two = loadDrc("drc/two.drc", lods({e, e}));
    DrawObject object(two);
    object.setInstanceCount(3);
    view->addLodStates(object);
    EXPECT_TRUE(view->lodStates.empty());
    ViewDescription fading;
    fading.fading = 1;
    // The view keeps its own copy of the name.
    std::string text = "fading";
    DrawDatabase::View& faded = *database.getView(database.createView(fading, text.c_str()));
    text = "changed";
    EXPECT_EQ(faded.name, "fading");
    faded.addLodStates(object);
    // One state per instance. The size is checked before the lookup below, because operator[]
    // would itself add a missing key.
    EXPECT_EQ(faded.lodStates.size(), 3u);
    EXPECT_EQ(faded.lodStates[(Key{&object, 2})], -1);
    faded.removeLodStates(object);
    EXPECT_TRUE(faded.lodStates.empty());
    DrawResource* one = loadDrc("drc/one.drc", lods({e}));
    DrawObject single(one);
    single.setInstanceCount(1);
    faded.addLodStates(single);
    EXPECT_TRUE(faded.lodStates.empty());

    // A pass name the full registry cannot index adds no bit.
    for (uint32_t i = 0; i < 64; ++i) NameRegistry::getInstance()->getPassIndex(500 + i);
    // The mask has 64 bits, one per registry index. Names registered earlier already hold some of
    // the indices, so the 64 requests above are enough to use up the rest.
    const uint64_t mask = view->passMask;
    // Opened after the loop, so messages from filling the registry are not counted.
    LogCapture log;
    view->addPass(H("LATE"));
    EXPECT_EQ(view->passMask, mask);
    EXPECT_EQ(log.count("has no registry index; it adds no pass bit"), 1u) << log.text();
    drop(one);
    drop(two);
}
