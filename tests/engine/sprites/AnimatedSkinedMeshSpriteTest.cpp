// Skinned sprites and their views: reading from the repository, the data that resolving refuses,
// the view's life cycle, painting order, setState, findBone and the bundle children of references.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/ASMRefPatchDrawableExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/DrawableRepository.h"

#include "tests/engine/sprites/ProbeDrawable.h"
#include "tests/engine/sprites/SkinnedSpriteBuilder.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace SkinnedTest;
using SpriteTest::ProbeDrawable;
using SpriteTest::ProbeView;

namespace {

// Views that note their number in a shared list when painted.
std::vector<int>* g_paintOrder = nullptr;

class OrderView : public View {
public:
    explicit OrderView(int id) : m_id(id) {}
    // The null check lets a view be painted outside the ordering test without recording anything.
    void paint(Graphic*) override {
        if (g_paintOrder) g_paintOrder->push_back(m_id);
    }

private:
    int m_id;
};

class OrderDrawable : public Drawable {
public:
    explicit OrderDrawable(int id) : m_id(id) {}
    GameElement* createPlayer(PlayerFactory*) override { return new OrderView(m_id); }

private:
    int m_id;
};

// The caller owns the view that createPlayer makes. The cast is unchecked and holds because a
// skinned sprite creates this view type. Callers declare the sprite before the view, so the view
// is destroyed first.
std::unique_ptr<AnimatedSkinedMeshSpriteView> viewOf(AnimatedSkinedMeshSprite& sprite) {
    return std::unique_ptr<AnimatedSkinedMeshSpriteView>(
        static_cast<AnimatedSkinedMeshSpriteView*>(sprite.createPlayer(nullptr)));
}

// Gives null when the reference has another kind of executer, such as one for a bundle. The inner
// cast is unchecked, so this may be used only for references to a ProbeDrawable.
ProbeView* probeOf(AnimatedSkinedMeshSpriteView& view, int32_t ref) {
    auto* plain = dynamic_cast<Sprites::ASMRefPatchDrawableExecuter*>(view.getReferenceExecuter(ref));
    return plain ? static_cast<ProbeView*>(plain->getView()) : nullptr;
}

// One bone "body" at (10, 0) with two states: at rest, and moved to x 50; one probe on it.
struct TwoStates {
    // Builds both states before the bone's, because each bone needs at least as many states as the
    // sprite. The reference is attached to the bone by name, and resolve comes last, once
    // everything it links is in place.
    TwoStates() {
        b.state();
        b.state();
        Sprites::AnimatedBone& root = b.root("body", 10, 0, 0);
        b.addState(root, StatePath::still());
        b.addState(root, StatePath::move(1000, 40, 0, 0));
        // Replaces the moving path by one that holds an offset of 40 from time 0 on. The bone then
        // stands at 10 + 40 = 50 as soon as state 1 is entered, so a test can see the switch
        // without executing any time.
        root.getState(1)->setPath(StatePath{StatePath::kPoints, {StatePath::at(0, 40, 0, 0), StatePath::at(1000, 40, 0, 0)}}.make());
        b.ref("body", &probe);
        b.resolve();
    }
    // Declared before the builder, so it is destroyed after the sprite that refers to it.
    ProbeDrawable probe;
    SpriteBuilder b;
};

} // namespace

// ---- the view ----------------------------------------------------------------------------------

TEST(SkinnedView, NeverStartedOrStoppedPaintsNothingAndReportsFinished) {
    // A view plays only between start and stop. Outside that span execute returns 0 and neither
    // executes nor paints the references; while playing it returns -1.
    TwoStates t;
    auto view = viewOf(t.b.sprite);
    Graphic graphic;
    EXPECT_EQ(view->execute(16), 0);
    view->paint(&graphic);
    EXPECT_EQ(probeOf(*view, 0)->paints, 0);
    // Execution is checked along with painting: a view that has not been started must not advance
    // its references unseen.
    EXPECT_EQ(probeOf(*view, 0)->executes, 0);

    view->start();
    EXPECT_FALSE(view->isStopped()) << "a playing sprite does not read as stopped";
    EXPECT_FALSE(view->isFinished());
    EXPECT_EQ(view->execute(16), -1);
    view->paint(&graphic);
    EXPECT_EQ(probeOf(*view, 0)->paints, 1);

    view->stop();
    EXPECT_TRUE(view->isStopped());
    EXPECT_EQ(view->execute(16), 0);
    view->paint(&graphic);
    // The count stays at 1: the paint after stop did not reach the probe.
    EXPECT_EQ(probeOf(*view, 0)->paints, 1);
}

