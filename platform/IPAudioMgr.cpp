/*
 * Opens an OpenAL device and context for the engine that runs the game's audio commands, and
 * publishes that engine to sounds and players while both are open. init starts the engine and then
 * either publishes it or goes silent; close withdraws it before stopping it and releasing the
 * context. Listener and distance settings are stored and passed straight to OpenAL, while files go
 * through chooseLoader to an Ogg or wave decoder. An interruption is recorded by its hook, and the
 * next update restores the context.
 */
#include "platform/IPAudioMgr.h"

#include "engine/audio/OALAudioEngine.h"
#include "engine/audio/OggLoader.h"
#include "engine/audio/Sound.h"
#include "engine/audio/WaveLoader.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "platform/IPAudioPlayers.h"
#include "platform/IPSound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Kesto {

namespace {
// Sends standard error to /dev/null for its lifetime.
class QuietStandardError {
public:
    QuietStandardError() {
        // Flushed before the switch so that text already buffered still reaches the real standard
        // error.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the original was saved, since otherwise it could not be restored.
        // The descriptor belongs to the process, so other threads' output is dropped meanwhile
        // too.
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (m_saved < 0) return;
        // Whatever was buffered during the quiet time goes to /dev/null, not to the restored
        // stream.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};
} // namespace

std::atomic<OALAudioEngine*> IPAudioMgr::s_liveEngine{nullptr};
std::atomic<uint32_t> IPAudioMgr::s_liveGeneration{0};

IPAudioMgr::IPAudioMgr(const char* deviceName)
    : m_engine(std::make_unique<OALAudioEngine>()), m_environment(std::make_unique<AudioEnvironment>()),
      m_deviceName(deviceName ? deviceName : ""), m_namedDevice(deviceName != nullptr) {}

IPAudioMgr::~IPAudioMgr() {
    if (m_device) close();
    OALAudioEngine* mine = m_engine.get();
    // Clears the pointer only if it still names this manager's engine, so a newer manager's engine
    // stays published. A failed exchange overwrites its first argument, hence the local copy.
    s_liveEngine.compare_exchange_strong(mine, nullptr);
    m_engine.reset();
    m_environment.reset();
}

void IPAudioMgr::init() {
    // A manager that went silent does not try again, while one that was closed can be opened anew.
    if (m_device || m_silent) return;
    m_engine->start();
    {
        // The sound libraries print every backend they try and fail on (a machine without a sound
        // card gets a dozen lines at each start); the one line that matters is goSilent's.
        QuietStandardError quiet;
        // The flag, not the string, selects the default device, as a null name is stored as an
        // empty string.
        m_device = alcOpenDevice(m_namedDevice ? m_deviceName.c_str() : nullptr);
    }
    if (!m_device) return goSilent("no audio device could be opened");
    m_context = alcCreateContext(m_device, nullptr);
    if (!m_context) return goSilent("no audio context could be created");
    alcMakeContextCurrent(m_context);
    m_environment->open(m_device);
    // Counted before the engine is published, so a thread that sees this engine also sees a
    // generation at least as new.
    ++s_liveGeneration;
    s_liveEngine = m_engine.get();
}

void IPAudioMgr::goSilent(const char* why) {
    // Nothing would ever run the engine's commands: stop it, and let nothing reach it.
    m_engine->stop();
    // The device is open here when it was the context that failed.
    if (m_device) alcCloseDevice(m_device);
    m_device = nullptr;
    m_silent = true;
    printText("Audio: %s; the game runs without sound\n", why);
}

void IPAudioMgr::close() {
    m_environment->close();
    OALAudioEngine* mine = m_engine.get();
    // Withdrawn before the engine stops, so that sounds asking for a live engine from here on get
    // none.
    s_liveEngine.compare_exchange_strong(mine, nullptr);
    m_engine->stop();
    if (!m_device) return;
    // A context has to be released before it is destroyed; a current context that belongs to
    // someone else is left alone.
    if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

// The manager keeps no pointer to the objects it creates here and below, so releasing them falls
// to the caller.
Sound* IPAudioMgr::createSound(const std::string& path) { return new IPSound(path); }

Sound* IPAudioMgr::createStreamedSound(const std::string& path) { return new IPStreamedSound(path); }

AudioSequencePlayer* IPAudioMgr::createSequencePlayer() { return new IPStreamedAudioSequencePlayer(); }

// ---- Decoders --------------------------------------------------------------------------------------

std::string IPAudioMgr::withExtension(const std::string& path, const char* ext) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "music.v2/theme" becomes "music.v2/theme.ogg", and
    // "sfx/hit.wav" becomes "sfx/hit.ogg".
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + "." + ext;
}

bool IPAudioMgr::hasOggVersion(const char* path) {
    const std::string candidate = FileMgr::getRootedPath(withExtension(path ? path : "", "ogg").c_str());
    if (FileMgr* files = FileMgr::getSingleton()) return files->exists(candidate.c_str());
    return ::access(candidate.c_str(), R_OK) == 0;
}

IPAudioMgr::LoaderChoice IPAudioMgr::chooseLoader(const char* path) {
    const std::string rooted = FileMgr::getRootedPath(path);
    const size_t slash = rooted.find_last_of('/');
    const size_t dot = rooted.find_last_of('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // An explicit ogg path is taken without checking that the file exists. The comparison is
    // case-sensitive, so "OGG" does not match.
    if (hasDot && rooted.compare(dot + 1, std::string::npos, "ogg") == 0) return {rooted, true};
    // With Ogg preferred, "hit.mp3" becomes "hit.ogg" if that twin exists, and "hit.wav"
    // otherwise.
    if (m_preferOgg && hasOggVersion(path)) return {withExtension(rooted, "ogg"), true};
    return {withExtension(rooted, "wav"), false};
}

AudioLoader* IPAudioMgr::createLoader(const char* path) {
    const LoaderChoice choice = chooseLoader(path);
    if (choice.ogg) return new OggLoader(choice.path.c_str());
    return new WaveLoader(choice.path.c_str());
}

// ---- Listener and distance ----------------------------------------------------------------------
// Sent to OpenAL only while a context is open.

void IPAudioMgr::setSpeedOfSound(float speed) {
    m_speedOfSound = speed;
    if (m_context) alSpeedOfSound(speed);
}

void IPAudioMgr::setDopplerFactor(float factor) {
    m_dopplerFactor = factor;
    if (m_context) alDopplerFactor(factor);
}

void IPAudioMgr::setListenerPosition(float x, float y, float z) {
    m_listenerPosition = {x, y, z};
    if (m_context) alListener3f(AL_POSITION, x, y, z);
}

void IPAudioMgr::setListenerOrientation(const AudioVector& at, const AudioVector& up) {
    m_listenerAt = at;
    m_listenerUp = up;
    // OpenAL takes the orientation as six floats, the at vector followed by the up vector.
    const ALfloat values[] = {at.x, at.y, at.z, up.x, up.y, up.z};
    if (m_context) alListenerfv(AL_ORIENTATION, values);
}

void IPAudioMgr::setListenerVelocity(float x, float y, float z) {
    m_listenerVelocity = {x, y, z};
    if (m_context) alListener3f(AL_VELOCITY, x, y, z);
}

void IPAudioMgr::setDistanceModel(int32_t model) {
    static constexpr ALenum kModels[] = {AL_NONE, AL_INVERSE_DISTANCE_CLAMPED, AL_LINEAR_DISTANCE_CLAMPED};
    // Also keeps the index within kModels.
    if (model < 0 || model > 2) return;
    m_distanceModel = model;
    if (m_context) alDistanceModel(kModels[model]);
}

// ---- Interruptions ------------------------------------------------------------------------------

void IPAudioMgr::onAudioSessionEvent(int32_t type) {
    printText("Interruption notification received!\n");
    if (type == kInterruptionBegan) {
        printText("Interruption started!\n");
        alcMakeContextCurrent(nullptr);
        if (m_context) alcSuspendContext(m_context);
    } else {
        printText("Interruption ended!\n");
        // Only a flag is set here; the OpenAL calls are left to the thread that runs update.
        m_interrupted = true;
    }
}

int32_t IPAudioMgr::update(int64_t dt) {
    (void)dt;
    // The exchange consumes the flag, so several end events between two updates restore the
    // context once. It runs first, so the flag is cleared even without a context.
    if (m_interrupted.exchange(false) && m_context) {
        // The context must be current and processing before the engine wakes, because the held
        // commands need it.
        alcMakeContextCurrent(m_context);
        alcProcessContext(m_context);
        m_engine->wake(); // the commands held meanwhile run now
    }
    return -1;
}

} // namespace Kesto
