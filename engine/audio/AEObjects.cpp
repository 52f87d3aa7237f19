/*
 * Drives OpenAL sources from decoded PCM. A sound has to be filled first by load() or open().
 * AEPlayer then uploads all its samples at play(), while the streamed players queue one chunk at
 * play() and read more from their loaders in update(). refreshState() polls the source and takes
 * one from m_pendingPlays when it goes to stopped; isFinished() tests that count. Streamed players
 * need activate() before play(), because it generates their source and buffers, which deactivate()
 * gives back.
 */
#include "engine/audio/AEObjects.h"

#include "engine/audio/AudioMgr.h"

#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace Kesto {

namespace {

// Never gives null: without a manager, or when it has no loader for the path, the base loader
// stands in and yields no samples. The caller owns the result.
AudioLoader* loaderFor(const std::string& path) {
    AudioMgr* audio = AudioMgr::getSingleton();
    AudioLoader* loader = audio ? audio->createLoader(path.c_str()) : nullptr;
    return loader ? loader : new AudioLoader();
}

ALenum formatOf(uint8_t channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

} // namespace

// ---- Sounds --------------------------------------------------------------------------------------

AESound::AESound(const std::string& path) : m_path(path), m_loader(loaderFor(path)) {}

AESound::~AESound() {
    if (m_loaded) unload();
    delete m_loader;
}

void AESound::load() {
    m_loader->rewind();
    uint32_t size = 0;
    // With a size of 0 m_samples ends up empty, getSamples() gives null and AEPlayer::play()
    // finishes at once.
    m_loader->decodeAll(m_samples, m_channels, m_frequency, size);
    m_samples.resize(size);
    m_sampleBytes = size;
    // Set last: a thread that sees the atomic flag turn true finds the samples and their size
    // already written.
    m_loaded = true;
}

void AESound::unload() {
    m_loader->close();
    m_loaded = false;
    std::vector<uint8_t>().swap(m_samples);
    m_sampleBytes = 0;
}

AEStreamedSound::AEStreamedSound(const std::string& path)
    : m_path(path), m_loader(loaderFor(path)), m_prefetch(kAudioChunkBytes) {}

AEStreamedSound::~AEStreamedSound() {
    if (m_opened) close();
    delete m_loader;
}

void AEStreamedSound::open() {
    m_loader->rewind();
    m_loader->readChunk(kAudioChunkBytes, m_prefetch.data(), m_channels, m_frequency, m_prefetchBytes);
    m_opened = true;
}

void AEStreamedSound::close() {
    m_loader->close();
    m_opened = false;
}

// ---- AEPlayer ------------------------------------------------------------------------------------

AEPlayer::AEPlayer(AESound* sound) : AEPlayerBase(AL_INITIAL), m_sound(sound) {}

AEPlayer::~AEPlayer() { deactivate(); }

void AEPlayerBase::pause() {
    if (m_state != AL_PLAYING) return;
    alSourcePause(m_source);
    refreshState();
}

void AEPlayerBase::resume() {
    if (m_state != AL_PAUSED) return;
    alSourcePlay(m_source);
    refreshState();
}

bool AEPlayer::refreshState() {
    if (m_source == 0 || !m_active) return false;
    const int32_t old = m_state;
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    m_state = state;
    // Only the change to stopped counts: playing to stopped takes one pending play, while a
    // further poll finds the old state already stopped and takes none.
    if (old == AL_STOPPED || m_state != AL_STOPPED) return false;
    --m_pendingPlays;
    return true;
}

// Zeroing the count makes isFinished() true although nothing was heard, and the player stays
// inactive until the next activate().
void AEPlayer::fail() {
    m_hasSource = false;
    m_active = false;
    m_pendingPlays = 0;
}

void AEPlayer::play() {
    if (m_source == 0) alGenSources(1, &m_source);
    if (m_buffer == 0) alGenBuffers(1, &m_buffer);
    refreshState();
    if (m_state == AL_PLAYING) {
        // The sound plays on and is not restarted, so this request gets no end of its own. With
        // two pending plays the count drops to 1 here and to 0 when the source stops.
        --m_pendingPlays;
        return;
    }
    // Has to precede the apply calls, which do nothing while it is false.
    m_hasSource = true;
    applyGain();
    applyPitch();
    applyPanHere();
    alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
    alGetError();
    const uint8_t* samples = m_sound ? m_sound->getSamples() : nullptr;
    if (!samples) {
        // Nothing decoded: the player finishes at once.
        alDeleteSources(1, &m_source);
        alDeleteBuffers(1, &m_buffer);
        m_source = m_buffer = 0;
        fail();
        return;
    }
    alBufferData(m_buffer, formatOf(m_sound->getChannels()), samples, static_cast<ALsizei>(m_sound->getSampleBytes()),
                 m_sound->getFrequency());
    if (alGetError() != AL_NO_ERROR) {
        if (m_source) alDeleteSources(1, &m_source);
        m_source = 0;
        fail();
        return;
    }
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
    alSourcePlay(m_source);
    if (alGetError() != AL_NO_ERROR) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteBuffers(1, &m_buffer);
        m_buffer = 0;
        alDeleteSources(1, &m_source);
        m_source = 0;
        fail();
        return;
    }
    refreshState();
}

