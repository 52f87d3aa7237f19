/*
 * Turns a file path into a shared, use-counted platform sound. The free functions go to a
 * process-wide factory, whose getSound() asks the inherited get() for the resource; the streamed
 * factory keeps that path and replaces create() alone.
 */
#include "engine/audio/SoundFactory.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/Sound.h"

namespace Kesto {

SimpleSoundFactory::~SimpleSoundFactory() = default;

Sound* SimpleSoundFactory::getSound(const std::string& path) {
    Resource* resource = get(path);
    if (!resource) unuse(path); // nothing was made: keep no record, so a later request tries again
    return dynamic_cast<Sound*>(resource);
}

Resource* SimpleSoundFactory::create(const std::string& path) {
    AudioMgr* audio = AudioMgr::getSingleton();
    // Without an audio manager nothing can be made; the null makes getSound() drop the record, so
    // a request after the manager exists can succeed.
    return audio ? audio->createSound(path) : nullptr;
}

SimpleSoundFactory& SimpleSoundFactory::instance() {
    static SimpleSoundFactory* factory = new SimpleSoundFactory();
    return *factory;
}

Resource* SimpleStreamedSoundFactory::create(const std::string& path) {
    AudioMgr* audio = AudioMgr::getSingleton();
    return audio ? audio->createStreamedSound(path) : nullptr;
}

SimpleStreamedSoundFactory& SimpleStreamedSoundFactory::instance() {
    static SimpleStreamedSoundFactory* factory = new SimpleStreamedSoundFactory();
    return *factory;
}

Sound* getSound(const std::string& path) { return SimpleSoundFactory::instance().getSound(path); }

Sound* getStreamedSound(const std::string& path) { return SimpleStreamedSoundFactory::instance().getSound(path); }

} // namespace Kesto
