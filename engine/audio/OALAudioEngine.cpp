/*
 * Turns calls from other threads into commands that one worker thread carries out on the sounds
 * and players. A creation call builds the object and files it in a map under a new handle; later
 * calls push a command with that handle, and execute looks the handle up again, so a command for
 * an object that is gone does nothing. Each runPass takes at most one command, drops finished
 * players from m_activeHandles, updates the rest and answers how long to wait. Each map and the
 * queue has its own lock; where the active and player locks are held together, the active lock is
 * taken first.
 */
#include "engine/audio/OALAudioEngine.h"

#include "engine/audio/AEObjects.h"

#include <AL/alc.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Kesto {

OALAudioEngine::OALAudioEngine() = default;

// After stop() the worker has already run shutdown, and the second call finds empty maps.
OALAudioEngine::~OALAudioEngine() {
    if (m_started) stop();
    shutdown(); // objects of an engine whose worker never ran
}

void OALAudioEngine::start() {
    if (m_started) return;
    // Cleared before the thread starts; left set by an earlier stop, it would end the worker loop
    // at once.
    m_stopRequested = false;
    ThreadDesc desc;
    desc.stackSize = 65536;
    desc.name = "";
    desc.priority = 5;
    m_started = m_worker.start(&OALAudioEngine::workerMain, this, desc);
}

// The flag is set before both events, so a woken worker or a caller in waitSoundLoaded sees it and
// leaves its loop. The join comes last, because the worker destroys the objects itself on its way
// out.
void OALAudioEngine::stop() {
    m_stopRequested = true;
    m_workEvent.set();
    m_soundLoadedEvent.set();
    if (m_started) m_worker.join();
    m_started = false;
}

// A negative answer from runPass waits until the event is set, a positive one waits at most that
// long, and 0 goes straight into the next pass.
int64_t OALAudioEngine::workerMain(void* self) {
    auto* engine = static_cast<OALAudioEngine*>(self);
    while (!engine->m_stopRequested) {
        const int32_t wait = engine->runPass();
        if (wait < 0)
            engine->m_workEvent.wait();
        else if (wait > 0)
            engine->m_workEvent.wait(static_cast<uint32_t>(wait));
    }
    engine->shutdown();
    return 0;
}

// ---- Creation ------------------------------------------------------------------------------------

int32_t OALAudioEngine::newSound(const std::string& path) {
    // The counter is raised before use, so the first handle is 1. Sounds, streams and players
    // share it, so a sound and a player do not get the same number.
    const int32_t h = ++m_handleCounter;
    auto sound = std::make_unique<AESound>(path);
    std::lock_guard lock(m_soundLock);
    m_sounds[h] = std::move(sound);
    return h;
}

int32_t OALAudioEngine::newStreamedSound(const std::string& path) {
    const int32_t h = ++m_handleCounter;
    auto sound = std::make_unique<AEStreamedSound>(path);
    std::lock_guard lock(m_streamLock);
    m_streamedSounds[h] = std::move(sound);
    return h;
}

int32_t OALAudioEngine::newPlayer(int32_t sound) {
    const int32_t h = ++m_handleCounter;
    // A handle that names no sound gives a player without samples: it finishes at once.
    AESound* found = findSound(sound);
    auto player = std::make_unique<AEPlayer>(found);
    std::lock_guard lock(m_playerLock);
    m_players[h] = std::move(player);
    return h;
}

int32_t OALAudioEngine::newStreamedPlayer(int32_t streamedSound) {
    const int32_t h = ++m_handleCounter;
    AEStreamedSound* found = findStreamedSound(streamedSound);
    // The caller still gets a handle, but it names no player: isFinished answers true for it and
    // commands sent to it do nothing.
    if (!found) return h;
    auto player = std::make_unique<AEStreamedPlayer>(found);
    std::lock_guard lock(m_playerLock);
    m_players[h] = std::move(player);
    return h;
}

int32_t OALAudioEngine::newSequencePlayer() {
    const int32_t h = ++m_handleCounter;
    auto player = std::make_unique<AEStreamedSequencePlayer>();
    std::lock_guard lock(m_playerLock);
    m_players[h] = std::move(player);
    return h;
}

// ---- Commands ------------------------------------------------------------------------------------

