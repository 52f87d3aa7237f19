// Clip instances, layers and the player over generated databases: loop rules, the blend stack,
// transition rules by blend type, bone masks, the root offset, the model matrices of an update,
// the bind pose without layers, indices out of range and the pose memory.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/brim/AnimPlayer.h"
#include "engine/brim/Skeleton.h"
#include "tests/support/AnimTestClips.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Hash text for the numeric name and refHash fields. The tags built below use the plain name, and
// djb2Hash of that name ties the two together.
std::string h(const char* name) { return std::to_string(djb2Hash(name)); }

// A database of clips named in order, each with its own file "<name>.anim" at 10 frames a second,
// as many frames long as the given seconds, whose bones [0, 5) are translated by value along x; extra is spliced into each clip's table and
// transitions is the "transitions" list.
struct ClipSpec {
    // Used for the tag, the file entry, the clip and the animation's path alike, so names within
    // one database have to differ.
    const char* name;
    float seconds;
    float value;
    std::string extra;
    // Name of the parent tag. A parent that is not a clip itself has to be put in through the tags
    // argument of build.
    const char* parent = "";
};

// A test calls build first and player afterwards, because the layers take their database from the
// db member that build fills.
class Clips : public testing::Test {
protected:
    // Writes one tag, file and clip entry for each spec and reads the whole as one Lua table. The
    // tags text is put in front and must end with a comma. An empty extra leaves a trailing comma,
    // which Lua accepts. At least one spec is needed, since the first becomes the default clip.
    void build(const std::vector<ClipSpec>& specs, const std::string& transitions = "", std::string tags = "") {
        std::string files, clips;
        for (const ClipSpec& s : specs) {
            // Five bones, as many as the fixture's skeleton has.
            animations.add(std::string(s.name) + ".anim", constantClipBlob(s.seconds, 5, s.value));
            tags += std::string("{name='") + s.name + "', parent='" + s.parent + "'},";
            files += "{name=" + h(s.name) + ", path='" + s.name + ".anim', fps=10},";
            // Rounded, because truncation could lose a frame to float error. Giving the end
            // explicitly fixes the length: 2 seconds become 20 frames, whatever count the data
            // alone would yield.
            const std::string frames = std::to_string(int(std::lround(s.seconds * 10.0f)));
            clips += "{name=" + h(s.name) + ", file={refHash=" + h(s.name) + "}, frameEnd=" + frames + ", " + s.extra + "},";
        }
        db = readClipDataBase("animClips = {tags={" + tags + "}, files={" + files + "}, clips={" + clips +
                              "}, defaultClip={refHash=" + h(specs[0].name) + "}, transitions={" + transitions + "}}");
    }
    // Returns null for a name that the database does not hold.
    AnimClip* clip(const char* name) { return db->findClip(djb2Hash(name)); }
    // A started one-layer player (or masked layers) on the database and the five-bone skeleton.
    std::unique_ptr<AnimPlayer> player(std::vector<BoneMask>* masks = nullptr) {
        // With masks the player is built from the list, which the caller keeps; without them it
        // has one plain layer.
        auto p = masks ? std::make_unique<AnimPlayer>(masks) : std::make_unique<AnimPlayer>(1);
        p->setSkeleton(skeleton.get());
        // Every layer gets the database before load and start, so that it can begin with the
        // default clip.
        for (int32_t i = 0; i < p->getLayerCount(); ++i) p->getLayer(i)->setDataBase(db.get());
        p->load();
        p->start();
        return p;
    }
    // The x translation of the bone's output matrix (column by column).
    static float outputX(const AnimPlayer& p, uint32_t bone) { return p.getBoneMatrices()[16 * bone + 12]; }

    // Members are destroyed in reverse order, so the animations outlive the database that uses
    // them.
    GeneratedAnimations animations;
    ClipDataBasePtr db;
    // The order fixes the bone indices that the tests rely on: Hips is 1, and the arms are 3 and
    // 4.
    std::unique_ptr<Skeleton> skeleton = makeSkeleton({"Root", "Hips", "Spine", "ArmL", "ArmR"});
};

