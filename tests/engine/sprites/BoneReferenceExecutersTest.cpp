// The executers of a skinned sprite's references: a plain drawable on one bone, a bundle selected
// by its bone's state value, an assembly whose elements hang on bones, a patch image bent by the
// skeleton and a nested sprite retargeted onto it; and the references each kind leaves inert.

#include "engine/sprites/PlayerFactory.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/ASMRefASMExecuter.h"
#include "engine/sprites/ASMRefAssemblyExecuter.h"
#include "engine/sprites/ASMRefBundleExecuter.h"
#include "engine/sprites/ASMRefPatchDrawableExecuter.h"
#include "engine/sprites/ASMRefPatchSIExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/PatchSI.h"
#include "engine/sprites/PatchSIView.h"

#include "tests/engine/sprites/ProbeDrawable.h"
#include "tests/engine/sprites/SkinnedSpriteBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace SkinnedTest;
using SpriteTest::ProbeDrawable;
using SpriteTest::ProbeView;

namespace {

// The static_cast is unchecked, so it relies on a skinned sprite creating a view of exactly this
// class. The returned pointer owns the view; the tests declare it after the builder, so it is
// destroyed before the sprite it plays.
std::unique_ptr<AnimatedSkinedMeshSpriteView> viewOf(AnimatedSkinedMeshSprite& sprite, PlayerFactory* factory = nullptr) {
    return std::unique_ptr<AnimatedSkinedMeshSpriteView>(
        static_cast<AnimatedSkinedMeshSpriteView*>(sprite.createPlayer(factory)));
}

// Null means that the executer at this index is of another kind, so a non-null result also checks
// which kind the reference was given.
template <class T>
T* executer(AnimatedSkinedMeshSpriteView& view, int32_t i) {
    return dynamic_cast<T*>(view.getReferenceExecuter(i));
}

// Returns null both for an executer of another kind and for a plain executer without a view. The
// second cast is unchecked and holds because the drawables behind these references are probes, or
// are played through a factory that makes probe views.
ProbeView* plainProbe(Sprites::ASMRefExecuter* e) {
    auto* plain = dynamic_cast<Sprites::ASMRefPatchDrawableExecuter*>(e);
    return plain ? static_cast<ProbeView*>(plain->getView()) : nullptr;
}

// A factory that makes a probe view of everything and notes the names it is given.
class ProbeFactory : public PlayerFactory {
public:
    // The duration of -1 makes a probe that does not finish by itself. The caller receives a new
    // object.
    GameElement* createPlayer(Drawable* definition) override { return new ProbeView(definition, -1); }
    // The names stay in the list after they are popped, while depth goes back down. After a view
    // is built, names shows what was announced and a depth of 0 shows that each push had its pop.
    void pushName(const char* name) override { names.push_back(name), ++depth; }
    void popName() override { --depth; }
    void setBounds(const AARectangle&) override {}
    GameElement* adoptPlayer(GameElement* element) override { return element; }
    // The name passed here is dropped, so names holds just what came through pushName.
    GameElement* createWatchedPlayer(const std::string&, Drawable* definition) override { return createPlayer(definition); }
    void onPlayerCreated(const std::string&, GameElement*) override {}

    std::vector<std::string> names;
    int depth = 0;
};

} // namespace

// A missing bone does not switch a plain reference off: it still executes once and paints, but
// with no transform of its own. The second reference, on a real bone, shows that the same skeleton
// does place what it finds.
TEST(PlainReference, ABoneNeverFoundPaintsWithTheIdentity) {
    SpriteBuilder b;
    b.state();
    b.addState(b.root("root", 40, 30, 20), StatePath::turn(1000, 90));
    // Both references share one drawable. Each gets its own view, so the matrices and counters
    // recorded below stay separate.
    ProbeDrawable probe;
    b.ref("nobody", &probe);
    b.ref("root", &probe);
    b.resolve();
    auto view = viewOf(b.sprite);
    view->start();
    view->execute(500);
    Graphic graphic;
    view->paint(&graphic);
    // The identity is compared exactly because no pose enters into it.
    EXPECT_EQ(plainProbe(view->getReferenceExecuter(0))->lastMatrix, Matrix44());
    EXPECT_EQ(plainProbe(view->getReferenceExecuter(0))->executes, 1);
    // Index 3 holds the x translation. The bone has turned by half of its 90 degrees at 500 ms,
    // but turning about its own origin leaves that origin at x = 40.
    EXPECT_NEAR(plainProbe(view->getReferenceExecuter(1))->lastMatrix[3], 40.0f, 1e-4) << "the found bone's place";
}

