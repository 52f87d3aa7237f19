/*
 * Declares players that stack on each other: an outer player is driven through the AudioPlayer
 * interface and passes the work to the players it owns. A delayed player runs its own clock from
 * start, and execute hands control to the inner player once the delay is over. Volume and pitch
 * travel inwards, with a tuned player multiplying its factors in on the way. A composite sends its
 * setters to all its children, but lets one child answer most getters. An elapsed time or sequence
 * index of -1 means that nothing is running.
 */
#pragma once
// The players the sound definitions make. Single-sound players wrap one owned inner player: a
// base sound adds a start delay and base pitch, volume and pan with a random part drawn at each
// start; a tuned sound adds its own factors and delay; a music sequence plays a queue of streamed
// parts whose state changes without cutting the music. Composite players own one child per
// reference with a target: a random choice, a group played together, or a sequence.

#include "engine/audio/AudioPlayer.h"

#include <cstdint>
#include <vector>

namespace Kesto {

// The players hold these types by pointer or reference, so bare declarations are enough here. A
// source file that calls into them needs their full headers.
class AudioSequencePlayer;
class BaseSound;
class MusicSequence;
class RandomizedSound;
class SoundGroup;
class SoundSequence;
class TunedSound;

// Adds nothing to AudioPlayer. The single-sound players and the music sequence share it as a base,
// while the composites derive from AudioPlayer directly.
class AbstractAudioPlayer : public AudioPlayer {};

// Owns one inner player, forwards to it, and starts it once a delay has run from the last start.
class DelayedInnerPlayer : public AbstractAudioPlayer {
public:
    ~DelayedInnerPlayer() override;

    int32_t execute(int64_t dt) override;
    void stop() override;
    bool isFinished() override;

    // None of the forwards below tests m_inner, so the inner player has to exist for the whole
    // life of this object; that is why the constructor asks for one that is not null.
    void load() override { m_inner->load(); }
    void unload() override { m_inner->unload(); }
    void pause() override { m_inner->pause(); }
    void resume() override { m_inner->resume(); }
    bool isPaused() override { return m_inner->isPaused(); }
    // Reads this object's own clock instead of asking the inner player. During a delay of 500 with
    // 100 elapsed the inner player has not been started yet, but this one already counts as
    // running.
    bool isStopped() override { return m_elapsed < 0; }
    void setTime(int64_t ms) override { m_inner->setTime(ms); }
    int64_t getTime() override { return m_inner->getTime(); }
    int64_t getDuration() override { return m_inner->getDuration(); }
    void setFlag(bool flag) override { m_inner->setFlag(flag); }
    float getPan() override { return m_inner->getPan(); }
    void setVolumeFactor(float factor) override { m_inner->setVolumeFactor(factor); }
    float getVolume() override { return m_inner->getVolume(); }
    void refreshVolume() override { m_inner->refreshVolume(); }
    void setLooping(bool looping) override { m_inner->setLooping(looping); }
    bool isLooping() override { return m_inner->isLooping(); }
    bool isGeneric() override { return m_inner->isGeneric(); }
    void setCategory(int32_t category) override { m_inner->setCategory(category); }
    int32_t getCategory() override { return m_inner->getCategory(); }
    void setPan(float pan) override { m_inner->setPan(pan); }
    void setSourcePosition(float x, float y, float z) override { m_inner->setSourcePosition(x, y, z); }
    AudioVector getSourcePosition() override { return m_inner->getSourcePosition(); }
    void setVelocity(float x, float y, float z) override { m_inner->setVelocity(x, y, z); }
    AudioVector getVelocity() override { return m_inner->getVelocity(); }
    void setDirection(float x, float y, float z) override { m_inner->setDirection(x, y, z); }
    AudioVector getDirection() override { return m_inner->getDirection(); }
    void setConeInnerAngle(float v) override { m_inner->setConeInnerAngle(v); }
    float getConeInnerAngle() override { return m_inner->getConeInnerAngle(); }
    void setConeOuterAngle(float v) override { m_inner->setConeOuterAngle(v); }
    float getConeOuterAngle() override { return m_inner->getConeOuterAngle(); }
    void setConeOuterGain(float v) override { m_inner->setConeOuterGain(v); }
    float getConeOuterGain() override { return m_inner->getConeOuterGain(); }
    void setReferenceDistance(float v) override { m_inner->setReferenceDistance(v); }
    float getReferenceDistance() override { return m_inner->getReferenceDistance(); }
    void setRolloffFactor(float v) override { m_inner->setRolloffFactor(v); }
    float getRolloffFactor() override { return m_inner->getRolloffFactor(); }
    void setMaxDistance(float v) override { m_inner->setMaxDistance(v); }
    float getMaxDistance() override { return m_inner->getMaxDistance(); }

