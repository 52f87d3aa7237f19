// Clip databases read from Lua text: linking of tags, clips, files and transitions, the fixed
// arrays, frame counts, loop keys, paths, the class names, and the files that leave it empty.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/brim/AnimClipDataBase.h"
#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "tests/engine/renderer/MaterialFixtures.h"
#include "tests/support/AnimTestClips.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Turns a name into the decimal text of its djb2 hash for splicing into Lua. Tags are written with
// plain string names, while clips, files and refHash entries carry the number, so both sides have
// to use the same hash for a reference to find its tag.
std::string h(const char* name) { return std::to_string(djb2Hash(name)); }

// Registers two clip files before each test body runs. Clips already have their data when
// readClipDataBase returns, so a file added after the read would come too late for them. The
// database is a local of the test body and is therefore destroyed before the animations it uses.
class ClipDataBase : public testing::Test {
protected:
    ClipDataBase() {
        animations.add("a.anim", constantClipBlob(1.0f));
        animations.add("b.anim", constantClipBlob(2.0f));
    }
    GeneratedAnimations animations;
};

// Tag a sits below group, which sits below root, so clip a collects the transitions of all three.
// Clip b is below root alone and gets the first, and c has no parent and gets none.
TEST_F(ClipDataBase, TransitionFromARootReachesEveryClipBelowInListedOrder) {
    const auto db = readClipDataBase(
        "animClips = {tags = {{name='root'}, {name='group', parent='root'}, {name='a', parent='group'},"
        " {name='b', parent='root'}, {name='c'}},"
        " clips = {{name=" +
        h("a") + "}, {name=" + h("b") + "}, {name=" + h("c") +
        "}},"
        " transitions = {{from={{refHash=" +
        h("root") + "}}}, {from={{refHash=" + h("group") +
        "}}},"
        " {from={{refHash=" +
        h("a") + "}}}}}");
    ASSERT_EQ(db->clips.size(), 3u);
    // The checks compare addresses inside the database's own vectors, so the links have to point
    // at the stored elements and not at copies.
    AnimTransition* t = db->transitions.data();
    EXPECT_EQ(db->tags[2].parentTag, &db->tags[1]);
    EXPECT_EQ(db->tags[1].parentTag, &db->tags[0]);
    // The order is that of the transitions list, root first, and not nearest tag first.
    EXPECT_EQ(db->clips[0].transitions, (std::vector<AnimTransition*>{&t[0], &t[1], &t[2]})) << "a";
    EXPECT_EQ(db->clips[1].transitions, (std::vector<AnimTransition*>{&t[0]})) << "b";
    EXPECT_TRUE(db->clips[2].transitions.empty()) << "c";
    // The three transitions that list this clip do not add to its reference count.
    EXPECT_EQ(db->clips[0].refCount, 1);
}

// With duplicates, the first tag named x is linked to both clips, while the last clip named x is
// the one that the tag and findClip lead to. The two clips use different files, so each must have
// data of its own.
TEST_F(ClipDataBase, TwoClipsOfOneNameShareTheFirstTagAndUnloadReleasesBoth) {
    const auto db = readClipDataBase(
        "animClips = {tags = {{name='x'}, {name='x'}, {name='fa'}, {name='fb'}},"
        " files = {{name=" +
        h("fa") + ", path='A.anim'}, {name=" + h("fb") +
        ", path='b.anim'}},"
        " clips = {{name=" +
        h("x") + ", file={refHash=" + h("fa") +
        "}},"
        " {name=" +
        h("x") + ", file={refHash=" + h("fb") + "}}}}");
    ASSERT_EQ(db->clips.size(), 2u);
    // Lookup by name reaches the later clip, which leaves clips[0] reachable by index but not by
    // name.
    EXPECT_EQ(db->findClip(djb2Hash("x")), &db->clips[1]);
    EXPECT_EQ(db->clips[0].tag, &db->tags[0]);
    EXPECT_EQ(db->clips[1].tag, &db->tags[0]);
    EXPECT_EQ(db->tags[0].clip, &db->clips[1]);
    // The path was given as A.anim. Folding it to lower case is what makes it match the a.anim
    // that the fixture registered.
    EXPECT_EQ(db->files[0].path, "a.anim");
    ASSERT_TRUE(db->clips[0].hasData());
    ASSERT_TRUE(db->clips[1].hasData());
    EXPECT_EQ(animations.getResourceCount(), 2u);
    // Unload has to go through the clips themselves: going by way of the tags would miss clips[0],
    // since the shared tag points at clips[1], and its animation would stay counted.
    db->unload();
    EXPECT_EQ(db->clips[0].animData, nullptr);
    EXPECT_EQ(db->clips[1].animData, nullptr);
    EXPECT_EQ(animations.getResourceCount(), 0u);
}