// An empty string from the checker means that the blob is accepted. This covers the generator
// itself, including a clip with no bones, so that failures elsewhere are not blamed on malformed
// input.
TEST(GeneratedClips, PassTheBlobCheck) {
    for (uint16_t bones : {0, 1, 5, 9}) {
        const std::vector<uint8_t> blob = constantClipBlob(1.0f, bones, 2.0f);
        EXPECT_EQ(Brim::checkClipBlob(blob.data(), uint32_t(blob.size())), "") << bones;
    }
}

// --- Clip instances -------------------------------------------------------------------------------

struct AdvanceCase {
    const char* name;
    // Lua text added to clip A. It is a std::string because some cases build it with a hash at run
    // time, and a plain pointer to that temporary would dangle.
    std::string loop;
    // Passed to advance; it decides whether a clip of loop type 2 may go on to its next clip.
    bool chain;
    // Sets the instance's own next clip, which is separate from the next named in the clip's loop.
    bool withNext;
    const char* endsOn;
    float time;
    bool finished;
};

class Advance : public Clips, public testing::WithParamInterface<AdvanceCase> {};

// Clip A lasts 2.0 seconds, so a step of 0.3 from 1.9 overshoots the end by 0.2. The cases differ
// in what becomes of that remainder.
TEST_P(Advance, FromOnePointNineByPointThree) {
    const AdvanceCase& c = GetParam();
    build({{"A", 2.0f, 0.0f, c.loop}, {"B", 1.0f, 0.0f, "loop={type=1}"}});
    AnimClipInstance instance(skeleton.get(), clip("A"));
    if (c.withNext) instance.next = clip("B");
    instance.time = 1.9f;
    instance.advance(c.chain, 0.3f);
    EXPECT_EQ(instance.clip, clip(c.endsOn));
    EXPECT_NEAR(instance.time, c.time, 1e-5f);
    EXPECT_EQ(instance.isFinished(), c.finished);
}

// A loop carries the 0.2 past its restart point: from 0.5 it lands on 0.7, from the start on 0.2.
// A following clip also begins at 0.2. At half rate the step is 0.15, reaching 2.05, which is held
// at 2.0. A chain that may not go on stops at the end but does not count as finished.
INSTANTIATE_TEST_SUITE_P(
    Clips, Advance,
    testing::Values(
        AdvanceCase{"LoopFromHalfASecond", "loop={type=0, loopTimeValue=2, loopMoment=0.5}", true, false, "A", 0.7f, false},
        AdvanceCase{"LoopFromTheStart", "loop={type=0}", true, false, "A", 0.2f, false},
        AdvanceCase{"PlayOnceStopsAtTheEnd", "loop={type=1}", true, false, "A", 2.0f, true},
        AdvanceCase{"PlayOnceCarriesIntoNext", "loop={type=1}", true, true, "B", 0.2f, false},
        AdvanceCase{"ChainGoesOn", "loop={type=2, next={refHash=" + h("B") + "}}", true, false, "B", 0.2f, false},
        AdvanceCase{"ChainWithoutFlagStopsAtTheEnd", "loop={type=2, next={refHash=" + h("B") + "}}", false, false, "A", 2.0f, false},
        AdvanceCase{"HalfPlayRate", "loop={type=1}, playRate=0.5", true, false, "A", 2.0f, true}),
    [](const testing::TestParamInfo<AdvanceCase>& i) { return std::string(i.param.name); });

// Missing data and a missing clip are both treated as finished, so code waiting for the end is not
// held up, and the time stays at 0 even for a looping clip.
TEST_F(Clips, AClipWithoutDataNeverAdvancesAndIsFinished) {
    build({{"A", 1.0f, 0.0f, "loop={type=0}"}});
    db->clips[0].releaseData();
    AnimClipInstance instance(skeleton.get(), clip("A"));
    instance.advance(true, 0.5f);
    EXPECT_EQ(instance.time, 0.0f);
    EXPECT_TRUE(instance.isFinished());
    AnimClipInstance none(skeleton.get(), nullptr);
    none.advance(true, 0.5f);
    EXPECT_TRUE(none.isFinished());
}