    // Ownership stays here: the caller may use the inner player but must not delete it or keep it
    // beyond this object.
    AudioPlayer* getInner() const { return m_inner; }
    int64_t getElapsed() const { return m_elapsed; }
    int64_t getDelay() const { return m_delay; }

protected:
    // Takes the inner player (not null).
    explicit DelayedInnerPlayer(AudioPlayer* inner) : m_inner(inner) {}

    AudioPlayer* m_inner;
    int64_t m_elapsed = -1; // since the last start; -1 when stopped or never started
    // The wait before the inner player starts, in the same unit as m_elapsed; 0 means no wait.
    int64_t m_delay = 0;
};

// Can be built from outside only through create, since the constructor is private. A definition
// that yields no player thus gives null, rather than an object whose forwards have no target.
class BaseSoundPlayer : public DelayedInnerPlayer {
public:
    // Null when the definition has no platform sound or it makes no player.
    static BaseSoundPlayer* create(BaseSound& definition);

    void start() override;
    void setVolume(float v) override;
    void setPitch(float v) override;
    void setPan(float v) override;
    void setCategory(int32_t category) override;
    // Answers from its own m_category, where the base class would ask the inner player.
    int32_t getCategory() override { return m_category; }
    Sound* getSound() override;

    float getDrawnPitch() const { return m_pitch; }
    float getDrawnVolume() const { return m_volume; }
    float getDrawnPan() const { return m_pan; }

private:
    BaseSoundPlayer(BaseSound& definition, AudioPlayer* inner);

    // Held by reference and not owned, so the definition must outlive the player.
    BaseSound& m_definition;
    int32_t m_category = 0;
    // These have no default here, unlike the values below, so the constructor must set them before
    // anything reads them.
    float m_volume, m_pitch, m_pan;
    float m_volumeFactor = 1.0f, m_pitchFactor = 1.0f, m_panInput = 0.0f;
};

class TunedSoundPlayer : public DelayedInnerPlayer {
public:
    // Null when the reference has no target or the target makes no player.
    static TunedSoundPlayer* create(TunedSound& definition);

    void start() override;
    // The caller's value is scaled and passed on, not stored. With m_volumeFactor 0.5,
    // setVolume(0.8) hands 0.4 to the inner player, and a second identical call hands it 0.4 again
    // instead of compounding.
    void setVolume(float v) override { m_inner->setVolume(v * m_volumeFactor); }
    // If the inner player is tuned as well, it multiplies by its own factor in turn: 1.2 out here
    // around 0.5 inside turns a pitch of 1 into 0.6.
    void setPitch(float v) override { m_inner->setPitch(v * m_pitchFactor); }
    // This player wraps whatever player its target makes and names no sound of its own, so callers
    // must be ready for null.
    Sound* getSound() override { return nullptr; }

private:
    TunedSoundPlayer(TunedSound& definition, AudioPlayer* inner);

    TunedSound& m_definition;
    float m_pitchFactor, m_volumeFactor;
};

class MusicSequencePlayer : public AbstractAudioPlayer {
public:
    explicit MusicSequencePlayer(MusicSequence& definition);
    ~MusicSequencePlayer() override;

    void start() override;
    void setState(int32_t index) override;
    int32_t getState() override { return m_state; }
    int32_t execute(int64_t dt) override;
    void stop() override;
    // Finished and stopped are the same state here: both read m_elapsed, so a sequence that was
    // never started also counts as finished.
    bool isFinished() override { return m_elapsed < 0; }
    bool isStopped() override { return m_elapsed < 0; }
    void setVolume(float v) override;
    float getVolume() override { return m_volume; }
    void setPitch(float v) override;
    void load() override;
    void unload() override;
    void pause() override;
    void resume() override;
    // The playback time of the playing part.
    int64_t getTime() override { return m_inner->getTime(); }
    // The category is fixed at 1, because setCategory below drops its argument.
    int32_t getCategory() override { return 1; }
    void setCategory(int32_t) override {}
    bool isGeneric() override { return true; }
    Sound* getSound() override;

    AudioSequencePlayer* getInner() const { return m_inner; }

private:
    // Appends the parts of the states from index on, up to and including the first looping one.
    void queueFrom(int32_t index);

