#pragma once
// The records of an animation clip database: tags (a forest of names that clips, files and
// references meet at), animation files, clips with their loop rule and root offset, and the
// transitions between sets of clips. Every name is a 32-bit hashed name; the database links them
// by hash after reading (AnimClipDataBase).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflection/Reflective.h"

namespace Kesto::BrimCpu {

class AnimClip;
class AnimData;
class AnimFile;
class AnimTransition;

class AnimTag : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    std::string name;
    uint32_t nameHash = 0; // of name, set when read
    std::string parent;    // empty for a root
    uint32_t parentHash = 0;
    // Set by linking.
    AnimTag* parentTag = nullptr;
    AnimClip* clip = nullptr;
    AnimFile* file = nullptr;
};

// A named element (clip or file) and the tag of the same name.
class AnimElement : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    uint32_t name = 0;
    AnimTag* tag = nullptr;
};

// A reference by name hash, resolved to a tag when linked.
class AnimTagRef : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    uint32_t refHash = 0;
    AnimTag* tag = nullptr;
};

class AnimClipRef : public AnimTagRef {
    KESTO_REFLECTIVE_CLASS();

public:
    // The clip of the resolved tag, or null.
    AnimClip* getClip() const;
};

class AnimFileRef : public AnimTagRef {
    KESTO_REFLECTIVE_CLASS();
};

// The units of a time value (loop restarts, transition ranges and start times).
enum AnimTimeValue : int32_t {
    kAnimTimeFraction = 0,      // fraction of the clip length from its start
    kAnimTimeFrames = 1,        // frames from the start
    kAnimTimeSeconds = 2,       // seconds from the start
    kAnimTimeFractionToEnd = 3, // fraction of the clip length before its end
    kAnimTimeFramesToEnd = 4,   // frames before the end
    kAnimTimeSecondsToEnd = 5,  // seconds before the end
};

class AnimLoop : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    enum Type : int32_t { kLoop = 0,
                          kPlayOnce = 1,
                          kChain = 2 };
    // loopTimeValue and loopMoment belong to type 0, next to type 2; other types read neither.
    void reflect(ReflectiveFunctor& f);

    int32_t type = kLoop;
    int32_t loopTimeValue = 0;
    float loopMoment = 0.0f;
    AnimClipRef next;
};

class AnimFile : public AnimElement {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr uint16_t kDefaultFps = 30;
    // The path is read lower-cased with '/' separators; one leading out of the resource root is
    // refused (left empty) and an fps of 0 keeps the default, each with a log line.
    void reflect(ReflectiveFunctor& f);

    std::string path;
    uint16_t fps = kDefaultFps;
    int32_t useCount = 0; // clips bound to the file
};

class AnimClip : public AnimElement {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);

    // Binds the clip to a file (null: unbinds it): the file's use count moves with the clip, any
    // animation data held is given back, and with a file its data is taken from its path and the
    // frame time becomes 1 / fps.
    static void bindFile(AnimClip* clip, AnimFile* file);
    // Gives back the animation data the clip holds.
    void releaseData();

    // The end frame: frameEnd when not negative, else with data the frames its duration covers
    // (truncated duration / frame time - frameState + 1), else frameEnd.
    int32_t getFrameCount() const;
    // Length in seconds: frame time x (end frame - frameState).
    float getLength() const;
    // Whether the clip can be played: its file is bound and its data is there.
    bool hasData() const;
    // The hashed name of the clip's tag (0 without a tag): how game code knows a clip.
    uint32_t getTagName() const;
    // Whether the root offset (rotation, scale, translation) is other than the identity.
    bool hasRootOffset() const;

    AnimFileRef file;
    int16_t frameState = 0;
    int16_t frameEnd = -1;
    AnimLoop loop;
    float playRate = 1.0f;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float frameTime = 1.0f / float(AnimFile::kDefaultFps);
    AnimData* animData = nullptr;
    int32_t refCount = 0;
    std::vector<AnimTransition*> transitions; // leaving this clip, in database order
};

class AnimFromRange : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);
    int32_t timeValue = kAnimTimeFraction;
    float min = 0.0f;
    float max = 1.0f;
};

class AnimToTime : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);
    int32_t timeValue = kAnimTimeFrames;
    float mult = 0.0f;
    float add = 0.0f;
};

class AnimBlend : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    enum Type : int32_t { kCrossFade = 0,
                          kThroughClip = 1,
                          kAfterEnd = 2 };
    void reflect(ReflectiveFunctor& f);
    int32_t type = kCrossFade;
    float duration = 0.0f;
    AnimClipRef transitionAnim; // read always, resolved only for type 1
};

class AnimTransition : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);
    std::vector<AnimTagRef> from;
    std::vector<AnimTagRef> to;
    AnimFromRange fromRange;
    AnimToTime toTime;
    AnimBlend blend;
};

} // namespace Kesto::BrimCpu
