#pragma once
// Sound definitions, the entries of a sound bank: a single file with its playing parameters
// (BaseSound), a music track of streamed parts (MusicSequence), a random choice among sounds
// (RandomizedSound), sounds played together (SoundGroup) or one after another (SoundSequence),
// and another sound with its own pitch, volume and delay (TunedSound). Composites point to other
// sounds through references that carry a nested definition, name a bank entry or name a file.

#include "engine/audio/Sound.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kesto {

template <class T>
class RepositoryElementRef;

// An entry of a reflective repository.
template <class T>
class RepositoryElement : public T {
public:
    // Called on every entry once the whole repository is read: name references become pointers.
    virtual void resolveRefs() {}
    // The references this element holds itself (those of nested definitions excluded).
    virtual void collectRefs(std::vector<RepositoryElementRef<T>*>& out) { (void)out; }
};

using SoundDefinition = RepositoryElement<Sound>;

// Calls visit once on every sound reached from the roots through references that holds no
// references itself (base sounds, music, file sounds, empty lists), however many paths lead to
// it, in the order of a depth-first walk. Entries share definitions by name, so the paths can
// far outnumber the definitions.
void forEachLeafSound(const std::vector<Sound*>& roots, const std::function<void(Sound*)>& visit);

// Bounds what one player request makes. Players are not shared: a definition reached along many
// paths gets a player per path, so a few lines of a bank can ask for millions of them. One level
// stands for one player being made; the outermost level on a thread begins a new request. A
// request that nests deeper than kMaxDepth or makes more than kMaxPlayers players fails as a
// whole: from then on no level makes anything, and each level destroys what it made.
class PlayerBuild {
public:
    static constexpr uint32_t kMaxDepth = 16;
    static constexpr uint32_t kMaxPlayers = 256;

    PlayerBuild();
    ~PlayerBuild();
    PlayerBuild(const PlayerBuild&) = delete;
    PlayerBuild& operator=(const PlayerBuild&) = delete;

    // False once the request went past a bound.
    bool allowed() const;
    // What this level hands back: the player, or null (the player destroyed) once the request
    // went past a bound.
    AudioPlayer* finish(AudioPlayer* player);

    // A player of a reference's target, made at one level below the caller. Null for a null target.
    static AudioPlayer* playerOf(Sound* target);
    // Whether a request is under way on this thread (a definition asked directly begins one).
    static bool underWay();
    // Starts a new request, for a caller that looks at its outcome afterwards.
    static void begin();
    // Whether the last request on this thread went past a bound.
    static bool wentPastBound();
};

// A reference to a repository element: a nested definition, an entry by name or a file.
template <class T>
class RepositoryElementRef : public Reflective {
public:
    enum Kind : int32_t { kNone = 0,
                          kObject = 1,
                          kName = 2,
                          kFile = 3 };

    virtual ~RepositoryElementRef() = default;
    virtual T* loadFromFile(const std::string& path) {
        (void)path;
        return nullptr;
    }

    T* target = nullptr; // not owned, except the nested definition of kObject
    std::string name;
    std::string file;
    int32_t kind = kNone;
    int32_t index = -1; // the named entry's position, from reading until resolution
};

class SoundRef : public RepositoryElementRef<Sound> {
    KESTO_REFLECTIVE_CLASS();

public:
    SoundRef() = default;
    ~SoundRef() override;
    SoundRef(SoundRef&& other) noexcept;
    SoundRef& operator=(SoundRef&& other) noexcept;
    SoundRef(const SoundRef&) = delete;
    SoundRef& operator=(const SoundRef&) = delete;

    // The shared buffered sound of the file, with a use held by the reference.
    Sound* loadFromFile(const std::string& path) override;
    void reflect(ReflectiveFunctor& f);
    // A name reference takes the entry it named; a nested definition resolves its own references.
    void resolve();

private:
    void clear();
};

class BaseSound : public SoundDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    BaseSound() = default;
    ~BaseSound() override;

    void reflect(ReflectiveFunctor& f) override;
    std::string getPath() const override { return file; }
    std::string getDebugName() const override { return file; }
    void load() override;
    void unload() override;
    void setVolume(float value) override;
    float getVolume() override;
    void setLooping(bool looping) override { isLoop = looping; }
    bool isLooping() override { return isLoop; }
    void setCategory(uint32_t category) override { channel = category; }
    uint32_t getCategory() override { return channel; }
    AudioPlayer* createPlayer(int32_t kind) override;
    // The platform sound, owned.
    virtual Sound* getSound() { return m_sound; }

    bool isStream = false;
    bool isLoop = false;
    std::string file;
    bool isSpatial = false;
    float distanceRef = 1.0f;
    float distanceMax = 1000.0f;
    float rolloff = 1.0f;
    float angleIn = 360.0f;
    float angleOut = 360.0f;
    float pitch = 1.0f;
    float volume = 1.0f;
    int32_t delay = 0;
    float pan = 0.0f;
    int32_t randomDelayToAdd = 0;
    float randomVolumeToAdd = 0.0f;
    float randomPitchToAdd = 0.0f;
    float randomPanToAdd = 0.0f;
    float panRatio = 1.0f;
    uint32_t channel = 0;

private:
    Sound* m_sound = nullptr;
};

struct MusicSequenceState : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f);
    bool isLoop = false;
    std::string file;
};

class MusicSequence : public SoundDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    MusicSequence() = default;
    ~MusicSequence() override;

    void reflect(ReflectiveFunctor& f) override;
    void load() override;
    void unload() override;
    void setVolume(float value) override { volume = value; }
    float getVolume() override { return volume; }
    void setCategory(uint32_t) override {}
    uint32_t getCategory() override { return 2; }
    AudioPlayer* createPlayer(int32_t kind) override;

    std::vector<MusicSequenceState> states;
    float volume = 1.0f;
    // One shared streamed sound per state (a use held each); null where none could be made.
    std::vector<Sound*> parts;

private:
    void dropParts();
};

// The common part of the definitions that hold a list of references.
class SoundListDefinition : public SoundDefinition {
public:
    void load() override;
    void unload() override;
    void setVolume(float value) override;
    float getVolume() override;
    void setCategory(uint32_t category) override { channel = category; }
    uint32_t getCategory() override { return channel; }
    void resolveRefs() override;
    void collectRefs(std::vector<RepositoryElementRef<Sound>*>& out) override;

    std::vector<SoundRef> sounds;
    uint32_t channel = 0;
};

class RandomizedSound : public SoundListDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override;
    AudioPlayer* createPlayer(int32_t kind) override;

    bool avoidRepetition = true;
    std::vector<float> weights;
    int32_t lastIndex = -1; // the choice of the last player, shared by all players
};

class SoundGroup : public SoundListDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override;
    AudioPlayer* createPlayer(int32_t kind) override;
};

class SoundSequence : public SoundListDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override;
    AudioPlayer* createPlayer(int32_t kind) override;

    bool isLoop = false;
};

class TunedSound : public SoundDefinition {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& f) override;
    void load() override;
    void unload() override;
    void setVolume(float value) override;
    float getVolume() override;
    void setCategory(uint32_t category) override;
    uint32_t getCategory() override;
    AudioPlayer* createPlayer(int32_t kind) override;
    void resolveRefs() override { soundRef.resolve(); }
    void collectRefs(std::vector<RepositoryElementRef<Sound>*>& out) override { out.push_back(&soundRef); }

    SoundRef soundRef;
    float pitch = 1.0f;
    float volume = 1.0f;
    uint16_t delay = 0;
};

} // namespace Kesto
