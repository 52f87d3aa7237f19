// The shipped sound content: every effect and track the two managers play is an entry of its bank,
// every file a bank names is a 16-bit wave file in the tree with its Ogg twin, the loops loop, and
// the music loops last whole beats.
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "game/sound/SoundBankFiles.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/audio/AudioTestBanks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

// A file refused early keeps the zeros. A file can also have its numbers filled in and still not
// be valid, so check valid before using them.
struct WaveInfo {
    bool valid = false;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint32_t dataBytes = 0;
};

// Reads four bytes, lowest first, by starting at the highest. The bytes 80 BB 00 00 give 0xBB80,
// which is 48000. The cast keeps bytes above 7F from being widened as negative numbers. The caller
// makes sure that four bytes are there.
uint32_t readU32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// Relies on the plain 44-byte header, with the data chunk directly after a 16-byte format chunk. A
// wave file with another chunk in between counts as invalid, and so does a file that cannot be
// opened, since it reads as empty.
WaveInfo readWave(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses stop the line from being parsed as a function declaration.
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveInfo info;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0) return info;
    info.rate = readU32(b, 24);
    info.bits = static_cast<uint16_t>(static_cast<uint8_t>(b[34]) | (static_cast<uint8_t>(b[35]) << 8));
    info.dataBytes = readU32(b, 40);
    // The samples must lie within the file, so a file cut short is refused although its header is
    // whole.
    info.valid = b.compare(36, 4, "data") == 0 && 44 + static_cast<size_t>(info.dataBytes) <= b.size();
    return info;
}

// Compares four bytes, so magic must have at least four. A shorter file makes the read fail and
// gives false.
bool startsWith(const fs::path& path, const char* magic) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return in && std::memcmp(head, magic, 4) == 0;
}

class ShippedSounds : public testing::Test {
protected:
    void SetUp() override {
        // The bank files name their sounds by class, so the classes must be known before any bank
        // is loaded.
        AudioTest::useSoundClasses();
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        root = fs::path(source ? source : ".") / "resIOS";
        // The root is global. It is kept as a copy and put back in TearDown, so that other tests
        // find it unchanged.
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot((root.string() + "/").c_str());
        files = std::make_unique<IPFileMgr>();
    }
    void TearDown() override {
        files.reset();
        FileMgr::setRoot(savedRoot.c_str());
    }
    // A failed load is reported but the bank is still returned, so the checks that follow run and
    // show what is lacking.
    std::unique_ptr<SoundBank> bank(const char* name) {
        auto out = std::make_unique<SoundBank>(64);
        EXPECT_TRUE(out->load(name, SoundBank::kFormatLua)) << name;
        return out;
    }
    void expectFilesShipped(const SoundBank& loaded) {
        const std::vector<std::string> named = soundFilesOf(loaded);
        // Without this a bank that names no file would pass, as the loop would check nothing.
        EXPECT_FALSE(named.empty());
        for (const std::string& file : named) {
            const WaveInfo wave = readWave(root / file);
            EXPECT_TRUE(wave.valid) << file;
            EXPECT_EQ(wave.bits, 16) << file;
            EXPECT_TRUE(startsWith(root / oggTwinOf(file), "OggS")) << file;
        }
    }

    fs::path root;
    std::string savedRoot;
    std::unique_ptr<IPFileMgr> files;
};

TEST_F(ShippedSounds, EveryEffectIsInTheLevelBankWithItsFiles) {
    auto level = bank(LevelSFXMgr::kBankName);
    for (int32_t i = 0; i < LevelSFXMgr::kEffectCount; ++i) {
        const auto effect = static_cast<LevelSFXMgr::Effect>(i);
        EXPECT_NE(level->findSound(LevelSFXMgr::idOf(effect)), nullptr) << LevelSFXMgr::nameOf(effect);
    }
    expectFilesShipped(*level);
    for (const char* loop : {"energizerLoop", "laserLoop", "electricFieldLoop", "PodiumFireworkLoop1", "PodiumFireworkLoop2",
                             "PodiumFireworkLoop3", "PodiumFireworkLoop4"}) {
        // The cast gives null for a missing entry as well as for one of another class, so the next
        // line catches both.
        auto* sound = dynamic_cast<BaseSound*>(level->findSound(djb2Hash(loop)));
        ASSERT_NE(sound, nullptr) << loop;
        EXPECT_TRUE(sound->isLoop) << loop;
        EXPECT_EQ(level->getMaxCount(djb2Hash(loop)), 1u) << loop;
    }
}

TEST_F(ShippedSounds, EveryTrackIsAMusicLoopOfWholeBeats) {
    auto music = bank(MusicManager::kBankName);
    for (int32_t i = 0; i < MusicManager::kTrackCount; ++i) {
        const auto track = static_cast<MusicManager::Track>(i);
        auto* sequence = dynamic_cast<MusicSequence*>(music->findSound(MusicManager::idOf(track)));
        ASSERT_NE(sequence, nullptr) << MusicManager::nameOf(track);
        ASSERT_FALSE(sequence->states.empty());
        for (const MusicSequenceState& state : sequence->states) {
            EXPECT_TRUE(state.isLoop) << state.file;
            // Measures the wave file itself, so the check holds for the samples and not for a
            // length written in the bank.
            const WaveInfo wave = readWave(root / state.file);
            ASSERT_TRUE(wave.valid && wave.rate > 0) << state.file;
            // Counts one sample for every two bytes, that is 16-bit mono. For example, 271104
            // bytes at 48000 are 135552 samples or 2824 ms, which is two beats of 1412.
            const double ms = 1000.0 * (wave.dataBytes / 2) / wave.rate;
            const double beats = ms / static_cast<double>(MusicManager::kBeatMs);
            // A nearly empty file would lie close to zero beats and pass the rounding check below,
            // so at least one beat is required.
            EXPECT_GE(beats, 1.0) << state.file;
            EXPECT_NEAR(beats, std::round(beats), 0.001) << state.file;
        }
    }
    expectFilesShipped(*music);
}

} // namespace
