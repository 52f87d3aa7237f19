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
#include "tests/engine/audio/LoopbackFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

using Engine = OALAudioEngine;

// One command as the engine's queue observer sees it. The value is raw 32 bits whose meaning
// depends on the type; for kSetGain they are the bits of a float.
struct Sent {
    int32_t type;
    int32_t handle;
    uint32_t value;
};

// Copies the bits instead of converting the integer or casting the pointer, which would change the
// value or break the aliasing rules. Use it only on a kSetGain command.
float gainOf(const Sent& s) {
    float f;
    std::memcpy(&f, &s.value, sizeof f);
    return f;
}

// A 16-bit mono wave file of a square tone (every frame far from silence) at 44.1 kHz.
void writeWave(const fs::path& path, uint32_t frames, int16_t level = 8000) {
    // Two bytes for each 16-bit mono frame, so 4410 frames ask for 8820 bytes of samples.
    const std::vector<uint8_t> bytes = AudioTest::toneWave(1, frames * 2, level);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own as the file manager's root, and a platform audio manager over the null
// device (named: a device that does not exist), recording every command its engine is sent.
class PlatformAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 0); // as the test environment has it
        savedRoot = FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        // The process id and test name keep cases that run in parallel from sharing or deleting
        // each other's files.
        folder = fs::path(binary ? binary : "/tmp") / "test-data" /
                 ("platform-audio-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        // The root ends with a slash because file names are appended to it directly, as the
        // expected paths in the decoder cases show.
        FileMgr::setRoot((folder.string() + "/").c_str());
        files = std::make_unique<IPFileMgr>();
    }
    // The audio manager goes first, while the file manager and the recorded commands still exist:
    // its observer writes into sent, which would otherwise be destroyed before it. A case that did
    // not call open has no manager to close.
    void TearDown() override {
        if (audio) audio->close();
        audio.reset();
        files.reset();
        FileMgr::setRoot(savedRoot.c_str());
        fs::remove_all(folder);
    }
    // The observer is installed between construction and init, so commands sent during init are
    // recorded as well. Cases that check exact commands clear sent first. A null device name asks
    // for the default device.
    void open(const char* device = nullptr) {
        audio = std::make_unique<IPAudioMgr>(device);
        audio->getEngine().setQueueObserver(
            [this](int32_t type, int32_t handle, uint32_t value) { sent.push_back({type, handle, value}); });
        audio->init();
    }
    // Keeps the sending order but leaves out commands for other handles, so a case with several
    // players can check one of them alone.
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
    // Waits (up to 5 s) for what the worker does to make done true.
    static bool eventually(const std::function<bool()>& done) {
        // 500 tries of 10 ms make the five seconds. The condition is tested before the first
        // sleep, so one that already holds costs no waiting.
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits for the worker to take every queued command.
    bool drained() {
        return eventually([this] { return audio->getEngine().getQueueLength() == 0; });
    }

    std::string savedRoot;
    fs::path folder;
    std::unique_ptr<IPFileMgr> files;
    std::unique_ptr<IPAudioMgr> audio;
    std::vector<Sent> sent;
};

// The choice depends on the name, on setPreferOgg and on whether an ogg file exists, not on the
// contents: the files named .ogg here hold a single letter.
TEST_F(PlatformAudio, DecoderIsChosenByWhatFollowsTheLastDot) {
    writeWave(folder / "twin.wav", 10);
    std::ofstream(folder / "twin.ogg") << "x";
    std::ofstream(folder / "song.ogg") << "x";
    open();
    const std::string root = FileMgr::getRoot();
    // With ogg preferred, "twin.wav" and "twin.mp3" both become twin.ogg because that file exists,
    // while "alone.mp3" falls back to alone.wav even though there is no such file. In
    // "dir.v2/noext" the last dot belongs to the folder, so nothing is cut off and ".wav" is
    // appended.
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
        // The caller owns the loader. The two casts below check that the class created agrees with
        // the choice reported.
        std::unique_ptr<AudioLoader> loader(audio->createLoader(c.path));
        EXPECT_EQ(dynamic_cast<OggLoader*>(loader.get()) != nullptr, c.ogg) << c.path;
        EXPECT_EQ(dynamic_cast<WaveLoader*>(loader.get()) != nullptr, !c.ogg) << c.path;
    }
}

