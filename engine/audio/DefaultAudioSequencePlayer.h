/*
 * Holds the child list together with the settings and timing needed to pass from one child to the
 * next. State queries are answered from m_started, not by asking the children. After start,
 * execute has to be called repeatedly, since only it notices that a child has finished.
 */
#pragma once
// Plays its children one after another, the first child being the current one. Children are
// borrowed until an ownership policy is set; from then on the sequence counts and releases the
// children it is given by that policy.

#include "engine/audio/AudioPlayer.h"

#include <vector>

namespace Kesto {

class DefaultAudioSequencePlayer : public AudioSequencePlayer {
public:
    DefaultAudioSequencePlayer() = default;
    ~DefaultAudioSequencePlayer() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override { return !m_started; }
    // True before the first start too, and again once execute has dropped the last child or stop
    // was called.
    bool isFinished() override { return !m_started; }
    int32_t execute(int64_t dt) override;

    // Only stored: a child that is already playing keeps its category, and the next one started
    // gets the new value.
    void setCategory(int32_t category) override { m_category = category; }
    int32_t getCategory() override { return m_category; }
    void setFlag(bool flag) override;
    void setPan(float pan) override;
    float getPan() override { return m_pan; }
    void setVolume(float volume) override;
    void setVolumeFactor(float factor) override;
    float getVolume() override { return m_volume; }
    void setLooping(bool looping) override;
    bool isLooping() override { return m_looping; }
    void setPitch(float pitch) override;
    bool isGeneric() override { return true; }

    void setOwnershipPolicy(int32_t policy) override;
    void addPlayer(AudioPlayer* player) override;
    void addPlayerLooping(AudioPlayer* player, bool looping) override;
    void setCurrentLooping(bool looping) override;
    void skipToNext() override;
    AudioPlayer* getCurrentPlayer() override { return m_children.empty() ? nullptr : m_children.front(); }
    AudioPlayer* getLastPlayer() override { return m_children.empty() ? nullptr : m_children.back(); }
    void dropQueued() override;
    int32_t getCount() override { return static_cast<int32_t>(m_children.size()); }
    int64_t getCurrentTime() override;
    int32_t getPartCount() override { return -1; }

    bool isStarted() const { return m_started; }

private:
    void startChild(AudioPlayer* child);
    void releaseChild(AudioPlayer* child);
    void removeFirst();

    int32_t m_category = 0;
    bool m_flag = false;
    float m_pan = 0.0f;
    float m_volume = 1.0f;
    bool m_looping = false;
    float m_pitch = 1.0f;
    float m_volumeFactor = 1.0f;
    bool m_loaded = false;
    bool m_started = false;
    // In playing order, front first; addPlayer keeps null out.
    std::vector<AudioPlayer*> m_children;
    bool m_borrowed = true;
    int32_t m_policy = kPolicyDirect;
    // Tells addPlayer and releaseChild whether a child entering or leaving the list must be loaded
    // or unloaded.
    bool m_childrenLoaded = false;
    // The current child's time as of the last execute that found it unfinished; 0 right after it
    // starts.
    int64_t m_elapsed = 0;
    int64_t m_duration = 0;
};

} // namespace Kesto