// A reference with no drawable still gets a plain executer, so indices into the executers stay
// valid, but that executer has no view. Load, start, execute, paint and unload must each pass over
// the null view.
TEST(PlainReference, AReferenceWithoutADrawableIsInert) {
    SpriteBuilder b;
    b.state();
    b.addState(b.root("root", 0, 0, 0), StatePath::still());
    b.ref("", nullptr);
    b.ref("missing", nullptr);
    b.resolve();
    auto view = viewOf(b.sprite);
    view->load();
    view->start();
    EXPECT_EQ(view->execute(16), -1);
    Graphic graphic;
    view->paint(&graphic);
    ASSERT_NE(executer<Sprites::ASMRefPatchDrawableExecuter>(*view, 0), nullptr);
    EXPECT_EQ(executer<Sprites::ASMRefPatchDrawableExecuter>(*view, 1)->getView(), nullptr);
    view->unload();
}

struct BundleStep {
    int64_t dt;
    // Index of the element expected to run and paint in this step, or -1 when none should.
    int32_t shown;
};

// The selection is made by index, from the value the bone's state gives at the current time.
// Elements that are not selected are neither executed nor painted, so their counters stand still.
TEST(BundleReference, TheBonesStateValueSelectsTheElementAndOnlyItRuns) {
    SpriteBuilder b;
    b.state();
    // The state value steps 0, 1, 2, then 7 (no such element), 100 ms apart.
    b.addState(b.root("lamp", 0, 0, 0), StatePath::values(100, {0, 1, 2, 7}));
    ProbeDrawable looks[3];
    DrawableBundle bundle;
    // The elements all get the same name hash of 0, which does no harm here because the bone's
    // value picks them by index.
    for (ProbeDrawable& look : looks) bundle.addElement(0, &look);
    b.ref("lamp", &bundle);
    b.resolve();
    // The reference has one child for each bundle element after resolving; the executer's children
    // used below follow the same indices.
    ASSERT_EQ(b.sprite.getReference(0)->getChildCount(), 3);
    auto view = viewOf(b.sprite);
    auto* e = executer<Sprites::ASMRefBundleExecuter>(*view, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getSelected(), 0);
    view->start();
    Graphic graphic;
    // The times add up to 50, 150, 250 and 350 ms, each in the middle of a 100 ms step, so the
    // values read are 0, 1, 2 and 7 and no check falls on a boundary.
    const BundleStep steps[] = {{50, 0}, {100, 1}, {100, 2}, {100, -1}};
    int expectedExecutes[3] = {0, 0, 0}, expectedPaints[3] = {0, 0, 0};
    for (const BundleStep& step : steps) {
        view->execute(step.dt);
        view->paint(&graphic);
        // The expected counts are carried from step to step, so the loop below also catches an
        // element that goes on running after another has been selected.
        if (step.shown >= 0) ++expectedExecutes[step.shown], ++expectedPaints[step.shown];
        for (int k = 0; k < 3; ++k) {
            const ProbeView* p = plainProbe(e->getChild(k));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->executes, expectedExecutes[k]) << "element " << k << " after showing " << step.shown;
            EXPECT_EQ(p->paints, expectedPaints[k]) << "element " << k << " after showing " << step.shown;
        }
    }
    // The selection keeps the bone's raw value even when no child has that index, so it must be
    // checked against the child count before it is used as an index.
    EXPECT_EQ(e->getSelected(), 7);
}

// With no bone there is no value to read, so the selection stays at its initial 0. Element 0 is
// still painted but not executed, unlike a plain reference, which executes without its bone.
TEST(BundleReference, WithoutItsBoneTheLastSelectedElementStaysAndNothingRuns) {
    SpriteBuilder b;
    b.state();
    b.addState(b.root("root", 0, 0, 0), StatePath::still());
    ProbeDrawable looks[2];
    DrawableBundle bundle;
    for (ProbeDrawable& look : looks) bundle.addElement(0, &look);
    b.ref("lamp", &bundle);
    b.resolve();
    auto view = viewOf(b.sprite);
    view->start();
    view->execute(16);
    Graphic graphic;
    view->paint(&graphic);
    auto* e = executer<Sprites::ASMRefBundleExecuter>(*view, 0);
    EXPECT_EQ(plainProbe(e->getChild(0))->executes, 0);
    EXPECT_EQ(plainProbe(e->getChild(0))->paints, 1);
    EXPECT_EQ(plainProbe(e->getChild(1))->paints, 0);
}