    MusicSequence& m_definition;
    // Plays the parts that queueFrom appends. A looping part does not end by itself, so nothing is
    // queued behind it: if state 2 is the first looping one, queueFrom(0) appends 0, 1 and 2.
    AudioSequencePlayer* m_inner;
    float m_volume = 1.0f;
    int64_t m_elapsed = -1;
    int32_t m_state = 0;
};

// Owns its children (one per reference with a target) and passes the setters to all of them.
class CompositeAudioPlayer : public AudioPlayer {
public:
    ~CompositeAudioPlayer() override;

    void load() override;
    void unload() override;
    void setCategory(int32_t category) override;
    int32_t getCategory() override { return m_category; }
    Sound* getSound() override { return nullptr; }
    void setFlag(bool v) override;
    void setPan(float v) override;
    void setVolume(float v) override;
    void setVolumeFactor(float v) override;
    void setLooping(bool v) override;
    void setPitch(float v) override;
    void refreshVolume() override;
    void setSourcePosition(float x, float y, float z) override;
    void setVelocity(float x, float y, float z) override;
    void setDirection(float x, float y, float z) override;
    void setConeInnerAngle(float v) override;
    void setConeOuterAngle(float v) override;
    void setConeOuterGain(float v) override;
    void setReferenceDistance(float v) override;
    void setRolloffFactor(float v) override;
    void setMaxDistance(float v) override;

    // The child that answers the getters (null: the defaults).
    virtual AudioPlayer* asked() = 0;
    // These getters speak for one child although the setters reach all of them. If a child was
    // changed on its own, the answer need not hold for its siblings.
    float getPan() override;
    float getVolume() override;
    bool isLooping() override;
    bool isGeneric() override;
    AudioVector getSourcePosition() override;
    AudioVector getVelocity() override;
    AudioVector getDirection() override;
    float getConeInnerAngle() override;
    float getConeOuterAngle() override;
    float getConeOuterGain() override;
    float getReferenceDistance() override;
    float getRolloffFactor() override;
    float getMaxDistance() override;

    // An index here need not match the index in the definition, as a reference without a target
    // gets no child: of three references whose second has no target, child 1 is the third.
    const std::vector<AudioPlayer*>& getChildren() const { return m_children; }

protected:
    template <class Definition>
    void makeChildren(Definition& definition);
    // The test for an empty list is needed because front() on an empty vector is undefined.
    AudioPlayer* first() const { return m_children.empty() ? nullptr : m_children.front(); }

    std::vector<AudioPlayer*> m_children;
    int32_t m_category = 0;
};

class RandomizedSoundPlayer : public CompositeAudioPlayer {
public:
    explicit RandomizedSoundPlayer(RandomizedSound& definition);

    void start() override;
    void stop() override;
    void stopNow() override;
    void pause() override;
    void resume() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    AudioPlayer* asked() override { return chosen(); }
    // Pan, volume and looping come from the first child, not the chosen one, so they do not depend
    // on which child was drawn. An empty player answers 0, 1 and false.
    float getPan() override { return first() ? first()->getPan() : 0.0f; }
    float getVolume() override { return first() ? first()->getVolume() : 1.0f; }
    bool isLooping() override { return first() && first()->isLooping(); }
    std::string getDebugName() const override;

    int32_t getCurrent() const { return m_current; }

private:
    AudioPlayer* chosen() const;

    RandomizedSound& m_definition;
    std::vector<float> m_weights;
    float m_totalWeight = 0.0f;
    bool m_avoidRepetition;
    // No child has index -1, so before the first draw this matches none of them.
    int32_t m_last = -1;
    int32_t m_current = 0;
};

// Keeps no reference to its definition, unlike the other two composites, and adds no fields: after
// construction its state is that of its children.
class SoundGroupPlayer : public CompositeAudioPlayer {
public:
    explicit SoundGroupPlayer(SoundGroup& definition);

    void start() override;
    void stop() override;
    void stopNow() override;
    void pause() override;
    void resume() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    AudioPlayer* asked() override { return first(); }
};

class SoundSequencePlayer : public CompositeAudioPlayer {
public:
    explicit SoundSequencePlayer(SoundSequence& definition);

    void start() override;
    void stop() override;
    void stopNow() override;
    void pause() override;
    void resume() override;
    // True before the first start as well as after the end, since m_current is -1 in both cases.
    bool isFinished() override { return m_current < 0; }
    int32_t execute(int64_t dt) override;
    AudioPlayer* asked() override;
    bool isLooping() override;

    int32_t getCurrent() const { return m_current; }

private:
    SoundSequence& m_definition;
    int32_t m_current = -1;
};

} // namespace Kesto