void OALAudioEngine::push(Command command) {
    if (m_observer) m_observer(command.type, command.handle, command.value.bits);
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(std::move(command));
    }
    // Set after the queue lock is released, so the woken worker finds the command in place and the
    // lock free.
    m_workEvent.set();
}

void OALAudioEngine::queueBool(int32_t h, int32_t type, bool v) {
    Command command{h, {}, nullptr, type};
    command.value.flag = v;
    push(std::move(command));
}

void OALAudioEngine::queueFloat(int32_t h, int32_t type, float v) {
    Command command{h, {}, nullptr, type};
    command.value.number = v;
    push(std::move(command));
}

// The count is raised on the caller's thread before the command is queued, so the worker cannot
// run the play ahead of it.
void OALAudioEngine::play(int32_t h) {
    {
        std::lock_guard lock(m_playerLock);
        auto it = m_players.find(h);
        if (it != m_players.end()) ++it->second->pendingPlays();
    }
    queue(h, kPlay);
}

// Lowers the count at once on the caller's thread; the worker raises it again when it runs kStop.
void OALAudioEngine::stop(int32_t h) {
    {
        std::lock_guard lock(m_playerLock);
        auto it = m_players.find(h);
        if (it != m_players.end()) --it->second->pendingPlays();
    }
    queue(h, kStop);
}

void OALAudioEngine::addPart(int32_t h, const char* path, bool looping) {
    const size_t length = path ? std::strlen(path) : 0;
    // The path is copied, so the caller may free its own string right after the call. The array
    // starts zeroed, which supplies the terminator: "a.ogg" takes 6 bytes, the last one 0. A null
    // path becomes an empty string.
    Command command{h, {}, std::make_unique<char[]>(length + 1), kAddPart};
    if (length) std::memcpy(command.path.get(), path, length);
    command.value.flag = looping;
    push(std::move(command));
}

void OALAudioEngine::link(int32_t h, int32_t other) {
    Command command{h, {}, nullptr, kLink};
    command.value.other = other;
    push(std::move(command));
}

// ---- Queries -------------------------------------------------------------------------------------

bool OALAudioEngine::isFinished(int32_t player) {
    std::lock_guard lock(m_playerLock);
    auto it = m_players.find(player);
    return it == m_players.end() || it->second->isFinished();
}

// Only streamed players have a position here; a player of another kind or an unknown handle gives
// 0.
int64_t OALAudioEngine::getPosition(int32_t player) {
    std::lock_guard lock(m_playerLock);
    auto it = m_players.find(player);
    if (it == m_players.end()) return 0;
    auto* streamed = dynamic_cast<AEStreamedPlayerBase*>(it->second.get());
    return streamed ? streamed->getPosition() : 0;
}

int32_t OALAudioEngine::getPartCount(int32_t sequence) {
    std::lock_guard lock(m_playerLock);
    auto it = m_players.find(sequence);
    auto* player = it == m_players.end() ? nullptr : dynamic_cast<AEStreamedSequencePlayer*>(it->second.get());
    return player ? player->getPartCount() : 0;
}

void OALAudioEngine::waitSoundLoaded(int32_t sound) {
    // One event serves all sounds, so a wake-up may be for another sound and the map is checked
    // again each time. The lock is released before waiting; otherwise the worker could not look up
    // the sound to load it.
    while (!m_stopRequested) {
        {
            std::lock_guard lock(m_soundLock);
            auto it = m_sounds.find(sound);
            if (it == m_sounds.end() || it->second->isLoaded()) return;
        }
        m_soundLoadedEvent.wait();
    }
}

size_t OALAudioEngine::getQueueLength() {
    std::lock_guard lock(m_queueLock);
    return m_queue.size();
}

std::vector<int32_t> OALAudioEngine::getActiveHandles() {
    std::lock_guard lock(m_activeLock);
    return m_activeHandles;
}

// ---- The worker ----------------------------------------------------------------------------------

AEPlayerBase* OALAudioEngine::findPlayer(int32_t h) {
    std::lock_guard lock(m_playerLock);
    auto it = m_players.find(h);
    return it == m_players.end() ? nullptr : it->second.get();
}