// Both clips carry zero translation, so any movement comes from the offset. The 2 given as z must
// show up in component 1 of the Hips and nowhere else.
TEST_F(Clips, TheRootOffsetTouchesOnlyTheHips) {
    build({{"Plain", 1.0f, 0.0f, ""}, {"Moved", 1.0f, 0.0f, "translation={0, 0, 2}"}});
    auto p = player();
    for (const char* name : {"Plain", "Moved"}) {
        AnimClipInstance instance(skeleton.get(), clip(name));
        // Sampling pushes one pose onto the stack. The player just lends its stack here and is
        // never updated.
        ASSERT_TRUE(instance.sample(p->getPoseStack()));
        const Brim::Pose pose = p->getPoseStack().getPose(0);
        for (uint32_t bone = 0; bone < 5; ++bone) {
            const bool moved = bone == 1 && std::string(name) == "Moved";
            // Render-space z is animation-space y.
            EXPECT_NEAR(pose.transforms[bone].translation[1], moved ? 2.0f : 0.0f, 1e-5f) << name << bone;
            EXPECT_NEAR(pose.transforms[bone].translation[2], 0.0f, 1e-5f) << name << bone;
        }
        // Takes the sampled pose off again, so that the next clip's pose is at index 0 too.
        p->getPoseStack().pop(1);
    }
}

// --- Layers ---------------------------------------------------------------------------------------

TEST_F(Clips, AFourthPushDropsTheOldest) {
    // Starting the player already put A on the layer, so pushing D makes four entries and A falls
    // out. Index 0 is the oldest entry and the highest index is the one on top.
    build({{"A", 1, 0, ""}, {"B", 1, 0, ""}, {"C", 1, 0, ""}, {"D", 1, 0, ""}});
    auto p = player();
    AnimLayer& layer = *p->getLayer(0);
    for (const char* name : {"B", "C", "D"}) layer.pushClip(clip(name), 2.0f);
    ASSERT_EQ(layer.getEntryCount(), 3u);
    EXPECT_EQ(layer.getEntry(0).instance->clip, clip("B"));
    EXPECT_EQ(layer.getEntry(2).instance->clip, clip("D"));
    // The rate given to a push goes to the entry being covered, not to the new one: pushing D made
    // C fade, while D on top has rate 0.
    EXPECT_EQ(layer.getEntry(1).fadeRate, 2.0f);
    EXPECT_EQ(layer.getEntry(2).fadeRate, 0.0f);
}

struct WeightCase {
    const char* name;
    std::vector<float> weights, effective;
};

class EffectiveWeights : public Clips, public testing::WithParamInterface<WeightCase> {};

TEST_P(EffectiveWeights, OldestFirst) {
    build({{"A", 1, 0, ""}});
    auto p = player();
    AnimLayer& layer = *p->getLayer(0);
    // Removes the default clip that start pushed, which would otherwise count as the oldest entry.
    layer.clearEntries();
    for (float w : GetParam().weights) {
        layer.pushClip(clip("A"), 0.0f);
        // Set after the push, on the entry just added. Cases may hold at most three weights, since
        // a fourth push would drop the first.
        layer.getEntry(layer.getEntryCount() - 1).weight = w;
    }
    layer.computeEffectiveWeights();
    for (size_t i = 0; i < GetParam().effective.size(); ++i)
        EXPECT_NEAR(layer.getEntry(uint32_t(i)).effectiveWeight, GetParam().effective[i], 1e-6f) << i;
}

INSTANTIATE_TEST_SUITE_P(Clips, EffectiveWeights,
                         testing::Values(WeightCase{"Two", {0.5f, 1.0f}, {0.5f, 0.5f}},
                                         WeightCase{"Three", {0.3f, 0.6f, 1.0f}, {0.3f, 0.42f, 0.28f}}),
                         [](const testing::TestParamInfo<WeightCase>& i) { return std::string(i.param.name); });

