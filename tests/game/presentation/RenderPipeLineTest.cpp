// The render pipeline without a device: its views, buffers and group, the blocks as constructed,
// the frame's uploads, refusals outside init, and the per-object shader parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/View.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/SceneSkinPresets.h"
#include "tests/engine/renderer/DrawFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Results are read back as raw bytes, from constant blocks, from the buffer slices bound to the
// database's views and from the constant data of draw objects. The fixture loads one draw resource
// whose material describes every per-object parameter and one that uses another material, and
// gives the pipeline its two cameras. Tests call init() themselves, because getDatabase() returns
// null before it and again after shutdown(). Setters then write into draw objects built by make(),
// and parameter() finds the written floats through the handle of the hashed name.
float floatAt(const void* block, uint32_t offset) {
    float v;
    // The cast to bytes makes the offset count bytes, and copying reads the float without treating
    // the block as an array of floats.
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, 4);
    return v;
}

class RenderPipeLineTest : public DrawResourceTest {
protected:
    void SetUp() override {
        DrawResourceTest::SetUp();
        ScenePresets::resetAll();
        // A copy, so that appending the parameters leaves the shared member list as it is for
        // other tests.
        Members members = kInstanceMembers;
        // Parameters are laid out from byte 80 in the order of kParameterNames. A scalar takes 4
        // bytes, so the next one starts 4 further on; flattenRefPosition has 12 bytes of data but
        // moves the offset by 16.
        uint32_t offset = 80;
        for (const char* name : RenderPipeLine::kParameterNames) {
            // The names are C strings, so their characters are compared; == would compare
            // addresses.
            const bool position = std::strcmp(name, "flattenRefPosition") == 0;
            members.push_back(member(name, offset, position ? 12 : 4, position ? 4 : 0));
            offset += position ? 16 : 4;
        }
        addMaterial("mat/character", materialOf({{"CB_INSTANCE", members}}, "FORWARD", {"CB_INSTANCE"}));
        character = loadDrc("chr.drc", lods({entry("mesh/a", "[\"mat/character\"]")}));
        plain = loadDrc("plain.drc", lods({entry("mesh/a", "[\"mat/instance\"]")}));
        // A fatal failure in SetUp keeps the test body from running, so tests can build draw
        // objects on both resources without checking them again.
        ASSERT_NE(character, nullptr);
        ASSERT_NE(plain, nullptr);
        // The views made by init() refer to these camera addresses, so both are set first and the
        // tests can expect &scene and &menu in the view descriptions.
        pipeline.setSceneCamera(&scene);
        pipeline.setMenuCamera(&menu);
    }
    void TearDown() override {
        // Draw objects go first, while the pipeline and the resources they were built on still
        // exist. The shutdown that follows also runs on a pipeline that a test has already shut
        // down or never initialised.
        objects.clear();
        pipeline.shutdown();
        drop(character);
        drop(plain);
        DrawResourceTest::TearDown();
    }
    // Returns a pointer that stays owned by the fixture. The objects are held through unique_ptr,
    // so a second or third call may grow the vector without moving the objects already handed out.
    DrawObject* make(DrawResource* resource) {
        objects.push_back(std::make_unique<DrawObject>(resource));
        objects.back()->setInstanceCount(1);
        return objects.back().get();
    }
    // Reads one float of the first instance, since no instance stride is added. The object's
    // material has to declare the name, so call this only for objects made from the character
    // resource.
    static float parameter(const DrawObject& object, const char* name) {
        const ParameterHandle h = object.findParameter(H(name));
        // The low byte of a handle selects the block, 1 for block 0 and anything else for block 1,
        // and the bits from 16 up are the byte offset in it. A handle of 0x00500001 therefore
        // reads block 0 at byte 80.
        const uint32_t block = (h & 0xFF) == 1 ? 0 : 1;
        return floatAt(object.getConstantData() + object.getBlockStart(block), h >> 16);
    }

    // Declared before the pipeline, so they are destroyed after it and the addresses it was given
    // stay valid for its whole life.
    Camera3D scene, menu;
    RenderPipeLine pipeline;
    DrawResource* character = nullptr;
    DrawResource* plain = nullptr;
    std::vector<std::unique_ptr<DrawObject>> objects;
};