AESound* OALAudioEngine::findSound(int32_t h) {
    std::lock_guard lock(m_soundLock);
    auto it = m_sounds.find(h);
    return it == m_sounds.end() ? nullptr : it->second.get();
}

AEStreamedSound* OALAudioEngine::findStreamedSound(int32_t h) {
    std::lock_guard lock(m_streamLock);
    auto it = m_streamedSounds.find(h);
    return it == m_streamedSounds.end() ? nullptr : it->second.get();
}

void OALAudioEngine::removeActive(int32_t h) {
    std::lock_guard lock(m_activeLock);
    std::erase(m_activeHandles, h);
}

void OALAudioEngine::execute(Command& command) {
    const int32_t h = command.handle;
    switch (command.type) {
    case kLoadSound:
        if (AESound* sound = findSound(h)) sound->load();
        // Set even when the handle names no sound, so that a waiting caller looks again and
        // returns.
        m_soundLoadedEvent.set();
        break;
    case kUnloadSound:
        if (AESound* sound = findSound(h)) sound->unload();
        break;
    case kDestroySound: {
        // Declared outside the locked block so that the sound is destroyed after the lock is
        // released, and callers needing the lock do not wait for its destructor.
        std::unique_ptr<AESound> gone;
        {
            std::lock_guard lock(m_soundLock);
            auto it = m_sounds.find(h);
            if (it != m_sounds.end()) {
                gone = std::move(it->second);
                m_sounds.erase(it);
            }
        }
        break;
    }
    case kActivate:
        if (AEPlayerBase* player = findPlayer(h)) player->activate();
        break;
    case kPlay: {
        AEPlayerBase* player = findPlayer(h);
        std::lock_guard lock(m_activeLock);
        if (m_activeHandles.size() >= kMaxPlaying) {
            // Dropped: the raise of its play request is undone, so the player reports finished.
            if (player) --player->pendingPlays();
            break;
        }
        if (!player) break;
        player->play();
        m_justPlayed = true;
        // Playing a handle that is already active restarts nothing in the list: it stays there
        // once and is updated once per pass.
        if (std::find(m_activeHandles.begin(), m_activeHandles.end(), h) == m_activeHandles.end())
            m_activeHandles.push_back(h);
        break;
    }
    case kSetLooping:
    case kSetSequenceLooping:
        if (AEPlayerBase* player = findPlayer(h)) player->setLooping(command.value.flag);
        break;
    case kStop:
        if (AEPlayerBase* player = findPlayer(h)) {
            player->stop();
            // Matches the decrement in stop(h), so the two cancel out once the command has run.
            ++player->pendingPlays();
        }
        removeActive(h);
        break;
    case kPause:
        if (AEPlayerBase* player = findPlayer(h)) player->pause();
        break;
    case kResume:
        if (AEPlayerBase* player = findPlayer(h)) player->resume();
        break;
    case kSetPitch:
        if (AEPlayerBase* player = findPlayer(h)) player->setPitch(command.value.number);
        break;
    case kSetPan:
        if (AEPlayerBase* player = findPlayer(h)) player->setPan(command.value.number);
        break;
    case kSetGain:
        if (AEPlayerBase* player = findPlayer(h)) player->setGain(command.value.number);
        break;
    case kDeactivate:
        if (AEPlayerBase* player = findPlayer(h)) player->deactivate();
        removeActive(h);
        break;
    // The handle may still be in m_activeHandles; the finished pass later in the same runPass
    // drops it, as it no longer names a player.
    case kRelease: {
        std::unique_ptr<AEPlayerBase> gone;
        {
            std::lock_guard lock(m_playerLock);
            auto it = m_players.find(h);
            if (it != m_players.end()) {
                gone = std::move(it->second);
                m_players.erase(it);
            }
        }
        break;
    }
    case kOpenStream:
        if (AEStreamedSound* sound = findStreamedSound(h)) sound->open();
        break;
    case kCloseStream:
        if (AEStreamedSound* sound = findStreamedSound(h)) sound->close();
        break;
    case kDestroyStream: {
        std::unique_ptr<AEStreamedSound> gone;
        {
            std::lock_guard lock(m_streamLock);
            auto it = m_streamedSounds.find(h);
            if (it != m_streamedSounds.end()) {
                gone = std::move(it->second);
                m_streamedSounds.erase(it);
            }
        }
        break;
    }
    case kAddPart:
        // The cast gives null both for an unknown handle and for a player that is not a sequence,
        // so the part is then ignored.
        if (auto* sequence = dynamic_cast<AEStreamedSequencePlayer*>(findPlayer(h)))
            sequence->addPart(command.path.get(), command.value.flag);
        command.path.reset();
        break;
    case kSkipPart:
        if (auto* sequence = dynamic_cast<AEStreamedSequencePlayer*>(findPlayer(h))) sequence->skipPart();
        break;
    case kDropNextPart:
        if (auto* sequence = dynamic_cast<AEStreamedSequencePlayer*>(findPlayer(h))) sequence->dropNextPart();
        break;
    case kLink: {
        auto* first = dynamic_cast<AEStreamedPlayerBase*>(findPlayer(h));
        auto* second = dynamic_cast<AEStreamedPlayerBase*>(findPlayer(command.value.other));
        // Both handles must name streamed players; otherwise the link is ignored.
        if (first && second) first->setLinkedPlayer(second);
        break;
    }
    default:
        break;
    }
}

