/*
 * Defines the class descriptions of the sound base classes and routes the factory form of
 * createPlayer() to kind 0.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/AudioPlayer.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Sound, "Kesto::Sound", nullptr)
KESTO_DEFINE_CLASS_DESC(AudioEnvironment, "Kesto::AudioEnvironment", nullptr)
KESTO_DEFINE_CLASS_DESC(AudioEnvironmentEffect, "Kesto::AudioEnvironmentEffect", nullptr)

GameElement* Sound::createPlayer(PlayerFactory*) { return createPlayer(0); }

} // namespace Kesto