// The list order c, a, b differs from both the name order and the numbering of the drawables, so
// the expected 2, 0, 1 can come only from the order in which the references were added.
TEST(SkinnedView, ReferencesPaintInListOrder) {
    SpriteBuilder b;
    b.state();
    b.addState(b.root("root", 0, 0, 0), StatePath::still());
    OrderDrawable d0(0), d1(1), d2(2);
    b.ref("c", &d2);
    b.ref("a", &d0);
    b.ref("b", &d1);
    b.resolve();
    auto view = viewOf(b.sprite);
    std::vector<int> order;
    // Points at a local vector and is therefore set back to null before the test ends; a later
    // paint would otherwise write to a vector that is gone.
    g_paintOrder = &order;
    view->start();
    view->execute(16);
    Graphic graphic;
    view->paint(&graphic);
    g_paintOrder = nullptr;
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

// setState has to recompute the bones and hand the new matrices to the references itself. If that
// waited for the next execute, the paint right after it would still show the old pose at x 10.
TEST(SkinnedView, SetStateSwitchesAtOnceAndReferencesSeeTheNewPoseBeforeThePaint) {
    TwoStates t;
    auto view = viewOf(t.b.sprite);
    view->start();
    view->execute(100);
    Graphic graphic;
    view->paint(&graphic);
    // Element 3 is the x translation: the rest pose at 10, since state 0 adds nothing.
    EXPECT_NEAR(probeOf(*view, 0)->lastMatrix[3], 10.0f, 1e-4);

    view->setState(1);
    EXPECT_EQ(view->getState(), 1);
    view->paint(&graphic);
    EXPECT_NEAR(probeOf(*view, 0)->lastMatrix[3], 50.0f, 1e-4) << "no execute in between";
}

// The two effects of setState are told apart here. The bone's time stays at 300, so no state was
// entered again, yet its matrix is rebuilt.
TEST(SkinnedView, SetStateToTheRootsStateChangesNoBoneButRecomputesPoses) {
    TwoStates t;
    auto view = viewOf(t.b.sprite);
    view->start();
    view->execute(300);
    Sprites::AnimatedBoneExecuter* body = view->findBone("body");
    ASSERT_NE(body, nullptr);
    // Spoils the matrix on purpose. The correct values can come back only if setState recomputes
    // them, and a mere early return for an unchanged state would leave the zeros.
    body->setWorldMatrix(Matrix44::zero());
    view->setState(0);
    EXPECT_EQ(body->getCurrentState(), 0);
    EXPECT_EQ(body->getStateExecuter(0)->getTime(), 300) << "not restarted";
    EXPECT_NEAR(body->getWorldMatrix()[3], 10.0f, 1e-4) << "pose recomputed";
    EXPECT_NEAR(body->getWorldMatrix()[0], 1.0f, 1e-4);
}

// Bones are numbered depth first: root 0, left 1, the x below left 2, the x below root 3. The
// search takes the first match in that order, so the deeper bone wins although the other is closer
// to the root; a search level by level would find the shallow one.
TEST(SkinnedView, FindBoneGivesTheFirstOfASharedNameInPreOrder) {
    SpriteBuilder b;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    Sprites::AnimatedBone& left = b.child(root, "left", 1, 0, 0);
    Sprites::AnimatedBone& deep = b.child(left, "x", 2, 0, 0);
    Sprites::AnimatedBone& shallow = b.child(root, "x", 3, 0, 0);
    b.addStateToAll(root, StatePath::still());
    b.resolve();
    auto view = viewOf(b.sprite);
    ASSERT_NE(view->findBone("x"), nullptr);
    EXPECT_EQ(view->findBone("x")->getBone(), &deep);
    EXPECT_NE(view->findBone("x")->getBone(), &shallow);
    EXPECT_EQ(view->findBone("root")->getBone(), &root);
    EXPECT_EQ(view->findBone("X"), nullptr) << "names compare exactly";
    // The start of a name is not a match either.
    EXPECT_EQ(view->findBone("le"), nullptr);
    EXPECT_EQ(b.sprite.getBoneCount(), 4);
    EXPECT_EQ(b.sprite.getBone(1), &left);
    EXPECT_EQ(b.sprite.getBone(2), &deep);
}

// ---- read from the repository ------------------------------------------------------------------

class SkinnedRepository : public SpriteTest::ResourceRoot {
protected:
    // Writes the drawables into an XML file, loads it and returns the named sprite, or null when
    // the drawable is absent or of another type. Standard output is captured around the loading,
    // because problems found while resolving are reported there, and it is kept in m_out for the
    // tests. The repository stays in the fixture, so the pointer remains usable until the next
    // read replaces it.
    AnimatedSkinedMeshSprite* read(const std::string& drawables, const char* name = "skel") {
        write("gfx/sprites.xml", "<DrawableRep><drawables>" + drawables + "</drawables></DrawableRep>");
        testing::internal::CaptureStdout();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_out = testing::internal::GetCapturedStdout();
        return dynamic_cast<AnimatedSkinedMeshSprite*>(m_repository->getDrawable(m_repository->findIndex(djb2Hash(name))));
    }
    std::unique_ptr<DrawableRepository> m_repository;
    std::string m_out;
};

// One bone state with two points, at 0 and 1000 ms, turning to 90 degrees; the times give the
// state its duration of 1000.
constexpr const char* kBoneState =
    R"(<ELEMENT><TRANSFORMER_AFFINE_TRANSLATE_XY __type__="Kesto::AffineTranslateXY"><PATH><points>)"
    R"(<ELEMENT time="0"/><ELEMENT time="1000" angleZ="90"/></points></PATH></TRANSFORMER_AFFINE_TRANSLATE_XY></ELEMENT>)";

// Reads a sprite with nearly every key set, then checks both the raw values and what resolving
// derives from them: successors, indices, drawables behind references, bundle children, bone
// parents and path durations.
TEST_F(SkinnedRepository, KeysAreReadAndResolved) {
    const std::string state = kBoneState;
    AnimatedSkinedMeshSprite* sprite = read(R"(
        <ELEMENT name="dot" __type__="Kesto::SubImage" original="a_png" clipWidth="4" clipHeight="4"/>
        <ELEMENT name="dot2" __type__="Kesto::SubImage" original="a_png" clipWidth="4" clipHeight="4"/>
        <ELEMENT name="looks" __type__="Kesto::DrawableBundle"><elements>
            <ELEMENT ref="dot" name="a"/><ELEMENT ref="dot2" name="b"/><ELEMENT ref="dot" name="c"/></elements></ELEMENT>
        <ELEMENT name="skel" __type__="Kesto::AnimatedSkinedMeshSprite">
            <states>
                <ELEMENT loop="true" lastSameAsFirst="true"/>
                <ELEMENT nextState="0" changeStateDuration="250" executeCurrentStateDuringTransition="true" executeNextStateDuringTransition="true"/>
            </states>
            <sprites><ELEMENT drawable="dot" name="first"/><ELEMENT drawable="looks"/><ELEMENT drawable="missing"/></sprites>
            <BONE __type__="Kesto::Sprites::AnimatedBone" name="body" length="3" initialPoseX="5" initialPoseY="6" initialPoseAngleZ="90" initialPoseScaleX="2" initialPoseScaleY="3">
                <states>)" + state + state + R"(</states>
                <children><ELEMENT name="arm"><states>)" +
                                            state + state + R"(
                    <ELEMENT><TRANSFORMERS><ELEMENT __type__="Kesto::AlphaFader"/></TRANSFORMERS></ELEMENT></states></ELEMENT></children>
            </BONE>
        </ELEMENT>)");
    ASSERT_NE(sprite, nullptr) << m_out;
    // The sprite has an unknown drawable and a child bone with a surplus state, and neither is a
    // reason to refuse it.
    EXPECT_FALSE(sprite->isRefused()) << sprite->getRefusal();
    ASSERT_EQ(sprite->getStateCount(), 2);
    EXPECT_TRUE(sprite->getState(0)->loop);
    EXPECT_TRUE(sprite->getState(0)->lastSameAsFirst);
    EXPECT_EQ(sprite->getState(0)->nextState, -1) << "no successor when the key is absent";
    EXPECT_EQ(sprite->getState(0)->getNext(), nullptr);
    // nextState="0" is a valid index and must be told apart from the absent key, which reads as -1
    // and gives a null successor.
    EXPECT_EQ(sprite->getState(1)->getNext(), sprite->getState(0));
    EXPECT_EQ(sprite->getState(1)->changeStateDuration, 250);
    EXPECT_TRUE(sprite->getState(1)->executeCurrentStateDuringTransition);
    EXPECT_TRUE(sprite->getState(1)->executeNextStateDuringTransition);
    EXPECT_EQ(sprite->getState(1)->getIndex(), 1);

    ASSERT_EQ(sprite->getReferenceCount(), 3);
    EXPECT_EQ(sprite->getReference(0)->name, "first");
    EXPECT_EQ(sprite->getReference(0)->getDrawable()->getName(), "dot");
    EXPECT_EQ(sprite->getReference(0)->getChildCount(), 0);
    // The bundle uses "dot" twice and still gives three children: they follow the elements, not
    // the distinct drawables.
    EXPECT_EQ(sprite->getReference(1)->getChildCount(), 3) << "one child per bundle element";
    EXPECT_EQ(sprite->getReference(1)->getChild(1)->getDrawable()->getName(), "dot2");
    // The child was made from a bundle element while resolving, so it holds its drawable directly
    // and has no name to look up.
    EXPECT_EQ(sprite->getReference(1)->getChild(1)->drawable, "");
    // An unknown name leaves the reference in the list with a null drawable, so the indices of the
    // others do not shift; the name is reported on output.
    EXPECT_EQ(sprite->getReference(2)->getDrawable(), nullptr);
    EXPECT_NE(m_out.find("\"missing\""), std::string::npos) << m_out;

    Sprites::AnimatedBone* body = sprite->getRootBone();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->name, "body");
    EXPECT_FLOAT_EQ(body->length, 3.0f);
    EXPECT_NEAR(body->getPoseMatrix()[3], 5.0f, 1e-5);
    EXPECT_NEAR(body->getPoseMatrix()[7], 6.0f, 1e-5);
    // Elements 3 and 7 are the translation. For the rest, scaling comes before turning: the x axis
    // of length 2 turns by 90 to (0, 2), which puts 2 in element 4, and the y axis of length 3
    // turns to (-3, 0), which puts -3 in element 1.
    EXPECT_NEAR(body->getPoseMatrix()[4], 2.0f, 1e-5) << "turned by 90 and scaled by 2 on x";
    EXPECT_NEAR(body->getPoseMatrix()[1], -3.0f, 1e-5);
    ASSERT_EQ(body->getChildCount(), 1);
    EXPECT_EQ(body->getChild(0)->getParent(), body);
    // Three states against the sprite's two: a bone may have more states than the sprite, but not
    // fewer.
    EXPECT_EQ(body->getChild(0)->getStateCount(), 3);
    EXPECT_EQ(body->getChild(0)->getState(2)->getTransformerCount(), 1);
    // Transformers alone give a state no length; its duration comes from the path, so without one
    // it is 0.
    EXPECT_EQ(body->getChild(0)->getState(2)->getDuration(), 0) << "no path";
    EXPECT_EQ(body->getState(1)->getDuration(), 1000);
    // Bone states are tied to sprite states by index, which is why a bone may not run short of
    // them.
    EXPECT_EQ(body->getState(1)->getSpriteState(), sprite->getState(1));
    EXPECT_EQ(sprite->getBoneCount(), 2);

    GameElement* view = createDrawableView(djb2Hash("skel"), nullptr);
    ASSERT_NE(dynamic_cast<AnimatedSkinedMeshSpriteView*>(view), nullptr);
    delete view;
    // createView gives null for this type; its views come from createPlayer.
    EXPECT_EQ(sprite->createView(nullptr), nullptr);
}