int32_t AEPlayer::update() {
    refreshState();
    if (m_state == AL_STOPPED) stop();
    return -1;
}

uint32_t AEPlayer::getUpdateDelayMs() {
    if (!m_active || m_source == 0) return kAudioPollMs;
    if (m_state == AL_PAUSED) return kAudioLongestWaitMs;
    if (m_state != AL_PLAYING) return kAudioPollMs;
    if (m_looping) return kAudioLongestWaitMs;
    const uint32_t frameBytes = 2u * std::max<uint32_t>(m_sound ? m_sound->getChannels() : 1u, 1u);
    const int32_t frequency = m_sound ? m_sound->getFrequency() : 0;
    if (frequency <= 0 || !(m_pitch > 0.0f)) return kAudioPollMs;
    // 176400 bytes of stereo are 44100 frames of 4 bytes, 1 s at 44100 Hz. At offset 0.9 s and
    // pitch 2 the last 0.1 s takes 0.05 s, so the answer is about 52 ms; from offset 0 it would be
    // 502 and is cut to 250.
    const double length = static_cast<double>(m_sound->getSampleBytes() / frameBytes) / frequency;
    ALfloat offset = 0.0f;
    alGetSourcef(m_source, AL_SEC_OFFSET, &offset);
    // The mixer runs ahead of the output, so the source stops by the time its offset reaches the
    // end; a little more lets the next update see it stopped.
    const double left = std::max(0.0, (length - offset) / m_pitch) * 1000.0 + 2.0;
    return static_cast<uint32_t>(std::min<double>(left, kAudioLongestWaitMs));
}

void AEPlayer::stop() {
    if (m_source) {
        alSourceStop(m_source);
        // Must run while the source still exists, since this is what counts the stopped play as
        // ended.
        refreshState();
    }
    if (m_buffer) {
        // OpenAL refuses to delete a buffer that is attached to a source, so it is detached first.
        if (m_source) alSourcei(m_source, AL_BUFFER, 0);
        alGetError();
        alDeleteBuffers(1, &m_buffer);
        // On an error both names are kept, so a later stop() can try the deletion again.
        if (alGetError() != AL_NO_ERROR) return;
    }
    m_buffer = 0;
    if (m_source) alDeleteSources(1, &m_source);
    m_source = 0;
    m_hasSource = false;
}

void AEPlayer::deactivate() {
    // Comes before m_active is cleared, because refreshState() ignores an inactive player and the
    // play would stay pending.
    stop();
    m_active = false;
}

