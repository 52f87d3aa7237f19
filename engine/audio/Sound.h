#pragma once
// Sounds: reflective, playable resources that load their data and make players. The platform
// sounds and the sound definitions of a bank are all sounds. Also the audio environment classes,
// which exist in the class sets and have no effect here.

#include "engine/reflection/Reflective.h"
#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <string>

namespace Kesto {

class AudioPlayer;

class Sound : public VirtualReflective, public Playable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    Sound() = default;
    ~Sound() override = default;

    void reflect(ReflectiveFunctor& functor) override { (void)functor; }
    virtual std::string getPath() const { return getDebugName(); }
    // Makes the sound's data resident, and drops it.
    void load() override {}
    void unload() override {}
    virtual void setVolume(float volume) { (void)volume; }
    virtual float getVolume() { return 0.0f; }
    virtual void setFlag(bool flag) { (void)flag; }
    virtual bool getFlag() { return false; }
    virtual void setLooping(bool looping) { (void)looping; }
    virtual bool isLooping() { return false; }
    // A new player owned by the caller, or null.
    virtual AudioPlayer* createPlayer(int32_t kind) {
        (void)kind;
        return nullptr;
    }
    virtual void setCategory(uint32_t category) { (void)category; }
    virtual uint32_t getCategory() { return 2; }

    GameElement* createPlayer(PlayerFactory* factory) override;
};

// Common base of the platform sounds.
class AbstractSound : public Sound {};

// An audio environment; none has an effect on this platform.
class AudioEnvironment : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    virtual ~AudioEnvironment() = default;
    virtual void apply() {}
    virtual void reset() {}
    // Answers 0 and changes nothing.
    int32_t open(void* device) {
        (void)device;
        return 0;
    }
    void close() {}
};

// A record known only by its class description.
struct AudioEnvironmentEffect : public Reflective {
    KESTO_REFLECTIVE_CLASS();
};

} // namespace Kesto
