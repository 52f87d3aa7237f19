#pragma once
// Skinned objects and assemblies over files served from memory: draw resources on a skinning
// material (per-instance "CB_INSTANCE" and "CB_SKINNING"), a 2-bone mesh, a 3-bone skeleton
// ("root", "tip", "state"), and a clip database whose clips hold every bone at a constant z
// translation. Lua files are read from disk: they go into a folder of the test made the resource
// root. The owner records what it is asked to show and hide.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/AnimPlayer.h"
#include "engine/brim/Skeleton.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/brimhigh/SkinnedDrawObjectBase.h"
#include "engine/files/FileMgr.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/GraphicStates.h"
#include "tests/engine/renderer/DrawFixtures.h"
#include "tests/support/AnimTestClips.h"

namespace KestoTest {

// Every add and remove, in order ('+' add, '-' remove) with the draw object shown at that moment.
class RecordingOwner : public Kesto::BrimCpu::SkinnedDrawObjectBase {
public:
    void addSkinnedObject(Kesto::BrimCpu::SkinnedDrawObject* object) override {
        calls.emplace_back('+', object->getActiveDrawObject());
    }
    void removeSkinnedObject(Kesto::BrimCpu::SkinnedDrawObject* object) override {
        calls.emplace_back('-', object->getActiveDrawObject());
    }
    int count(char kind) const {
        int n = 0;
        for (const auto& call : calls) n += call.first == kind;
        return n;
    }
    std::vector<std::pair<char, Kesto::BrimCpu::DrawObject*>> calls;
};

// The bytes of a per-instance parameter of instance 0 (empty without the parameter).
inline std::vector<uint8_t> parameterBytes(const Kesto::BrimCpu::DrawObject* object, const char* name, uint32_t size) {
    const Kesto::BrimCpu::ParameterHandle handle = object ? object->findParameter(H(name)) : 0;
    if (!handle || !object->getConstantData()) return {};
    const uint32_t kind = handle & 0xFF, offset = handle >> 16;
    const uint8_t* at = object->getConstantData() + object->getBlockStart(kind - 1) + offset;
    return std::vector<uint8_t>(at, at + size);
}

inline std::vector<uint8_t> floatBytes(const float* values, size_t n) {
    std::vector<uint8_t> b(n * 4);
    std::memcpy(b.data(), values, n * 4);
    return b;
}

// A skeleton file: version 3, the block of the named bones (children of the root, at rest at the
// origin), no pose.
inline std::vector<uint8_t> skeletonFileOf(const std::vector<const char*>& bones) {
    Kesto::BrimCpu::SkeletonBlockDesc desc;
    for (size_t i = 0; i < bones.size(); ++i) {
        desc.boneNames.push_back(H(bones[i]));
        desc.restPose.emplace_back();
        desc.joints.push_back({uint16_t(i), Kesto::BrimCpu::SkeletonLayout::kParentIsRoot});
    }
    const std::vector<uint8_t> block = Kesto::BrimCpu::buildSkeletonBlock(desc);
    Bytes f;
    f.u32(3).u32(uint32_t(block.size())).raw(block.data(), block.size());
    f.u32(1).u32(0);
    return f.b;
}

// The generated clips: name, then the constant z translation of every bone.
inline const std::vector<std::pair<const char*, float>> kStateClips = {
    {"Rest", 0.0f}, {"At14", 1.4f}, {"At26", 2.6f}, {"At02", 0.2f}, {"At36", 3.6f}, {"At50", 5.0f}, {"Long", 0.0f}};

class AssemblyTest : public DrawResourceTest {
protected:
    void SetUp() override {
        DrawResourceTest::SetUp();
        savedRoot = FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string(binary ? binary : "/tmp") + "/test-data/brimhigh/" + info->test_suite_name() + "_" +
                 info->name() + "/";
        for (char& c : folder) c = c == '/' || std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        FileMgr::setRoot(folder.c_str());
        SkeletonResH::s_customResMgr = &skeletons;
        AnimClipDataBaseResH::s_customResMgr = &databases;
        skeletons.setFlags(0);
        databases.setFlags(0);
        const Members skinning = {member("BoneMatrices", 0, 64, 0)};
        const Members common = {member("BoneCount", 0, 4, 12)};
        addMaterial("mat/skin", materialOf({{"CB_INSTANCE", kInstanceMembers}, {"CB_SKINNING", skinning, common}},
                                           "FORWARD"));
        files.add("mesh/skin", meshFile({SubMesh{}}, 2).b);
        for (int i = 0; i < 4; ++i)
            files.add("drc/skin" + std::to_string(i) + ".drc",
                      asBytes(lods({entry("mesh/skin", "[\"mat/skin\"]")})));
        files.add("skel/bar.skel", skeletonFileOf({"root", "tip", "state"}));
        std::vector<NamedClip> clips;
        for (size_t i = 0; i < kStateClips.size(); ++i) {
            const float seconds = std::string(kStateClips[i].first) == "Long" ? 4.0f : 1.0f;
            clips.push_back({kStateClips[i].first, seconds, 0});
            animations.add("gen/" + std::to_string(i) + ".anim", constantClipBlob(seconds, 3, kStateClips[i].second, 2));
        }
        std::string lua = namedClipsLua(clips);
        lua.insert(lua.size() - 1, ", skeletonPath=\"skel/bar.skel\"");
        writeLua("anim/bar.lua", lua);
    }
    void TearDown() override {
        AnimClipDataBaseResH::s_customResMgr = nullptr;
        SkeletonResH::s_customResMgr = nullptr;
        FileMgr::setRoot(savedRoot.c_str());
        DrawResourceTest::TearDown();
    }
    void writeLua(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(folder + path).parent_path());
        std::ofstream(folder + path, std::ios::binary) << text;
    }
    static std::vector<uint8_t> asBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

    std::string savedRoot;
    std::string folder;
    RecordingOwner owner;
    GeneratedAnimations animations;
    SkeletonResourceMgr skeletons;
    AnimClipDataBaseMgr databases;
};

} // namespace KestoTest