void AEPlayer::setLooping(bool looping) {
    if (m_sound) m_sound->getLoader()->setLooping(looping);
    m_looping = looping;
    if (m_hasSource) alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void AEPlayer::applyGain() {
    if (!m_active || !m_hasSource) return;
    alSourcef(m_source, AL_GAIN, m_gain);
    alGetError();
}

void AEPlayer::applyPitch() {
    if (m_active && m_hasSource) alSourcef(m_source, AL_PITCH, m_pitch);
}

void AEPlayer::applyPanHere() {
    if (!m_active || !m_hasSource) return;
    // Maps pan to a half circle of radius 0.5: -1 gives pi and x -0.5, 0 gives pi/2 and x 0, 1
    // gives 0 and x 0.5. Values beyond either end act as that end. The radius equals the reference
    // distance, so for a listener at the origin distance does not lower the volume.
    const float angle = m_pan > 1.0f ? 0.0f : (std::min(-m_pan, 1.0f) + 1.0f) * 0.5f * 3.141592f;
    alSourcef(m_source, AL_REFERENCE_DISTANCE, 0.5f);
    alSource3f(m_source, AL_POSITION, std::cos(angle) * 0.5f, 0.0f, std::sin(angle) * 0.5f);
}

bool AEPlayer::isPlaying() {
    if (m_source && m_active) {
        ALint state = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        m_state = state;
    }
    return m_state == AL_PLAYING;
}

bool AEPlayer::isPaused() {
    if (m_source && m_active) {
        ALint state = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        m_state = state;
    }
    return m_state == AL_PAUSED;
}

// ---- Queued-buffer players -----------------------------------------------------------------------

bool AEStreamedPlayerBase::refreshState() {
    if (m_source == 0) return false;
    const int32_t old = m_state;
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    m_state = state;
    if (old != AL_STOPPED && m_state == AL_STOPPED) {
        --m_pendingPlays;
        unqueueProcessed();
        return true;
    }
    return false;
}

bool AEStreamedPlayerBase::playOnOrResume() {
    refreshState();
    if (m_state == AL_PLAYING) {
        --m_pendingPlays;
        return true;
    }
    if (m_state == AL_PAUSED) {
        resume();
        return true;
    }
    m_queuedCount = 0;
    unqueueProcessed();
    return false;
}

// AL_SEC_OFFSET counts from the head of the queue, so it falls when played buffers are removed,
// and the difference moves into m_playedSeconds. A 0.25 s buffer removed at offset 0.3 leaves
// 0.05, and the sum stays 0.3.
void AEStreamedPlayerBase::unqueueProcessed() {
    if (!m_active) return;
    float t0 = 0.0f, t1 = 0.0f;
    alGetSourcef(m_source, AL_SEC_OFFSET, &t0);
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
    }
    alGetSourcef(m_source, AL_SEC_OFFSET, &t1);
    m_playedSeconds += t0 - t1;
}

uint32_t AEStreamedPlayerBase::unqueueOne() {
    float t0 = 0.0f, t1 = 0.0f;
    alGetSourcef(m_source, AL_SEC_OFFSET, &t0);
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_source, 1, &buffer);
    alGetSourcef(m_source, AL_SEC_OFFSET, &t1);
    m_playedSeconds += t0 - t1;
    return buffer;
}

void AEStreamedPlayerBase::upload(uint32_t buffer, const uint8_t* data, uint32_t bytes, uint8_t channels,
                                  int32_t frequency) {
    // alBufferData() copies the bytes, so m_chunk can be reused right away. The buffer must be off
    // the queue by now.
    alBufferData(buffer, formatOf(channels), data, static_cast<ALsizei>(bytes), frequency > 0 ? frequency : 44100);
    alSourceQueueBuffers(m_source, 1, &buffer);
}

void AEStreamedPlayerBase::stop() {
    refreshState();
    if (m_active && m_state != AL_INITIAL && m_state != AL_STOPPED) {
        alSourceStop(m_source);
        // This refresh counts the requested stop itself, so a later recoverUnderrun() does not
        // take it for a starved source.
        refreshState();
    }
}

void AEStreamedPlayerBase::applyGain() {
    if (m_active) alSourcef(m_source, AL_GAIN, m_gain);
}

void AEStreamedPlayerBase::applyPitch() {
    if (m_active) alSourcef(m_source, AL_PITCH, m_pitch);
}

void AEStreamedPlayerBase::applyPanHere() {
    if (m_active) alSource3f(m_source, AL_POSITION, m_pan, 0.0f, 0.0f);
}