// A duration of 0.5 seconds becomes a fade rate of 2 per second, so a step of 0.25 takes the old
// entry from weight 1 to 0.5.
TEST_F(Clips, ACrossFadeRuleFadesTheOldTopOverItsDuration) {
    build({{"A", 1, 0, ""}, {"B", 1, 0, ""}},
          "{from={{refHash=" + h("A") + "}}, to={{refHash=" + h("B") + "}}, blend={type=0, duration=0.5}}");
    auto p = player();
    p->transitionLayerTo(0, djb2Hash("B"));
    const AnimLayer& layer = *p->getLayer(0);
    ASSERT_EQ(layer.getEntryCount(), 2u);
    EXPECT_EQ(layer.getEntry(0).fadeRate, 2.0f);
    p->update(true, 0.25f);
    ASSERT_EQ(layer.getEntryCount(), 2u);
    EXPECT_NEAR(layer.getEntry(0).weight, 0.5f, 1e-6f);
    // Neither NaN nor a negative step may reach the clocks or the weights; a NaN would spread
    // through every later sum.
    for (float bad : {std::nanf(""), -1.0f}) p->update(true, bad);
    ASSERT_EQ(layer.getEntryCount(), 2u) << "a step that is no time changes nothing";
    EXPECT_NEAR(layer.getEntry(0).weight, 0.5f, 1e-6f);
    EXPECT_NEAR(layer.getCurrentInstance()->time, 0.25f, 1e-6f);
    // This brings the weight to exactly 0. The entry is dropped when it falls below, which the
    // tiny step after it causes.
    p->update(true, 0.25f);
    EXPECT_EQ(layer.getEntryCount(), 2u) << "at 0 it stays";
    p->update(true, 0.01f);
    ASSERT_EQ(layer.getEntryCount(), 1u);
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("B"));
}

// The transition clip replaces the stack and the wanted clip is remembered as the target. T lasts
// 0.5 seconds, so after two steps of 0.3 the remaining 0.1 is carried into B, and the target is
// cleared.
TEST_F(Clips, AThroughClipRulePlaysTheTransitionClipThenTheTarget) {
    build({{"A", 1, 0, ""}, {"T", 0.5f, 0, "loop={type=1}"}, {"B", 1, 0, ""}},
          "{from={{refHash=" + h("A") + "}}, to={{refHash=" + h("B") + "}}, blend={type=1, transitionAnim={refHash=" +
              h("T") + "}}}");
    auto p = player();
    p->transitionLayerTo(0, djb2Hash("B"));
    const AnimLayer& layer = *p->getLayer(0);
    ASSERT_EQ(layer.getEntryCount(), 1u);
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("T"));
    EXPECT_EQ(layer.getTargetClip(), clip("B"));
    // Asking again for the clip already being headed for must not restart the transition clip, so
    // a caller may repeat the request every frame.
    p->transitionLayerTo(0, djb2Hash("B"));
    EXPECT_EQ(layer.getEntryCount(), 1u) << "the running target";
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("T"));
    p->update(true, 0.3f);
    EXPECT_EQ(layer.getTargetClip(), clip("B"));
    p->update(true, 0.3f);
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("B"));
    EXPECT_NEAR(layer.getCurrentInstance()->time, 0.1f, 1e-5f);
    EXPECT_EQ(layer.getTargetClip(), nullptr);
}

// The request is stored as a deferred clip while A, one second long, plays on. After 0.6 it is
// still running; the second step takes it past its end and the stored request is carried out.
TEST_F(Clips, AnAfterEndRuleWaitsForThePlayOnceClip) {
    build({{"A", 1, 0, "loop={type=1}"}, {"B", 1, 0, ""}},
          "{from={{refHash=" + h("A") + "}}, to={{refHash=" + h("B") + "}}, blend={type=2}}");
    auto p = player();
    p->transitionLayerTo(0, djb2Hash("B"));
    const AnimLayer& layer = *p->getLayer(0);
    EXPECT_EQ(layer.getDeferredClip(), clip("B"));
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("A"));
    p->update(true, 0.6f);
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("A"));
    p->update(true, 0.6f);
    // The rule is skipped now: the default cross-fade runs.
    ASSERT_EQ(layer.getEntryCount(), 2u);
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("B"));
    EXPECT_EQ(layer.getEntry(0).fadeRate, AnimLayer::kDefaultFadeRate);
    // Cleared once carried out, so that the transition does not start a second time.
    EXPECT_EQ(layer.getDeferredClip(), nullptr);
}

