#pragma once
// The audio manager: one per process. It keeps the volume of each sound category and the list of
// every live platform player (so a volume change reaches them all), and it is where sounds,
// players, sequence players, sound banks and decoders are made. Abstract: the platform manager
// is the concrete one.

#include "engine/core/containers/RefArray.h"
#include "engine/audio/AudioPlayer.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kesto {

class AudioEnvironment;
class AudioLoader;
class Sound;
class SoundBank;

// Volume categories.
enum AudioCategory : int32_t {
    kAudioCategoryMusic = 1,
    kAudioCategorySfx = 2,
    kAudioCategoryOther = 4,
};

class AudioMgr {
public:
    AudioMgr();
    virtual ~AudioMgr();

    static AudioMgr* getSingleton() { return s_singleton; } // process-wide by nature: the machine's one sound device

    virtual AudioEnvironment* getAudioEnvironment() { return nullptr; }
    virtual void init() = 0;
    virtual void close() = 0;
    virtual void pauseAll();
    virtual void resumeAll();
    virtual void reservedA() {}
    // A player of the shared streamed (or buffered) sound of the path; the player holds the sound.
    virtual AudioPlayer* createStreamedPlayer(const char* path);
    virtual AudioPlayer* createPlayer(const char* path);
    virtual SoundBank* createSoundBank();
    // A new platform sound of the path (buffered or streamed), owned by the caller; null here.
    virtual Sound* createSound(const std::string& path);
    virtual Sound* createStreamedSound(const std::string& path);
    virtual AudioSequencePlayer* createSequencePlayer();
    virtual void reservedB() {}
    virtual void reservedC() {}
    virtual void reservedD() {}
    virtual void reservedE() {}
    virtual float reservedQuery() { return 1.0f; }
    // The decoder of a sound file, owned by the caller; this one decodes nothing.
    virtual AudioLoader* createLoader(const char* path);
    virtual void setMusicVolume(float volume);
    virtual float getMusicVolume();
    virtual void setSfxVolume(float volume);
    virtual float getSfxVolume();
    // Every platform player registers itself while it lives.
    virtual void addPlayer(AudioPlayer* player);
    virtual void removePlayer(AudioPlayer* player);
    virtual void onApplicationResume();
    virtual void onApplicationPause();
    virtual void setSpeedOfSound(float speed) { (void)speed; }
    virtual float getSpeedOfSound() { return 0.0f; }
    virtual void setDopplerFactor(float factor) { (void)factor; }
    virtual float getDopplerFactor() { return 0.0f; }
    virtual void setListenerPosition(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual AudioVector getListenerPosition() { return {}; }
    virtual void setListenerOrientation(const AudioVector& at, const AudioVector& up) { (void)at, (void)up; }
    virtual AudioVector getListenerAt() { return {}; }
    virtual AudioVector getListenerUp() { return {}; }
    virtual void setListenerVelocity(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual AudioVector getListenerVelocity() { return {}; }
    // 1: inverse distance clamped; 2: nothing beyond the maximum distance; others: none.
    virtual void setDistanceModel(int32_t model) { (void)model; }
    virtual int32_t getDistanceModel() { return 0; }
    virtual void reservedF() {}
    virtual int32_t update(int64_t dt) {
        (void)dt;
        return -1;
    }

    // Only a category in the table is set (a negative value is stored as 0); category 0 reads as
    // the sound effects, an unknown category as 1.0.
    void setCategoryVolume(int32_t category, float volume);
    float getCategoryVolume(int32_t category) const;

    uint16_t getPlayerCount() const { return m_players.count(); }
    uint16_t getPlayerCapacity() const { return m_players.capacity(); }
    AudioPlayer* getPlayerAt(uint16_t index) const { return m_players[index]; }

    // The registry's 16-bit capacity cannot double past this.
    static constexpr uint16_t kMaxPlayers = 40960;

private:
    void storeClamped(int32_t category, float volume);
    float readOrCreate(int32_t category);
    void refreshAll();

    static AudioMgr* s_singleton;
    std::map<int32_t, float> m_categoryVolumes;
    RefArray<AudioPlayer> m_players{5};
};

} // namespace Kesto