int64_t AEStreamedPlayerBase::getPosition() {
    if (m_active && m_state == AL_PLAYING && alcGetCurrentContext()) alGetSourcef(m_source, AL_SEC_OFFSET, &m_lastOffset);
    return static_cast<int64_t>((m_playedSeconds + m_lastOffset) * 1000.0f);
}

void AEStreamedPlayerBase::generate() {
    alGenBuffers(m_bufferCount, m_buffers.data());
    alGenSources(1, &m_source);
    m_active = true;
}

void AEStreamedPlayerBase::release() {
    // stop() and unqueueProcessed() do their work only while m_active is true, so it is cleared
    // last. Setting AL_BUFFER to 0 detaches whatever is still queued; otherwise the buffers could
    // not be deleted.
    stop();
    unqueueProcessed();
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteBuffers(m_bufferCount, m_buffers.data());
    m_buffers.fill(0);
    alDeleteSources(1, &m_source);
    m_source = 0;
    m_active = false;
}

void AEStreamedPlayerBase::snapToLinked() {
    if (!m_linked || !m_linked->m_source) return;
    float d = 0.0f, c = 0.0f;
    alGetSourcef(m_linked->m_source, AL_SEC_OFFSET, &d);
    alGetSourcef(m_source, AL_SEC_OFFSET, &c);
    // Offsets count from the head of each queue, so a larger gap can just mean that one player has
    // unqueued a chunk more than the other; only small drift is corrected.
    if (std::fabs(d - c) < 0.1f) alSourcef(m_source, AL_SEC_OFFSET, d);
}

// ---- AEStreamedPlayer ----------------------------------------------------------------------------

AEStreamedPlayer::AEStreamedPlayer(AEStreamedSound* sound) : m_sound(sound), m_loader(loaderFor(sound->getPath())) {}

AEStreamedPlayer::~AEStreamedPlayer() {
    deactivate();
    delete m_loader;
}

void AEStreamedPlayer::activate() {
    if (!m_active) generate();
}

void AEStreamedPlayer::deactivate() {
    if (!m_active) return;
    release();
    m_loader->close();
}

void AEStreamedPlayer::setLooping(bool looping) {
    m_loader->setLooping(looping);
    m_looping = looping;
}

void AEStreamedPlayer::play() {
    if (playOnOrResume()) return;
    m_loader->rewind();
    if (m_sound->getPrefetchBytes() > 0)
        upload(m_buffers[0], m_sound->getPrefetch(), m_sound->getPrefetchBytes(), m_sound->getChannels(),
               m_sound->getFrequency());
    // The prefetch holds the start of the file. The player's own loader skips to where open() left
    // the sound's loader, or the first chunk would be heard twice.
    m_loader->seekTo(m_sound->getLoader()->tellPosition());
    m_queuedCount = 1;
    applyGain();
    alSourcePlay(m_source);
    refreshState();
}

bool AEStreamedPlayer::queueChunk(uint32_t buffer) {
    uint8_t channels = m_sound->getChannels();
    int32_t frequency = m_sound->getFrequency();
    uint32_t bytes = 0;
    m_loader->readChunk(kAudioChunkBytes, m_chunk.data(), channels, frequency, bytes);
    // The buffer stays off the queue, so at the end of the data the ring drains and the source
    // stops.
    if (bytes == 0) return false;
    upload(buffer, m_chunk.data(), bytes, channels, frequency);
    return true;
}

bool AEStreamedPlayer::recoverUnderrun() {
    // A starved source stops just like a finished one; endReached() tells them apart.
    if (!refreshState() || m_loader->endReached()) return false;
    // Takes back the play that refreshState() has just counted as ended, as the sound goes on.
    ++m_pendingPlays;
    m_queuedCount = 0;
    unqueueProcessed();
    queueChunk(m_buffers[m_queuedCount]);
    ++m_queuedCount;
    alSourcePlay(m_source);
    refreshState();
    return true;
}

int32_t AEStreamedPlayer::update() {
    if (recoverUnderrun() || m_state != AL_PLAYING) return -1;
    if (m_queuedCount < m_bufferCount) {
        queueChunk(m_buffers[m_queuedCount]);
        ++m_queuedCount;
    }
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) queueChunk(unqueueOne());
    snapToLinked();
    return -1;
}