// Each case supplies XML for the states and for the root bone, with the text expected in the
// report. The surrounding sprite is the same for all, so the refusal comes from the part that the
// case changes.
struct BadSprite {
    const char* name;
    std::string states;
    std::string bone;
    const char* message;
};

class SkinnedRefused : public SkinnedRepository, public ::testing::WithParamInterface<BadSprite> {};

// A refused sprite still yields a view, so callers need no special handling for it. The view must
// accept the whole life cycle without touching the incomplete bone data, and it looks finished
// from the start.
TEST_P(SkinnedRefused, IsRefusedWithAMessageAndItsViewIsInert) {
    const BadSprite& c = GetParam();
    AnimatedSkinedMeshSprite* sprite = read(R"(<ELEMENT name="dot" __type__="Kesto::SubImage" original="a_png"/>
        <ELEMENT name="skel" __type__="Kesto::AnimatedSkinedMeshSprite"><states>)" +
                                            c.states +
                                            R"(</states><sprites><ELEMENT drawable="dot"/></sprites>)" + c.bone +
                                            "</ELEMENT>");
    ASSERT_NE(sprite, nullptr) << m_out;
    EXPECT_TRUE(sprite->isRefused());
    EXPECT_NE(m_out.find(c.message), std::string::npos) << m_out;
    // The report has to name the sprite as well, so that the faulty entry can be found in the
    // data.
    EXPECT_NE(m_out.find("\"skel\""), std::string::npos) << m_out;
    std::unique_ptr<GameElement> view(sprite->createPlayer(nullptr));
    ASSERT_NE(view, nullptr);
    view->load();
    view->start();
    // 0 even after start, where a playable sprite would give -1.
    EXPECT_EQ(view->execute(16), 0);
    Graphic graphic;
    view->paint(&graphic);
    // The request is ignored and the state stays 0, also in the cases where the sprite does have a
    // second state.
    view->setState(1);
    EXPECT_EQ(view->getState(), 0);
    view->unload();
}

