#pragma once
// An animation clip database: the Lua file whose table "animClips" names the tags, files, clips,
// the default clip, the skeleton and the transitions of an animated object. Reading links every
// name by hash and takes the animation data of every clip; unload gives it back.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/brim/AnimClip.h"
#include "engine/reflection/Reflective.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {
class ReadLua;
}

namespace Kesto::BrimCpu {

class AnimClipDataBase : public PathBasedResource, public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    AnimClipDataBase() = default;
    explicit AnimClipDataBase(const char* path);
    ~AnimClipDataBase() override;
    static AnimClipDataBase* create(const char* path) { return new AnimClipDataBase(path); }

    // Reads and links the file at the path. A file that is missing, fails to run or has no
    // "animClips" table leaves the database empty, with one message.
    void load() override;
    // The same with the file's text in memory (chunkName names it in messages); false when the
    // database stays empty.
    bool loadText(const char* text, size_t length, const char* chunkName = nullptr);
    // Gives back the animation data of every clip.
    void unload() override;

    void reflect(ReflectiveFunctor& f);
    // Resolves every name; runs at the end of a read. Tags in a cycle of parents lose their
    // parent, with a log line.
    void link();
    // Appends the transition to the clip of the tag and of every tag below it, at any depth.
    void addTransition(AnimTag* tag, AnimTransition* transition);

    // The clip stored under the hash (of two with one name, the later), or null.
    AnimClip* findClip(uint32_t nameHash) const;
    // The first tag of that name, or null.
    AnimTag* findTag(uint32_t nameHash);

    std::vector<AnimTag> tags;
    std::vector<AnimFile> files;
    std::vector<AnimClip> clips;
    AnimClipRef defaultClip;
    std::string skeletonPath; // one leading out of the resource root is refused (left empty)
    std::vector<AnimTransition> transitions;

private:
    void clearRecords();
    // Reads the root table of a loaded reader; false (with one message) without it.
    bool readRoot(ReadLua& reader, const char* source);
    void breakParentCycles();

    std::map<uint32_t, AnimClip*> m_clipMap;
};

class AnimClipDataBaseMgr : public ThreadSafeResourceMgrT<AnimClipDataBase, const char*> {
public:
    AnimClipDataBase* create(const char* key) override { return AnimClipDataBase::create(key); }
    const char* getTypeName() override { return "AnimClip"; }
};

using AnimClipDataBaseResH = TResH<AnimClipDataBaseMgr, 12u>;

// Lower-cases a path and turns '\\' into '/'; false (and the path emptied) when it leads out of
// the resource root (absolute, or through a ".." part).
bool normalizeDataPath(std::string& path);

} // namespace Kesto::BrimCpu
