#pragma once
// The sound factories: each file is represented by one shared platform sound (buffered or
// streamed), made on first request through the audio manager and shared by use counting. The
// factory is the sound's memory manager: the sound is destroyed when its last use is dropped.

#include "engine/resources/ResourceFactory.h"

#include <string>

namespace Kesto {

class Sound;

class SoundFactory {
public:
    virtual ~SoundFactory() = default;
    // The shared sound of the path with one more use.
    virtual Sound* getSound(const std::string& path) = 0;
};

class SimpleSoundFactory : public SoundFactory, public AbstractResourceFactory {
public:
    ~SimpleSoundFactory() override;
    Sound* getSound(const std::string& path) override;
    Resource* create(const std::string& path) override;
    // Made on first use, never destroyed.
    static SimpleSoundFactory& instance(); // process-wide by nature: the sounds every player shares
};

class SimpleStreamedSoundFactory : public SimpleSoundFactory {
public:
    Resource* create(const std::string& path) override;
    static SimpleStreamedSoundFactory& instance(); // process-wide by nature: the sounds every player shares
};

// The shared buffered or streamed sound of a path, with one use for the caller.
Sound* getSound(const std::string& path);
Sound* getStreamedSound(const std::string& path);

} // namespace Kesto
