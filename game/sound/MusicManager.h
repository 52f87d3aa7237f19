#pragma once
// The game's music: one track at a time out of the ten loops and jingles of the music bank
// ("sfx/loops/bank_music.lua"), switched by name at once or after a delay, with a random pick
// among the in-game loops after the first game. It follows the current track's playback time, so
// the rest of the game can keep to the music's beat of 1412 ms. Without a bank every play, stop and
// pause does nothing and the beat queries keep their last answers.

#include "engine/graphics/GameElement.h"

#include <cstdint>

namespace Kesto {
class SoundBank;
}

class MusicManager : public Kesto::GameElement {
public:
    static constexpr int64_t kBeatMs = 1412;
    static constexpr const char* kBankName = "sfx/loops/bank_music";

    enum class Track : uint8_t {
        MenuLoop,
        IngameLoop,
        IngameLoop2,
        IngameLoop3,
        JingleWin,
        JingleSuperWin,
        JingleLose,
        JingleSuperLose,
        HurryLoop,
        SplashLoop,
        Count
    };
    static constexpr int32_t kTrackCount = static_cast<int32_t>(Track::Count);

    // The kind of the current cube skin (0 jelly, 1 totem, 2 retro, 3 christmas), which picks the
    // in-game loops' alternative track. By default the current cube-skin setting's kind.
    using SkinKindQuery = int32_t (*)();

    // The new object becomes the global instance; the destructor unloads and clears it.
    MusicManager();
    ~MusicManager() override;
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    static MusicManager* getInstance() { return s_instance; } // process-wide by nature: one music owner
    static const char* nameOf(Track track);
    static uint32_t idOf(Track track);
    // Null restores the default (the current cube-skin setting's kind).
    static void setSkinKindQuery(SkinKindQuery query);

    // Replaces any bank by the music bank; a file that does not load leaves it silent, and says so.
    void load() override;
    void unload() override;
    // Forgets the pause state; no track starts.
    void start() override;
    // Stops every player and forgets the pause state; the current id and a pending start stay.
    void stop() override;
    // Runs the bank while the current track's player lives and follows its playback time, then
    // counts down a pending start. Always -1.
    int32_t execute(int64_t dt) override;
    virtual void setPaused(bool paused);

    void playMenuLoop(int64_t delay) { play(Track::MenuLoop, delay); }
    void playJingleWin(int64_t delay) { play(Track::JingleWin, delay); }
    void playJingleSuperWin(int64_t delay) { play(Track::JingleSuperWin, delay); }
    void playJingleLose(int64_t delay) { play(Track::JingleLose, delay); }
    void playJingleSuperLose(int64_t delay) { play(Track::JingleSuperLose, delay); }
    void playHurryLoop(int64_t delay) { play(Track::HurryLoop, delay); }
    void playSplashLoop(int64_t delay) { play(Track::SplashLoop, delay); }
    // The first call ever plays "ingame_loop" (after the delay); later ones restart at once with
    // "ingame_loop" 7 times in 10, else the skin's alternative.
    void playIngameLoop(int64_t delay);
    // Stops every player and forgets the current track (a pending start stays pending).
    void stopMusic();
    // A beat boundary was crossed by the playback time during the last frame.
    bool hasBeatElapsed() const;
    // The playback time in beats.
    float getBeatPosition() const;
    void pushPause();
    void popPause();

    uint32_t getCurrentMusicId() const { return m_currentMusicId; }
    uint32_t getCurrentHandle() const { return m_currentHandle; }
    int64_t getCurrentTime() const { return m_currentTime; }
    int64_t getPendingDelay() const { return m_pendingDelay; }
    bool isMusicPaused() const { return m_paused; }
    int32_t getPauseCount() const { return m_pauseCount; }
    Kesto::SoundBank* getBank() const { return m_bank; }

protected:
    // Sets the measured playback times (as two frames would).
    void setTimes(int64_t previous, int64_t current) { m_previousTime = previous, m_currentTime = current; }

private:
    void play(Track track, int64_t delay);
    // Stops every player and starts the id at once.
    void startNow(uint32_t id);

    static MusicManager* s_instance;
    Kesto::SoundBank* m_bank = nullptr;
    uint32_t m_currentHandle = 0;
    int64_t m_previousTime = 0;
    int64_t m_currentTime = 0;
    uint32_t m_currentMusicId = 0;
    bool m_ingameLoopStarted = false;
    bool m_paused = false;
    int32_t m_pauseCount = 0;
    uint32_t m_pendingMusicId = 0;
    int64_t m_pendingDelay = 0;
};