int32_t OALAudioEngine::runPass() {
    const bool context = alcGetCurrentContext() != nullptr;
    if (context && getQueueLength() > 0) {
        // Puts 5 ms between an accepted play and the next command. Three plays in a row therefore
        // sleep twice, before the second and before the third, 10 ms in all.
        if (m_justPlayed) {
            m_justPlayed = false;
            Thread::sleepMs(5);
        }
        Command command;
        {
            std::lock_guard lock(m_queueLock);
            if (!m_queue.empty()) {
                command = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        // Runs without the queue lock, so callers can go on queuing while a long command, such as
        // loading a sound, is under way.
        execute(command);
    }
    // Without a context the queue waits: look again a little later (a new command also wakes
    // the worker, and so does the platform when it makes its context current again).
    const auto idle = [&] {
        if (getQueueLength() == 0) return kWaitForCommand;
        return context ? 0 : static_cast<int32_t>(kAudioPollMs);
    };
    std::vector<int32_t> active = getActiveHandles();
    if (active.empty()) return idle();
    // Finished pass: handles of finished players go, and so do handles that name no player.
    {
        std::lock_guard activeLock(m_activeLock);
        std::lock_guard lock(m_playerLock);
        std::erase_if(m_activeHandles, [&](int32_t h) {
            auto it = m_players.find(h);
            return it == m_players.end() || it->second->isFinished();
        });
        // A copy taken under the locks, so the update loop below can run without holding them.
        active = m_activeHandles;
    }
    if (active.empty()) return idle();
    if (!context) return static_cast<int32_t>(kAudioPollMs);
    // Update pass; the next one comes when the first player needs it, or at once for a waiting
    // command.
    uint32_t wait = kAudioLongestWaitMs;
    // Keeps the shortest delay asked for: if two players want 40 and 15 and the cap is higher, the
    // pass answers 15.
    for (int32_t h : active)
        if (AEPlayerBase* player = findPlayer(h)) {
            player->update();
            wait = std::min(wait, player->getUpdateDelayMs());
        }
    // The queue is read again here because a command may have arrived during the updates.
    return getQueueLength() > 0 ? 0 : static_cast<int32_t>(wait);
}

// Runs at the end of the worker, and again from the destructor. Players go first because they were
// built with pointers to the sounds and streams, which must outlive them.
void OALAudioEngine::shutdown() {
    {
        std::lock_guard lock(m_playerLock);
        for (auto& [h, player] : m_players) {
            player->deactivate();
            player.reset();
        }
    }
    {
        std::lock_guard lock(m_streamLock);
        for (auto& [h, sound] : m_streamedSounds)
            if (sound->isOpened()) sound->close();
        m_streamedSounds.clear();
    }
    m_soundLoadedEvent.set();
    {
        std::lock_guard lock(m_soundLock);
        m_sounds.clear(); // each unloads as it goes
    }
    {
        std::lock_guard lock(m_playerLock);
        m_players.clear();
    }
    std::lock_guard lock(m_activeLock);
    m_activeHandles.clear();
}

} // namespace Kesto
