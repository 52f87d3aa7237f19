// The audio manager's category volumes and player registry, and the default sequence player.

#include "engine/audio/AudioLoader.h"
#include "engine/audio/AudioMgr.h"
#include "engine/audio/DefaultAudioSequencePlayer.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundFactory.h"
#include "engine/resources/ResourceFactory.h"
#include "tests/support/RecordingAudio.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto;
using KestoTest::RecordingAudioMgr;
using KestoTest::RecordingPlayer;

namespace {

struct VolumeCase {
    const char* name;
    void (*set)(AudioMgr&);
    int32_t category;
    float expected;
};

class AudioManager : public ::testing::Test {
protected:
    RecordingAudioMgr audio;
    // Making a player registers it with the audio manager and destroying it takes it off again, so
    // the registry tests can count players by making and freeing them.
    std::unique_ptr<RecordingPlayer> makePlayer(const char* name, int64_t duration = 1000) {
        return std::make_unique<RecordingPlayer>(audio.log, nullptr, name, duration);
    }
};

TEST_F(AudioManager, CategoryVolumes) {
    // The music setter holds its value between 0 and 1, but writing category 1 directly keeps 1.5:
    // the upper limit belongs to the setter, not the category. Category 3 drops the 0.5 written to
    // it and reads 1, while category 4 accepts a value and turns -1 into 0.
    const VolumeCase cases[] = {
        {"music above one is clamped", [](AudioMgr& a) { a.setMusicVolume(1.5f); }, 1, 1.0f},
        {"music below zero is clamped", [](AudioMgr& a) { a.setMusicVolume(-2.0f); }, 1, 0.0f},
        {"effects volume", [](AudioMgr& a) { a.setSfxVolume(0.25f); }, 2, 0.25f},
        {"category 0 reads the effects", [](AudioMgr& a) { a.setSfxVolume(0.25f); }, 0, 0.25f},
        {"an unknown category is not created", [](AudioMgr& a) { a.setCategoryVolume(3, 0.5f); }, 3, 1.0f},
        {"category 7 reads 1", [](AudioMgr&) {}, 7, 1.0f},
        {"a negative category volume is 0", [](AudioMgr& a) { a.setCategoryVolume(4, -1.0f); }, 4, 0.0f},
        {"category volumes are not clamped above", [](AudioMgr& a) { a.setCategoryVolume(1, 1.5f); }, 1, 1.5f},
    };
    for (const VolumeCase& c : cases) {
        RecordingAudioMgr fresh;
        c.set(fresh);
        EXPECT_FLOAT_EQ(fresh.getCategoryVolume(c.category), c.expected) << c.name;
    }
    RecordingAudioMgr fresh;
    fresh.setMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(fresh.getMusicVolume(), 1.0f);
}

TEST_F(AudioManager, VolumeChangesReachEveryPlayerInOrder) {
    struct OrderPlayer : RecordingPlayer {
        using RecordingPlayer::RecordingPlayer;
        void refreshVolume() override { record("refresh"); }
    };
    OrderPlayer a(audio.log, nullptr, "a", 0), b(audio.log, nullptr, "b", 0);
    audio.setCategoryVolume(3, 0.5f); // unknown: nothing reaches the players
    EXPECT_TRUE(audio.log.empty());
    // A change goes to the players whatever category it is for, which is why each of the two calls
    // logs a and then b.
    audio.setSfxVolume(0.5f);
    audio.setCategoryVolume(1, 0.0f);
    EXPECT_EQ(audio.log, (std::vector<std::string>{"a refresh", "b refresh", "a refresh", "b refresh"}));
}

TEST_F(AudioManager, RegistryGrowsAndKeepsOrder) {
    std::vector<std::unique_ptr<RecordingPlayer>> players;
    // Five players fill the first capacity of 5 exactly; the sixth makes it grow to 10 and not to
    // 6.
    for (int i = 0; i < 5; ++i) players.push_back(makePlayer("p"));
    EXPECT_EQ(audio.getPlayerCapacity(), 5);
    players.push_back(makePlayer("sixth"));
    EXPECT_EQ(audio.getPlayerCapacity(), 10);
    EXPECT_EQ(audio.getPlayerCount(), 6);
    players.clear();
    EXPECT_EQ(audio.getPlayerCount(), 0);

    auto first = makePlayer("1"), second = makePlayer("2"), third = makePlayer("3");
    // Removal closes the gap and keeps the order: the third player moves from index 2 to 1, and
    // index 2 then reads null. The removed player still belongs to its unique_ptr, so it outlives
    // its place in the registry.
    audio.removePlayer(second.get());
    EXPECT_EQ(audio.getPlayerCount(), 2);
    EXPECT_EQ(audio.getPlayerAt(0), first.get());
    EXPECT_EQ(audio.getPlayerAt(1), third.get());
    EXPECT_EQ(audio.getPlayerAt(2), nullptr);
    audio.removePlayer(second.get()); // not registered any more: nothing changes
    EXPECT_EQ(audio.getPlayerCount(), 2);
}

TEST_F(AudioManager, RegistryRefusesPlayersPastItsCapacity) {
    RecordingAudioMgr big;
    auto player = std::make_unique<RecordingPlayer>(big.log, nullptr, "p", 0); // registered once
    // The loop begins at 1 because the constructor has already registered the player once. The
    // same pointer goes in again and again, since the registry counts entries and does not look
    // for duplicates.
    for (int i = 1; i < AudioMgr::kMaxPlayers; ++i) big.addPlayer(player.get());
    EXPECT_EQ(big.getPlayerCount(), AudioMgr::kMaxPlayers);
    EXPECT_EQ(big.getPlayerCapacity(), AudioMgr::kMaxPlayers);
    testing::internal::CaptureStdout();
    big.addPlayer(player.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(big.getPlayerCount(), AudioMgr::kMaxPlayers);
    EXPECT_EQ(big.getPlayerCapacity(), AudioMgr::kMaxPlayers);
    EXPECT_NE(out.find("the most there can be"), std::string::npos) << out;
}

TEST_F(AudioManager, PauseAllAndResumeAll) {
    auto stopped = makePlayer("stopped"), playing = makePlayer("playing");
    playing->start();
    // Drops the entry of the first start, so the "playing start" found at the end can come from
    // the resume alone. The stopped player was not marked paused and so is not started.
    audio.log.clear();
    audio.onApplicationPause();
    EXPECT_FALSE(stopped->paused);
    EXPECT_TRUE(playing->paused);
    audio.onApplicationResume();
    EXPECT_EQ(audio.log, (std::vector<std::string>{"playing start"}));
    EXPECT_FALSE(playing->paused);
}

TEST_F(AudioManager, BaseFactoriesOfTheManager) {
    std::unique_ptr<AudioSequencePlayer> sequence(audio.createSequencePlayer());
    EXPECT_TRUE(sequence->isGeneric());
    std::unique_ptr<SoundBank> bank(audio.createSoundBank());
    EXPECT_EQ(bank->getCapacity(), 64u);
    std::unique_ptr<AudioLoader> loader(audio.createLoader("x.ogg"));
    ASSERT_NE(loader, nullptr);
}

// ---- Sequence player -----------------------------------------------------------------------------

class Sequence : public AudioManager {
protected:
    // Belongs to the derived fixture, so it is destroyed before the audio manager of the base, and
    // children it owns can still take themselves off the registry.
    DefaultAudioSequencePlayer sequence;
};

TEST_F(Sequence, NextChildTakesTheOvershoot) {
    auto first = makePlayer("first"), second = makePlayer("second");
    sequence.addPlayer(first.get());
    sequence.addPlayer(second.get());
    sequence.setVolume(0.5f);
    sequence.setCategory(1);
    sequence.start();
    first->time = 990;
    EXPECT_EQ(sequence.execute(0), -1); // elapsed 990
    first->time = 1000;                 // reports finished
    // The sequence has counted 990 and now gets 30 more, 1020 in all. The first child lasts 1000,
    // so the second starts and is set to the 20 left over; without that the sequence would fall
    // behind by the overshoot at each change of child.
    EXPECT_EQ(sequence.execute(30), -1);
    EXPECT_EQ(audio.log, (std::vector<std::string>{"first start", "second start", "second setTime 20"}));
    EXPECT_EQ(sequence.getCurrentPlayer(), second.get());
    EXPECT_FLOAT_EQ(second->volume, 0.5f);
    EXPECT_EQ(second->category, 1);
    second->time = 1000;
    EXPECT_EQ(sequence.execute(16), 0);
    EXPECT_TRUE(sequence.isFinished());
    EXPECT_EQ(sequence.getCount(), 0);
}

TEST_F(Sequence, StartedWithoutChildrenStops) {
    sequence.start();
    EXPECT_FALSE(sequence.isFinished());
    // With no child to play, the sequence ends on its first execute and not in start(), so
    // isFinished() is still false in between.
    EXPECT_EQ(sequence.execute(16), 0);
    EXPECT_TRUE(sequence.isStopped());
    EXPECT_EQ(sequence.getCurrentTime(), -1);
    DefaultAudioSequencePlayer never;
    EXPECT_EQ(never.execute(16), 0);
}

TEST_F(Sequence, SkipDropAndOwnedChildren) {
    sequence.setOwnershipPolicy(kPolicyOwned);
    // Made with plain new, because under the owned policy the sequence frees them; a must not be
    // touched after the skip, nor c after the drop.
    auto* a = new RecordingPlayer(audio.log, nullptr, "a", 1000);
    auto* b = new RecordingPlayer(audio.log, nullptr, "b", 1000);
    auto* c = new RecordingPlayer(audio.log, nullptr, "c", 1000);
    sequence.addPlayerLooping(a, true);
    sequence.addPlayer(b);
    sequence.addPlayer(c);
    EXPECT_TRUE(a->looping);
    sequence.start();
    sequence.skipToNext(); // a is stopped and destroyed, b starts
    EXPECT_EQ(sequence.getCurrentPlayer(), b);
    sequence.dropQueued(); // c is destroyed
    EXPECT_EQ(sequence.getCount(), 1);
    EXPECT_EQ(sequence.getLastPlayer(), b);
    EXPECT_EQ(audio.log, (std::vector<std::string>{"a start", "a stop", "b start"}));
    EXPECT_EQ(audio.getPlayerCount(), 1); // b alone is left; the sequence's destructor frees it
}

} // namespace