// ---- AEStreamedSequencePlayer --------------------------------------------------------------------

AEStreamedSequencePlayer::~AEStreamedSequencePlayer() {
    deactivate();
    for (AudioLoader* part : m_parts) delete part;
}

void AEStreamedSequencePlayer::addPart(const std::string& path, bool looping) {
    AudioLoader* loader = loaderFor(path);
    loader->setLooping(looping);
    m_parts.push_back(loader);
}

void AEStreamedSequencePlayer::dropFirst() {
    m_parts.front()->close();
    delete m_parts.front();
    m_parts.erase(m_parts.begin());
}

void AEStreamedSequencePlayer::dropNextPart() {
    if (m_parts.size() < 2) return;
    m_parts[1]->close();
    delete m_parts[1];
    m_parts.erase(m_parts.begin() + 1);
    m_looping = m_parts.front()->isLooping();
}

// If the first part ends after 10000 bytes, the next one fills the other 34100 of the same chunk,
// so no gap arises. The chunk is uploaded with the channel count and rate read last, so parts that
// meet in it have to share them.
uint32_t AEStreamedSequencePlayer::fillChunk() {
    uint32_t n = 0;
    while (!m_parts.empty() && n < kAudioChunkBytes) {
        // A skip takes effect at the next fill, so chunks already queued are still heard.
        if (m_skipPending) {
            dropFirst();
            m_skipPending = false;
            if (m_parts.empty()) break;
            m_looping = m_parts.front()->isLooping();
        }
        AudioLoader* part = m_parts.front();
        // Passed on before each read, so setLooping(false) during play lets the current part end
        // and the next one follow.
        part->setLooping(m_looping);
        uint32_t bytes = 0;
        const bool ok = part->readChunk(kAudioChunkBytes - n, m_chunk.data() + n, m_channels, m_frequency, bytes);
        n += bytes;
        if (!ok) {
            dropFirst(); // ended without looping
            if (!m_parts.empty()) m_looping = m_parts.front()->isLooping();
        }
    }
    return n;
}

bool AEStreamedSequencePlayer::queueFilled(uint32_t buffer) {
    const uint32_t n = fillChunk();
    if (n == 0) return false;
    upload(buffer, m_chunk.data(), n, m_channels, m_frequency);
    return true;
}

void AEStreamedSequencePlayer::activate() {
    if (m_active) return;
    generate();
    applyGain();
}

void AEStreamedSequencePlayer::deactivate() {
    if (!m_active) return;
    release();
}

void AEStreamedSequencePlayer::play() {
    if (m_parts.empty() || playOnOrResume()) return;
    m_looping = m_parts.front()->isLooping();
    m_parts.front()->rewind();
    queueFilled(m_buffers[0]);
    m_queuedCount = 1;
    applyGain();
    alSourcePlay(m_source);
    refreshState();
}

bool AEStreamedSequencePlayer::recoverUnderrun() {
    // Parts are dropped as they end, so an empty list means the sequence is over and the stop was
    // no underrun.
    if (!refreshState() || m_parts.empty()) return false;
    ++m_pendingPlays;
    unqueueProcessed();
    m_queuedCount = 0;
    queueFilled(m_buffers[0]);
    m_queuedCount = 1;
    alSourcePlay(m_source);
    refreshState();
    return true;
}

int32_t AEStreamedSequencePlayer::update() {
    if (recoverUnderrun()) return -1;
    if (m_state == AL_PLAYING && !m_parts.empty()) {
        if (m_queuedCount < m_bufferCount) {
            queueFilled(m_buffers[m_queuedCount]);
            ++m_queuedCount;
        }
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) queueFilled(unqueueOne());
    }
    recoverUnderrun();
    return -1;
}

// Empties the sequence for good: a play() after it needs new parts. release() calls this override,
// so deactivate() drops the parts too; the destructor's own loop serves a player that is not
// active.
void AEStreamedSequencePlayer::stop() {
    AEStreamedPlayerBase::stop();
    for (AudioLoader* part : m_parts) {
        part->close();
        delete part;
    }
    m_parts.clear();
}

} // namespace Kesto
