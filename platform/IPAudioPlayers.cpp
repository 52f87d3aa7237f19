/*
 * Turns the player calls into engine commands sent under one engine handle, and keeps a local play
 * state beside them. Constructors obtain the handle first and register the player with AudioMgr
 * last; destructors unregister it and release the handle. Each command asks engine() anew and is
 * skipped when that gives null, but the local state changes all the same. Single-sound players
 * also hold a use and a load on their sound, which must stay paired, while the sequence passes its
 * parts to the engine as file paths.
 */
#include "platform/IPAudioPlayers.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/OALAudioEngine.h"

namespace Kesto {

namespace {

// Falls back to 1 without an AudioMgr, so the gain products that use it keep their other factors
// unchanged.
float categoryVolume(int32_t category) {
    AudioMgr* audio = AudioMgr::getSingleton();
    return audio ? audio->getCategoryVolume(category) : 1.0f;
}

void registerPlayer(AudioPlayer* player) {
    if (AudioMgr* audio = AudioMgr::getSingleton()) audio->addPlayer(player);
}

void unregisterPlayer(AudioPlayer* player) {
    if (AudioMgr* audio = AudioMgr::getSingleton()) audio->removePlayer(player);
}

} // namespace

// ---- What all three share -----------------------------------------------------------------------

void IPPlayerLink::sendPlay() {
    if (OALAudioEngine* e = engine()) e->play(m_handle);
    // Records the last command sent, not what is audible: a sound that runs to its end leaves
    // kPlaying here, and only engineFinished tells that it is over.
    m_playState = kPlaying;
}

void IPPlayerLink::sendStop() {
    if (OALAudioEngine* e = engine()) e->stop(m_handle);
    m_playState = kStopped;
}

void IPPlayerLink::sendPause() {
    if (OALAudioEngine* e = engine()) e->pause(m_handle);
    m_playState = kPaused;
}

void IPPlayerLink::sendGain(float gain) {
    if (OALAudioEngine* e = engine()) e->setGain(m_handle, gain);
}

bool IPPlayerLink::engineFinished() const {
    OALAudioEngine* e = engine();
    // No engine counts as finished, so IPAudioPlayer::isPlaying, which negates this, answers false
    // instead of true for ever.
    return !e || e->isFinished(m_handle);
}

int64_t IPPlayerLink::enginePosition() const {
    OALAudioEngine* e = engine();
    return e ? e->getPosition(m_handle) : 0;
}

// ---- Buffered and streamed players --------------------------------------------------------------

IPSoundPlayerBase::IPSoundPlayerBase(IPSoundBase* sound)
    : IPPlayer(sound ? static_cast<int32_t>(sound->getCategory()) : 0), m_sound(sound) {
    // This use lasts as long as the player and is given back by the destructor's memUnuse.
    Resource::memUse(m_sound);
}

IPSoundPlayerBase::~IPSoundPlayerBase() {
    OALAudioEngine* e = engine();
    // Order matters: the engine player is deactivated while its handle is still valid, the load is
    // undone before the use is dropped, and the handle is released only after that deactivation.
    if (m_loaded) {
        if (e) e->deactivate(m_handle);
        Resource::memUnload(m_sound);
        m_loaded = false;
    }
    if (e) e->release(m_handle);
    unregisterPlayer(this);
    Resource::memUnuse(m_sound);
}

// A plain product with no clamping: category 0.5, volume 0.8, factor 1 and sound volume 0.5 give
// 0.2.
float IPSoundPlayerBase::gain() {
    return categoryVolume(m_category) * m_volume * m_volumeFactor * (m_sound ? m_sound->getVolume() : 1.0f);
}

void IPSoundPlayerBase::load() {
    // Repeated calls must not reach memLoad, since unload and the destructor undo just one load.
    if (m_loaded) return;
    if (OALAudioEngine* e = engine()) e->activate(m_handle);
    m_loaded = true;
    // Sends the gain afresh because setCategory only stores its value; a changed category is heard
    // from the next load, setVolume or setVolumeFactor.
    sendGain(gain());
    Resource::memLoad(m_sound);
}

void IPSoundPlayerBase::unload() {
    if (!m_loaded) return;
    if (OALAudioEngine* e = engine()) e->deactivate(m_handle);
    Resource::memUnload(m_sound);
    m_loaded = false;
}


void IPSoundPlayerBase::resume() {
    // Only a paused player resumes; for a stopped or already playing one the call does nothing.
    if (m_playState != kPaused) return;
    if (OALAudioEngine* e = engine()) e->resume(m_handle);
    m_playState = kPlaying;
}


void IPSoundPlayerBase::setLooping(bool looping) {
    if (OALAudioEngine* e = engine()) e->setLooping(m_handle, looping);
    m_looping = looping;
}

IPAudioPlayer::IPAudioPlayer(IPSound* sound) : IPSoundPlayerBase(sound) {
    // Without an engine or a sound no engine player is created and m_handle keeps its initial
    // value.
    if (m_engine && sound) m_handle = m_engine->newPlayer(sound->getHandle());
    registerPlayer(this);
}

void IPAudioPlayer::setPitch(float pitch) {
    m_pitch = pitch;
    if (OALAudioEngine* e = engine()) e->setPitch(m_handle, pitch);
}

IPStreamedAudioPlayer::IPStreamedAudioPlayer(IPStreamedSound* sound) : IPSoundPlayerBase(sound) {
    if (m_engine && sound) m_handle = m_engine->newStreamedPlayer(sound->getHandle());
    registerPlayer(this);
}

// ---- Sequence player ----------------------------------------------------------------------------

IPStreamedAudioSequencePlayer::IPStreamedAudioSequencePlayer() : IPPlayer(0) {
    if (m_engine) m_handle = m_engine->newSequencePlayer();
    registerPlayer(this);
}

IPStreamedAudioSequencePlayer::~IPStreamedAudioSequencePlayer() {
    unregisterPlayer(this);
    if (OALAudioEngine* e = engine()) e->release(m_handle);
}

float IPStreamedAudioSequencePlayer::gain() { return categoryVolume(m_category) * m_volume * m_volumeFactor; }

void IPStreamedAudioSequencePlayer::load() {
    if (m_loaded) return;
    m_loaded = true;
    // Unlike the single-sound load, no sound resource is loaded and no gain is sent; start sends
    // the gain.
    if (OALAudioEngine* e = engine()) e->activate(m_handle);
}

void IPStreamedAudioSequencePlayer::unload() {
    if (!m_loaded) return;
    if (OALAudioEngine* e = engine()) e->deactivate(m_handle);
    m_loaded = false;
}

void IPStreamedAudioSequencePlayer::start() {
    // Setting the volume to itself looks idle but recomputes and sends the gain, picking up the
    // current category volume before playback begins.
    setVolume(m_volume);
    sendPlay();
}


// Sent whatever the state.
void IPStreamedAudioSequencePlayer::resume() {
    if (OALAudioEngine* e = engine()) e->resume(m_handle);
    m_playState = kPlaying;
}

// Asks the engine, whereas getCount returns m_partsAdded, which addPart raises and skipping or
// dropping parts does not lower.
int32_t IPStreamedAudioSequencePlayer::getPartCount() {
    OALAudioEngine* e = engine();
    return e ? e->getPartCount(m_handle) : 0;
}


void IPStreamedAudioSequencePlayer::setPitch(float pitch) {
    if (OALAudioEngine* e = engine()) e->setPitch(m_handle, pitch);
}

void IPStreamedAudioSequencePlayer::addPart(AudioPlayer* player, bool looping) {
    Sound* sound = player ? player->getSound() : nullptr;
    // Copies the path, because the player may be deleted below.
    const std::string path = sound ? sound->getPath() : std::string();
    if (OALAudioEngine* e = engine()) e->addPart(m_handle, path.c_str(), looping);
    ++m_partsAdded;
    // Comes last, after everything needed from the player has been read. Under the owning policy
    // the caller's pointer is dangling once this returns.
    if (m_ownsParts) delete player;
}

void IPStreamedAudioSequencePlayer::addPlayer(AudioPlayer* player) {
    // The looping flag is read before addPart runs, so before the player can be deleted.
    addPart(player, player && player->isLooping());
}

void IPStreamedAudioSequencePlayer::addPlayerLooping(AudioPlayer* player, bool looping) {
    addPart(player, looping);
    // The given flag overrides the player's own and also becomes what isLooping reports for the
    // sequence; addPlayer leaves that value alone.
    m_looping = looping;
}

void IPStreamedAudioSequencePlayer::setCurrentLooping(bool looping) {
    if (OALAudioEngine* e = engine()) e->setSequenceLooping(m_handle, looping);
    m_looping = looping;
}

void IPStreamedAudioSequencePlayer::skipToNext() {
    if (OALAudioEngine* e = engine()) e->skipPart(m_handle);
}

void IPStreamedAudioSequencePlayer::dropQueued() {
    if (OALAudioEngine* e = engine()) e->dropNextPart(m_handle);
}

} // namespace Kesto
