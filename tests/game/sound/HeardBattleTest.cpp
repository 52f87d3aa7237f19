// A bot battle heard: the level effects and the music play through the platform audio manager on
// OpenAL Soft's wave writer while a battle runs paced at real time, with the rules' sound hooks
// answered by the two managers. The first player's title character is a person's that nobody
// steers, so the dots it eats and the walls it meets are the local player's sounds.
//
// The wave writer is chosen when OpenAL first starts in the process, so this fixture must be the
// first to reach OpenAL (ctest runs each fixture as a process of its own).
#include "engine/audio/SoundBank.h"
#include "engine/ecs/Entity.h"
#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/Direction.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/root/GameWorld.h"
#include "game/root/GameEngine.h"
#include "game/world/WorldComponents.h"
#include "game/root/battle/BotBattle.h"
#include "game/rules/glitch/GlitchServices.h"
#include "game/sound/GameSoundServices.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "platform/IPAudioMgr.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/audio/AudioTestBanks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

// A bank that counts the plays asked of it, by id.
class CountingBank : public SoundBank {
public:
    CountingBank(std::map<uint32_t, int>& plays) : SoundBank(64), plays(plays) {}
    uint32_t play(uint32_t id) override {
        ++plays[id];
        return SoundBank::play(id);
    }
    std::map<uint32_t, int>& plays;
};

class CountingAudioMgr : public IPAudioMgr {
public:
    SoundBank* createSoundBank() override { return new CountingBank(plays); }
    std::map<uint32_t, int> plays;
};

// Turns the person's title character to the next direction whenever it stood still for a frame.
class Steering {
public:
    void step(BotBattle& battle) {
        battle.engine().getWorld().getEntityMgr().forEachEntity([&](Entity* e) {
            auto* direction = e->getComponent<DirectionCpt>();
            const auto* transform = e->getComponent<TransformCpt>();
            if (!e->getComponent<LocalPlayerControllerCpt>() || !direction || !transform) return;
            if (transform->position.x == m_x && transform->position.y == m_y) {
                m_turn = (m_turn + 1) % 4;
                static const Direction kTurns[] = {LEFT, UP, RIGHT, DOWN};
                direction->wishedDirection = directionToVector(kTurns[m_turn]);
            }
            m_x = transform->position.x, m_y = transform->position.y;
        });
    }

private:
    float m_x = -1.0f, m_y = -1.0f;
    int m_turn = 0;
};

class HeardBattle : public testing::Test {
protected:
    void SetUp() override {
        AudioTest::useSoundClasses();
        dir = fs::temp_directory_path() / ("gulper-heard-battle-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        output = dir / "out.wav";
        std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << output.string() << "\n";
        ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        ::unsetenv("ALSOFT_DRIVERS");
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((fs::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        files = std::make_unique<IPFileMgr>();
    }
    void TearDown() override {
        files.reset();
        FileMgr::setRoot(savedRoot.c_str());
        fs::remove_all(dir);
    }
    // Output frames (stereo 32-bit float) above -40 dBFS.
    size_t loudFrames() {
        std::ifstream in(output, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t data = bytes.find("data");
        size_t loud = 0;
        if (data == std::string::npos) return 0;
        for (size_t at = data + 8; at + 8 <= bytes.size(); at += 8) {
            float left, right;
            std::memcpy(&left, &bytes[at], 4);
            std::memcpy(&right, &bytes[at + 4], 4);
            if (std::max(std::fabs(left), std::fabs(right)) > 0.01f) ++loud;
        }
        return loud;
    }

    fs::path dir, output;
    std::string savedRoot;
    std::unique_ptr<IPFileMgr> files;
};

TEST_F(HeardBattle, FifteenSecondsOfMatchAreHeard) {
    CountingAudioMgr audio;
    audio.init();
    ASSERT_TRUE(fs::exists(output)) << "OpenAL was started on another device earlier in this process";
    LevelSFXMgr sfx;
    sfx.load();
    sfx.resetPause();
    MusicManager music;
    music.load();
    music.start();
    GameSoundServices services;
    services.install();

    BotBattleOptions options;
    options.seed = 7;
    options.levelIndex = 0;
    options.glitchEnabled = true;
    BotBattle battle(options);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(battle.prepare()) << battle.result().error;
    // Player 1 of the battle's own game plays on a real device.
    auto running = battle.engine().run();
    PlayerServices::get().setPlayerDevice(1, PlayerServices::kFirstRealDevice);
    ASSERT_TRUE(battle.postMatchStart() && battle.loadLevel() && battle.startMatch()) << battle.result().error;

    // Frames of the battle's step, each given its share of wall-clock time.
    const int64_t step = options.frameMs;
    constexpr int64_t kBeats = 8;
    const auto begin = std::chrono::steady_clock::now();
    int64_t frames = 0, beatFrames = 0, glitchBeatsFromMusic = 0;
    const auto countBeat = [&] {
        if (!music.hasBeatElapsed()) return;
        ++beatFrames;
        // The stand-in counts no beat over 0 ms: a true answer is the music's.
        glitchBeatsFromMusic += GlitchServices::get().hasBeatElapsed(0) ? 1 : 0;
    };
    Steering person;
    while (battle.matchClock() < 15000 && frames < 15000 / step + 600) {
        person.step(battle);
        battle.step();
        sfx.update(step);
        music.execute(step);
        audio.update(step);
        countBeat();
        ++frames;
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(frames * step));
    }
    // The music's time is where the device's mixing has got to, which keeps up with real time only
    // while the machine has time to spare: the music plays on (a minute more at most) until the
    // beats of its first 11 seconds have come.
    const auto more = std::chrono::steady_clock::now();
    while (beatFrames < kBeats && std::chrono::steady_clock::now() - more < std::chrono::seconds(60)) {
        music.execute(step);
        audio.update(step);
        countBeat();
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_GE(battle.matchClock(), 15000) << log;

    EXPECT_GT(audio.plays[djb2Hash("gulpdotEaten")] + audio.plays[djb2Hash("gulpdotEatenLocal")], 0);
    EXPECT_GT(audio.plays[djb2Hash("wallBump")] + audio.plays[djb2Hash("wallBumpOther")], 0);
    EXPECT_EQ(audio.plays[djb2Hash("ingame_loop")], 1);
    EXPECT_GE(beatFrames, kBeats);
    EXPECT_EQ(glitchBeatsFromMusic, beatFrames);

    services.uninstall();
    sfx.unload();
    music.unload();
    audio.close();
    EXPECT_GT(loudFrames(), 44100u);
}

} // namespace