// A request for the clip on top is ignored, whether it is the only entry or still fading in, and
// so is one for an unknown name. A different clip is pushed at once, even during a fade.
TEST_F(Clips, TransitionsToTheTopOrTheRunningTargetChangeNothing) {
    build({{"A", 1, 0, ""}, {"B", 1, 0, ""}, {"C", 1, 0, ""}});
    auto p = player();
    const AnimLayer& layer = *p->getLayer(0);
    p->transitionLayerTo(0, djb2Hash("A"));
    EXPECT_EQ(layer.getEntryCount(), 1u);
    p->transitionLayerTo(0, djb2Hash("B"));
    ASSERT_EQ(layer.getEntryCount(), 2u);
    EXPECT_EQ(layer.getEntry(0).fadeRate, 5.0f) << "a 0.2 s cross-fade without a rule";
    EXPECT_EQ(layer.getCurrentInstance()->time, 0.0f);
    // Half of the 0.2 second fade, so A is still on the stack when C is pushed and the count
    // becomes three.
    p->update(true, 0.1f);
    p->transitionLayerTo(0, djb2Hash("B"));
    EXPECT_EQ(layer.getEntryCount(), 2u);
    // The clock ran on; a restart would have put it back to 0.
    EXPECT_NEAR(layer.getCurrentInstance()->time, 0.1f, 1e-6f);
    p->transitionLayerTo(0, djb2Hash("Nothing"));
    EXPECT_EQ(layer.getEntryCount(), 2u);
    p->transitionLayerTo(0, djb2Hash("C"));
    EXPECT_EQ(layer.getEntryCount(), 3u);
    EXPECT_EQ(layer.getTargetClip(), clip("C"));
}

// The rule names Group, and B matches it through its parent tag. The start time carries over the
// relative position: A at 0.25 of 1 second is a quarter through, and a quarter of B's 2 seconds is
// 0.5.
TEST_F(Clips, RulesToAnAncestorTagMatchAndSetTheStartTime) {
    build({{"A", 1, 0, ""}, {"B", 2, 0, "", "Group"}},
          "{from={{refHash=" + h("A") + "}}, to={{refHash=" + h("Group") +
              "}}, blend={type=0},"
              " toTime={timeValue=0, mult=1}}",
          "{name='Group'},");
    auto p = player();
    // Moves A to 0.25 first, so that the start time taken over differs from zero.
    p->update(true, 0.25f);
    p->transitionLayerTo(0, djb2Hash("B"));
    const AnimLayer& layer = *p->getLayer(0);
    ASSERT_EQ(layer.getEntryCount(), 1u) << "duration 0 replaces the stack";
    EXPECT_EQ(layer.getCurrentInstance()->clip, clip("B"));
    EXPECT_NEAR(layer.getCurrentInstance()->time, 0.5f, 1e-5f) << "a quarter of B";
}

// --- Player ---------------------------------------------------------------------------------------

TEST_F(Clips, AMaskedLayerGivesOnlyItsBones) {
    build({{"One", 1, 1.0f, ""}, {"Two", 1, 2.0f, ""}});
    // The player is given a pointer to this list, so the list is declared first and outlives it.
    std::vector<BoneMask> masks(2, BoneMask(skeleton.get()));
    masks[1].setBone(djb2Hash("ArmL"), true);
    masks[1].setBone(djb2Hash("ArmR"), true);
    auto p = player(&masks);
    // Both layers start with the default clip One; without this line the masked layer would show
    // the same value as the base.
    p->setLayerClip(1, djb2Hash("Two"));
    p->update(true, 0.1f);
    ASSERT_EQ(p->getBoneCount(), 5u);
    // The arms, bones 3 and 4, come from layer 1 with value 2, and the bones before them from
    // layer 0 with value 1.
    for (uint32_t bone = 0; bone < 5; ++bone) EXPECT_NEAR(outputX(*p, bone), bone >= 3 ? 2.0f : 1.0f, 1e-5f) << bone;
    // The poses sampled and blended during an update are all taken off the stack again by its end.
    EXPECT_EQ(p->getPoseStack().getCount(), 0u);
}

