#pragma once
// The player interface every sound player implements, and the interface of players that play
// other players one after another.

#include "engine/graphics/GameElement.h"

#include <cstdint>

namespace Kesto {

class Sound;

// Three floats of a 3D source or listener parameter.
struct AudioVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class AudioPlayer : public GameElement {
public:
    ~AudioPlayer() override = default;

    virtual void setCategory(int32_t category) { (void)category; }
    virtual int32_t getCategory() { return 0; }
    virtual void reservedA() {}
    // The sound a platform player plays; null for the other players.
    virtual Sound* getSound() { return nullptr; }
    // Passed on by a sequence to each child it starts; the platform players ignore it.
    virtual void setFlag(bool flag) { (void)flag; }
    virtual void setPan(float pan) { (void)pan; }
    virtual float getPan() { return 0.0f; }
    virtual void setVolume(float volume) { (void)volume; }
    virtual void setVolumeFactor(float factor) { (void)factor; }
    virtual float getVolume() { return 1.0f; }
    // Recomputes the gain after a category volume changed.
    virtual void refreshVolume() { setVolume(getVolume()); }
    virtual void setLooping(bool looping) { (void)looping; }
    virtual bool isLooping() { return false; }
    virtual void setPitch(float pitch) { (void)pitch; }
    virtual bool isGeneric() { return false; }

    // 3D source parameters.
    virtual void setSourcePosition(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual AudioVector getSourcePosition() { return {}; }
    virtual void setVelocity(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual AudioVector getVelocity() { return {}; }
    virtual void setUnnamedA(float value) { (void)value; }
    virtual float getUnnamedA() { return 0.0f; }
    virtual void setDirection(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual AudioVector getDirection() { return {}; }
    virtual void setConeInnerAngle(float degrees) { (void)degrees; }
    virtual float getConeInnerAngle() { return 0.0f; }
    virtual void setConeOuterAngle(float degrees) { (void)degrees; }
    virtual float getConeOuterAngle() { return 0.0f; }
    virtual void setConeOuterGain(float gain) { (void)gain; }
    virtual float getConeOuterGain() { return 0.0f; }
    virtual void setUnnamedB(float value) { (void)value; }
    virtual float getUnnamedB() { return 0.0f; }
    virtual void setReferenceDistance(float distance) { (void)distance; }
    virtual float getReferenceDistance() { return 0.0f; }
    virtual void setRolloffFactor(float factor) { (void)factor; }
    virtual float getRolloffFactor() { return 0.0f; }
    virtual void setMaxDistance(float distance) { (void)distance; }
    virtual float getMaxDistance() { return 0.0f; }
    virtual void reservedB() {}

    virtual void playNow() { start(); }
    virtual float getTimeSeconds() { return static_cast<float>(getTime()) / 1000.0f; }
    virtual void reservedC() {}
};

class AudioSequencePlayer : public AudioPlayer {
public:
    // How later children are held (the Resource policies); children are borrowed until it is set.
    virtual void setOwnershipPolicy(int32_t policy) = 0;
    virtual void addPlayer(AudioPlayer* player) = 0;
    virtual void addPlayerLooping(AudioPlayer* player, bool looping) = 0;
    virtual void setCurrentLooping(bool looping) = 0;
    virtual void skipToNext() = 0;
    virtual AudioPlayer* getCurrentPlayer() = 0;
    virtual AudioPlayer* getLastPlayer() = 0;
    virtual void dropQueued() = 0;
    virtual int32_t getCount() = 0;
    virtual int64_t getCurrentTime() = 0;
    virtual int32_t getPartCount() = 0;
};

} // namespace Kesto