// A complete bone with one state. It is valid for a sprite with one state, which leaves nextState
// as the only error in the first two cases, and one state short for a sprite with two.
const std::string kOneState = std::string("<BONE __type__=\"Kesto::Sprites::AnimatedBone\" name=\"b\"><states>") +
                              kBoneState + "</states></BONE>";

// With one state the only valid successor is 0, so 1 is the first index out of range and 7 lies
// well beyond it. A missing bone key and an explicit null type end in the same message. The last
// case has a sound root and a faulty child, so the check must go down the hierarchy rather than
// stop at the root.
INSTANTIATE_TEST_SUITE_P(
    SkinnedData, SkinnedRefused,
    ::testing::Values(BadSprite{"NextStateAtTheCount", "<ELEMENT nextState=\"1\"/>", kOneState, "next state 1 of 1"},
                      BadSprite{"NextStatePastTheCount", "<ELEMENT nextState=\"7\"/>", kOneState, "next state 7"},
                      BadSprite{"NoRootBone", "<ELEMENT/>", "", "no root bone"},
                      BadSprite{"NullRootBone", "<ELEMENT/>", "<BONE __type__=\"null\"/>", "no root bone"},
                      BadSprite{"BoneWithFewerStates", "<ELEMENT/><ELEMENT/>", kOneState, "has 1 states of 2"},
                      BadSprite{"ChildWithNoState", "<ELEMENT/>",
                                std::string("<BONE __type__=\"Kesto::Sprites::AnimatedBone\" name=\"b\"><states>") +
                                    kBoneState + "</states><children><ELEMENT name=\"c\"/></children></BONE>",
                                "bone \"c\" has 0 states"}),
    [](const ::testing::TestParamInfo<BadSprite>& info) { return std::string(info.param.name); });

