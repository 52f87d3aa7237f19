// Skeletons, animation data and bone masks read from hand-written files: the block positions, the
// extension table, bone lookup, the bind pose, and the files that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/brim/Skeleton.h"
#include "engine/core/math/Matrix44.h"
#include "engine/files/FileResMgr.h"
#include "tests/engine/graphics/TextureTestFiles.h"
#include "tests/engine/renderer/MaterialFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Builds skeleton blocks and animation files byte by byte, loads them through the resource classes
// and checks what is accepted, what is refused and which state results. Most block tests start
// from one valid three-bone chain and change a few bytes of it, so a refusal can be traced to that
// change. Tests that load by path first add the file to an in-memory file manager owned by the
// fixture, which also installs its own file resources for the length of the test. Others hand a
// block straight to the skeleton and skip the file header. Positions inside a block are stored
// relative to the field that holds them, so moving a field changes its value too.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
// These helpers copy without a bounds check, so the vector must already reach past the place
// written. Copying bytes rather than casting the pointer keeps unaligned positions valid.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void putF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// A 3-bone chain by hand, 240 bytes: joints at 64 (12 bytes), rest pose at 80 (144 bytes), bone
// names at 224 ("root", "arm", "hand"). Bone 0 sits at (0, 1, 0) on the root, bone 1 at (1, 0, 0)
// turned 90 degrees about Z, bone 2 at (0, 2, 0).
std::vector<uint8_t> chainBlock() {
    std::vector<uint8_t> b(240, 0);
    std::memcpy(b.data(), "60SE", 4);
    put16(b, 16, 3);
    // The field at 24 holds 56, and 24 + 56 = 80 is where the rest pose starts. The field at 32
    // works alike for the names at 224. The three 4-byte names end at 236, and the block is padded
    // to 240.
    put32(b, 24, 80 - 24);
    put32(b, 32, 224 - 32);
    put32(b, 60, 3);
    // Pairs of child and parent in an order that puts a parent before its children: bone 0 hangs
    // on the root (0x4000), bone 1 on bone 0 and bone 2 on bone 1.
    const uint16_t joints[] = {0, 0x4000, 1, 0, 2, 1};
    std::memcpy(b.data() + 64, joints, sizeof joints);
    // Gives the bones an identity transform first, because zeroed bytes would mean a zero
    // quaternion and zero scale. The lines after the loop then change just what makes the chain
    // recognisable.
    for (size_t bone = 0; bone < 3; ++bone) {
        const size_t t = 80 + 48 * bone;
        putF(b, t + 12, 1.0f);                                     // rotation w
        putF(b, t + 28, 1.0f);                                     // translation's fourth
        for (int k = 0; k < 4; ++k) putF(b, t + 32 + 4 * k, 1.0f); // scale
    }
    putF(b, 80 + 16 + 4, 1.0f); // bone 0 at (0, 1, 0)
    const float h = std::sqrt(0.5f);
    putF(b, 128 + 8, h); // bone 1 turned about Z
    putF(b, 128 + 12, h);
    putF(b, 128 + 16, 1.0f);     // at (1, 0, 0)
    putF(b, 176 + 16 + 4, 2.0f); // bone 2 at (0, 2, 0)
    put32(b, 224, H("root"));
    put32(b, 228, H("arm"));
    put32(b, 232, H("hand"));
    return b;
}

// Appends an extension table at the end: count, keys and values (records of 8 bytes follow).
std::vector<uint8_t> withExtensions(std::vector<uint8_t> b, const std::vector<uint32_t>& keys) {
    const size_t table = b.size();
    const size_t count = keys.size();
    b.resize(table + 16 + 8 * count + 8 * count, 0);
    put32(b, 48, uint32_t(table - 48));
    put32(b, table, uint32_t(count));
    put32(b, table + 4, 12);                       // keys at table + 16
    put32(b, table + 12, uint32_t(4 + 4 * count)); // values right after the keys
    for (size_t i = 0; i < count; ++i) {
        put32(b, table + 16 + 4 * i, keys[i]);
        const size_t value = table + 16 + 4 * count + 4 * i;
        const size_t record = table + 16 + 8 * count + 8 * i;
        put32(b, value, uint32_t(record - value));
        put32(b, record, 1000 + uint32_t(i));
    }
    return b;
}