// An element's bone is looked up by the element's own name. Without a name it takes the bone of
// the reference, and with a name that matches nothing it has no bone and is placed by its own x
// and alpha alone.
TEST(AssemblyReference, AnElementWithoutNameFollowsTheReferencesBoneAndAnotherKeepsItsPlace) {
    SpriteBuilder b;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    b.child(root, "arm", 30, 0, 0);
    // Gives the still state to the root and to the arm below it, so the arm's x stays at its rest
    // value of 30.
    b.addStateToAll(root, StatePath::still());
    ProbeDrawable box;
    ImagesAssembly assembly;
    ImagesAssembly::AssemblyElement onBone;
    ImagesAssembly::AssemblyElement unfound;
    unfound.name = "nobody";
    unfound.x = 7.0f;
    unfound.alpha = 0.5f;
    assembly.addElement(std::move(onBone), &box);
    assembly.addElement(std::move(unfound), &box);
    assembly.resolveReferences();
    b.ref("arm", &assembly);
    b.resolve();
    auto view = viewOf(b.sprite);
    auto* e = executer<Sprites::ASMRefAssemblyExecuter>(*view, 0);
    ASSERT_NE(e, nullptr);
    // The pointers are compared: the element must hang on the bone this very view animates, not on
    // an equal one elsewhere.
    EXPECT_EQ(e->getElementBone(0), view->findBone("arm"));
    EXPECT_EQ(e->getElementBone(1), nullptr);
    view->start();
    view->execute(16);
    Graphic graphic;
    view->paint(&graphic);
    const auto* first = static_cast<ProbeView*>(e->getElementView(0));
    const auto* second = static_cast<ProbeView*>(e->getElementView(1));
    EXPECT_NEAR(first->lastMatrix[3], 30.0f, 1e-4);
    EXPECT_FLOAT_EQ(first->lastAlpha, 1.0f);
    // An element without a bone does not fall back to the reference's bone: if it did, the arm's
    // 30 would be added and x would be 37.
    EXPECT_NEAR(second->lastMatrix[3], 7.0f, 1e-4);
    EXPECT_FLOAT_EQ(second->lastAlpha, 0.5f);
    EXPECT_EQ(first->executes, 1);
}

namespace {

// A square patch of 2 x 2 divisions whose four corners follow the bone "corner", which runs along
// +x from texel (256, 128); anchor (240, 112), scale 8: its rest frame is a move to (128, 128).
struct CornerPatch {
    CornerPatch() {
        auto bone = std::make_unique<Sprites::PatchSIBone>();
        bone->startX = 256, bone->startY = 128, bone->endX = 264, bone->endY = 128;
        bone->name = "corner";
        image.addBone(std::move(bone));
        image.setAnchor(240, 112);
        // The rest position follows from the bone's start, the anchor and the scale: (256 - 240) *
        // 8 = 128 in x and (128 - 112) * 8 = 128 in y.
        image.setScale(8, 8);
        const float xs[2] = {240, 256}, ys[2] = {112, 128};
        int32_t c[4];
        // The corners go row by row: (240, 112), (256, 112), (240, 128) and (256, 128), which get
        // the numbers 1 to 4.
        for (int i = 0; i < 4; ++i) c[i] = point(xs[i % 2], ys[i / 2]);
        // The sides are top, right, bottom and left, each running towards larger x or y. They are
        // made in this order and added to the quad in this order; each one also adds two control
        // points, so the patch ends with twelve.
        const int32_t s0 = line(c[0], c[1]), s1 = line(c[1], c[3]), s2 = line(c[2], c[3]), s3 = line(c[0], c[2]);
        auto quad = std::make_unique<Sprites::PatchSIQuad>();
        quad->sideNums = {s0, s1, s2, s3};
        image.addQuad(std::move(quad));
        // Comes last, because the sides name the quad by number before it exists, and everything a
        // number refers to must have been added by now.
        image.resolveReferences();
    }
    // Numbers start at 1, so the count after adding is the number of the new point. bone1Num = 1
    // ties each point to the first bone, "corner", which makes the whole patch move with it.
    int32_t point(float x, float y) {
        auto p = std::make_unique<Sprites::PatchSIControlPoint>();
        p->x = x, p->y = y, p->bone1Num = 1;
        image.addControlPoint(std::move(p));
        return image.getControlPointCount();
    }
    // Places the inner control points at one and two thirds of the way, which keeps the side
    // straight. From (240, 112) to (256, 112) they lie at x = 245.33 and 250.67.
    int32_t line(int32_t a, int32_t b) {
        // Numbers start at 1 and indices at 0, hence the - 1. The two corners must stay valid
        // while point() adds more points below.
        const Sprites::PatchSIControlPoint& pa = *image.getControlPoint(a - 1);
        const Sprites::PatchSIControlPoint& pb = *image.getControlPoint(b - 1);
        const int32_t p1 = point(pa.x + (pb.x - pa.x) / 3.0f, pa.y + (pb.y - pa.y) / 3.0f);
        const int32_t p2 = point(pa.x + 2.0f * (pb.x - pa.x) / 3.0f, pa.y + 2.0f * (pb.y - pa.y) / 3.0f);
        auto s = std::make_unique<Sprites::PatchSISide>();
        s->nbDivisions = 2;
        s->pointNums = {a, p1, p2, b};
        // The side borders quad 1, the one quad of this patch; the 0 leaves the place of a second
        // neighbour empty.
        s->quadNums = {1, 0};
        image.addSide(std::move(s));
        return image.getSideCount();
    }
    PatchSI image;
};

} // namespace