TEST_F(PlatformAudio, OnlyTheThreeDistanceModelsAreTaken) {
    open();
    EXPECT_EQ(audio->getDistanceModel(), 1);
    // The cases run in order on one manager, since a refused value keeps the one before it: 3
    // leaves 0 and 100 leaves 2. Clamping would have turned the 3 into 2.
    const struct {
        int32_t asked, kept;
    } cases[] = {{0, 0}, {-1, 0}, {3, 0}, {2, 2}, {100, 2}, {1, 1}};
    for (const auto& c : cases) {
        audio->setDistanceModel(c.asked);
        EXPECT_EQ(audio->getDistanceModel(), c.kept) << c.asked;
    }
}

// Buffered and streamed players send the same four steps and differ only in the data command,
// kLoadSound or kOpenStream. The gain comes before the data and the play command, so it is set
// before the sound can start.
TEST_F(PlatformAudio, PlayingOnceSendsActivateGainDataThenPlay) {
    writeWave(folder / "beep.wav", 4410);
    open();
    // A silent manager sends no commands, so the checks below would mean nothing without a device.
    ASSERT_FALSE(audio->isSilent());
    ASSERT_EQ(IPAudioMgr::liveEngine(), &audio->getEngine());
    for (bool streamed : {false, true}) {
        // Cleared before the player is created, so the expected list covers creation, load and
        // start together.
        sent.clear();
        std::unique_ptr<AudioPlayer> player(streamed ? audio->createStreamedPlayer("beep.wav")
                                                     : audio->createPlayer("beep.wav"));
        ASSERT_NE(player, nullptr);
        player->load();
        player->start();
        const int32_t data = streamed ? Engine::kOpenStream : Engine::kLoadSound;
        EXPECT_EQ(types(), (std::vector<int32_t>{Engine::kActivate, Engine::kSetGain, data, Engine::kPlay})) << streamed;
        // The 0.1 s sound reports a duration of 1 when buffered; a stream reports -1.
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
    // Category 1 follows the music volume, which is why setMusicVolume below sends a new gain for
    // this player.
    player->setCategory(1);
    player->setVolumeFactor(1.0f);
    player->setVolume(0.8f);
    sent.clear();
    audio->setMusicVolume(0.5f);
    // Changing the category volume sends exactly one command here. An assertion, because the next
    // lines read the first element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, Engine::kSetGain);
    // 0.5 for the music, 0.8 for the player, 1.0 for the factor and 0.5 for the sound: 0.5 * 0.8 *
    // 1.0 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(gainOf(sent[0]), 0.2f);

    // The sequence player leaves the sound out; category 0 reads as the sound effects.
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    audio->setSfxVolume(0.25f);
    sent.clear();
    sequence->setVolume(0.8f);
    ASSERT_EQ(sent.size(), 1u);
    // 0.25 for the effects times 0.8 for the sequence is already 0.2, so no further factor takes
    // part.
    EXPECT_FLOAT_EQ(gainOf(sent[0]), 0.2f);
}

TEST_F(PlatformAudio, ResumeSendsOnlyWhenPausedExceptOnTheSequence) {
    writeWave(folder / "r.wav", 10);
    open();
    std::unique_ptr<AudioPlayer> player(audio->createPlayer("r.wav"));
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    // The handle is reached through the platform classes, hence the casts from the general player
    // types the manager returns.
    const int32_t p = static_cast<IPAudioPlayer*>(player.get())->getHandle();
    const int32_t s = static_cast<IPStreamedAudioSequencePlayer*>(sequence.get())->getHandle();
    sent.clear();
    player->resume();
    sequence->resume();
    EXPECT_EQ(typesFor(p), std::vector<int32_t>{});
    // The sequence passes resume on without having been paused, while the plain player sends
    // nothing until it has been paused.
    EXPECT_EQ(typesFor(s), std::vector<int32_t>{Engine::kResume});
    player->pause();
    player->resume();
    EXPECT_EQ(typesFor(p), (std::vector<int32_t>{Engine::kPause, Engine::kResume}));
}

// Deleting a loaded player sends kDeactivate and then kRelease; one that was not loaded sends only
// kRelease. In both cases the manager's count drops by one.
TEST_F(PlatformAudio, DestroyingAPlayerReleasesItsEnginePlayer) {
    writeWave(folder / "d.wav", 10);
    open();
    for (bool loaded : {true, false}) {
        // A plain pointer, so that the delete happens at a chosen point between clearing and
        // checking the commands.
        AudioPlayer* player = audio->createPlayer("d.wav");
        if (loaded) player->load();
        // The handle and the count are read before the delete, because the player cannot be asked
        // afterwards.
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
    // A null player is still counted as a part and still sends its own kAddPart.
    sequence->addPlayer(nullptr);
    // Three commands and nothing more: asking for looping sends no extra command here.
    EXPECT_EQ(types(), (std::vector<int32_t>{Engine::kAddPart, Engine::kAddPart, Engine::kAddPart}));
    EXPECT_EQ(sequence->getCount(), 3);
    EXPECT_TRUE(sequence->isLooping());
    EXPECT_EQ(sequence->getCurrentPlayer(), nullptr);
    // getCount is right at once, but getPartCount follows only when the worker has taken the
    // commands, so it needs a wait.
    EXPECT_TRUE(eventually([&] { return sequence->getPartCount() == 3; })) << sequence->getPartCount();
}

TEST_F(PlatformAudio, CommandsWaitOutAnInterruptionUntilTheNextUpdate) {
    writeWave(folder / "i.wav", 44100);
    open();
    std::unique_ptr<AudioPlayer> player(audio->createStreamedPlayer("i.wav"));
    testing::internal::CaptureStdout();
    // The interruption begins after the player exists but before it is loaded and started, so the
    // commands of both steps fall into it.
    audio->onAudioSessionEvent(IPAudioMgr::kInterruptionBegan);
    player->load();
    player->start();
    audio->onAudioSessionEvent(0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Interruption started!"), std::string::npos);
    EXPECT_NE(log.find("Interruption ended!"), std::string::npos);
    // Gives the worker time in which it would take the commands if the end of the interruption
    // alone released them.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The four are activate, gain, open stream and play, as in the play-once case. They stay
    // queued after the interruption has ended, until update lets the worker go on.
    EXPECT_EQ(audio->getEngine().getQueueLength(), 4u); // held
    audio->update(16);
    EXPECT_TRUE(drained());
    player->stop();
}

TEST_F(PlatformAudio, WithoutADeviceTheGameRunsSilent) {
    writeWave(folder / "s.wav", 10);
    testing::internal::CaptureStdout();
    // The capture has to start before this, since opening the device is what can print the
    // message.
    open("no such audio device");
    EXPECT_TRUE(audio->isSilent());
    EXPECT_EQ(IPAudioMgr::liveEngine(), nullptr);
    std::unique_ptr<AudioPlayer> player(audio->createPlayer("s.wav"));
    std::unique_ptr<AudioPlayer> stream(audio->createStreamedPlayer("s.wav"));
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    // The sequence is cast because the braces need a single pointer type. The three kinds of
    // player go through the same calls.
    for (AudioPlayer* p : {player.get(), stream.get(), static_cast<AudioPlayer*>(sequence.get())}) {
        p->load(); // the buffered sound's load returns at once
        p->setVolume(0.5f);
        p->start();
        // A started player counts as finished at once, so code waiting for the end of a sound does
        // not hang in a silent game.
        EXPECT_TRUE(p->isFinished());
    }
    sequence->addPlayer(player.get());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(audio->getEngine().getQueueLength(), 0u);
    audio->update(16);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "no audio device could be opened; the game runs without sound";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The first and last occurrence are at the same place, so the message appears exactly once
    // despite three players and an update.
    EXPECT_EQ(log.find(line), log.rfind(line));
}

} // namespace

namespace {

// Sounds heard through OpenAL Soft's wave writer, which writes what it mixes (stereo 32-bit
// float, in real time) to a file. The writer is chosen when OpenAL first starts in the process,
// so this fixture must be the first to reach OpenAL (ctest runs each fixture as a process).
class HeardAudio : public PlatformAudio {
protected:
    // The base SetUp runs first and leaves ALSOFT_DRIVERS set, which would override the
    // configuration file. The variable is therefore removed before open starts OpenAL.
    void SetUp() override {
        PlatformAudio::SetUp();
        // Runs once per process, because OpenAL Soft reads its configuration only when it starts.
        // Later cases must keep using the same output path, so it is kept in a static.
        static const std::string output = [] {
            const fs::path dir = fs::temp_directory_path() / ("gulper-heard-" + std::to_string(::getpid()));
            fs::create_directories(dir);
            std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << (dir / "out.wav").string()
                                               << "\n";
            ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
            ::unsetenv("ALSOFT_DRIVERS");
            // atexit takes a plain function, so the lambda cannot capture the folder and builds
            // its path again from the process id.
            std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("gulper-heard-" + std::to_string(::getpid()))); });
            return (dir / "out.wav").string();
        }();
        outputPath = output;
        // Removing an earlier case's output lets the check below show whether this open created
        // the file.
        fs::remove(outputPath);
        open();
        // Without the wave writer there is nothing to listen to, so the case is skipped rather
        // than failed.
        if (!fs::exists(outputPath)) GTEST_SKIP() << "OpenAL was started on another device earlier in this process";
    }
    // The base closes the device first; only then is the writer's file removed.
    void TearDown() override {
        PlatformAudio::TearDown();
        fs::remove(outputPath);
    }
    // Closes the device and reads, per output frame, whether it is above -40 dBFS.
    std::vector<bool> heard() {
        // Closing ends the writing, so the file is complete when it is read.
        audio->close();
        return heardSoFar();
    }
    // The same for what the writer has put out until now, the device left open.
    std::vector<bool> heardSoFar() {
        std::ifstream in(outputPath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string text(bytes.begin(), bytes.end());
        const size_t data = text.find("data");
        std::vector<bool> loud;
        if (data == std::string::npos) return loud;
        // Skips the four letters "data" and the four-byte size after them, then takes eight bytes
        // per frame, a float for each side. An incomplete last frame, possible while the writer is
        // still running, is left out.
        for (size_t at = data + 8; at + 8 <= bytes.size(); at += 8) {
            float left, right;
            std::memcpy(&left, &bytes[at], 4);
            std::memcpy(&right, &bytes[at + 4], 4);
            // An amplitude of 0.01 is -40 dB, since 20 * log10(0.01) = -40. One loud side is
            // enough.
            loud.push_back(std::max(std::fabs(left), std::fabs(right)) > 0.01f);
        }
        return loud;
    }
    static size_t loudCount(const std::vector<bool>& loud) { return static_cast<size_t>(std::count(loud.begin(), loud.end(), true)); }
    // The longest run of quiet frames between the first and the last loud one.
    static size_t longestGap(const std::vector<bool>& loud) {
        // A quiet run counts only when a loud frame ends it and another came before it. Three
        // quiet frames, a loud one, two quiet, a loud one and five quiet give 2. Output without a
        // loud frame gives 0, so callers also check the loud count.
        size_t longest = 0, run = 0;
        bool begun = false;
        for (bool l : loud) {
            if (l) {
                if (begun) longest = std::max(longest, run);
                begun = true;
                run = 0;
            } else {
                ++run;
            }
        }
        return longest;
    }
    void waitFinished(AudioPlayer& player) {
        // Gives up after about four seconds without reporting it, so callers check isFinished
        // themselves.
        for (int i = 0; i < 400 && !player.isFinished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string outputPath;
};

constexpr size_t kGap = 441; // 10 ms of quiet frames

TEST_F(HeardAudio, ABufferedSecondIsHeard) {
    writeWave(folder / "second.wav", 44100);
    std::unique_ptr<AudioPlayer> player(audio->createPlayer("second.wav"));
    player->load();
    player->start();
    waitFinished(*player);
    EXPECT_TRUE(player->isFinished());
    const std::vector<bool> loud = heard();
    // One second is 44,100 frames; nine tenths of them, 39,690, must be loud, which leaves room
    // for quiet edges.
    EXPECT_GE(loudCount(loud), 39690u); // 0.9 s
    EXPECT_LT(longestGap(loud), kGap);
}

TEST_F(HeardAudio, ALoopingStreamPlaysThreePassesWithoutAGap) {
    const std::vector<uint8_t> ogg = AudioTest::makeOgg(1, 44100, 0.5f);
    std::ofstream(folder / "loop.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    std::unique_ptr<AudioPlayer> player(audio->createStreamedPlayer("loop.ogg"));
    // Set before loading, so the stream is already looping when it opens.
    player->setLooping(true);
    player->load();
    player->start();
    // The writer mixes in real time, as fast as the machine lets it: wait (a minute at most) until
    // three passes are out.
    bool threePasses = false;
    for (int i = 0; i < 6000 && !threePasses; ++i) {
        // Rereads the whole file at each try while the device keeps writing. One pass counts as
        // 19,845 loud frames, 0.45 s at 44.1 kHz, so three need 59,535.
        threePasses = loudCount(heardSoFar()) >= 3 * 19845u;
        if (!threePasses) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(threePasses);
    // A looping stream does not finish by itself, so it has to be stopped before the output is
    // measured.
    EXPECT_FALSE(player->isFinished());
    player->stop();
    const std::vector<bool> loud = heard();
    EXPECT_GE(loudCount(loud), 3 * 19845u); // three passes of 0.45 s
    EXPECT_LT(longestGap(loud), kGap);
}

TEST_F(HeardAudio, ASequencePlaysAThenBWithoutAGap) {
    // The two levels are a factor of four apart, so the output shows which part is playing and in
    // what order.
    writeWave(folder / "a.wav", 17640, 4000);  // 0.4 s, quieter
    writeWave(folder / "b.wav", 17640, 16000); // 0.4 s, louder
    std::unique_ptr<AudioPlayer> a(audio->createStreamedPlayer("a.wav"));
    std::unique_ptr<AudioPlayer> b(audio->createStreamedPlayer("b.wav"));
    std::unique_ptr<AudioSequencePlayer> sequence(audio->createSequencePlayer());
    sequence->addPlayer(a.get());
    sequence->addPlayer(b.get());
    sequence->load();
    sequence->start();
    waitFinished(*sequence);
    EXPECT_TRUE(sequence->isFinished());
    // The levels: A's part of the output is quieter than B's.
    audio->close();
    // The file is read here instead of through heard, because the order check needs the level of
    // each frame and not just whether it is loud.
    std::ifstream in(outputPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = std::string(bytes.begin(), bytes.end()).find("data");
    ASSERT_NE(data, std::string::npos);
    std::vector<float> level;
    std::vector<bool> loud;
    for (size_t at = data + 8; at + 8 <= bytes.size(); at += 8) {
        float left;
        std::memcpy(&left, &bytes[at], 4);
        level.push_back(std::fabs(left));
        loud.push_back(std::fabs(left) > 0.01f);
    }
    // Both parts together are 35,280 frames, and nine tenths of that is 31,752.
    EXPECT_GE(loudCount(loud), 31752u); // 0.72 s
    EXPECT_LT(longestGap(loud), kGap);
    // Positions are counted from the first loud frame, since the writer may put out silence before
    // the sequence starts.
    const size_t first = static_cast<size_t>(std::find(loud.begin(), loud.end(), true) - loud.begin());
    // Keeps the later of the two reads inside the vector: 4410 + 26460 = 30,870 frames, or 0.7 s
    // after the first sound.
    ASSERT_LT(first + 4410 + 26460, level.size());
    // 0.1 s lies in the first part, which lasts 0.4 s, and 0.7 s lies in the second. The levels
    // should differ fourfold, so asking for more than double leaves a margin. Single frames are
    // enough because the square tone stays far from silence.
    EXPECT_LT(level[first + 4410] * 2.0f, level[first + 4410 + 26460]); // 0.1 s in, then 0.7 s in
}

} // namespace