// Rotation gets three of its four values and scale gets five for three places. Missing values keep
// the default, and surplus ones must not run over into neighbouring fields.
TEST_F(ClipDataBase, FixedArraysKeepDefaultsAndDropExtras) {
    const auto db = readClipDataBase("animClips = {clips = {{rotation={0.1, 0.2, 0.3}, scale={2, 3, 4, 5, 6}}}}");
    ASSERT_EQ(db->clips.size(), 1u);
    const AnimClip& c = db->clips[0];
    EXPECT_FLOAT_EQ(c.rotation[0], 0.1f);
    EXPECT_FLOAT_EQ(c.rotation[2], 0.3f);
    // The fourth rotation value was not given, so it keeps the 1 of an identity quaternion.
    EXPECT_EQ(c.rotation[3], 1.0f);
    EXPECT_EQ(c.scale[0], 2.0f);
    EXPECT_EQ(c.scale[2], 4.0f);
    EXPECT_EQ(c.translation[0], 0.0f);
    // Translation was left at zero, so rotation and scale are enough to give the clip a root
    // offset.
    EXPECT_TRUE(c.hasRootOffset());
}

struct FrameCase {
    const char* name;
    int fps;
    float seconds;
    // A frameEnd of -1 stands for no given end, and the count then comes from the length of the
    // clip data and the file's fps.
    int frameState, frameEnd;
    int32_t frames;
};

class FrameCounts : public ClipDataBase, public testing::WithParamInterface<FrameCase> {};

// Each case writes one file and one clip with the case's numbers. A frameEnd that is given wins
// over the data: 12 stays 12 although one second at 30 fps holds 30 frames.
TEST_P(FrameCounts, EndFrameAndLength) {
    const FrameCase& c = GetParam();
    // This must come before the read, because the frame count is worked out from the loaded data.
    animations.add("f.anim", constantClipBlob(c.seconds));
    const auto db = readClipDataBase("animClips = {tags = {{name='f'}}, files = {{name=" + h("f") +
                                     ", path='f.anim', fps=" + std::to_string(c.fps) + "}}, clips = {{name=" +
                                     h("f") + ", file={refHash=" + h("f") + "}, frameState=" +
                                     std::to_string(c.frameState) + ", frameEnd=" + std::to_string(c.frameEnd) + "}}}");
    const AnimClip& clip = db->clips.at(0);
    EXPECT_EQ(clip.getFrameCount(), c.frames);
    // Compared exactly, so the expected value repeats the order of the float operations: first the
    // frame time, then the product. With 25 fps and 51 frames that is 0.04 times 51, about 2.04
    // seconds.
    EXPECT_EQ(clip.getLength(), (1.0f / float(c.fps)) * float(c.frames - c.frameState));
}

