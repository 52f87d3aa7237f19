// The OpenAL engine's handles, command queue, worker passes and limits, on a loopback device.

#include "engine/audio/AEObjects.h"
#include "engine/audio/OALAudioEngine.h"
#include "engine/files/FileMgr.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/audio/GeneratedSounds.h"
#include "tests/support/RecordingAudio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace Kesto;

class AudioEngine : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot = FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        folder = std::filesystem::path(binary ? binary : "/tmp") / "test-data" /
                 ("audioengine-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        FileMgr::setRoot((folder.string() + "/").c_str());
        files = std::make_unique<IPFileMgr>();
        const std::vector<uint8_t> wave = AudioTest::makeWave({.channels = 1, .dataBytes = 44100});
        std::ofstream(folder / "tone.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        ASSERT_NE(device, nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, 44100, 0};
        context = alcCreateContext(device, attributes);
        alcMakeContextCurrent(context);
    }
    void TearDown() override {
        engine.reset(); // its objects go while the context is current
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        files.reset();
        FileMgr::setRoot(savedRoot.c_str());
        std::filesystem::remove_all(folder);
    }
    // Runs worker passes on this thread until the queue is empty.
    void drain() {
        for (int i = 0; i < 1000 && engine->getQueueLength() > 0; ++i) engine->runPass();
    }
    // A loaded buffered player of the tone, activated and asked to play.
    int32_t playingPlayer(int32_t sound) {
        const int32_t player = engine->newPlayer(sound);
        engine->activate(player);
        engine->play(player);
        return player;
    }

    KestoTest::RecordingAudioMgr audio; // chooses the decoders
    std::unique_ptr<OALAudioEngine> engine = std::make_unique<OALAudioEngine>();
    std::unique_ptr<IPFileMgr> files;
    std::string savedRoot;
    std::filesystem::path folder;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

TEST_F(AudioEngine, HandlesCountAcrossKinds) {
    EXPECT_EQ(engine->newSound("tone.wav"), 1);
    EXPECT_EQ(engine->newSequencePlayer(), 2);
    EXPECT_EQ(engine->newStreamedSound("tone.wav"), 3);
    EXPECT_EQ(engine->newStreamedPlayer(3), 4);
    const int32_t orphan = engine->newStreamedPlayer(99); // no such sound: a handle without a player
    EXPECT_EQ(orphan, 5);
    EXPECT_TRUE(engine->isFinished(orphan));
}

TEST_F(AudioEngine, PlaysBeyondThirtyAreDroppedAndFinish) {
    const int32_t sound = engine->newSound("tone.wav");
    engine->loadSound(sound);
    drain();
    std::vector<int32_t> players;
    for (int i = 0; i < 31; ++i) players.push_back(playingPlayer(sound));
    drain();
    EXPECT_EQ(engine->getActiveHandles().size(), OALAudioEngine::kMaxPlaying);
    EXPECT_TRUE(engine->isFinished(players.back())); // dropped: the bank may free its slot
    EXPECT_FALSE(engine->isFinished(players.front()));
    engine->stop(players.front());
    drain();
    EXPECT_TRUE(engine->isFinished(players.front()));
    EXPECT_EQ(engine->getActiveHandles().size(), OALAudioEngine::kMaxPlaying - 1);
    // A player released while it plays leaves no handle behind.
    engine->release(players[1]);
    drain();
    engine->runPass();
    EXPECT_EQ(engine->getActiveHandles().size(), OALAudioEngine::kMaxPlaying - 2);
}

TEST_F(AudioEngine, PlayerOfNoSoundFinishes) {
    const int32_t player = playingPlayer(12345);
    drain();
    EXPECT_TRUE(engine->isFinished(player));
}

TEST_F(AudioEngine, CommandsWaitForAContextAndRunInOrder) {
    const int32_t sequence = engine->newSequencePlayer();
    alcMakeContextCurrent(nullptr);
    engine->addPart(sequence, "tone.wav", false);
    engine->addPart(sequence, "tone.wav", false);
    engine->dropNextPart(sequence);
    engine->addPart(sequence, "tone.wav", false);
    engine->addPart(999, "nobody.wav", true); // freed all the same
    for (int i = 0; i < 3; ++i) engine->runPass();
    EXPECT_EQ(engine->getQueueLength(), 5u);
    EXPECT_EQ(engine->getPartCount(sequence), 0);
    alcMakeContextCurrent(context);
    drain();
    EXPECT_EQ(engine->getPartCount(sequence), 2); // the drop came between the second and the third
}

TEST_F(AudioEngine, WaitSoundLoadedReturns) {
    engine->start();
    const int32_t sound = engine->newSound("tone.wav");
    engine->loadSound(sound);
    engine->waitSoundLoaded(sound);
    engine->waitSoundLoaded(777); // no such sound
    engine->stop();

    OALAudioEngine idle; // its worker never loads anything: only stop wakes the waiter
    const int32_t never = idle.newSound("tone.wav");
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        idle.waitSoundLoaded(never);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned);
    idle.stop();
    waiter.join();
    EXPECT_TRUE(returned);
}

