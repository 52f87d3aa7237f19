// Bone hooks: a hooked entity takes the bone's world x and y as its position, the bone's z as its
// view depth and, when asked, its parent's orientation; without a bone name it follows the parent,
// and a parent without a 3D body, or one that is gone, leaves it where it is.

#include "support/GameTestWorld.h"
#include "tests/engine/brimhigh/AssemblyFixtures.h"

#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Matrix44.h"
#include "engine/ecs/Entity.h"
#include "engine/reflection/ReadLua.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// The fixture builds both templates in SetUp, before any test body runs. A test then adjusts
// hookGD, calls spawn to make the linked pair and calls step to run the hook system once.
class HookToBoneTest : public KestoTest::AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        const std::string lua = "gd = { drawResourcePath = 'drc/skin0.drc', skeletonPath = 'skel/bar.skel' }";
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(lua.c_str(), lua.size(), "gd.lua")) << reader.errorLine();
        reflectTop(reader, bodyGD, "gd");
        reader.close();
        game = std::make_unique<GameTestWorld>();
        game->world().activateAll();
        Entity* parent = game->makeLayout("parent");
        parent->addComponent<TransformCpt>(nullptr, false);
        Entity* hooked = game->makeLayout("hooked");
        hooked->addComponent<TransformCpt>(nullptr, false);
        hooked->addComponent<ViewTransformCpt>(nullptr, false);
        // The component is given the address of hookGD, so a test can still change the bone name
        // or the rotation flag after SetUp. hookGD must therefore outlive the world.
        hooked->addComponent<HookToBoneCpt>(&hookGD, false);
    }
    void TearDown() override {
        // The world goes before the base fixture is torn down, because its bodies were initialised
        // with the base fixture's owner and from bodyGD.
        game.reset();
        AssemblyTest::TearDown();
    }

    // A parent at (1, 2) turned by 30 degrees, with a body placed at (3, 4, 0.7) when asked, and a
    // hooked entity at (9, 9) linked to it.
    void spawn(bool withBody) {
        parent = game->spawnActive("parent", 1.0f, 2.0f);
        parent->getComponent<TransformCpt>()->orientation = 30.0f;
        if (withBody) {
            Skinned3DObjectCpt* body = parent->addComponent<Skinned3DObjectCpt>(&bodyGD, true);
            body->initObject(&owner);
            ASSERT_NE(body->getSingleObject(), nullptr);
            // The body stands away from the parent's own (1, 2), so the result tells its source:
            // (3, 4) can only come from the bone, (1, 2) only from the parent's transform, and (9,
            // 9) means nothing was written.
            const Matrix44 place = Matrix44::makeTranslation(Vector3{3.0f, 4.0f, 0.7f});
            body->getSingleObject()->setWorldMatrix(place.m);
        }
        hooked = game->spawnActive("hooked", 9.0f, 9.0f);
        hooked->addComponent<ParentTransformCpt>(nullptr, true)->parent = parent;
    }
    void step() { game->world().m_hookToBoneSystem->update(16); }
    Vector2 position() const { return hooked->getComponent<TransformCpt>()->position; }
    float orientation() const { return hooked->getComponent<TransformCpt>()->orientation; }
    float depth() const { return hooked->getComponent<ViewTransformCpt>()->z; }

    Skinned3DObjectCptGD bodyGD;
    HookToBoneCptGD hookGD;
    std::unique_ptr<GameTestWorld> game;
    // Both stay null until spawn fills them. The world owns the entities, so the fixture never
    // deletes them.
    Entity* parent = nullptr;
    Entity* hooked = nullptr;
};

struct HookCase {
    const char* name;
    const char* bone;
    bool applyRotation;
    bool withBody;
    Vector2 position;
    float orientation;
    float depth;
};

class HookToBoneCases : public HookToBoneTest, public testing::WithParamInterface<HookCase> {};

TEST_P(HookToBoneCases, PlaceTheHookedEntity) {
    const HookCase& c = GetParam();
    // The template is set up before spawn, so the hooked entity carries the case's settings from
    // its creation.
    hookGD.setBoneId(c.bone);
    hookGD.applyRotation = c.applyRotation;
    spawn(c.withBody);
    step();
    EXPECT_NEAR(position().x, c.position.x, 1e-5f);
    EXPECT_NEAR(position().y, c.position.y, 1e-5f);
    EXPECT_FLOAT_EQ(orientation(), c.orientation);
    EXPECT_NEAR(depth(), c.depth, 1e-5f);
}

// With "tip", the matrix translation (3, 4, 0.7) splits into position (3, 4) and depth 0.7, and
// the parent's 30 degrees arrive only when applyRotation is set. Without a bone name the flag has
// no effect: orientation and depth stay 0 although it is true.
INSTANTIATE_TEST_SUITE_P(
    Hooks, HookToBoneCases,
    testing::Values(HookCase{"OnTheBone", "tip", false, true, {3.0f, 4.0f}, 0.0f, 0.7f},
                    HookCase{"OnTheBoneTurnedWithTheParent", "tip", true, true, {3.0f, 4.0f}, 30.0f, 0.7f},
                    HookCase{"NoBoneNameFollowsTheParent", "", true, true, {1.0f, 2.0f}, 0.0f, 0.0f},
                    HookCase{"ParentWithoutBodyLeavesItInPlace", "tip", true, false, {9.0f, 9.0f}, 0.0f, 0.0f}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

TEST_F(HookToBoneTest, TheBoneNameIsKeptWithItsHash) {
    HookToBoneCptGD gd;
    EXPECT_EQ(gd.boneHash, 0u);
    gd.setBoneId("tip");
    EXPECT_EQ(gd.boneHash, HashedName("tip").value);
    EXPECT_EQ(gd.getBoneId(), "tip");
    // Clearing the name must bring the hash back to 0, the same value a new definition has, so
    // that "no bone" has a single form.
    gd.setBoneId("");
    EXPECT_EQ(gd.boneHash, 0u);
}

TEST_F(HookToBoneTest, AParentThatIsGoneIsSkipped) {
    hookGD.setBoneId("tip");
    spawn(true);
    // The link is made first and the parent destroyed afterwards, so the system meets a
    // ParentTransformCpt whose parent has gone. The body was at (3, 4), so an unchanged (9, 9)
    // shows that neither bone nor parent was used.
    game->world().getEntityMgr().destroyEntity(parent, false);
    step();
    EXPECT_EQ(position(), Vector2(9.0f, 9.0f));
}

TEST_F(HookToBoneTest, TheWorldFrameRunsTheHooks) {
    spawn(false);
    // Moving the entity off its spawn point makes sure that a match with the parent comes from the
    // frame itself.
    hooked->getComponent<TransformCpt>()->position = Vector2(5.0f, 5.0f);
    hookGD.setBoneId("");
    parent->addComponent<Skinned3DObjectCpt>(&bodyGD, true);
    // This goes through the whole world frame instead of step, which proves that the hook system
    // is part of it. The parent's position is read after the frame, so the comparison does not
    // depend on the parent standing still.
    game->frame();
    EXPECT_EQ(position(), parent->getComponent<TransformCpt>()->position);
}

} // namespace
