#pragma once
// One animation layer of a player: the clips of one clip database played through a blend stack
// of at most three entries, oldest first. A newer entry fades the one below out; the database's
// transition rules choose how the layer goes from its current clip to another.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/brim/AnimClipInstance.h"

namespace Kesto::BrimCpu {

class AnimClipDataBase;
class AnimPlayer;

struct BlendEntry {
    std::unique_ptr<AnimClipInstance> instance;
    float weight = 1.0f;          // falls while the entry fades out
    float fadeRate = 0.0f;        // weight lost per second
    float effectiveWeight = 1.0f; // share in the blend, set before sampling
};

class AnimLayer {
public:
    static constexpr uint32_t kMaxEntries = 3;
    // The fade rate of a change without a rule: a 0.2 s cross-fade.
    static constexpr float kDefaultFadeRate = 5.0f;
    enum State : int32_t { kUnloaded = 0,
                           kStopped = 1,
                           kPlaying = 2 };

    explicit AnimLayer(AnimPlayer* player) : m_player(player) {}
    ~AnimLayer();
    AnimLayer(const AnimLayer&) = delete;
    AnimLayer& operator=(const AnimLayer&) = delete;

    // A database held by the caller (never given back by the layer); the path is emptied.
    void setDataBase(AnimClipDataBase* database);
    // The database named name (".lua" appended; empty for an empty name), taken at load.
    void setDataBasePath(const char* name);
    AnimClipDataBase* getDataBase() const { return m_database; }
    const std::string& getDataBasePath() const { return m_path; }

    void load();
    void unload();

    // Pushes a new instance of the clip at time 0; the entry below fades out at fadeRate. A full
    // stack drops its oldest entry first.
    void pushClip(AnimClip* clip, float fadeRate);
    // Switches to the clip of the hash at once (nothing when it already plays on top).
    void setClip(uint32_t nameHash);
    // The same with a clip of the database (null: an instance without clip, which never plays).
    void playClip(AnimClip* clip);
    // Forgets the running transition's target and the deferred clip.
    void clearTransition() { m_target = m_deferred = nullptr; }
    // Goes to the target by the first matching transition rule, counted from the last listed.
    void transitionTo(AnimClip* target);
    void update(bool chain, float dt);
    // Effective weights, oldest entry first: each takes its weight of what the older left.
    void computeEffectiveWeights();
    // Samples every entry and blends them into one pose on the stack; false when none sampled.
    bool sample(Brim::PoseStack& stack);
    void clearEntries();

    uint32_t getEntryCount() const { return m_count; }
    const BlendEntry& getEntry(uint32_t i) const { return m_entries[i]; }
    BlendEntry& getEntry(uint32_t i) { return m_entries[i]; }
    // The top entry's instance, or null.
    AnimClipInstance* getCurrentInstance() const { return m_count ? m_entries[m_count - 1].instance.get() : nullptr; }
    AnimClip* getTargetClip() const { return m_target; }
    AnimClip* getDeferredClip() const { return m_deferred; }
    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }

private:
    void removeEntry(uint32_t i);
    AnimClip* topClip() const;

    AnimPlayer* m_player;
    std::string m_path;
    AnimClipDataBase* m_database = nullptr;
    bool m_ownsDatabase = false;
    AnimClip* m_target = nullptr;
    AnimClip* m_deferred = nullptr;
    std::array<BlendEntry, kMaxEntries> m_entries;
    uint32_t m_count = 0;
    int32_t m_state = kUnloaded;
};

} // namespace Kesto::BrimCpu
