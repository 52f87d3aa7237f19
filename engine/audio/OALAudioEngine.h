#pragma once
// The only code that calls OpenAL sources and buffers. It owns the engine sounds and players,
// names each by a handle from one counter, and runs one worker thread that executes the commands
// of a first-in first-out queue one at a time, in the order they were sent, and updates the
// players that play. Creation calls return a handle at once; a few queries are answered on the
// caller's thread under the engine's locks. At most 30 players play at once: a play beyond them is
// dropped and the player reports finished.

#include "engine/core/threads/Sync.h"
#include "engine/core/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class AEPlayerBase;
class AESound;
class AEStreamedSound;

class OALAudioEngine {
public:
    enum CommandType : int32_t {
        kLoadSound = 1,
        kUnloadSound = 2,
        kDestroySound = 3,
        kActivate = 5,
        kPlay = 6,
        kSetLooping = 7,
        kStop = 8,
        kPause = 9,
        kResume = 10,
        kSetPitch = 11,
        kSetPan = 12,
        kSetGain = 13,
        kDeactivate = 14,
        kRelease = 15,
        kOpenStream = 19,
        kCloseStream = 29,
        kDestroyStream = 30,
        kAddPart = 32,
        kSetSequenceLooping = 41,
        kSkipPart = 42,
        kDropNextPart = 43,
        kLink = 44,
    };
    static constexpr size_t kMaxPlaying = 30;

    OALAudioEngine();
    virtual ~OALAudioEngine();
    OALAudioEngine(const OALAudioEngine&) = delete;
    OALAudioEngine& operator=(const OALAudioEngine&) = delete;

    void start();
    // Ends the worker: queued commands are dropped, every object is destroyed.
    void stop();

    int32_t newSound(const std::string& path);
    int32_t newStreamedSound(const std::string& path);
    int32_t newPlayer(int32_t sound);
    int32_t newStreamedPlayer(int32_t streamedSound);
    int32_t newSequencePlayer();

    void loadSound(int32_t h) { queue(h, kLoadSound); }
    void unloadSound(int32_t h) { queue(h, kUnloadSound); }
    void destroySound(int32_t h) { queue(h, kDestroySound); }
    void activate(int32_t h) { queue(h, kActivate); }
    void play(int32_t h);
    void setLooping(int32_t h, bool looping) { queueBool(h, kSetLooping, looping); }
    void stop(int32_t h);
    void pause(int32_t h) { queue(h, kPause); }
    void resume(int32_t h) { queue(h, kResume); }
    void setPitch(int32_t h, float v) { queueFloat(h, kSetPitch, v); }
    void setPan(int32_t h, float v) { queueFloat(h, kSetPan, v); }
    void setGain(int32_t h, float v) { queueFloat(h, kSetGain, v); }
    void deactivate(int32_t h) { queue(h, kDeactivate); }
    void release(int32_t h) { queue(h, kRelease); }
    void openStream(int32_t h) { queue(h, kOpenStream); }
    void closeStream(int32_t h) { queue(h, kCloseStream); }
    void destroyStream(int32_t h) { queue(h, kDestroyStream); }
    void addPart(int32_t h, const char* path, bool looping);
    void setSequenceLooping(int32_t h, bool looping) { queueBool(h, kSetSequenceLooping, looping); }
    void skipPart(int32_t h) { queue(h, kSkipPart); }
    void dropNextPart(int32_t h) { queue(h, kDropNextPart); }
    void link(int32_t h, int32_t other);

    bool isFinished(int32_t player);
    int64_t getPosition(int32_t player);
    int32_t getPartCount(int32_t sequence);
    // Returns once the sound is decoded, at once for no such sound or a stopping engine.
    void waitSoundLoaded(int32_t sound);

    // Called with each command's type, handle and value bits as it is queued, on the queuing
    // thread; set it before any command is sent.
    using QueueObserver = std::function<void(int32_t type, int32_t handle, uint32_t value)>;
    void setQueueObserver(QueueObserver observer) { m_observer = std::move(observer); }

    size_t getQueueLength();
    // The worker's playing handles (for tests, while the worker is stopped or idle).
    std::vector<int32_t> getActiveHandles();
    // One pass of the worker loop, on the calling thread (tests drive the engine this way): runs
    // the oldest command when a context is current, then updates the playing players. Answers
    // how long the worker may wait for a command before the next pass: kWaitForCommand when
    // nothing plays and nothing waits, 0 when a command waits, else the milliseconds until the
    // first playing player needs an update (every 10 ms while a stream refills).
    static constexpr int32_t kWaitForCommand = -1;
    int32_t runPass();
    // Wakes the worker for a pass (after the context was made current again).
    void wake() { m_workEvent.set(); }

private:
    struct Command {
        int32_t handle = 0;
        union {
            bool flag;
            float number;
            int32_t other;
            uint32_t bits;
        } value{};
        std::unique_ptr<char[]> path;
        int32_t type = 0;
    };
    void queue(int32_t h, int32_t type) { push(Command{h, {}, nullptr, type}); }
    void queueBool(int32_t h, int32_t type, bool v);
    void queueFloat(int32_t h, int32_t type, float v);
    void push(Command command);
    void execute(Command& command);
    AEPlayerBase* findPlayer(int32_t h);
    AESound* findSound(int32_t h);
    AEStreamedSound* findStreamedSound(int32_t h);
    void removeActive(int32_t h);
    void shutdown();
    static int64_t workerMain(void* self);

    Mutex m_queueLock, m_streamLock, m_soundLock, m_playerLock;
    std::deque<Command> m_queue;
    std::map<int32_t, std::unique_ptr<AESound>> m_sounds;
    std::map<int32_t, std::unique_ptr<AEStreamedSound>> m_streamedSounds;
    std::map<int32_t, std::unique_ptr<AEPlayerBase>> m_players;
    std::vector<int32_t> m_activeHandles; // the worker's alone
    std::mutex m_activeLock;              // for the tests' look at it
    Thread m_worker;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int32_t> m_handleCounter{0};
    Event m_workEvent{false};
    Event m_soundLoadedEvent{false};
    QueueObserver m_observer;
    bool m_justPlayed = false;
    bool m_started = false;
};

} // namespace Kesto
