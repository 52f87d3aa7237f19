/*
 * Holds the category volumes and the list of registered players, and reaches the players through
 * that list: a setter that stores a volume has them refresh, and the pause and resume calls walk
 * it too. The create methods are defaults that a platform manager can override: here new sounds
 * come back null and loaders decode nothing. Constructing a manager makes it the one
 * getSingleton() returns.
 */
#include "engine/audio/AudioMgr.h"

#include "engine/audio/AudioLoader.h"
#include "engine/audio/DefaultAudioSequencePlayer.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundFactory.h"
#include "engine/core/log/Log.h"

#include <algorithm>

namespace Kesto {

AudioMgr* AudioMgr::s_singleton = nullptr;

AudioMgr::AudioMgr() {
    s_singleton = this;
    m_categoryVolumes[kAudioCategorySfx] = 1.0f;
    m_categoryVolumes[kAudioCategoryMusic] = 1.0f;
    m_categoryVolumes[kAudioCategoryOther] = 1.0f;
}

AudioMgr::~AudioMgr() {
    // A manager built later has taken the pointer over, and destroying an older one must not clear
    // it.
    if (s_singleton == this) s_singleton = nullptr;
}

void AudioMgr::pauseAll() {
    for (uint16_t i = 0; i < m_players.count(); ++i)
        if (AudioPlayer* player = m_players[i]; player && player->isPlaying()) player->pause();
}

void AudioMgr::resumeAll() {
    for (uint16_t i = 0; i < m_players.count(); ++i)
        if (AudioPlayer* player = m_players[i]; player && player->isPaused()) player->start();
}

namespace {
AudioPlayer* playerOfShared(Sound* sound) {
    if (!sound) return nullptr;
    AudioPlayer* player = sound->createPlayer(0);
    // Comes after createPlayer(), so that the sound is still in use while the player takes hold of
    // it.
    Resource::memUnuse(sound); // the player holds its own use
    return player;
}
} // namespace

AudioPlayer* AudioMgr::createStreamedPlayer(const char* path) { return playerOfShared(getStreamedSound(path ? path : "")); }

AudioPlayer* AudioMgr::createPlayer(const char* path) { return playerOfShared(getSound(path ? path : "")); }

SoundBank* AudioMgr::createSoundBank() { return new SoundBank(64); }

Sound* AudioMgr::createSound(const std::string&) { return nullptr; }

Sound* AudioMgr::createStreamedSound(const std::string&) { return nullptr; }

AudioSequencePlayer* AudioMgr::createSequencePlayer() { return new DefaultAudioSequencePlayer(); }

AudioLoader* AudioMgr::createLoader(const char*) { return new AudioLoader(); }

void AudioMgr::storeClamped(int32_t category, float volume) {
    m_categoryVolumes[category] = std::clamp(volume, 0.0f, 1.0f);
    refreshAll();
}

float AudioMgr::readOrCreate(int32_t category) {
    // The constructor fills in music and effects, so 0.0 comes up only for a category missing from
    // the table, which reading then adds.
    auto [it, inserted] = m_categoryVolumes.try_emplace(category, 0.0f);
    (void)inserted;
    return it->second;
}

void AudioMgr::setMusicVolume(float volume) { storeClamped(kAudioCategoryMusic, volume); }
float AudioMgr::getMusicVolume() { return readOrCreate(kAudioCategoryMusic); }
void AudioMgr::setSfxVolume(float volume) { storeClamped(kAudioCategorySfx, volume); }
float AudioMgr::getSfxVolume() { return readOrCreate(kAudioCategorySfx); }

void AudioMgr::setCategoryVolume(int32_t category, float volume) {
    auto it = m_categoryVolumes.find(category);
    if (it == m_categoryVolumes.end()) return;
    // There is no upper limit here: 1.5 is stored as 1.5, where setMusicVolume() would store 1.0.
    it->second = volume < 0.0f ? 0.0f : volume;
    refreshAll();
}

float AudioMgr::getCategoryVolume(int32_t category) const {
    auto it = m_categoryVolumes.find(category == 0 ? kAudioCategorySfx : category);
    return it == m_categoryVolumes.end() ? 1.0f : it->second;
}

void AudioMgr::refreshAll() {
    for (uint16_t i = 0; i < m_players.count(); ++i)
        if (AudioPlayer* player = m_players[i]) player->refreshVolume();
}

// Thirteen doublings take the capacity from 5 to 40960; one more would be 81920, past the 65535 a
// uint16_t holds. A player refused here is not reached by volume refreshes or pauseAll().
void AudioMgr::addPlayer(AudioPlayer* player) {
    // Doubling the 16-bit capacity past its last value would wrap and write past the array.
    if (m_players.count() == m_players.capacity() && m_players.capacity() >= kMaxPlayers) {
        printText("AudioMgr: %u players are registered, the most there can be; this one is not\n",
                  static_cast<unsigned>(m_players.count()));
        return;
    }
    m_players.add(player);
}

void AudioMgr::removePlayer(AudioPlayer* player) {
    if (!player) return;
    const int32_t index = m_players.indexOf(player);
    // A player that is not registered, such as one addPlayer() refused, gives a negative index and
    // is ignored.
    if (index >= 0) m_players.removeAt(static_cast<uint16_t>(index));
}

void AudioMgr::onApplicationResume() { resumeAll(); }

void AudioMgr::onApplicationPause() { pauseAll(); }

} // namespace Kesto
