/*
 * Ties sound objects to handles in the audio engine. A constructor asks the engine for a handle,
 * load and unload bring the data in and out, and the destructor gives the handle back. After
 * construction each engine call goes through engine(), so a sound that outlives its engine does
 * nothing.
 */
#include "platform/IPSound.h"

#include "engine/audio/OALAudioEngine.h"
#include "platform/IPAudioMgr.h"
#include "platform/IPAudioPlayers.h"

namespace Kesto {

IPSoundBase::IPSoundBase(std::string path, bool flag) : m_path(std::move(path)), m_flag(flag) {}

IPEngineLink::IPEngineLink()
    : m_engine(IPAudioMgr::liveEngine()), m_generation(IPAudioMgr::liveGeneration()) {}

// The generation is compared as well as the pointer, since a new engine could sit at the old
// address and would not know this handle.
OALAudioEngine* IPEngineLink::engine() const {
    const bool live = m_engine && IPAudioMgr::liveEngine() == m_engine && IPAudioMgr::liveGeneration() == m_generation;
    return live ? m_engine : nullptr;
}

IPSound::IPSound(std::string path) : IPSoundBase(std::move(path), false) {
    if (m_engine) m_handle = m_engine->newSound(m_path);
}

IPSound::~IPSound() {
    if (OALAudioEngine* e = engine()) {
        // Loaded data is released before the handle that names it is destroyed.
        if (m_loaded) e->unloadSound(m_handle);
        e->destroySound(m_handle);
    }
}

void IPSound::load() {
    if (m_loaded) return;
    if (OALAudioEngine* e = engine()) {
        e->loadSound(m_handle);
        e->waitSoundLoaded(m_handle);
    }
    // Set even without an engine, so load and unload stay paired when the game runs silent.
    m_loaded = true;
}

void IPSound::unload() {
    if (!m_loaded) return;
    if (OALAudioEngine* e = engine()) e->unloadSound(m_handle);
    m_loaded = false;
}

AudioPlayer* IPSound::createPlayer(int32_t) { return new IPAudioPlayer(this); }

IPStreamedSound::IPStreamedSound(std::string path) : IPSoundBase(std::move(path), true) {
    if (m_engine) m_handle = m_engine->newStreamedSound(m_path);
}

IPStreamedSound::~IPStreamedSound() {
    if (OALAudioEngine* e = engine()) {
        if (m_loaded) e->closeStream(m_handle);
        e->destroyStream(m_handle);
    }
}

void IPStreamedSound::load() {
    if (m_loaded) return;
    if (OALAudioEngine* e = engine()) e->openStream(m_handle);
    m_loaded = true;
}

void IPStreamedSound::unload() {
    if (!m_loaded) return;
    if (OALAudioEngine* e = engine()) e->closeStream(m_handle);
    m_loaded = false;
}

AudioPlayer* IPStreamedSound::createPlayer(int32_t) { return new IPStreamedAudioPlayer(this); }

} // namespace Kesto