// The version and the block size come first, then the block, then two words of which the second
// counts the matrices of a stored pose, 16 floats each. That count is independent of the bones in
// the block.
Bytes skeletonFile(const std::vector<uint8_t>& block, uint32_t version = 3, uint32_t poseBones = 0) {
    Bytes f;
    f.u32(version).u32(uint32_t(block.size())).raw(block.data(), block.size());
    f.u32(1).u32(poseBones);
    for (uint32_t i = 0; i < poseBones * 16; ++i) f.f32(float(i));
    return f;
}

class SkeletonTest : public testing::Test {
protected:
    void SetUp() override {
        FileResMgrHandle::s_customResMgr = &fileResources;
        fileResources.setFlags(0);
    }
    // The global pointer refers to a member of this fixture, so it has to be cleared before the
    // fixture is destroyed, or later code would reach a dead object.
    void TearDown() override { FileResMgrHandle::s_customResMgr = nullptr; }

    MemoryFileMgr files;
    FileResMgr fileResources;
};

struct RefusedCase {
    const char* name;
    // Takes the vector by reference, since some cases replace or lengthen the whole block rather
    // than patch bytes in place.
    std::function<void(std::vector<uint8_t>&)> spoil;
    bool message; // refused by the block check, with one message
};

class SkeletonRefused : public SkeletonTest, public testing::WithParamInterface<RefusedCase> {};

// The file around the block is well formed and has the accepted version, so the block is the one
// reason to refuse. A block without the magic is turned down silently, while one that fails the
// position checks logs a single message. Both leave state 1 and a bone count of 0.
TEST_P(SkeletonRefused, StateOneNoBlock) {
    std::vector<uint8_t> block = chainBlock();
    GetParam().spoil(block);
    files.add("bad.skel", skeletonFile(block).b);
    LogCapture log;
    Skeleton s("bad.skel");
    s.load();
    EXPECT_EQ(s.getState(), 1);
    EXPECT_EQ(s.getBlock(), nullptr);
    EXPECT_EQ(s.getBoneCount(), 0u);
    EXPECT_EQ(log.count("the skeleton is refused"), GetParam().message ? 1u : 0u) << log.text();
}

