/*
 * Plays a queue of child players back to back: the front of m_children is the current one, and
 * execute drops it once it reports finished and starts the next. Pan, flag, volume, pitch and a
 * nonzero category are kept in the sequence and handed to a child when its turn comes. Children
 * leave through releaseChild, which gives back what addPlayer took. Call setOwnershipPolicy before
 * the first addPlayer, because a single borrowed flag covers the whole list.
 */
#include "engine/audio/DefaultAudioSequencePlayer.h"

namespace Kesto {

DefaultAudioSequencePlayer::~DefaultAudioSequencePlayer() {
    for (AudioPlayer* child : m_children) releaseChild(child);
}

// Settings go in before start, so the child begins with them. Category 0 counts as not set and
// leaves the child's own category alone. The duration is stored here for execute's overshoot sum.
void DefaultAudioSequencePlayer::startChild(AudioPlayer* child) {
    child->setPan(m_pan);
    if (m_category != 0) child->setCategory(m_category);
    child->setFlag(m_flag);
    child->setVolume(m_volume);
    child->setPitch(m_pitch);
    child->start();
    m_elapsed = 0;
    m_duration = child->getDuration();
}

// Undoes addPlayer in reverse order: addPlayer uses, then loads; this unloads, then gives up the
// use.
void DefaultAudioSequencePlayer::releaseChild(AudioPlayer* child) {
    if (m_borrowed) return;
    if (m_childrenLoaded) Resource::unloadByPolicy(child, m_policy);
    Resource::unuseByPolicy(child, m_policy);
}

// The list must not be empty. The child leaves the list before it is released, so the list holds
// no pointer to a released child.
void DefaultAudioSequencePlayer::removeFirst() {
    AudioPlayer* first = m_children.front();
    m_children.erase(m_children.begin());
    releaseChild(first);
}

void DefaultAudioSequencePlayer::load() {
    if (m_loaded) return;
    // From here on addPlayer also loads each owned child as it is added.
    m_childrenLoaded = true;
    for (AudioPlayer* child : m_children) Resource::loadByPolicy(child, m_policy);
    m_loaded = true;
}

void DefaultAudioSequencePlayer::unload() {
    if (!m_loaded) return;
    for (AudioPlayer* child : m_children) Resource::unloadByPolicy(child, m_policy);
    m_childrenLoaded = false;
    m_loaded = false;
}

void DefaultAudioSequencePlayer::start() {
    if (m_started) return;
    if (!m_children.empty()) startChild(m_children.front());
    m_started = true;
}

// Empties the list as well, so a later start has nothing to play until new children are added.
void DefaultAudioSequencePlayer::stop() {
    if (!m_started) return;
    if (!m_children.empty()) m_children.front()->stop();
    while (!m_children.empty()) removeFirst();
    m_started = false;
}

// Returns -1 while there is more to play and 0 once the sequence has ended or was not started.
int32_t DefaultAudioSequencePlayer::execute(int64_t dt) {
    if (!m_started) return 0;
    if (m_children.empty()) {
        stop();
        return 0;
    }
    AudioPlayer* current = m_children.front();
    if (!current->isFinished()) {
        m_elapsed = current->getTime();
        return -1;
    }
    int64_t overshoot = 0;
    // Time by which this step ran past the child's end, so the next child can start that far in.
    // With duration 1000, last time 990 and dt 25, 1015 % 1000 gives 15. The check for at least 1
    // keeps a zero duration out of the modulo.
    if (m_duration >= 1 && m_elapsed + dt >= m_duration) overshoot = (m_elapsed + dt) % m_duration;
    removeFirst();
    if (!m_children.empty()) {
        AudioPlayer* next = m_children.front();
        startChild(next);
        if (overshoot >= 1) next->setTime(overshoot);
        m_elapsed = next->getTime();
        return -1;
    }
    stop();
    return 0;
}

void DefaultAudioSequencePlayer::setOwnershipPolicy(int32_t policy) {
    m_policy = policy;
    m_borrowed = false;
}

void DefaultAudioSequencePlayer::addPlayer(AudioPlayer* player) {
    if (!player) return;
    if (!m_borrowed) {
        Resource::useByPolicy(player, m_policy);
        if (m_childrenLoaded) Resource::loadByPolicy(player, m_policy);
    }
    m_children.push_back(player);
}

void DefaultAudioSequencePlayer::addPlayerLooping(AudioPlayer* player, bool looping) {
    if (!player) return;
    player->setLooping(looping);
    addPlayer(player);
}

void DefaultAudioSequencePlayer::setCurrentLooping(bool looping) {
    if (AudioPlayer* current = getCurrentPlayer()) current->setLooping(looping);
}

void DefaultAudioSequencePlayer::skipToNext() {
    if (m_children.empty()) return;
    m_children.front()->stop();
    removeFirst();
    if (!m_children.empty()) startChild(m_children.front());
}

// Releases from the back and keeps the current child playing: of A, B, C, first C and then B go.
void DefaultAudioSequencePlayer::dropQueued() {
    while (m_children.size() > 1) {
        AudioPlayer* last = m_children.back();
        m_children.pop_back();
        releaseChild(last);
    }
}

int64_t DefaultAudioSequencePlayer::getCurrentTime() {
    return m_children.empty() ? -1 : m_children.front()->getTime();
}

void DefaultAudioSequencePlayer::setFlag(bool flag) {
    m_flag = flag;
    if (AudioPlayer* current = getCurrentPlayer()) current->setFlag(flag);
}
void DefaultAudioSequencePlayer::setPan(float pan) {
    m_pan = pan;
    if (AudioPlayer* current = getCurrentPlayer()) current->setPan(pan);
}
void DefaultAudioSequencePlayer::setVolume(float volume) {
    m_volume = volume;
    if (AudioPlayer* current = getCurrentPlayer()) current->setVolume(volume);
}
void DefaultAudioSequencePlayer::setVolumeFactor(float factor) {
    m_volumeFactor = factor;
    if (AudioPlayer* current = getCurrentPlayer()) current->setVolumeFactor(factor);
}
// Reaches only the child that is current now; startChild does not set looping, so a later child
// keeps what addPlayerLooping gave it.
void DefaultAudioSequencePlayer::setLooping(bool looping) {
    m_looping = looping;
    if (AudioPlayer* current = getCurrentPlayer()) current->setLooping(looping);
}
void DefaultAudioSequencePlayer::setPitch(float pitch) {
    m_pitch = pitch;
    if (AudioPlayer* current = getCurrentPlayer()) current->setPitch(pitch);
}

} // namespace Kesto
