#pragma once
// Generated animation for tests: clip blobs holding constant translations, animation data served
// from memory, skeletons built in code, clip databases read from Lua text, and started players
// over a database of named clips.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/AnimPlayer.h"
#include "engine/brim/CompressedClip.h"
#include "engine/brim/Skeleton.h"
#include "engine/core/hash/HashedName.h"

namespace KestoTest {

// A clip blob of the duration (seconds) whose bones [0, bones) have the constant translation
// value along the axis (0 x, 1 y, 2 z); no track at all for 0 bones.
inline std::vector<uint8_t> constantClipBlob(float duration, uint16_t bones = 0, float value = 0.0f, uint32_t axis = 0) {
    using L = Kesto::Brim::ClipLayout;
    const uint32_t targets = L::paddedTargets(bones, Kesto::Brim::kClipTranslations, false);
    const uint32_t dataAt = L::kHeaderBytes + 2 * targets;
    std::vector<uint8_t> b((dataAt + 12u * bones + 15u) & ~15u, 0);
    const auto put16 = [&](uint32_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    const auto put32 = [&](uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const auto putF = [&](uint32_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
    putF(L::kDurationAt, duration);
    putF(L::kSampleRateAt, 30.0f);
    put16(L::kTrackCountsAt + 2, bones); // constant translations
    for (uint16_t i = 0; i < bones; ++i) {
        put16(L::kHeaderBytes + 2u * i, i);
        putF(dataAt + 12u * i + 4u * (axis % 3u), value);
    }
    if (bones) put32(L::kConstantDataAt + 4, dataAt - (L::kConstantDataAt + 4));
    return b;
}

// Animation data from memory by path (folded as clip databases fold them); a path without bytes is
// a missing file.
class GeneratedAnimations : public Kesto::BrimCpu::AnimDataResourceMgr {
public:
    GeneratedAnimations() {
        setFlags(0);
        Kesto::BrimCpu::AnimDataResH::s_customResMgr = this;
    }
    ~GeneratedAnimations() override { Kesto::BrimCpu::AnimDataResH::s_customResMgr = nullptr; }
    void add(std::string path, std::vector<uint8_t> blob) {
        for (char& c : path) c = Kesto::foldPathChar(c);
        m_blobs[path] = std::move(blob);
    }
    Kesto::BrimCpu::AnimData* create(const char* key) override {
        auto* data = new MemoryAnimData(key);
        const auto it = m_blobs.find(key);
        if (it != m_blobs.end()) data->setData(it->second.data(), uint32_t(it->second.size()));
        return data;
    }

private:
    class MemoryAnimData : public Kesto::BrimCpu::AnimData {
    public:
        using AnimData::AnimData;
        void load() override {
            if (!getData()) setState(kStateNoFile);
        }
    };
    std::map<std::string, std::vector<uint8_t>> m_blobs;
};

// A database that gives its animation data back before it goes.
struct UnloadingDelete {
    void operator()(Kesto::BrimCpu::AnimClipDataBase* database) const {
        database->unload();
        delete database;
    }
};
using ClipDataBasePtr = std::unique_ptr<Kesto::BrimCpu::AnimClipDataBase, UnloadingDelete>;

inline ClipDataBasePtr readClipDataBase(const std::string& lua) {
    ClipDataBasePtr database(new Kesto::BrimCpu::AnimClipDataBase());
    database->loadText(lua.data(), lua.size(), "clips.lua");
    return database;
}

// A skeleton of the named bones, each a child of the root, at rest at the origin.
inline std::unique_ptr<Kesto::BrimCpu::Skeleton> makeSkeleton(const std::vector<const char*>& bones) {
    Kesto::BrimCpu::SkeletonBlockDesc desc;
    for (size_t i = 0; i < bones.size(); ++i) {
        desc.boneNames.push_back(Kesto::djb2Hash(bones[i]));
        desc.restPose.emplace_back();
        desc.joints.push_back({uint16_t(i), Kesto::BrimCpu::SkeletonLayout::kParentIsRoot});
    }
    const std::vector<uint8_t> block = Kesto::BrimCpu::buildSkeletonBlock(desc);
    auto skeleton = std::make_unique<Kesto::BrimCpu::Skeleton>("generated.skel");
    skeleton->setBlock(block.data(), uint32_t(block.size()));
    return skeleton;
}

// One generated clip: its name, length in seconds and loop type (0 loop, 1 play once).
struct NamedClip {
    std::string name;
    float seconds = 1.0f;
    int32_t loop = 0;
};

// The Lua text of a database with one tag, file and clip per entry (fps 30, data of the given
// length under "gen/<i>.anim"); the first clip is the default.
inline std::string namedClipsLua(const std::vector<NamedClip>& clips) {
    std::string tags, files, list;
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string hash = std::to_string(Kesto::djb2Hash(clips[i].name.c_str()));
        tags += "{name=\"" + clips[i].name + "\"},";
        files += "{name=" + hash + ", path=\"gen/" + std::to_string(i) + ".anim\", fps=30},";
        list += "{name=" + hash + ", file={refHash=" + hash + "}, loop={type=" + std::to_string(clips[i].loop) + "}},";
    }
    const std::string first = clips.empty() ? "0" : std::to_string(Kesto::djb2Hash(clips[0].name.c_str()));
    return "animClips = {tags={" + tags + "}, files={" + files + "}, clips={" + list + "}, defaultClip={refHash=" +
           first + "}}";
}

// Animation data and a database of named clips for a test, kept until the test ends.
struct NamedClipSet {
    explicit NamedClipSet(const std::vector<NamedClip>& list) : clips(list) {
        for (size_t i = 0; i < clips.size(); ++i)
            animations.add("gen/" + std::to_string(i) + ".anim", constantClipBlob(clips[i].seconds));
        database = readClipDataBase(namedClipsLua(clips));
    }
    // A loaded and started player of that many layers, each over the database (no skeleton:
    // clips advance and finish, nothing is sampled).
    std::unique_ptr<Kesto::BrimCpu::AnimPlayer> makePlayer(int32_t layers) const {
        auto player = std::make_unique<Kesto::BrimCpu::AnimPlayer>(layers);
        for (int32_t i = 0; i < layers; ++i) player->getLayer(i)->setDataBase(database.get());
        player->load();
        player->start();
        return player;
    }

    std::vector<NamedClip> clips;
    GeneratedAnimations animations;
    ClipDataBasePtr database;
};

} // namespace KestoTest