// The offsets are chosen to start inside the block and run over its end. The rest pose at 140
// needs 144 bytes and would end at 284, the names at 232 would end at 244, and two float flags at
// 239 would end at 241, all past 240. The joint count is 45, one more than the 176 bytes after the
// header can hold.
const RefusedCase kRefused[] = {
    {"NoMagic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false},
    {"Only64BytesNoMagic", [](std::vector<uint8_t>& b) { b.assign(64, 0); }, false},
    {"RestPosePastTheEnd", [](std::vector<uint8_t>& b) { put32(b, 24, 240 - 24 - 100); }, true},
    {"NoRestPose", [](std::vector<uint8_t>& b) { put32(b, 24, 0); }, true},
    {"NamesPastTheEnd", [](std::vector<uint8_t>& b) { put32(b, 32, 240 - 32 - 8); }, true},
    {"FloatFlagsPastTheEnd", [](std::vector<uint8_t>& b) { put16(b, 18, 2); put32(b, 44, 240 - 44 - 1); }, true},
    {"ExtensionTablePastTheEnd", [](std::vector<uint8_t>& b) { put32(b, 48, 240 - 48 - 8); }, true},
    {"ExtensionKeysPastTheEnd",
     [](std::vector<uint8_t>& b) {
         b = withExtensions(b, {1});
         // The table itself still fits; its key offset now leads to 244 + 1000 = 1244, far beyond
         // the 272 bytes of the block.
         put32(b, 240 + 4, 1000);
     },
     true},
    {"ExtensionRecordPastTheEnd",
     [](std::vector<uint8_t>& b) {
         b = withExtensions(b, {1});
         // With one key the single value sits at 240 + 16 + 4 = 260, so this moves the record and
         // leaves the keys and values readable.
         put32(b, 240 + 20, 1000);
     },
     true},
    {"JointTablePastTheEnd", [](std::vector<uint8_t>& b) { put32(b, 60, (240 - 64) / 4 + 1); }, true},
    {"ChildAtTheBoneCount", [](std::vector<uint8_t>& b) { put16(b, 64 + 8, 3); }, true},
    {"ParentAtTheBoneCount", [](std::vector<uint8_t>& b) { put16(b, 64 + 10, 3); }, true},
    {"ParentAfterItsChild",
     [](std::vector<uint8_t>& b) {
         // These indices are in range and just their order is wrong: bone 2 is listed before its
         // parent, bone 1, so one pass along the table would use a parent matrix that is not
         // computed yet.
         const uint16_t joints[] = {0, 0x4000, 2, 1, 1, 0};
         std::memcpy(b.data() + 64, joints, sizeof joints);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Skeleton, SkeletonRefused, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

TEST_F(SkeletonTest, AChainLoadsWithItsPositions) {
    // The wanted key comes second, so the lookup has to pair a key with the value at the same
    // index instead of taking the first record. The pose stored in the file has two matrices
    // although the block has three bones, and both counts are kept as read.
    files.add("chain.skel", skeletonFile(withExtensions(chainBlock(), {7, SkeletonLayout::kExtensionKey}), 3, 2).b);
    Skeleton s("chain.skel");
    s.load();
    ASSERT_EQ(s.getState(), 0);
    EXPECT_EQ(s.getBoneCount(), 3u);
    EXPECT_EQ(s.getJointCount(), 3u);
    EXPECT_EQ(s.getPose().getBoneCount(), 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.getBlock()) % 8, 0u);
    ASSERT_NE(s.getExtensionRecord(), nullptr);
    // Records are 8 bytes apart after 16 + 8 + 8 bytes of table: the second one.
    EXPECT_EQ(s.getExtensionRecord() - s.getBlock(), 240 + 16 + 16 + 8);
    EXPECT_EQ(s.getRestPose()[2].translation[1], 2.0f);
}

TEST_F(SkeletonTest, ExtensionRecordIsNullWithoutTheKey) {
    // Covers the three ways to lack the record: a table offset of zero, a table with no keys, and
    // a table with other keys.
    const std::vector<std::vector<uint8_t>> blocks = {chainBlock(), withExtensions(chainBlock(), {}),
                                                      withExtensions(chainBlock(), {1, 2})};
    for (const auto& block : blocks) {
        Skeleton s("x.skel");
        ASSERT_TRUE(s.setBlock(block.data(), uint32_t(block.size())));
        EXPECT_EQ(s.getExtensionRecord(), nullptr);
    }
}

TEST_F(SkeletonTest, OtherVersionAndMissingFileGiveStateOneWithoutBlock) {
    files.add("v2.skel", skeletonFile(chainBlock(), 2).b);
    for (const char* path : {"v2.skel", "missing.skel"}) {
        Skeleton s(path);
        s.load();
        EXPECT_EQ(s.getState(), 1) << path;
        EXPECT_EQ(s.getBlock(), nullptr) << path;
    }
}

TEST_F(SkeletonTest, ABlockLongerThanTheFileIsRefusedBeforeAllocating) {
    Bytes f;
    // The header claims nearly 2 GB while 240 bytes follow. The temporary block lives until the
    // end of this statement, so its pointer stays valid during the call.
    f.u32(3).u32(0x7FFFFFF0u).raw(chainBlock().data(), 240);
    files.add("long.skel", f.b);
    Skeleton s("long.skel");
    s.load();
    EXPECT_EQ(s.getState(), 1);
    EXPECT_EQ(s.getBlock(), nullptr);
}

TEST_F(SkeletonTest, AFailedReadStaysUntilUnload) {
    files.add("a.skel", skeletonFile(chainBlock(), 2).b);
    Skeleton s("a.skel");
    s.load();
    // Being loaded means that a load was attempted, not that it worked, so callers have to look at
    // the state. The second load keeps the failure although the file is good by then, and
    // unloading is what allows a new read.
    EXPECT_TRUE(s.isLoaded());
    EXPECT_EQ(s.getState(), 1);
    files.add("a.skel", skeletonFile(chainBlock()).b);
    s.load();
    EXPECT_EQ(s.getState(), 1);
    EXPECT_EQ(s.getBlock(), nullptr);
    s.unload();
    s.load();
    EXPECT_EQ(s.getState(), 0);
    EXPECT_EQ(s.getBoneCount(), 3u);
}

TEST_F(SkeletonTest, PathsLeavingTheRootAreRefusedAndBackslashesBecomeSlashes) {
    files.add("ok/chain.skel", skeletonFile(chainBlock()).b);
    Skeleton s("ok\\chain.skel");
    // The slashes are already converted at construction, before any load, so the path can be
    // compared and looked up in one form.
    EXPECT_EQ(s.getPath(), "ok/chain.skel");
    s.load();
    EXPECT_EQ(s.getState(), 0);
    for (const char* path : {"../chain.skel", "ok/../../chain.skel", "/chain.skel"}) {
        const int reads = files.reads;
        Skeleton bad(path);
        bad.load();
        EXPECT_EQ(bad.getState(), 1) << path;
        // The read counter is unchanged, so the path is turned down before a file is read. The
        // second path goes down one folder and up two, which shows that a ".." is judged by where
        // the path ends up and not just at its start.
        EXPECT_EQ(files.reads, reads) << path;
    }
}

TEST_F(SkeletonTest, FindBone) {
    std::vector<uint8_t> block = chainBlock();
    // Bones 1 and 2 now share a name, and the lower index is the one found.
    put32(block, 232, H("arm")); // two bones named "arm"
    Skeleton s("x.skel");
    EXPECT_EQ(s.findBone(H("arm")), -1); // no block
    ASSERT_TRUE(s.setBlock(block.data(), uint32_t(block.size())));
    EXPECT_EQ(s.findBone(H("arm")), 1);
    EXPECT_EQ(s.findBone(H("root")), 0);
    EXPECT_EQ(s.findBone(H("leg")), -1);
    // A header of 64 bytes with the magic and zero counts is a valid skeleton without bones. It
    // replaces the earlier block, and a name of zero finds nothing although the bytes are zero.
    std::vector<uint8_t> empty(64, 0);
    std::memcpy(empty.data(), "60SE", 4);
    ASSERT_TRUE(s.setBlock(empty.data(), 64));
    EXPECT_EQ(s.findBone(0), -1);
}

TEST_F(SkeletonTest, BindPoseIsTheChainRotatedIntoRenderSpace) {
    const std::vector<uint8_t> block = chainBlock();
    Skeleton s("x.skel");
    ASSERT_TRUE(s.setBlock(block.data(), uint32_t(block.size())));
    Brim::SkeletonPose pose;
    s.computeBindPose(pose);
    ASSERT_EQ(pose.getBoneCount(), 3u);
    const Matrix44 m0 = Matrix44::makeTranslation({0, 1, 0});
    const Matrix44 m1 = Matrix44::makeTranslation({1, 1, 0}) * Matrix44::makeRotationZ(90);
    // Bone 2 sits at (0, 2, 0) in the frame of bone 1. The quarter turn about Z takes that to (-2,
    // 0, 0), and adding the position (1, 1, 0) of bone 1 gives (-1, 1, 0). Its own rotation is the
    // identity, so it keeps the turn of its parent.
    const Matrix44 m2 = Matrix44::makeTranslation({-1, 1, 0}) * Matrix44::makeRotationZ(90);
    const Matrix44 x = Matrix44::makeRotationX(90);
    // The turn about X is applied on the left, after the whole chain, so it moves the finished
    // model matrices and not the local transforms. Bone 2 goes from (-1, 1, 0) to (-1, 0, 1).
    const Matrix44 expected[3] = {x * m0, x * m1, x * m2};
    for (uint32_t bone = 0; bone < 3; ++bone)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(pose.getMatrix(bone)[4 * c + r], expected[bone].at(r, c), 1e-5f)
                    << "bone " << bone << " row " << r << " column " << c;
    // Rotated about X, "up" in the animation's Y becomes Z.
    EXPECT_NEAR(pose.getMatrix(2)[14], 1.0f, 1e-5f);
}

TEST_F(SkeletonTest, TheWriterBuildsBlocksTheReaderTakes) {
    SkeletonBlockDesc desc;
    desc.boneNames = {H("root"), H("arm")};
    desc.restPose.resize(2);
    desc.restPose[1].translation[0] = 5;
    desc.joints = {{0, SkeletonLayout::kParentIsRoot}, {1, 0}};
    desc.floatFlags = {1, 0, 1};
    desc.extension = {9, 8, 7};
    const std::vector<uint8_t> block = buildSkeletonBlock(desc);
    EXPECT_EQ(block.size() % 8, 0u);
    EXPECT_EQ(checkSkeletonBlock(block.data(), uint32_t(block.size())), "");
    Skeleton s("x.skel");
    ASSERT_TRUE(s.setBlock(block.data(), uint32_t(block.size())));
    EXPECT_EQ(s.getBoneCount(), 2u);
    EXPECT_EQ(s.findBone(H("arm")), 1);
    EXPECT_EQ(s.getRestPose()[1].translation[0], 5.0f);
    ASSERT_NE(s.getExtensionRecord(), nullptr);
    EXPECT_EQ(s.getExtensionRecord()[2], 7u);
    const Brim::PoseSkeleton ps = s.getPoseSkeleton();
    EXPECT_EQ(ps.floatCount, 3u);
    ASSERT_NE(ps.floatFlags, nullptr);
    EXPECT_EQ(ps.floatFlags[2], 1u);

    // Through the stream and back.
    Brim::SkeletonPose pose;
    s.computeBindPose(pose);
    // The stored pose is separate from the block, so it has to be set before writing for its two
    // matrices to reach the stream.
    s.setPose(pose);
    MemFile file(256);
    file.open(File::kModeWrite);
    SerializeStream writer;
    writer.initWrite(&file);
    ASSERT_TRUE(s.serialize(writer));
    writer.close();
    uint32_t size = 0;
    const uint8_t* data = file.getData(&size);
    // The pointer belongs to the memory file, so the bytes are copied before they are read back
    // through a second one.
    std::vector<uint8_t> bytes(data, data + size);
    // 8 bytes for the version and block size, the block, 8 bytes for the two words after it, and
    // two matrices of 64 bytes.
    EXPECT_EQ(size, 8 + block.size() + 8 + 2 * 64);
    MemFile readBack(bytes.data(), size);
    SerializeStream reader;
    reader.initRead(&readBack, 0);
    Skeleton back("x.skel");
    ASSERT_TRUE(back.serialize(reader));
    EXPECT_EQ(std::memcmp(back.getBlock(), block.data(), block.size()), 0);
    EXPECT_EQ(back.getPose().getBoneCount(), 2u);
    // The translation of the second matrix starts at float 16 + 12. Its X is still 5 because the
    // turn into render space is about X.
    EXPECT_EQ(back.getPose().getMatrices()[16 + 12], 5.0f);
}

// An animation file of size bytes, of which the first written are there: a clip blob with no
// tracks (its 96-byte header, zero but for the duration at 4, then zeros).
Bytes animFile(uint32_t size, uint32_t written) {
    Bytes f;
    f.str("clip").u32(size);
    for (uint32_t i = 0; i < written; ++i) f.u8(i == 7 ? 0x3f : 0); // duration 0.5
    return f;
}

TEST_F(SkeletonTest, ManagersShareOneResourcePerPath) {
    files.add("chain.skel", skeletonFile(chainBlock()).b);
    files.add("walk.anim", animFile(96, 96).b);
    SkeletonResourceMgr skeletons;
    AnimDataResourceMgr anims;
    skeletons.setFlags(0);
    anims.setFlags(0);
    EXPECT_STREQ(skeletons.getTypeName(), "Skeleton");
    EXPECT_STREQ(anims.getTypeName(), "AnimData");
    Skeleton* a = skeletons.useAndLoad("chain.skel");
    Skeleton* b = skeletons.useAndLoad("chain.skel");
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->getBoneCount(), 3u);
    AnimData* walk = anims.useAndLoad("walk.anim");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getDataSize(), 96u);
    // The skeleton was taken twice and is listed twice, even though both pointers are equal: every
    // useAndLoad needs its own release and unuse before the manager drops the resource.
    for (Resource* r : {static_cast<Resource*>(a), static_cast<Resource*>(b), static_cast<Resource*>(walk)}) {
        Resource::release(r);
        Resource::unuse(r);
    }
    EXPECT_EQ(skeletons.getResourceCount(), 0u);
    EXPECT_EQ(anims.getResourceCount(), 0u);
}

TEST_F(SkeletonTest, AnimDataLoadsOnceAndUnloadFreesIt) {
    files.add("walk.anim", animFile(96, 96).b);
    files.add("short.anim", animFile(500, 96).b);
    AnimData a("walk.anim");
    a.load();
    a.load();
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(a.getState(), 0);
    ASSERT_NE(a.getData(), nullptr);
    EXPECT_EQ(a.getDataSize(), 96u);
    EXPECT_EQ(a.getData()[7], 0x3fu);
    // Each data loaded or set has a serial of its own, which a load that keeps the data keeps:
    // what is kept of a clip's data (the key caches of playing clips) tells data apart by it, also
    // data that comes back at the same address.
    const uint64_t first = a.getSerial();
    EXPECT_NE(first, 0u);
    a.load();
    EXPECT_EQ(a.getSerial(), first);
    AnimData b("walk.anim");
    b.load();
    EXPECT_NE(b.getSerial(), first);
    // Setting the very same bytes still gives a new serial, so the serial identifies one act of
    // setting data and not its content.
    ASSERT_TRUE(b.setData(a.getData(), a.getDataSize()));
    EXPECT_NE(b.getSerial(), first);
    b.unload();
    EXPECT_EQ(b.getSerial(), 0u);
    a.unload();
    EXPECT_EQ(a.getData(), nullptr);
    // Loading again after an unload reads the same file but must not bring back the old serial, or
    // a cache kept from before would take the new data for the data it was built on.
    a.load();
    EXPECT_NE(a.getSerial(), first);
    // A file that is absent or ends before its declared size gives state 1. That differs from a
    // complete file whose blob fails the clip check, which ends in state 2.
    for (const char* path : {"missing.anim", "short.anim"}) {
        AnimData bad(path);
        bad.load();
        EXPECT_EQ(bad.getState(), 1) << path;
        EXPECT_EQ(bad.getData(), nullptr) << path;
    }
}

TEST_F(SkeletonTest, BoneMasks) {
    // 70 bones: two words.
    std::vector<uint8_t> block(64 + 70 * 52, 0);
    std::memcpy(block.data(), "60SE", 4);
    put16(block, 16, 70);
    put32(block, 24, 64 - 24);
    put32(block, 32, 64 + 70 * 48 - 32);
    for (uint32_t i = 0; i < 70; ++i) put32(block, 64 + 70 * 48 + 4 * i, 100 + i);
    Skeleton s("x.skel");
    ASSERT_TRUE(s.setBlock(block.data(), uint32_t(block.size())));
    BoneMask mask(&s);
    ASSERT_EQ(mask.getWords().size(), 2u);
    mask.setAll(true);
    EXPECT_EQ(mask.getWords()[0], ~0ull);
    // Bones 64 to 69 use the low six bits of the second word. The bits above them stay clear even
    // when everything is set, so whole words can be compared or counted without stray bones.
    EXPECT_EQ(mask.getWords()[1], 0x3Full);
    mask.setAll(false);
    // The argument is a bone name, while test takes an index. Name 165 belongs to bone 65, which
    // is bit 1 of the second word, hence the value 2.
    mask.setBone(100 + 65, true);
    EXPECT_EQ(mask.getWords()[0], 0ull);
    EXPECT_EQ(mask.getWords()[1], 2ull);
    EXPECT_TRUE(mask.test(65));
    // A name the skeleton does not have changes nothing, so a mask may list bones that a given
    // skeleton lacks.
    mask.setBone(12345, true);
    EXPECT_EQ(mask.getWords()[1], 2ull);
    EXPECT_EQ(mask.getWords()[0], 0ull);
    EXPECT_TRUE(BoneMask(nullptr).getWords().empty());
}

} // namespace
