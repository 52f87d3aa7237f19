#pragma once
// A generated clip database with the clip names the game's characters, ghosts, particles and
// missiles play, each clip one second long: the one-shot clips play once, the others loop. The
// default clip "Rest" is none of the game's, so every first change is a blended transition.
// Assemblies reach it by path through a clip-database manager that reads it from its Lua text.

#include <string>
#include <vector>

#include "engine/brim/AnimClipDataBase.h"
#include "game/world/AnimAssembly.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "tests/support/AnimTestClips.h"

namespace KestoTest {

inline std::vector<NamedClip> gameClipList() {
    std::vector<NamedClip> clips{{"Rest", 1.0f, 0}};
    for (const char* once : {"Spawn", "Eat", "EatPlayer", "Respawn", "Win", "Lose", "ComeIn", "Energized Eat"})
        clips.push_back({once, 1.0f, 1});
    for (const char* loop :
         {"Idle", "Idle Down", "Dead", "Eaten", "Ejected", "Right", "Right To Up", "Right To Down", "Down",
          "Down To Right", "Down To Left", "Left", "Left To Up", "Left To Down", "Up", "Up To Right", "Up To Left",
          "Gnap Dot", "No Gnap", "Bump", "Wall Bump", "Energized", "Energized Near Eat", "Energized Wall Bump",
          "Flee", "Near Eat", "Idle Confused", "Gnap Dot Confused", "No Gnap Confused", "Bump Confused",
          "Wall Bump Confused", "Idle Muzzle", "No Gnap Muzzle", "Bump Muzzle", "Wall Bump Muzzle", "Idle Bait",
          "Gnap Dot Bait", "No Gnap Bait", "Bump Bait", "Wall Bump Bait", "Idle Slow Down", "No Gnap Slow Down"})
        clips.push_back({loop, 1.0f, 0});
    return clips;
}

// Clip databases read from one Lua text whatever their path, loaded inline; installed as the
// clip-database manager while it lives.
class TextClipDataBases : public Kesto::BrimCpu::AnimClipDataBaseMgr {
public:
    explicit TextClipDataBases(std::string lua) : m_lua(std::move(lua)) {
        setFlags(0);
        Kesto::BrimCpu::AnimClipDataBaseResH::s_customResMgr = this;
    }
    ~TextClipDataBases() override { Kesto::BrimCpu::AnimClipDataBaseResH::s_customResMgr = nullptr; }
    Kesto::BrimCpu::AnimClipDataBase* create(const char* key) override { return new TextDataBase(key, &m_lua); }

private:
    class TextDataBase : public Kesto::BrimCpu::AnimClipDataBase {
    public:
        TextDataBase(const char* path, const std::string* lua) : AnimClipDataBase(path), m_text(lua) {}
        void load() override { loadText(m_text->data(), m_text->size(), "clips.lua"); }

    private:
        const std::string* m_text;
    };
    std::string m_lua;
};

struct GameAnimClips : NamedClipSet {
    GameAnimClips() : NamedClipSet(gameClipList()), databases(namedClipsLua(clips)) {}

    // Builds the entity's assembly as one object without draw resource whose player has that many
    // layers over these clips, and starts it; null for an entity without a 3D object.
    Kesto::BrimCpu::Brim3DA* animate(Kesto::Entity* entity, int32_t layers = 2) const {
        Skinned3DObjectCpt* body = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
        if (!body) return nullptr;
        Kesto::BrimCpu::Brim3DA* assembly = body->createAssembly(nullptr, "");
        Kesto::BrimCpu::Brim3DAData description;
        for (int32_t i = 0; i < layers; ++i) {
            description.animLayers.emplace_back();
            description.animLayers.back().animClipDataBasePath = "gen/gameclips";
        }
        description.objects.emplace_back();
        description.objects.back().states.emplace_back();
        assembly->instantiate(description);
        assembly->start();
        return assembly;
    }
    // The hashed name of the clip on top of the layer, 0 when none.
    static uint32_t clipOn(Kesto::Entity* entity, int32_t layer) {
        const Kesto::BrimCpu::Brim3DA* assembly = getEntityAssembly(entity);
        const Kesto::BrimCpu::AnimClipInstance* top = assembly ? assembly->getLayerCurrentClip(layer) : nullptr;
        return top ? top->getClipName() : 0u;
    }
    // Whether the layer cross-fades into its top clip (more than one entry on its blend stack).
    static bool blending(Kesto::Entity* entity, int32_t layer) {
        Kesto::BrimCpu::Brim3DA* assembly = getEntityAssembly(entity);
        const Kesto::BrimCpu::AnimPlayer* player = assembly ? assembly->getAnimPlayer() : nullptr;
        const Kesto::BrimCpu::AnimLayer* l = player ? player->getLayer(layer) : nullptr;
        return l && l->getEntryCount() > 1;
    }
    // Plays the entity's clips on for that many seconds.
    static void play(Kesto::Entity* entity, float seconds) {
        if (Kesto::BrimCpu::Brim3DA* assembly = getEntityAssembly(entity)) assembly->update(true, seconds);
    }

    TextClipDataBases databases;
};

} // namespace KestoTest