// Two loops in one file: "skel" refers to itself directly, and again by way of "other". Such a
// sprite would need a view inside a view without end, so the reference that closes the loop is cut
// and reported. The sprite itself is not refused.
TEST_F(SkinnedRepository, AReferenceLeadingBackToItsSpriteIsDropped) {
    AnimatedSkinedMeshSprite* sprite = read(std::string(R"(
        <ELEMENT name="skel" __type__="Kesto::AnimatedSkinedMeshSprite"><states><ELEMENT/></states>
            <sprites><ELEMENT drawable="skel"/><ELEMENT drawable="other"/></sprites>)") +
                                            kOneState + R"(</ELEMENT>
        <ELEMENT name="other" __type__="Kesto::AnimatedSkinedMeshSprite"><states><ELEMENT/></states>
            <sprites><ELEMENT drawable="skel"/></sprites>)" +
                                            kOneState + "</ELEMENT>");
    ASSERT_NE(sprite, nullptr) << m_out;
    EXPECT_EQ(sprite->getReference(0)->getDrawable(), nullptr);
    EXPECT_NE(m_out.find("leads back"), std::string::npos) << m_out;
    std::unique_ptr<GameElement> view(sprite->createPlayer(nullptr));
    view->start();
    // -1 shows that the view really plays; a refused sprite would have returned 0.
    EXPECT_EQ(view->execute(16), -1);
}

// The __type__ names in the XML are matched against this set by hash, so a class absent from it
// could not be created from a file.
TEST(SkinnedClasses, TheFiveClassesAreInTheDrawableClassSet) {
    const ClassesSet& set = getDrawableClassesSet();
    for (const char* name : {"Kesto::AnimatedSkinedMeshSprite", "Kesto::Sprites::AnimatedBone",
                             "Kesto::Sprites::AnimatedBoneState", "Kesto::Sprites::ASMRef", "Kesto::Sprites::ASMState"})
        EXPECT_NE(set.findClass(djb2Hash(name)), nullptr) << name;
    // The descriptor must also name Drawable as a base, so that the sprite counts as a drawable by
    // its description and not only by its C++ type.
    EXPECT_TRUE(AnimatedSkinedMeshSprite::classDesc().isA(&Drawable::classDesc()));
}