// Goes through the whole life of the database: no view index before init(), the full table of
// views after it, and nothing left after shutdown().
TEST_F(RenderPipeLineTest, InitCreatesTheElevenViewsWithTheirBuffersAndTheGroup) {
    EXPECT_EQ(pipeline.getDatabase(), nullptr);
    for (int i = 0; i < RenderPipeLine::kViewCount; ++i) EXPECT_EQ(pipeline.getViewIndex(RenderPipeLine::ViewId(i)), -1);
    pipeline.init();
    DrawDatabase* database = pipeline.getDatabase();
    ASSERT_NE(database, nullptr);
    ASSERT_NE(RenderPipeLine::getBrimManager(), nullptr);
    EXPECT_EQ(pipeline.getGroupSlot(), 0);
    ASSERT_EQ(database->getViewCount(), uint32_t(RenderPipeLine::kViewCount));
    // One row per view. The field first is compared with the view's lodMode and second with the
    // depthMode of its only pass row; the camera is expected in both places.
    struct Expected {
        const char* name;
        const char* pass;
        uint32_t first, second;
        const Camera3D* camera;
    };
    // The row order matters, since row i is checked against ViewId(i) and against view i of the
    // database. A view added to the enumeration needs its row at the same position.
    const Expected expected[] = {
        {"GROUND_STENCIL", "GROUND_STENCIL", 1, 1, &scene},
        {"MAIN", "FORWARD", 1, 1, &scene},
        {"OUTLINE", "OUTLINE", 1, 1, &scene},
        {"ALPHA_BLEND", "ALPHA_BLEND", 0, 2, &scene},
        {"SECOND_ALPHA_BLEND", "SECOND_ALPHA_BLEND", 0, 2, &scene},
        {"ADDITIVE_BLEND", "ADDITIVE_BLEND", 0, 2, &scene},
        {"SECOND_ADDITIVE_BLEND", "SECOND_ADDITIVE_BLEND", 0, 2, &scene},
        {"MIRROR", "FORWARD_MIRROR", 0, 1, &scene},
        {"MIRROR_OUTLINE", "MIRROR_OUTLINE", 0, 1, &scene},
        {"MENU", "MENU", 0, 1, &menu},
        {"MENU_OUTLINE", "MENU_OUTLINE", 0, 1, &menu},
    };
    for (uint32_t i = 0; i < RenderPipeLine::kViewCount; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(pipeline.getViewIndex(RenderPipeLine::ViewId(i)), int32_t(i)); // created in table order
        DrawDatabase::View& view = *database->getView(i);
        EXPECT_EQ(view.name, expected[i].name);
        ASSERT_EQ(view.passNames.size(), 1u);
        EXPECT_EQ(view.passNames[0], H(expected[i].pass));
        EXPECT_EQ(view.description.lodMode, expected[i].first);
        EXPECT_EQ(view.description.lodCamera, expected[i].camera);
        EXPECT_EQ(view.description.lodFactors[0], 0.0f);
        EXPECT_EQ(view.description.lodFactors[1], 1.0f);
        ASSERT_EQ(view.passRows.size(), 1u);
        EXPECT_EQ(view.passRows[0].depthMode, expected[i].second);
        EXPECT_EQ(view.passRows[0].depthCamera, expected[i].camera);
        // Nine buffers are CB_CAMERA and the eight blocks whose sizes BlocksAfterConstruction
        // lists.
        EXPECT_EQ(view.constantBuffers.size(), 9u);
        // The lookup goes by hashed name, so the scene order serves for the menu views too; the
        // order of declaration is not what this loop checks.
        for (const char* buffer : RenderPipeLine::kSceneBufferOrder)
            EXPECT_NE(view.findConstantBuffer(H(buffer)), nullptr) << buffer;
    }
    // Scene views declare the camera first, menu views last.
    EXPECT_STREQ(RenderPipeLine::kSceneBufferOrder[0], "CB_CAMERA");
    EXPECT_STREQ(RenderPipeLine::kMenuBufferOrder[0], "CB_GLOBAL_PARAMS");
    EXPECT_STREQ(RenderPipeLine::kMenuBufferOrder[8], "CB_CAMERA");
    // The totem skin is loaded.
    EXPECT_EQ(floatAt(&pipeline.getSkinCommon(), 0), 15.0f);
    EXPECT_EQ(floatAt(&pipeline.getSkinCommon(), 4), -3.5f);
    EXPECT_FLOAT_EQ(floatAt(&pipeline.getSkinTotem(), 48), 17.0f);

    pipeline.shutdown();
    EXPECT_EQ(pipeline.getDatabase(), nullptr);
    EXPECT_EQ(pipeline.getGroupSlot(), -1);
}