struct PatchCase {
    const char* name;
    // In the scaled units of the rest frame, so 128 puts the skeleton's bone exactly where the
    // patch's own bone rests.
    float boneX;
    float shift; // how far every vertex moves along x
};

class PatchReference : public ::testing::TestWithParam<PatchCase> {};

// The reference is called "flag", which matches no bone, yet the mesh moves: the patch's own bones
// are matched by name with those of the skeleton. A skeleton bone at 138 instead of 128 shifts
// each vertex by 10.
TEST_P(PatchReference, TheMeshFollowsTheSkeletonBoneOfTheSameName) {
    CornerPatch patch;
    SpriteBuilder b;
    b.state();
    b.addState(b.root("corner", GetParam().boneX, 128, 0), StatePath::still());
    b.ref("flag", &patch.image);
    b.resolve();
    auto view = viewOf(b.sprite);
    auto* e = executer<Sprites::ASMRefPatchSIExecuter>(*view, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->getPatchView(), nullptr);
    view->start();
    view->execute(16); // before the load: the image is left alone
    EXPECT_FALSE(e->getPatchView()->isLoaded());
    view->load();
    // Copied, so that the execute below cannot change the values it is compared with.
    const std::vector<float> rest = e->getPatchView()->getVertices();
    ASSERT_FALSE(rest.empty());
    view->execute(16);
    const std::vector<float>& now = e->getPatchView()->getVertices();
    ASSERT_EQ(now.size(), rest.size());
    // Each vertex takes kVertexFloats floats, of which the first two are x and y; the others are
    // not compared.
    for (size_t i = 0; i < rest.size(); i += PatchSIView::kVertexFloats) {
        EXPECT_NEAR(now[i], rest[i] + GetParam().shift, 1e-3) << "vertex " << i / PatchSIView::kVertexFloats;
        EXPECT_NEAR(now[i + 1], rest[i + 1], 1e-3) << "vertex " << i / PatchSIView::kVertexFloats;
    }
    view->unload();
}

