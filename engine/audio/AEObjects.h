#pragma once
// The objects the OpenAL engine keeps and calls on its worker thread: sounds that hold decoded
// (or the first chunk of decodable) audio of one file, and players that each own one OpenAL
// source: a buffered player, a streaming player refilling a ring of four buffers, and a sequence
// player that plays parts back to back through such a ring, without a gap between them.
// An OpenAL context must be current whenever they are called.

#include "engine/audio/AudioLoader.h"

#include <AL/al.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

// The size of a decoding and streaming step.
constexpr uint32_t kAudioChunkBytes = 44100;
// The time between the engine's passes while players refill their buffers.
constexpr uint32_t kAudioPollMs = 10;
// The longest time the engine goes without a pass while players play.
constexpr uint32_t kAudioLongestWaitMs = 250;

class AESound {
public:
    explicit AESound(const std::string& path);
    virtual ~AESound();
    AESound(const AESound&) = delete;
    AESound& operator=(const AESound&) = delete;

    void load();
    void unload();

    const std::string& getPath() const { return m_path; }
    AudioLoader* getLoader() const { return m_loader; }
    bool isLoaded() const { return m_loaded.load(); }
    const uint8_t* getSamples() const { return m_samples.empty() ? nullptr : m_samples.data(); }
    uint32_t getSampleBytes() const { return m_sampleBytes; }
    int32_t getFrequency() const { return m_frequency; }
    uint8_t getChannels() const { return m_channels; }

private:
    std::string m_path;
    AudioLoader* m_loader;
    std::atomic<bool> m_loaded{false};
    std::vector<uint8_t> m_samples;
    uint32_t m_sampleBytes = 0;
    int32_t m_frequency = 0;
    uint8_t m_channels = 0;
};

class AEStreamedSound {
public:
    explicit AEStreamedSound(const std::string& path);
    virtual ~AEStreamedSound();
    AEStreamedSound(const AEStreamedSound&) = delete;
    AEStreamedSound& operator=(const AEStreamedSound&) = delete;

    void open();
    void close();

    const std::string& getPath() const { return m_path; }
    AudioLoader* getLoader() const { return m_loader; }
    bool isOpened() const { return m_opened; }
    const uint8_t* getPrefetch() const { return m_prefetch.data(); }
    uint32_t getPrefetchBytes() const { return m_prefetchBytes; }
    int32_t getFrequency() const { return m_frequency; }
    uint8_t getChannels() const { return m_channels; }

private:
    std::string m_path;
    AudioLoader* m_loader;
    bool m_opened = false;
    std::vector<uint8_t> m_prefetch;
    uint32_t m_prefetchBytes = 0;
    int32_t m_frequency = 0;
    uint8_t m_channels = 0;
};

class AEPlayerBase {
public:
    virtual ~AEPlayerBase() = default;
    virtual void setLooping(bool looping) { m_looping = looping; }
    virtual void play() = 0;
    virtual void activate() = 0;
    virtual void applyGain() = 0;
    virtual void stop() = 0;
    // Pauses a playing source; resumes a paused one.
    virtual void pause();
    virtual void resume();
    virtual void setGain2(float gain) {
        m_gain2 = gain;
        applyGain();
    }
    virtual void setGain(float gain) {
        m_gain = gain;
        applyGain();
    }
    virtual void applyPitch() = 0;
    virtual bool isLooping() { return m_looping; }
    virtual int32_t update() { return -1; }
    virtual void deactivate() = 0;
    virtual bool isFinished() { return m_pendingPlays.load() == 0; }
    virtual bool isPlaying() { return m_state == AL_PLAYING; }
    virtual bool isPaused() { return m_state == AL_PAUSED; }
    virtual bool isStopped() = 0;
    virtual void setPitch(float pitch) {
        m_pitch = pitch;
        applyPitch();
    }
    virtual void reserved() {}
    virtual void setPan(float pan) {
        m_pan = pan;
        applyPanHere();
    }

    // Reads the source's state; true when it went to stopped now (one pending play less).
    virtual bool refreshState() = 0;
    // How long the player can go without an update, in milliseconds, as of its last update:
    // players that refill buffers need one every pass.
    virtual uint32_t getUpdateDelayMs() { return kAudioPollMs; }

    // Raised by each play request; see the engine for who lowers it.
    std::atomic<int32_t>& pendingPlays() { return m_pendingPlays; }
    uint32_t getSource() const { return m_source; }
    int32_t getState() const { return m_state; }
    bool isActive() const { return m_active; }
    float getGain() const { return m_gain; }

protected:
    virtual void applyPanHere() = 0;

