#pragma once
// The platform audio manager: it owns the OpenAL engine, opens the default OpenAL device and
// context, keeps the listener, picks a decoder for a file by its extension and recovers from audio
// interruptions. Its sounds and players (IPSound.h, IPAudioPlayers.h) turn the manager's calls into
// engine commands. When no device or context opens (no sound card), the game runs silent: this is
// logged once, nothing is queued, sounds load nothing and players report finished.

#include "engine/audio/AudioMgr.h"

#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {

class OALAudioEngine;

class IPAudioMgr : public AudioMgr {
public:
    // deviceName: the OpenAL device to open, null for the default one.
    explicit IPAudioMgr(const char* deviceName = nullptr);
    ~IPAudioMgr() override;
    IPAudioMgr(const IPAudioMgr&) = delete;
    IPAudioMgr& operator=(const IPAudioMgr&) = delete;

    // The engine of the manager whose device and context are open, else null (before init, after
    // close, or running silent). Platform sounds and players send nothing without it.
    static OALAudioEngine* liveEngine() { return s_liveEngine.load(); }
    // Counts the openings: an object made under an earlier one (whose engine may share the
    // address of the live one) never reaches the live engine.
    static uint32_t liveGeneration() { return s_liveGeneration.load(); }

    AudioEnvironment* getAudioEnvironment() override { return m_environment.get(); }
    void init() override;
    void close() override;
    Sound* createSound(const std::string& path) override;
    Sound* createStreamedSound(const std::string& path) override;
    AudioSequencePlayer* createSequencePlayer() override;
    AudioLoader* createLoader(const char* path) override;
    // Interruptions are handled by the interruption hook and update.
    void onApplicationResume() override {}
    void onApplicationPause() override {}
    void setSpeedOfSound(float speed) override;
    float getSpeedOfSound() override { return m_speedOfSound; }
    void setDopplerFactor(float factor) override;
    float getDopplerFactor() override { return m_dopplerFactor; }
    void setListenerPosition(float x, float y, float z) override;
    AudioVector getListenerPosition() override { return m_listenerPosition; }
    void setListenerOrientation(const AudioVector& at, const AudioVector& up) override;
    AudioVector getListenerAt() override { return m_listenerAt; }
    AudioVector getListenerUp() override { return m_listenerUp; }
    void setListenerVelocity(float x, float y, float z) override;
    AudioVector getListenerVelocity() override { return m_listenerVelocity; }
    // 0 none, 1 inverse distance clamped, 2 linear distance clamped; any other index is ignored.
    void setDistanceModel(int32_t model) override;
    int32_t getDistanceModel() override { return m_distanceModel; }
    // Restores the context after an interruption ended; answers -1.
    int32_t update(int64_t dt) override;

    void setPreferOgg(bool prefer) { m_preferOgg = prefer; }
    bool getPreferOgg() const { return m_preferOgg; }
    // Whether the file manager has the path's twin with the extension "ogg".
    bool hasOggVersion(const char* path);

    // The file createLoader decodes and whether it is Ogg Vorbis (else a wave file): the rooted
    // path with what follows the file name's last dot replaced (".wav" appended without a dot).
    struct LoaderChoice {
        std::string path;
        bool ogg = false;
    };
    LoaderChoice chooseLoader(const char* path);
    // The path with what follows its file name's last dot replaced by ext (".ext" appended
    // when the file name has no dot).
    static std::string withExtension(const std::string& path, const char* ext);

    // The interruption hook, callable from any thread: kInterruptionBegan makes no context current
    // and suspends it; any other type marks the interruption ended, and the next update restores
    // the context, so the commands held meanwhile run then.
    static constexpr int32_t kInterruptionBegan = 1;
    void onAudioSessionEvent(int32_t type);

    bool isSilent() const { return m_silent; }
    OALAudioEngine& getEngine() { return *m_engine; }

private:
    void goSilent(const char* why);

    std::unique_ptr<OALAudioEngine> m_engine;
    std::unique_ptr<AudioEnvironment> m_environment;
    std::string m_deviceName;
    bool m_namedDevice = false;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_silent = false;
    float m_speedOfSound = 343.0f;
    float m_dopplerFactor = 1.0f;
    AudioVector m_listenerPosition{0.0f, 0.0f, 0.0f};
    AudioVector m_listenerAt{0.0f, 0.0f, -1.0f};
    AudioVector m_listenerUp{0.0f, 1.0f, 0.0f};
    AudioVector m_listenerVelocity{0.0f, 0.0f, 0.0f};
    int32_t m_distanceModel = 1;
    bool m_preferOgg = true;
    std::atomic<bool> m_interrupted{false};

    static std::atomic<OALAudioEngine*> s_liveEngine;
    static std::atomic<uint32_t> s_liveGeneration;
};

} // namespace Kesto
