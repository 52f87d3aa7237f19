#pragma once
// The platform sounds: each names one file and owns one engine sound through its handle. A
// buffered sound decodes the whole file when loaded (the caller waits for it); a streamed sound
// opens its stream. Without a live engine (the game runs silent) they load nothing.

#include "engine/audio/Sound.h"

#include <cstdint>
#include <string>

namespace Kesto {

class OALAudioEngine;

// The engine object a platform sound or player owns: the live engine when it was made (null when
// the game runs silent) and the handle it gave (0 without one).
class IPEngineLink {
public:
    int32_t getHandle() const { return m_handle; }

protected:
    IPEngineLink();
    // The engine that made the handle while it is still the live one, else null.
    OALAudioEngine* engine() const;

    OALAudioEngine* m_engine;
    uint32_t m_generation;
    int32_t m_handle = 0;
};

// What both platform sounds keep.
class IPSoundBase : public AbstractSound, public IPEngineLink {
public:
    std::string getDebugName() const override { return m_path; }
    std::string getPath() const override { return m_path; }
    void setVolume(float volume) override { m_volume = volume; }
    float getVolume() override { return m_volume; }
    void setFlag(bool flag) override { m_flag = flag; }
    bool getFlag() override { return m_flag; }
    void setCategory(uint32_t category) override { m_category = category; }
    uint32_t getCategory() override { return m_category; }

    bool isLoaded() const { return m_loaded; }

protected:
    IPSoundBase(std::string path, bool flag);

    std::string m_path;
    float m_volume = 1.0f;
    uint32_t m_category = 0;
    bool m_loaded = false;
    bool m_flag;
};

class IPSound : public IPSoundBase {
public:
    explicit IPSound(std::string path);
    ~IPSound() override;

    // Decodes the file on the engine's thread and returns once it is done.
    void load() override;
    void unload() override;
    AudioPlayer* createPlayer(int32_t kind) override;
};

class IPStreamedSound : public IPSoundBase {
public:
    explicit IPStreamedSound(std::string path);
    ~IPStreamedSound() override;

    void load() override;
    void unload() override;
    AudioPlayer* createPlayer(int32_t kind) override;
};

} // namespace Kesto