    float m_gain = 1.0f, m_gain2 = 1.0f, m_pitch = 1.0f, m_pan = 0.0f;
    bool m_looping = false;
    bool m_active = false;
    uint32_t m_source = 0;
    int32_t m_state;
    std::atomic<int32_t> m_pendingPlays{0};

    explicit AEPlayerBase(int32_t state) : m_state(state) {}
};

class AEPlayer : public AEPlayerBase {
public:
    explicit AEPlayer(AESound* sound);
    ~AEPlayer() override;

    void setLooping(bool looping) override;
    void play() override;
    void activate() override { m_active = true; }
    void applyGain() override;
    void stop() override;
    void applyPitch() override;
    int32_t update() override;
    void deactivate() override;
    bool refreshState() override;
    bool isPlaying() override;
    bool isPaused() override;
    bool isStopped() override { return m_state == AL_STOPPED; }
    // A buffered player only has to notice the end of its sound: a looping or paused one never
    // ends by itself (the commands that change that wake the engine), a playing one-shot ends
    // after what is left of its samples at its pitch.
    uint32_t getUpdateDelayMs() override;

    uint32_t getBuffer() const { return m_buffer; }

private:
    void applyPanHere() override;
    void fail();

    AESound* m_sound;
    uint32_t m_buffer = 0;
    bool m_hasSource = false;
};

class AEStreamedPlayerBase : public AEPlayerBase {
public:
    void stop() override;
    void applyGain() override;
    void applyPitch() override;
    bool isPlaying() override { return m_state == AL_PLAYING; }
    bool isPaused() override { return m_state == AL_PAUSED; }
    bool isStopped() override { return true; }

    virtual void unqueueProcessed();
    bool refreshState() override;
    virtual int64_t getPosition();

    void setLinkedPlayer(AEStreamedPlayerBase* other) { m_linked = other; }
    uint8_t getQueuedCount() const { return m_queuedCount; }

protected:
    AEStreamedPlayerBase() : AEPlayerBase(AL_STOPPED) {}
    void applyPanHere() override;
    // Unqueues one processed buffer with the time accounting; its name.
    uint32_t unqueueOne();
    void upload(uint32_t buffer, const uint8_t* data, uint32_t bytes, uint8_t channels, int32_t frequency);
    void generate();
    void release();
    void snapToLinked();
    // A play while playing or paused: counts the play or resumes, and answers true. Otherwise
    // empties the queue for a start from the beginning and answers false.
    bool playOnOrResume();

    AEStreamedPlayerBase* m_linked = nullptr;
    uint8_t m_bufferCount = 4;
    uint8_t m_queuedCount = 0;
    float m_playedSeconds = 0.0f;
    float m_lastOffset = 0.0f;
    std::array<uint32_t, 4> m_buffers{};
    std::array<uint8_t, kAudioChunkBytes> m_chunk{};
};

class AEStreamedPlayer : public AEStreamedPlayerBase {
public:
    explicit AEStreamedPlayer(AEStreamedSound* sound);
    ~AEStreamedPlayer() override;

    void setLooping(bool looping) override;
    void play() override;
    void activate() override;
    int32_t update() override;
    void deactivate() override;

private:
    bool recoverUnderrun();
    // Reads a chunk and queues it in the buffer; false when it gave nothing.
    bool queueChunk(uint32_t buffer);

    AEStreamedSound* m_sound;
    AudioLoader* m_loader;
};

class AEStreamedSequencePlayer : public AEStreamedPlayerBase {
public:
    AEStreamedSequencePlayer() = default;
    ~AEStreamedSequencePlayer() override;

    void addPart(const std::string& path, bool looping);
    void skipPart() { m_skipPending = true; }
    void dropNextPart();
    int32_t getPartCount() const { return static_cast<int32_t>(m_parts.size()); }

    void setLooping(bool looping) override { m_looping = looping; }
    void play() override;
    void activate() override;
    int32_t update() override;
    void stop() override;
    void deactivate() override;

private:
    // Fills the chunk from the parts; the bytes it holds.
    uint32_t fillChunk();
    bool queueFilled(uint32_t buffer);
    bool recoverUnderrun();
    void dropFirst();

    std::vector<AudioLoader*> m_parts;
    bool m_skipPending = false;
    uint8_t m_channels = 1;
    int32_t m_frequency = 44100;
};

} // namespace Kesto
