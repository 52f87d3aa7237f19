// The platform audio layer over OpenAL Soft's null device: decoder choice, gains, the commands
// the platform sounds and players send, interruptions, and silent running without a device.
#include "engine/audio/OALAudioEngine.h"
#include "engine/audio/OggLoader.h"
#include "engine/audio/SoundFactory.h"
#include "engine/audio/WaveLoader.h"
#include "engine/files/FileMgr.h"
#include "platform/IPAudioMgr.h"
#include "platform/IPAudioPlayers.h"
#include "platform/IPFileMgr.h"
#include "platform/IPSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

using Engine = OALAudioEngine;

struct Sent {
    int32_t type;
    int32_t handle;
    uint32_t value;
};

float gainOf(const Sent& s) {
    float f;
    std::memcpy(&f, &s.value, sizeof f);
    return f;
}

// A 16-bit mono wave file of a tone, of the given number of frames at 44.1 kHz.
void writeWave(const fs::path& path, uint32_t frames) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF"), u32(36 + frames * 2), tag("WAVE"), tag("fmt "), u32(16), u16(1), u16(1), u32(44100), u32(88200),
        u16(2), u16(16), tag("data"), u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 8000 : -8000));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                static_cast<std::streamsize>(out.size()));
}

// A folder of its own as the file manager's root, and a platform audio manager over the null
// device (named: a device that does not exist), recording every command its engine is sent.
class PlatformAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 0); // as the test environment has it
        savedRoot = FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        folder = fs::path(binary ? binary : "/tmp") / "test-data" /
                 ("platform-audio-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        FileMgr::setRoot((folder.string() + "/").c_str());
        files = std::make_unique<IPFileMgr>();
    }
    void TearDown() override {
        if (audio) audio->close();
        audio.reset();
        files.reset();
        FileMgr::setRoot(savedRoot.c_str());
        fs::remove_all(folder);
    }
    void open(const char* device = nullptr) {
        audio = std::make_unique<IPAudioMgr>(device);
        audio->getEngine().setQueueObserver(
            [this](int32_t type, int32_t handle, uint32_t value) { sent.push_back({type, handle, value}); });
        audio->init();
    }
    std::vector<int32_t> typesFor(int32_t handle) const {
        std::vector<int32_t> out;
        for (const Sent& s : sent)
            if (s.handle == handle) out.push_back(s.type);
        return out;
    }
    std::vector<int32_t> types() const {
        std::vector<int32_t> out;
        for (const Sent& s : sent) out.push_back(s.type);
        return out;
    }
    // Waits (up to 5 s) for the worker to empty the queue.
    bool drained() {
        for (int i = 0; i < 500; ++i) {
            if (audio->getEngine().getQueueLength() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string savedRoot;
    fs::path folder;
    std::unique_ptr<IPFileMgr> files;
    std::unique_ptr<IPAudioMgr> audio;
    std::vector<Sent> sent;
};

TEST_F(PlatformAudio, DecoderIsChosenByWhatFollowsTheLastDot) {
    writeWave(folder / "twin.wav", 10);
    std::ofstream(folder / "twin.ogg") << "x";
    std::ofstream(folder / "song.ogg") << "x";
    open();
    const std::string root = FileMgr::getRoot();
    const struct {
        const char* path;
        bool preferOgg;
        std::string chosen;
        bool ogg;
    } cases[] = {
        {"song.ogg", true, root + "song.ogg", true},
        {"twin.wav", true, root + "twin.ogg", true},
        {"twin.wav", false, root + "twin.wav", false},
        {"alone.wav", true, root + "alone.wav", false},
        {"alone.mp3", true, root + "alone.wav", false},
        {"twin.mp3", true, root + "twin.ogg", true},
        {"x.flac", true, root + "x.wav", false},
        {"dir.v2/noext", true, root + "dir.v2/noext.wav", false},
        {"a", true, root + "a.wav", false},
        {"", true, root + ".wav", false},
    };
    for (const auto& c : cases) {
        audio->setPreferOgg(c.preferOgg);
        const IPAudioMgr::LoaderChoice choice = audio->chooseLoader(c.path);
        EXPECT_EQ(choice.path, c.chosen) << c.path;
        EXPECT_EQ(choice.ogg, c.ogg) << c.path;
        std::unique_ptr<AudioLoader> loader(audio->createLoader(c.path));
        EXPECT_EQ(dynamic_cast<OggLoader*>(loader.get()) != nullptr, c.ogg) << c.path;
        EXPECT_EQ(dynamic_cast<WaveLoader*>(loader.get()) != nullptr, !c.ogg) << c.path;
    }
}

TEST_F(PlatformAudio, OnlyTheThreeDistanceModelsAreTaken) {
    open();
    EXPECT_EQ(audio->getDistanceModel(), 1);
    const struct {
        int32_t asked, kept;
    } cases[] = {{0, 0}, {-1, 0}, {3, 0}, {2, 2}, {100, 2}, {1, 1}};
    for (const auto& c : cases) {
        audio->setDistanceModel(c.asked);
        EXPECT_EQ(audio->getDistanceModel(), c.kept) << c.asked;
    }
}

TEST_F(PlatformAudio, PlayingOnceSendsActivateGainDataThenPlay) {
    writeWave(folder / "beep.wav", 4410);
    open();
    ASSERT_FALSE(audio->isSilent());
    ASSERT_EQ(IPAudioMgr::liveEngine(), &audio->getEngine());
    for (bool streamed : {false, true}) {
        sent.clear();
        std::unique_ptr<AudioPlayer> player(streamed ? audio->createStreamedPlayer("beep.wav")
                                                     : audio->createPlayer("beep.wav"));
        ASSERT_NE(player, nullptr);
        player->load();
        player->start();
        const int32_t data = streamed ? Engine::kOpenStream : Engine::kLoadSound;
        EXPECT_EQ(types(), (std::vector<int32_t>{Engine::kActivate, Engine::kSetGain, data, Engine::kPlay})) << streamed;
        EXPECT_EQ(player->getDuration(), streamed ? -1 : 1);
        EXPECT_TRUE(player->isPlaying());
        EXPECT_TRUE(drained());
    }
}

TEST_F(PlatformAudio, GainIsCategoryTimesPlayerTimesFactorTimesSound) {
    writeWave(folder / "music.wav", 10);
    open();
    std::unique_ptr<AudioPlayer> player(audio->createPlayer("music.wav"));
    ASSERT_NE(player, nullptr);
    player->getSound()->setVolume(0.5f);
    player->setCategory(1);
    player->setVolumeFactor(1.0f);
    player->setVolume(0.8f);
    sent.clear();
    audio->setMusicVolume(0.5f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, Engine::kSetGain);
    EXPECT_FLOAT_EQ(gainOf(sent[0]), 0.2f);

    // The sequence player leaves the sound out; category 0 reads as the sound effects.
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    audio->setSfxVolume(0.25f);
    sent.clear();
    sequence->setVolume(0.8f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(gainOf(sent[0]), 0.2f);
}

TEST_F(PlatformAudio, ResumeSendsOnlyWhenPausedExceptOnTheSequence) {
    writeWave(folder / "r.wav", 10);
    open();
    std::unique_ptr<AudioPlayer> player(audio->createPlayer("r.wav"));
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    const int32_t p = static_cast<IPAudioPlayer*>(player.get())->getHandle();
    const int32_t s = static_cast<IPStreamedAudioSequencePlayer*>(sequence.get())->getHandle();
    sent.clear();
    player->resume();
    sequence->resume();
    EXPECT_EQ(typesFor(p), std::vector<int32_t>{});
    EXPECT_EQ(typesFor(s), std::vector<int32_t>{Engine::kResume});
    player->pause();
    player->resume();
    EXPECT_EQ(typesFor(p), (std::vector<int32_t>{Engine::kPause, Engine::kResume}));
}

TEST_F(PlatformAudio, DestroyingAPlayerReleasesItsEnginePlayer) {
    writeWave(folder / "d.wav", 10);
    open();
    for (bool loaded : {true, false}) {
        AudioPlayer* player = audio->createPlayer("d.wav");
        if (loaded) player->load();
        const int32_t h = static_cast<IPAudioPlayer*>(player)->getHandle();
        const uint16_t registered = audio->getPlayerCount();
        sent.clear();
        delete player;
        EXPECT_EQ(typesFor(h), loaded ? (std::vector<int32_t>{Engine::kDeactivate, Engine::kRelease})
                                      : std::vector<int32_t>{Engine::kRelease})
            << loaded;
        EXPECT_EQ(audio->getPlayerCount(), registered - 1);
    }
    EXPECT_TRUE(drained());
}

TEST_F(PlatformAudio, SequencePlayerSendsItsPartsByPath) {
    open();
    std::unique_ptr<AudioPlayer> a(audio->createStreamedPlayer("a.ogg"));
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    sent.clear();
    sequence->addPlayer(a.get());
    sequence->addPlayerLooping(a.get(), true);
    sequence->addPlayer(nullptr);
    EXPECT_EQ(types(), (std::vector<int32_t>{Engine::kAddPart, Engine::kAddPart, Engine::kAddPart}));
    EXPECT_EQ(sequence->getCount(), 3);
    EXPECT_TRUE(sequence->isLooping());
    EXPECT_EQ(sequence->getCurrentPlayer(), nullptr);
    EXPECT_TRUE(drained());
    EXPECT_EQ(sequence->getPartCount(), 3);
}

TEST_F(PlatformAudio, CommandsWaitOutAnInterruptionUntilTheNextUpdate) {
    writeWave(folder / "i.wav", 44100);
    open();
    std::unique_ptr<AudioPlayer> player(audio->createStreamedPlayer("i.wav"));
    testing::internal::CaptureStdout();
    audio->onAudioSessionEvent(IPAudioMgr::kInterruptionBegan);
    player->load();
    player->start();
    audio->onAudioSessionEvent(0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Interruption started!"), std::string::npos);
    EXPECT_NE(log.find("Interruption ended!"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(audio->getEngine().getQueueLength(), 4u); // held
    audio->update(16);
    EXPECT_TRUE(drained());
    player->stop();
}

TEST_F(PlatformAudio, WithoutADeviceTheGameRunsSilent) {
    writeWave(folder / "s.wav", 10);
    testing::internal::CaptureStdout();
    open("no such audio device");
    EXPECT_TRUE(audio->isSilent());
    EXPECT_EQ(IPAudioMgr::liveEngine(), nullptr);
    std::unique_ptr<AudioPlayer> player(audio->createPlayer("s.wav"));
    std::unique_ptr<AudioPlayer> stream(audio->createStreamedPlayer("s.wav"));
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    for (AudioPlayer* p : {player.get(), stream.get(), static_cast<AudioPlayer*>(sequence.get())}) {
        p->load(); // the buffered sound's load returns at once
        p->setVolume(0.5f);
        p->start();
        EXPECT_TRUE(p->isFinished());
    }
    sequence->addPlayer(player.get());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(audio->getEngine().getQueueLength(), 0u);
    audio->update(16);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "no audio device could be opened; the game runs without sound";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));
}

} // namespace