// Uses a pipeline of its own that is never initialised, so the values come from construction alone
// and not from a skin loaded by init().
TEST_F(RenderPipeLineTest, BlocksAfterConstruction) {
    RenderPipeLine fresh;
    // Indexed by BlockId, so the sizes must stay in the order of that enumeration. Each is a
    // multiple of 4, which lets the loops below cover a whole block in steps of one float.
    const uint32_t sizes[] = {28, 52, 280, 56, 104, 124, 88, 72};
    for (int b = 0; b < RenderPipeLine::kBlockCount; ++b)
        EXPECT_EQ(RenderPipeLine::getBlockSize(RenderPipeLine::BlockId(b)), sizes[b]) << RenderPipeLine::kBlockNames[b];

    const void* common = fresh.getBlockData(RenderPipeLine::kSkinCommon);
    for (uint32_t offset = 0; offset < 280; offset += 4) {
        // Bytes 32 to 63 and 128 to 191 hold ones, which makes 8 + 16 = 24 of the 70 floats.
        // Offset 28 expects 0, offsets 32 and 60 expect 1, and offset 64 expects 0 again.
        const bool white = (offset >= 32 && offset < 64) || (offset >= 128 && offset < 192);
        EXPECT_EQ(floatAt(common, offset), white ? 1.0f : 0.0f) << offset;
    }
    const void* power = fresh.getBlockData(RenderPipeLine::kPowerUpParams);
    // Slots count floats, so the two values of -1 lie at bytes 16 and 56 of the 72.
    for (uint32_t slot = 0; slot < 18; ++slot)
        EXPECT_EQ(floatAt(power, slot * 4), slot == 4 || slot == 14 ? -1.0f : 0.0f) << slot;
    const void* global = fresh.getBlockData(RenderPipeLine::kGlobalParams);
    // The play time in this block is an integer. Reading it as a float still works for this check,
    // because an integer zero has the same bits as 0.0f.
    for (uint32_t offset = 0; offset < 28; offset += 4) EXPECT_EQ(floatAt(global, offset), 0.0f);
    // The win-screen set, and the skin blocks' defaults.
    const void* menus = fresh.getBlockData(RenderPipeLine::kMenusCommon);
    EXPECT_EQ(floatAt(menus, 4), 2.5f);
    EXPECT_EQ(floatAt(menus, 8), 8.0f);
    // Quotients and decimals such as 0.04 have no exact float form, so they are compared with a
    // small tolerance; values such as 2.5 are exact and compared directly.
    EXPECT_FLOAT_EQ(floatAt(menus, 20), 44.0f / 255.0f);
    EXPECT_EQ(floatAt(menus, 32), 20.0f);
    EXPECT_FLOAT_EQ(floatAt(menus, 40), 0.04f);
    EXPECT_EQ(floatAt(menus, 44), 25.0f);
    EXPECT_FLOAT_EQ(floatAt(fresh.getBlockData(RenderPipeLine::kSkinPlaymo), 80), 225.0f / 255.0f);
    EXPECT_EQ(floatAt(fresh.getBlockData(RenderPipeLine::kSkinPlaymo), 96), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(fresh.getBlockData(RenderPipeLine::kSkinRetro), 120), 0.9f);
    EXPECT_FLOAT_EQ(floatAt(fresh.getBlockData(RenderPipeLine::kSkinTotem), 52), 1.55f);
    EXPECT_EQ(floatAt(fresh.getBlockData(RenderPipeLine::kSkinChristmas), 80), 1.0f);
}