// The count is not simply fps times seconds: two seconds at 25 fps give 51, while one second at 30
// fps gives 30. These cases pin that rounding. The case name becomes part of the test name, so it
// has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(ClipDataBase, FrameCounts,
                         testing::Values(FrameCase{"Fps25TwoSeconds", 25, 2.0f, 0, -1, 51},
                                         FrameCase{"Fps30OneSecond", 30, 1.0f, 0, -1, 30},
                                         FrameCase{"FromFrame10", 30, 1.0f, 10, -1, 20},
                                         FrameCase{"GivenEnd", 30, 1.0f, 0, 12, 12}),
                         [](const testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

// The clip refers to a file hash that no entry has. The count is then -1 and not 0, so a caller
// has to check hasData or the sign before using it as a length.
TEST_F(ClipDataBase, AClipWithoutDataHasNoLength) {
    const auto db = readClipDataBase("animClips = {tags = {{name='n'}}, clips = {{name=" + h("n") +
                                     ", file={refHash=" + h("none") + "}}}}");
    EXPECT_FALSE(db->clips.at(0).hasData());
    EXPECT_EQ(db->clips[0].getFrameCount(), -1);
}

struct LoopCase {
    const char* name;
    int type;
    int32_t timeValue;
    float moment;
    // Whether the next reference is read and linked to a tag.
    bool next;
};

class LoopKeys : public ClipDataBase, public testing::WithParamInterface<LoopCase> {};

// The Lua text gives every key in every case, and the type decides which are kept: 0 takes the
// time value and the moment, 2 takes next, and 1 and the unknown 7 take none. The type number
// itself is stored unchanged, even when unknown.
TEST_P(LoopKeys, OnlyTheKeysOfTheType) {
    const LoopCase& c = GetParam();
    // The clip names itself as its next one, so that a tag exists for the reference to resolve to.
    const auto db = readClipDataBase("animClips = {tags = {{name='n'}}, clips = {{name=" + h("n") +
                                     ", loop={type=" + std::to_string(c.type) +
                                     ", loopTimeValue=4, loopMoment=0.5, next={refHash=" + h("n") + "}}}}}");
    const AnimLoop& loop = db->clips.at(0).loop;
    EXPECT_EQ(loop.type, c.type);
    EXPECT_EQ(loop.loopTimeValue, c.timeValue);
    EXPECT_EQ(loop.loopMoment, c.moment);
    EXPECT_EQ(loop.next.refHash != 0, c.next);
    EXPECT_EQ(loop.next.tag != nullptr, c.next);
}

INSTANTIATE_TEST_SUITE_P(ClipDataBase, LoopKeys,
                         testing::Values(LoopCase{"Loop", 0, 4, 0.5f, false}, LoopCase{"PlayOnce", 1, 0, 0.0f, false},
                                         LoopCase{"Chain", 2, 0, 0.0f, true}, LoopCase{"Unknown", 7, 0, 0.0f, false}),
                         [](const testing::TestParamInfo<LoopCase>& i) { return std::string(i.param.name); });

// Both transitions name the same clip. The hash is stored for either blend type, but the link to
// the tag is made for type 1 alone, so code that handles other types must expect a null tag.
TEST_F(ClipDataBase, TransitionClipIsResolvedOnlyForBlendTypeOne) {
    const auto db = readClipDataBase(
        "animClips = {tags = {{name='t'}}, clips = {{name=" + h("t") +
        "}}, transitions = {"
        "{blend={type=0, transitionAnim={refHash=" +
        h("t") +
        "}}},"
        "{blend={type=1, duration=0.5, transitionAnim={refHash=" +
        h("t") + "}}}}}");
    ASSERT_EQ(db->transitions.size(), 2u);
    EXPECT_EQ(db->transitions[0].blend.transitionAnim.refHash, djb2Hash("t"));
    EXPECT_EQ(db->transitions[0].blend.transitionAnim.tag, nullptr);
    EXPECT_EQ(db->transitions[1].blend.transitionAnim.tag, &db->tags[0]);
    EXPECT_EQ(db->transitions[1].blend.duration, 0.5f);
    // Resolving the reference to the tag does not take a reference on the clip.
    EXPECT_EQ(db->clips[0].refCount, 1);
}

// Classes are looked up by the hash of their full name with namespaces, so renaming a class or
// moving it to another namespace makes it unfindable under the old name.
TEST(ClipDataBaseClasses, ThirteenClassNamesAreRegistered) {
    for (const char* name :
         {"Kesto::BrimCpu::AnimTag", "Kesto::BrimCpu::AnimElement", "Kesto::BrimCpu::AnimLoop",
          "Kesto::BrimCpu::AnimClip", "Kesto::BrimCpu::AnimFile", "Kesto::BrimCpu::AnimTagRef",
          "Kesto::BrimCpu::AnimClipRef", "Kesto::BrimCpu::AnimFileRef", "Kesto::BrimCpu::AnimFromRange",
          "Kesto::BrimCpu::AnimToTime", "Kesto::BrimCpu::AnimBlend", "Kesto::BrimCpu::AnimTransition",
          "Kesto::BrimCpu::AnimClipDataBase"}) {
        const Reflective::ClassDesc* desc = ClassesSet::staticDefault().findClass(djb2Hash(name));
        ASSERT_NE(desc, nullptr) << name;
        // The lookup went by hash, so comparing the text also rules out another class with an
        // equal hash.
        EXPECT_STREQ(desc->name, name);
        // The object is made and destroyed through the same descriptor, without the caller knowing
        // its concrete type.
        Reflective* made = desc->create();
        EXPECT_NE(made, nullptr) << name;
        desc->destroy(made);
    }
    // Parents are compared by address, which relies on classDesc returning the same descriptor
    // object each time.
    EXPECT_EQ(AnimClipRef::classDesc().parent, &AnimTagRef::classDesc());
}

// --- Bad input ------------------------------------------------------------------------------------

struct PathCase {
    const char* name;
    const char* given;
    // The path after folding; empty when the path is refused.
    const char* kept;
    // A refused path counts twice, because the text gives it once as a file path and once as the
    // skeleton path.
    size_t messages;
};

class DataPaths : public ClipDataBase, public testing::WithParamInterface<PathCase> {};

// The path stands in Lua long brackets, where a backslash is an ordinary character; in a quoted
// string it would start an escape.
TEST_P(DataPaths, FoldedOrRefused) {
    const PathCase& c = GetParam();
    // Declared before the read so that messages logged while reading are caught.
    LogCapture log;
    const auto db = readClipDataBase(std::string("animClips = {files = {{path=[[") + c.given +
                                     "]]}}, skeletonPath=[[" + c.given + "]]}");
    ASSERT_EQ(db->files.size(), 1u);
    EXPECT_EQ(db->files[0].path, c.kept);
    EXPECT_EQ(db->skeletonPath.empty(), std::string(c.kept).empty());
    EXPECT_EQ(log.count("leads out of the resource root"), c.messages) << log.text();
}

// Backslashes count as separators, so the last case is refused like its forward-slash form. In the
// second case the first .. takes back anims and the next one leaves the root.
INSTANTIATE_TEST_SUITE_P(ClipDataBase, DataPaths,
                         testing::Values(PathCase{"Folded", "Anims\\Walk.ANIM", "anims/walk.anim", 0},
                                         PathCase{"ParentFolder", "anims/../../secret.anim", "", 2},
                                         PathCase{"Absolute", "/etc/passwd", "", 2},
                                         PathCase{"BackslashParent", "..\\x.anim", "", 2}),
                         [](const testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

// Zero cannot be used because the frame time is one divided by fps. The default of 30 stays, the
// clip remains usable, and one second of data gives 30 frames.
TEST_F(ClipDataBase, FpsZeroKeepsTheDefaultWithALogLine) {
    animations.add("z.anim", constantClipBlob(1.0f));
    LogCapture log;
    const auto db = readClipDataBase("animClips = {tags = {{name='z'}}, files = {{name=" + h("z") +
                                     ", path='z.anim', fps=0}}, clips = {{name=" + h("z") + ", file={refHash=" +
                                     h("z") + "}}}}");
    EXPECT_EQ(db->files.at(0).fps, 30);
    EXPECT_EQ(db->clips.at(0).frameTime, 1.0f / 30.0f);
    EXPECT_EQ(db->clips[0].getFrameCount(), 30);
    EXPECT_EQ(log.count("fps 0 is refused"), 1u) << log.text();
}

// Tags a and b are each other's parent and s is its own. Such links are cut, because a climb from
// child to parent would otherwise never end. Tag c hangs from the cycle without being part of it,
// so it keeps its parent.
TEST_F(ClipDataBase, ACycleOfParentsIsCutAtLink) {
    LogCapture log;
    const auto db = readClipDataBase(
        "animClips = {tags = {{name='a', parent='b'}, {name='b', parent='a'}, {name='c', parent='a'},"
        " {name='s', parent='s'}},"
        " clips = {{name=" +
        h("a") + "}, {name=" + h("c") + "}, {name=" + h("s") +
        "}},"
        " transitions = {{from={{refHash=" +
        h("a") + "}, {refHash=" + h("s") + "}}}}}");
    EXPECT_EQ(db->tags[0].parentTag, nullptr);
    EXPECT_EQ(db->tags[1].parentTag, nullptr);
    EXPECT_EQ(db->tags[2].parentTag, &db->tags[0]);
    EXPECT_EQ(db->tags[3].parentTag, nullptr);
    // One message each for a, b and s; none for c.
    EXPECT_EQ(log.count("is its own ancestor"), 3u) << log.text();
    EXPECT_EQ(db->clips[0].transitions.size(), 1u);
    // Clip c gets the transition through its parent a, which still works as a tag after losing its
    // own parent.
    EXPECT_EQ(db->clips[1].transitions.size(), 1u);
    EXPECT_EQ(db->clips[2].transitions.size(), 1u);
}

struct EmptyCase {
    const char* name;
    const char* text;
    // The text naming the particular cause; the general message that no clip is known is expected
    // besides it.
    const char* message;
};

class EmptyDataBases : public ClipDataBase, public testing::WithParamInterface<EmptyCase> {};

// Whatever goes wrong, the database object exists, is empty and answers lookups with null, and the
// cause and the outcome are each logged once.
TEST_P(EmptyDataBases, OneMessageAndNoClip) {
    LogCapture log;
    const auto db = readClipDataBase(GetParam().text);
    EXPECT_TRUE(db->clips.empty());
    EXPECT_TRUE(db->tags.empty());
    EXPECT_EQ(db->findClip(djb2Hash("a")), nullptr);
    EXPECT_EQ(log.count("no clip is known"), 1u) << log.text();
    EXPECT_EQ(log.count(GetParam().message), 1u) << log.text();
}

// The smallest text that gives a findable clip: one tag and one clip with that tag's hash.
const std::string kOneClip = "animClips = {tags = {{name='a'}}, clips = {{name=" + h("a") + "}}}";

// The two scripts that call a library fail on their first line, so the table on the second is
// never assigned; had they run on, there would be one clip. Several expected messages are Lua's
// own wording and depend on its error texts.
INSTANTIATE_TEST_SUITE_P(
    ClipDataBase, EmptyDataBases,
    testing::Values(EmptyCase{"NoRootTable", "clips = {}", "no \"animClips\" table"},
                    EmptyCase{"RootIsNotATable", "animClips = 3", "no \"animClips\" table"},
                    EmptyCase{"CallsIo", "io.open('x', 'w')\nanimClips = {clips = {{}}}", "global 'io' (a nil value)"},
                    EmptyCase{"CallsOsExecute", "os.execute('touch /tmp/x')\nanimClips = {clips = {{}}}", "(a nil value)"},
                    EmptyCase{"Broken", "animClips = {", "near <eof>"}),
    [](const testing::TestParamInfo<EmptyCase>& i) { return std::string(i.param.name); });

TEST_F(ClipDataBase, AMissingFileLeavesItEmptyWithOneMessage) {
    // The root is shared by the whole process, so it is copied here and put back at the end for
    // the tests that follow.
    const std::string saved = FileMgr::getRoot();
    // A writable array, because mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/clipdbXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FileMgr::setRoot((std::string(folder) + "/").c_str());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // manager reads it.
    std::ofstream(std::string(folder) + "/ok.lua") << kOneClip;
    {
        // This scope ends the manager before the root is restored and the folder deleted.
        LogCapture log;
        AnimClipDataBaseMgr manager;
        manager.setFlags(0);
        EXPECT_STREQ(manager.getTypeName(), "AnimClip");
        // A missing file still gives a database object, an empty one, so the caller gets no null
        // pointer.
        AnimClipDataBase* missing = manager.useAndLoad("missing.lua");
        AnimClipDataBase* ok = manager.useAndLoad("ok.lua");
        ASSERT_NE(missing, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(missing->clips.empty());
        EXPECT_EQ(log.count("missing.lua"), 1u) << log.text();
        EXPECT_NE(ok->findClip(djb2Hash("a")), nullptr);
        // Each useAndLoad is undone by a release followed by an unuse; after that the manager
        // holds no resource.
        for (AnimClipDataBase* db : {missing, ok}) {
            Resource::release(db);
            Resource::unuse(db);
        }
        EXPECT_EQ(manager.getResourceCount(), 0u);
    }
    FileMgr::setRoot(saved.c_str());
    std::filesystem::remove_all(folder);
}

} // namespace
