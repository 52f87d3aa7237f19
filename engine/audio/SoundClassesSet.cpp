/*
 * Fills one class set with the descriptions of the sound, repository and environment classes. The
 * accessor holds the set in a function-local static, so its constructor runs once, even when
 * several threads ask first, and each caller gets the same object.
 */
#include "engine/audio/SoundClassesSet.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundDefinitions.h"

namespace Kesto {

SoundClassesSet::SoundClassesSet() {
    registerClass(&Sound::classDesc());
    registerClass(&BaseSound::classDesc());
    registerClass(&MusicSequence::classDesc());
    registerClass(&TunedSound::classDesc());
    registerClass(&RandomizedSound::classDesc());
    registerClass(&SoundGroup::classDesc());
    registerClass(&SoundSequence::classDesc());
    registerClass(&SoundRepository::classDesc());
    registerClass(&Sound::classDesc());
    registerClass(&AudioEnvironment::classDesc());
    registerClass(&AudioEnvironmentEffect::classDesc());
}

SoundClassesSet& getSoundClassesSet() {
    static SoundClassesSet set;
    return set;
}

} // namespace Kesto