TEST_F(RenderPipeLineTest, EveryFrameUploadsTheBlocksAndCamerasOfAllViews) {
    pipeline.init();
    scene.setPerspective(0, 0.5f, 1.5f, 1.0f, 50.0f);
    scene.update();
    GlobalParamsBlock global;
    global.playTimeMs = 1234;
    // Has to come before the update, which puts the block's current contents into the slices read
    // below.
    pipeline.setGlobalParams(global);
    pipeline.updateConstantBuffers(16.0f);
    DrawDatabase* database = pipeline.getDatabase();
    const BufferSlice* first = nullptr;
    for (uint32_t i = 0; i < RenderPipeLine::kViewCount; ++i) {
        DrawDatabase::View& view = *database->getView(i);
        SCOPED_TRACE(view.name);
        EXPECT_NE(view.findConstantBuffer(H("CB_CAMERA"))->buffer, nullptr);
        for (int b = 0; b < RenderPipeLine::kBlockCount; ++b) {
            const BufferSlice* slice = view.findConstantBuffer(H(RenderPipeLine::kBlockNames[b]));
            ASSERT_NE(slice, nullptr);
            EXPECT_EQ(slice->byteSize(), RenderPipeLine::getBlockSize(RenderPipeLine::BlockId(b)));
            // Fatal, because the bytes behind the slice are copied out further down.
            ASSERT_NE(slice->data, nullptr);
        }
        // One copy per block: every view binds the same slice.
        const BufferSlice* g = view.findConstantBuffer(H("CB_GLOBAL_PARAMS"));
        int32_t time;
        std::memcpy(&time, g->data, 4);
        EXPECT_EQ(time, 1234);
        // The first view supplies the reference slice and each later view is compared with it, so
        // separate copies with equal contents would not pass.
        if (!first) {
            first = g;
        } else {
            EXPECT_EQ(*g, *first);
        }
    }
    EXPECT_EQ(database->frameLock().getStatus(), 0u);
}

// Runs the same calls in two states. The init() and shutdown() at the end of the first round turn
// the second into the case after shutdown.
TEST_F(RenderPipeLineTest, RefusesWorkBeforeInitAndAfterShutdown) {
    DrawObject* object = make(character);
    // The three values are the list of draw objects, its length and the index of the active entry;
    // here the list is the single pointer itself.
    const SkinnedDrawObjects skinned{&object, 1, 0};
    // A snapshot of all constant data, so a write to any parameter shows up, not just one to the
    // timer or to the values that the reset touches.
    const std::vector<uint8_t> bytes(object->getConstantData(), object->getConstantData() + object->getDataSize());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "after shutdown" : "before init");
        pipeline.updateConstantBuffers(16.0f);
        pipeline.paintScene();
        pipeline.paintMenu();
        pipeline.paintMenuWithOutline();
        pipeline.addSkinnedObject(skinned);
        pipeline.setTimer({&skinned, 1}, 0.5f);
        pipeline.resetCharacterShaderParams({&skinned, 1});
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), object->getConstantData()));
        EXPECT_EQ(pipeline.getDatabase(), nullptr);
        pipeline.init();
        pipeline.shutdown();
    }
}

// The name becomes the suffix of the test's name, given is passed to each setter, and written is
// what the draw object must hold afterwards.
struct UnitCase {
    const char* name;
    float given, written;
};
class UnitParameters : public RenderPipeLineTest, public testing::WithParamInterface<UnitCase> {};

// Each setter gets the same input: -0.5 is stored as 0, 3 as 1, and 0.25 unchanged. All of these
// are exact floats, so plain equality is enough.
TEST_P(UnitParameters, FloatsAreClampedToTheUnitRange) {
    pipeline.init();
    DrawObject* object = make(character);
    const SkinnedDrawObjects skinned{&object, 1, 0};
    const RenderPipeLine::Objects one{&skinned, 1};
    const float v = GetParam().given;
    pipeline.setGulperHasPowerUp(one, v);
    pipeline.setGulperHasPowerDown(one, v);
    pipeline.setGulperInvicibilityTimer(one, v);
    pipeline.setTimer(one, v);
    pipeline.setExplosionAppearProgression(one, v);
    pipeline.setExplosionActiveProgression(one, v);
    pipeline.setExplosionDisappearProgression(one, v);
    for (const char* name : {"gulperHasPowerUp", "gulperHasPowerDown", "gulperInvicibilityTimer", "timer",
                             "explosionAppearProgression", "explosionActiveProgression", "explosionDisappearProgression"})
        EXPECT_EQ(parameter(*object, name), GetParam().written) << name;
}

