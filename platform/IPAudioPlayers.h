#pragma once
// The platform players: each owns one engine player and turns the player calls into engine
// commands. Their gain is the category volume × player volume × volume factor (× the sound's
// volume for the two single-sound players). Without a live engine they send nothing and report
// finished.

#include "engine/audio/SoundPlayers.h"
#include "platform/IPSound.h"

#include <cfloat>
#include <cstdint>

namespace Kesto {

// What every platform player keeps of its engine player: play state, category, volumes, and
// the commands all three send alike.
class IPPlayerLink : public IPEngineLink {
protected:
    enum : int32_t { kStopped = 0,
                     kPlaying = 1,
                     kPaused = 2 };
    explicit IPPlayerLink(int32_t category) : m_category(category) {}
    void sendPlay();
    void sendStop();
    void sendPause();
    void sendGain(float gain);
    bool engineFinished() const;
    int64_t enginePosition() const;

    int32_t m_category;
    float m_volume = 1.0f, m_volumeFactor = 1.0f;
    bool m_looping = false, m_loaded = false;
    int32_t m_playState = kStopped;
};

// The player operations all three answer alike, over the player interface they implement.
template <class Interface>
class IPPlayer : public Interface, public IPPlayerLink {
public:
    void stop() override { sendStop(); }
    void pause() override { sendPause(); }
    bool isPaused() override { return m_playState == kPaused; }
    bool isFinished() override { return engineFinished(); }
    void setTime(int64_t) override {}
    int64_t getTime() override { return enginePosition(); }
    int32_t execute(int64_t) override { return -1; }
    void setCategory(int32_t category) override { m_category = category; }
    int32_t getCategory() override { return m_category; }
    void setVolume(float volume) override {
        m_volume = volume;
        sendGain(gain());
    }
    void setVolumeFactor(float factor) override {
        m_volumeFactor = factor;
        sendGain(gain());
    }
    float getVolume() override { return m_volume; }
    bool isLooping() override { return m_looping; }

    // The gain the engine is sent.
    virtual float gain() = 0;

protected:
    explicit IPPlayer(int32_t category) : IPPlayerLink(category) {}
};

// What the buffered and the streamed player share: the sound they play (one use held), loading
// through the sound's resource manager, the play state and the gain.
class IPSoundPlayerBase : public IPPlayer<AbstractAudioPlayer> {
public:
    ~IPSoundPlayerBase() override;

    void load() override;
    void unload() override;
    void start() override { sendPlay(); }
    void resume() override;
    Sound* getSound() override { return m_sound; }
    void setLooping(bool looping) override;
    float gain() override;
    bool isLoaded() const { return m_loaded; }

protected:
    explicit IPSoundPlayerBase(IPSoundBase* sound);

    IPSoundBase* m_sound;
};

class IPAudioPlayer : public IPSoundPlayerBase {
public:
    explicit IPAudioPlayer(IPSound* sound);

    bool isStopped() override { return !isPlaying() && !isPaused(); }
    bool isPlaying() override { return !isFinished(); }
    int64_t getDuration() override { return 1; }
    void setPitch(float pitch) override;

    AudioVector getSourcePosition() override { return m_position; }
    AudioVector getVelocity() override { return m_velocity; }
    float getUnnamedA() override { return 0.0f; }
    AudioVector getDirection() override { return m_direction; }
    float getConeInnerAngle() override { return 360.0f; }
    float getConeOuterAngle() override { return 360.0f; }
    float getConeOuterGain() override { return 0.0f; }
    float getUnnamedB() override { return 1.0f; }
    float getReferenceDistance() override { return 1.0f; }
    float getRolloffFactor() override { return 1.0f; }
    float getMaxDistance() override { return FLT_MAX; }

private:
    float m_pitch = 1.0f;
    AudioVector m_position, m_velocity, m_direction;
};

class IPStreamedAudioPlayer : public IPSoundPlayerBase {
public:
    explicit IPStreamedAudioPlayer(IPStreamedSound* sound);

    bool isPlaying() override { return m_playState == kPlaying; }
    int64_t getDuration() override { return -1; }
};

// Plays the files of the players added to it back to back on one engine sequence player; the
// added players are only read (and deleted then, when the sequence owns them).
class IPStreamedAudioSequencePlayer : public IPPlayer<AudioSequencePlayer> {
public:
    IPStreamedAudioSequencePlayer();
    ~IPStreamedAudioSequencePlayer() override;

    void load() override;
    void unload() override;
    void start() override;
    void resume() override;
    bool isStopped() override { return m_playState == kStopped; }
    bool isPlaying() override { return m_playState == kPlaying; }
    int64_t getDuration() override { return -1; }
    void setPitch(float pitch) override;

    // Under the owning policy the sequence deletes each player added once it has read its file.
    void setOwnershipPolicy(int32_t policy) override { m_ownsParts = policy == kPolicyOwned; }
    void addPlayer(AudioPlayer* player) override;
    void addPlayerLooping(AudioPlayer* player, bool looping) override;
    void setCurrentLooping(bool looping) override;
    void skipToNext() override;
    AudioPlayer* getCurrentPlayer() override { return nullptr; }
    AudioPlayer* getLastPlayer() override { return nullptr; }
    void dropQueued() override;
    int32_t getCount() override { return m_partsAdded; }
    int64_t getCurrentTime() override { return getTime(); }
    int32_t getPartCount() override;
    // Without the sound's volume.
    float gain() override;

private:
    void addPart(AudioPlayer* player, bool looping);

    int32_t m_partsAdded = 0;
    bool m_ownsParts = false;
};

} // namespace Kesto