// How long the worker may wait after a pass: for the next command when nothing plays, not at all
// while commands wait, every 10 ms while a stream refills, until a buffered one-shot's end (at
// most 250 ms), and the longest wait while only looping buffered players play.
TEST_F(AudioEngine, PassesComeWhenPlayersNeedThem) {
    std::vector<int16_t> out(2 * 4410);
    const auto render = [&](int frames) {
        for (; frames > 0; frames -= 4410) alcRenderSamplesSOFT(device, out.data(), std::min(frames, 4410));
    };
    EXPECT_EQ(engine->runPass(), OALAudioEngine::kWaitForCommand);

    const int32_t sound = engine->newSound("tone.wav"); // half a second
    engine->loadSound(sound);
    const int32_t oneShot = engine->newPlayer(sound);
    engine->activate(oneShot);
    EXPECT_EQ(engine->runPass(), 0) << "a command still waits";
    drain();
    engine->play(oneShot);
    drain();
    EXPECT_EQ(engine->runPass(), 250) << "the end is more than 250 ms away";
    render(44100 * 4 / 10);
    const int32_t nearEnd = engine->runPass();
    EXPECT_GE(nearEnd, 95);
    EXPECT_LE(nearEnd, 105) << "about 100 ms of the tone are left";
    render(44100 * 2 / 10);
    engine->runPass(); // sees it stopped
    EXPECT_TRUE(engine->isFinished(oneShot));
    EXPECT_EQ(engine->runPass(), OALAudioEngine::kWaitForCommand);

    const int32_t loop = engine->newPlayer(sound);
    engine->activate(loop);
    engine->setLooping(loop, true);
    engine->play(loop);
    drain();
    render(44100);
    EXPECT_EQ(engine->runPass(), 250) << "a looping buffered player never ends by itself";

    const int32_t stream = engine->newStreamedSound("tone.wav");
    engine->openStream(stream);
    const int32_t streamed = engine->newStreamedPlayer(stream);
    engine->activate(streamed);
    engine->play(streamed);
    drain();
    EXPECT_EQ(engine->runPass(), 10) << "a stream refills every pass";
    engine->stop(streamed);
    drain();
    EXPECT_EQ(engine->runPass(), 250);

    alcMakeContextCurrent(nullptr);
    engine->stop(loop);
    EXPECT_EQ(engine->runPass(), 10) << "held commands look for a context again";
    alcMakeContextCurrent(context);
    drain();
    EXPECT_EQ(engine->runPass(), OALAudioEngine::kWaitForCommand);
}

TEST_F(AudioEngine, IdleWorkerSleeps) {
    engine->start();
    const std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpu = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpu, 0.05);
    engine->stop();
}

} // namespace