// The last argument names each case after its row, as in FloatsAreClampedToTheUnitRange/below.
// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, UnitParameters,
                         testing::Values(UnitCase{"below", -0.5f, 0.0f}, UnitCase{"above", 3.0f, 1.0f},
                                         UnitCase{"inside", 0.25f, 0.25f}),
                         [](const testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST_F(RenderPipeLineTest, FlagsPositionsAndTheResetOfACharacter) {
    pipeline.init();
    DrawObject* object = make(character);
    const SkinnedDrawObjects skinned{&object, 1, 0};
    const RenderPipeLine::Objects one{&skinned, 1};
    pipeline.setCharacterScared(one, true);
    pipeline.setCharacterScaredAlmostFinished(one, true);
    pipeline.setGulperEnergizerAlmostFinished(one, true);
    pipeline.setCharacterInvincible(one, true);
    pipeline.setGulperIsMoving(one, true);
    pipeline.setFlattenRefPosition(one, 1.0f, 2.0f, 3.0f);
    for (const char* name : {"characterScared", "characterScaredAlmostFinished", "gulperEnergizerAlmostFinished",
                             "characterInvincible", "gulperIsMoving"})
        EXPECT_EQ(parameter(*object, name), 1.0f) << name;
    const ParameterHandle h = object->findParameter(H("flattenRefPosition"));
    // Points into the object's constant data, so the checks after the reset see the new values
    // through the same pointer. parameter() would give only the first of the three floats.
    const float* position = reinterpret_cast<const float*>(object->getConstantData() + object->getBlockStart(0) + (h >> 16));
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[2], 3.0f);
    // Gives the reset a nonzero timer to clear, besides the flags and the position set above.
    pipeline.setTimer(one, 0.5f);

    pipeline.resetCharacterShaderParams(one);
    // After the reset gulperIsMoving still reads 1 and the other names read 0. For
    // flattenRefPosition this covers x only, so y and z are checked separately below.
    for (const char* name : RenderPipeLine::kParameterNames)
        EXPECT_EQ(parameter(*object, name), std::strcmp(name, "gulperIsMoving") == 0 ? 1.0f : 0.0f) << name;
    EXPECT_EQ(position[1], 0.0f);
    EXPECT_EQ(position[2], 0.0f);
    pipeline.setCharacterScared(one, false);
    EXPECT_EQ(parameter(*object, "characterScared"), 0.0f);
}

TEST_F(RenderPipeLineTest, ActiveObjectsOfSkinnedObjectsAndAssemblies) {
    pipeline.init();
    DrawObject* list[2] = {make(character), make(character)};
    DrawObject* withoutParameters = make(plain);
    // The active entry; an index outside the list uses entry 0; an empty list has none.
    EXPECT_EQ((SkinnedDrawObjects{list, 2, 1}.activeObject()), list[1]);
    EXPECT_EQ((SkinnedDrawObjects{list, 2, 7}.activeObject()), list[0]);
    EXPECT_EQ((SkinnedDrawObjects{list, 2, -1}.activeObject()), list[0]);
    EXPECT_EQ((SkinnedDrawObjects{list, 0, 0}.activeObject()), nullptr);

    // An assembly: each object's active draw object, a material without the parameter left alone,
    // an empty object skipped.
    const std::vector<uint8_t> before(withoutParameters->getConstantData(),
                                      withoutParameters->getConstantData() + withoutParameters->getDataSize());
    // Gives entry 0 a value of its own. The assembly call then writes 0.75 to entry 1, and the
    // 0.25 left in entry 0 shows that only the active entry was written.
    const SkinnedDrawObjects first{list, 2, 0};
    pipeline.setTimer({&first, 1}, 0.25f);
    const SkinnedDrawObjects assembly[] = {{list, 2, 1}, {&withoutParameters, 1, 0}, {list, 0, 0}};
    pipeline.setTimer(assembly, 0.75f);
    EXPECT_EQ(parameter(*list[1], "timer"), 0.75f);
    EXPECT_EQ(parameter(*list[0], "timer"), 0.25f);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), withoutParameters->getConstantData()));

    // Add and remove the active draw object; an empty object is skipped.
    pipeline.addSkinnedObject(assembly[0]);
    pipeline.addSkinnedObject(assembly[2]);
    // One update runs with the object added and another after its removal, so both states of the
    // group go through a frame.
    pipeline.updateConstantBuffers(16.0f);
    pipeline.removeSkinnedObject(assembly[2]);
    // Removed before the fixture's TearDown destroys the draw object.
    pipeline.removeSkinnedObject(assembly[0]);
    pipeline.updateConstantBuffers(16.0f);
}

} // namespace