// The clocks alone: the same clip, time and deferred transition as an update, the pose untouched
// until the next update.
TEST_F(Clips, AnAdvanceRunsTheClocksOfAnUpdateAndLeavesThePose) {
    // Two players on one database get the same steps, one through update and one through advance.
    // Clip A ends during the second 0.6 step, so the deferred change to B happens within the
    // compared stretch.
    build({{"A", 1, 1.0f, "loop={type=1}"}, {"B", 1, 2.0f, ""}},
          "{from={{refHash=" + h("A") + "}}, to={{refHash=" + h("B") + "}}, blend={type=2}}");
    auto updated = player();
    auto advanced = player();
    updated->update(true, 0.1f);
    advanced->update(true, 0.1f);
    for (auto* p : {updated.get(), advanced.get()}) p->transitionLayerTo(0, djb2Hash("B"));
    for (float dt : {0.6f, 0.6f, 0.2f}) {
        updated->update(true, dt);
        advanced->advance(true, dt);
        const AnimLayer& u = *updated->getLayer(0);
        const AnimLayer& a = *advanced->getLayer(0);
        ASSERT_EQ(a.getEntryCount(), u.getEntryCount()) << dt;
        EXPECT_EQ(a.getCurrentInstance()->clip, u.getCurrentInstance()->clip) << dt;
        EXPECT_FLOAT_EQ(a.getCurrentInstance()->time, u.getCurrentInstance()->time) << dt;
        EXPECT_EQ(advanced->isLayerFinished(0), updated->isLayerFinished(0)) << dt;
    }
    // Bone 0 still shows the 1.0 of clip A, although the layer has moved on to B.
    EXPECT_NEAR(outputX(*advanced, 0), 1.0f, 1e-5f) << "the pose of the last update";
    // A step of zero computes the pose without moving the clocks, so both players now show the
    // same state.
    advanced->update(true, 0.0f);
    updated->update(true, 0.0f);
    EXPECT_NEAR(outputX(*advanced, 0), outputX(*updated, 0), 1e-5f);
}

// The pose is sampled before the clocks move, so a change made during an update appears in the
// next one. The 0.6 step runs past the 0.5 seconds of T, yet the output is still T's 3.0, and B's
// 2.0 follows with the next update.
TEST_F(Clips, AnUpdateShowsWhatThePreviousOneReached) {
    build({{"A", 1, 1.0f, ""}, {"T", 0.5f, 3.0f, "loop={type=1}"}, {"B", 1, 2.0f, ""}},
          "{from={{refHash=" + h("A") + "}}, to={{refHash=" + h("B") + "}}, blend={type=1, transitionAnim={refHash=" +
              h("T") + "}}}");
    auto p = player();
    p->update(true, 0.1f);
    EXPECT_NEAR(outputX(*p, 0), 1.0f, 1e-5f);
    p->transitionLayerTo(0, djb2Hash("B"));
    p->update(true, 0.6f);
    EXPECT_NEAR(outputX(*p, 0), 3.0f, 1e-5f) << "the transition clip, before it ended";
    p->update(true, 0.0f);
    EXPECT_NEAR(outputX(*p, 0), 2.0f, 1e-5f);
}