INSTANTIATE_TEST_SUITE_P(PatchBones, PatchReference,
                         ::testing::Values(PatchCase{"AtItsRestFrameUndeformed", 128, 0},
                                           PatchCase{"MovedTenAlongX", 138, 10}),
                         [](const ::testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

namespace {

// The outer skeleton: "root" at (100, 0), its child "arm" at (10, 0) turning 90 degrees over a
// second. The nested one has the same names and its arm moves 5 units along its own y over a second.
struct Nested {
    Nested() {
        inner.state();
        Sprites::AnimatedBone& innerRoot = inner.root("root", 0, 0, 0);
        // The place and angle are far off on purpose: the arm's pose must come from the outer
        // skeleton, and any trace of 999 or 45 degrees would upset the expected matrix.
        Sprites::AnimatedBone& innerArm = inner.child(innerRoot, "arm", 999, 999, 45);
        inner.addState(innerRoot, StatePath::still());
        inner.addState(innerArm, StatePath::move(1000, 0, 5, 0));
        // The outer skeleton has no bone of this name, which causes the message the first nested
        // test looks for.
        inner.child(innerArm, "hand", 1, 0, 0);
        inner.addState(*innerArm.getChild(0), StatePath::still());
        inner.ref("arm", &probe);
        inner.resolve();

        outer.state();
        Sprites::AnimatedBone& root = outer.root("root", 100, 0, 0);
        Sprites::AnimatedBone& arm = outer.child(root, "arm", 10, 0, 0);
        outer.addState(root, StatePath::still());
        outer.addState(arm, StatePath::turn(1000, 90));
        // The nested sprite hangs on the outer root, while its probe hangs on the arm. The probe
        // reaches the outer arm through the matching of bone names, not through the bone of this
        // reference.
        outer.ref("root", &inner.sprite);
        outer.resolve();
    }
    // Members are destroyed in reverse order, so the outer sprite goes before the inner one it
    // refers to, and both go before the probe.
    ProbeDrawable probe;
    SpriteBuilder inner, outer;
};

} // namespace

// A nested bone takes the world pose of the outer bone with its name and then applies the movement
// of its own state. Bones without a counterpart are reported while the view is being created, so
// the capture surrounds that call.
TEST(NestedReference, FollowsTheOuterPosesWithItsOwnLocalAnimationOnTop) {
    Nested n;
    testing::internal::CaptureStdout();
    auto view = viewOf(n.outer.sprite);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"hand\""), std::string::npos) << "the bone without counterpart is named: " << out;
    auto* e = executer<Sprites::ASMRefASMExecuter>(*view, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->getNestedView(), nullptr);
    view->start();
    view->execute(500);
    Graphic graphic;
    view->paint(&graphic);
    const Matrix44 outerArm = view->findBone("arm")->getWorldMatrix();
    // At 500 ms the inner arm has made half of its 5 units along y. Multiplying on the right
    // applies that move in the axes of the turned outer arm.
    const Matrix44 expected = outerArm * Matrix44::makeTranslation(Vector3(0.0f, 2.5f, 0.0f));
    const ProbeView* p = plainProbe(e->getNestedView()->getReferenceExecuter(0));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p->lastMatrix[i], expected[i], 1e-3) << "element " << i;
    // The outer arm lies at x = 100 + 10 = 110 and has turned by 45 degrees. Its y axis then
    // points to (-0.707, 0.707), so the 2.5 units end at about (108.23, 1.77).
    EXPECT_NEAR(p->lastMatrix[3], 110.0f - 2.5f * std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(p->lastMatrix[7], 2.5f * std::sqrt(0.5f), 1e-3);
    EXPECT_EQ(p->executes, 1);
}

// Stopping the nested view freezes its bones and hides it, but its references are still executed
// once for each execute of the outer view.
TEST(NestedReference, AStoppedNestedViewRunsItsReferencesButNotItsBonesAndPaintsNothing) {
    Nested n;
    testing::internal::CaptureStdout();
    auto view = viewOf(n.outer.sprite);
    testing::internal::GetCapturedStdout();
    view->start();
    auto* e = executer<Sprites::ASMRefASMExecuter>(*view, 0);
    // Comes after the outer start, so that the stop is the last call the nested view gets before
    // executing.
    e->getNestedView()->stop();
    view->execute(500);
    Graphic graphic;
    view->paint(&graphic);
    const ProbeView* p = plainProbe(e->getNestedView()->getReferenceExecuter(0));
    EXPECT_EQ(p->executes, 1);
    EXPECT_EQ(p->paints, 0);
    EXPECT_EQ(e->getNestedView()->findBone("arm")->getStateExecuter(0)->getTime(), 0);
}

// The factory returns probe views for everything, so the patch and nested executers cannot use
// what they get. They report it, keep a null view and stay in place, while the plain reference
// accepts any view.
TEST(FactoryReference, ViewsOfAnotherClassLeaveThePatchAndNestedReferencesInert) {
    CornerPatch patch;
    Nested n;
    SpriteBuilder b;
    b.state();
    b.addState(b.root("root", 0, 0, 0), StatePath::still());
    // This reference is given a name of its own, separate from its bone "flag". It is the one name
    // the factory is expected to receive.
    b.ref("flag", &patch.image).name = "flagName";
    b.ref("root", &n.inner.sprite);
    ProbeDrawable plain;
    b.ref("root", &plain);
    b.resolve();
    ProbeFactory factory;
    testing::internal::CaptureStdout();
    auto view = viewOf(b.sprite, &factory);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not a patch view"), std::string::npos) << out;
    EXPECT_NE(out.find("not a skinned sprite view"), std::string::npos) << out;
    EXPECT_EQ(factory.names, (std::vector<std::string>{"flagName"}));
    EXPECT_EQ(factory.depth, 0);
    ASSERT_NE(executer<Sprites::ASMRefPatchSIExecuter>(*view, 0), nullptr);
    EXPECT_EQ(executer<Sprites::ASMRefPatchSIExecuter>(*view, 0)->getPatchView(), nullptr);
    EXPECT_EQ(executer<Sprites::ASMRefASMExecuter>(*view, 1)->getNestedView(), nullptr);
    view->load();
    view->start();
    EXPECT_EQ(view->execute(16), -1);
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(plainProbe(view->getReferenceExecuter(2))->paints, 1) << "the factory's view of a plain drawable is used";
    view->unload();
}