// With zero layers nothing is sampled, yet the output must still be filled. The matrices are
// compared exactly, 16 floats for each of the five bones, and a layer that does not exist reports
// itself finished.
TEST_F(Clips, WithoutLayersTheOutputIsTheBindPose) {
    build({{"A", 1, 1.0f, ""}});
    AnimPlayer p(0);
    EXPECT_EQ(p.getMode(), AnimPlayer::kBindPose);
    p.setSkeleton(skeleton.get());
    p.load();
    p.start();
    p.update(true, 0.1f);
    Brim::SkeletonPose bind;
    skeleton->computeBindPose(bind);
    ASSERT_EQ(p.getBoneCount(), 5u);
    for (uint32_t i = 0; i < 5 * 16; ++i) EXPECT_EQ(p.getBoneMatrices()[i], bind.getMatrices()[i]) << i;
    EXPECT_TRUE(p.isLayerFinished(0));
}

// Layer 1 and clip index 2 are each one past the end, the limit most easily got wrong. Calls with
// a bad layer use a valid clip, and calls with a bad index use a valid layer, so each check is
// tried alone.
TEST_F(Clips, IndicesOutOfRangeAreIgnored) {
    build({{"A", 1, 0, "loop={type=1}"}, {"B", 1, 0, ""}});
    auto p = player();
    for (int32_t layer : {-1, 1, 7}) {
        p->setLayerClip(layer, djb2Hash("B"));
        p->transitionLayerTo(layer, djb2Hash("B"));
        p->setLayerClipIndex(layer, 1);
        p->transitionLayerToIndex(layer, 1);
        EXPECT_TRUE(p->isLayerFinished(layer));
        EXPECT_EQ(p->getLayerCurrentClip(layer), nullptr);
    }
    for (int32_t index : {-1, 2, 100}) {
        p->setLayerClipIndex(0, index);
        p->transitionLayerToIndex(0, index);
    }
    // After all the refused calls the layer still holds the default clip it started with.
    EXPECT_EQ(p->getLayer(0)->getEntryCount(), 1u);
    EXPECT_EQ(p->getLayerCurrentClip(0)->clip, clip("A"));
    p->setLayerClipIndex(0, 1);
    EXPECT_EQ(p->getLayerCurrentClip(0)->clip, clip("B"));
    // An unknown name is treated differently from a bad index here: the current clip becomes null,
    // and the layer counts as finished. A transition to an unknown name, in contrast, is ignored.
    p->setLayerClip(0, djb2Hash("Unknown"));
    EXPECT_EQ(p->getLayerCurrentClip(0)->clip, nullptr);
    EXPECT_TRUE(p->isLayerFinished(0));
}

// Uses a skeleton of 13 bones and 40 float tracks, far wider than the clip's five bones, so a pose
// size computed from bones alone, or from the clip, would come out too small.
TEST_F(Clips, ThePoseMemoryFollowsThePoseStackWithManyFloatTracks) {
    build({{"A", 1, 1.0f, ""}});
    SkeletonBlockDesc desc;
    for (uint16_t i = 0; i < 13; ++i) {
        desc.boneNames.push_back(100u + i);
        desc.restPose.emplace_back();
        // Every joint hangs directly from the root, so no joint adds another's translation to its
        // own.
        desc.joints.push_back({i, SkeletonLayout::kParentIsRoot});
    }
    desc.floatFlags.assign(40, 0);
    const std::vector<uint8_t> block = buildSkeletonBlock(desc);
    Skeleton wide("wide.skel");
    ASSERT_TRUE(wide.setBlock(block.data(), uint32_t(block.size())));
    AnimPlayer p(1);
    p.setSkeleton(&wide);
    p.getLayer(0)->setDataBase(db.get());
    p.load();
    p.start();
    // Room for four poses, each as large as the stride that the layout gives for these bone and
    // float counts.
    EXPECT_EQ(p.getPoseMemorySize(), size_t(Brim::PoseLayout::of(13, 40, 0).stride) * 4);
    EXPECT_EQ(p.getPoseStack().getCapacity(), 4u);
    p.update(true, 0.1f);
    // Bone 4 is the last one the clip moves, so its value shows that the narrower clip was applied
    // to the wide skeleton.
    EXPECT_NEAR(outputX(p, 4), 1.0f, 1e-5f);
    p.unload();
}

} // namespace
