// The players the bank entries make: delays, drawn variations, tuned factors, music states and the
// composites, over the recording audio manager.

#include "engine/audio/DefaultAudioSequencePlayer.h"
#include "engine/audio/SoundPlayers.h"
#include "tests/engine/audio/AudioTestBanks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

using namespace AudioTest;

// Checks what a sound bank's players do between an entry's Lua text and the platform player. The
// fixture loads this table before each test. Tests then either make one player and step it by
// hand, or go through the bank's play, update and stop with a handle. Both routes end in recording
// players, whose fields and shared log show what arrived, and the durations map decides when they
// finish. The lists id, limit_policy and limit are matched to the entries by position, so a new
// entry needs its place in each.
const char* const kPlayers = R"(
sound_bank = {
  id = { "now", "late", "early", "pitchy", "panned", "tuned", "music", "one", "two", "three", "group",
         "loop", "once", "empty", "orphan", "nested", "steal" },
  limit_policy = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
  limit = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 },
  { __type__ = "Kesto::BaseSound", file = "a.wav" },
  { __type__ = "Kesto::BaseSound", file = "a.wav", delay = 250 },
  { __type__ = "Kesto::BaseSound", file = "a.wav", delay = -5 },
  { __type__ = "Kesto::BaseSound", file = "a.wav", pitch = 1.0, randomPitchToAdd = 0.5 },
  { __type__ = "Kesto::BaseSound", file = "a.wav", pan = 0.2, panRatio = 0.5 },
  { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "now" }, pitch = 0.5,
    volume = 0.5, delay = 100 },
  { __type__ = "Kesto::MusicSequence", states = { { file = "intro.ogg" }, { file = "loopA.ogg", isLoop = true },
      { file = "after.ogg" }, { file = "loopB.ogg", isLoop = true } } },
  { __type__ = "Kesto::RandomizedSound", sounds = { { typeswitch = "file", file = "a.wav" } } },
  { __type__ = "Kesto::RandomizedSound", sounds = { { typeswitch = "file", file = "a.wav" },
      { typeswitch = "file", file = "b.wav" } } },
  { __type__ = "Kesto::RandomizedSound", avoidRepetition = false, sounds = { { typeswitch = "file", file = "a.wav" },
      { typeswitch = "file", file = "b.wav" }, { typeswitch = "file", file = "c.wav" } } },
  { __type__ = "Kesto::SoundGroup", sounds = { { typeswitch = "file", file = "a.wav" },
      { typeswitch = "file", file = "long.wav" } } },
  { __type__ = "Kesto::SoundSequence", isLoop = true, sounds = { { typeswitch = "file", file = "a.wav" },
      { typeswitch = "file", file = "b.wav" } } },
  { __type__ = "Kesto::SoundSequence", sounds = { { typeswitch = "file", file = "a.wav" },
      { typeswitch = "file", file = "b.wav" } } },
  { __type__ = "Kesto::SoundGroup", sounds = { { typeswitch = "name", name = "nothing" } } },
  { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "nothing" } },
  { __type__ = "Kesto::SoundGroup", sounds = { { object = { __type__ = "Kesto::TunedSound", volume = 0.5,
      soundRef = { typeswitch = "file", file = "a.wav" } } } } },
  { __type__ = "Kesto::BaseSound", file = "a.wav" },
}
)";

// Each test gets a freshly loaded bank, so choices remembered or sounds left playing in one test
// can't reach the next.
class Players : public Banks {
protected:
    void SetUp() override {
        Banks::SetUp();
        // Draws follow the global rand sequence, so a fixed seed makes each test repeatable
        // whatever ran before it.
        std::srand(7);
        // Milliseconds after which a recording player of that file counts as finished. The 300 ms
        // file outlasts the others so that a group's children can end at different times.
        audio.durations = {{"a.wav", 100}, {"b.wav", 100}, {"c.wav", 100}, {"long.wav", 300}};
        bank = bankOf(kPlayers);
        // Tests compare the whole log, so entries from loading must not be in it.
        audio.log.clear();
    }
    void TearDown() override {
        // The bank has to go before the base fixture is torn down, while the audio manager it was
        // loaded with is still there.
        bank->unload();
        bank.reset();
        Banks::TearDown();
    }
    // A player of the entry, owned by the test.
    template <class P = AudioPlayer>
    std::unique_ptr<P> make(const char* id) {
        // Goes round the bank's play: there is no handle and no limit, and time passes for the
        // player only when the test calls execute. The checks are EXPECT because ASSERT can't be
        // used in a function that returns a value.
        Sound* sound = bank->findSound(djb2Hash(id));
        EXPECT_NE(sound, nullptr) << id;
        AudioPlayer* player = sound ? sound->createPlayer(0) : nullptr;
        if (player) player->load();
        // The result is null when the entry makes no player or one of another class than P, so a
        // test that names a class can check the type by checking the pointer.
        return std::unique_ptr<P>(dynamic_cast<P*>(player));
    }
    // Neither cast is checked. The argument must be a player with a delayed inner player, and that
    // inner one must be the platform's recorder, not another wrapper; a tuned sound that refers to
    // a named entry needs two steps.
    static RecordingPlayer* inner(AudioPlayer* player) {
        return static_cast<RecordingPlayer*>(static_cast<DelayedInnerPlayer*>(player)->getInner());
    }
    std::unique_ptr<SoundBank> bank;
};

// The three entries cover no delay, a positive delay and a negative one, which never starts the
// inner player and counts as finished straight away.
TEST_F(Players, BaseSoundDelays) {
    struct Case {
        const char* id;
        std::vector<int64_t> steps;
        std::vector<bool> innerStarted; // after start, then after each step
        bool finishedAtOnce;
    } cases[] = {
        {"now", {16}, {true, true}, false},
        {"late", {200, 49, 1}, {false, false, false, true}, false},
        {"early", {16}, {false, false}, true},
    };
    for (const Case& c : cases) {
        auto player = make(c.id);
        EXPECT_TRUE(player->isFinished()) << c.id << ": never started";
        player->start();
        // Braces make a list of one flag; parentheses would take the flag as a length. The list
        // ends up one longer than the steps. For "late" the steps add up to 200, 249 and 250 ms,
        // so the start comes exactly when the delay of 250 is reached, not a step later.
        std::vector<bool> started{inner(player.get())->started};
        for (int64_t dt : c.steps) {
            player->execute(dt);
            started.push_back(inner(player.get())->started);
        }
        EXPECT_EQ(started, c.innerStarted) << c.id;
        EXPECT_EQ(player->isFinished(), c.finishedAtOnce) << c.id;
    }
    // Through the bank, a sound that is finished at once gives up its handle in the next update.
    const uint32_t handle = bank->play(djb2Hash("early"));
    bank->update(16);
    EXPECT_FALSE(bank->isHandleValid(handle));
    const uint32_t waiting = bank->play(djb2Hash("late")); // released while its delay runs
    bank->update(16);
    // After 16 of its 250 ms the sound has not begun, yet its handle is still live and can be
    // stopped.
    EXPECT_TRUE(bank->stop(waiting));
}

TEST_F(Players, BaseSoundDrawsAndPan) {
    auto pitchy = make<BaseSoundPlayer>("pitchy");
    std::set<int> steps;
    for (int i = 0; i < 300; ++i) {
        pitchy->start();
        // Turns the pitch back into the number drawn. The added range of 0.5 is cut into 1000
        // steps of 0.0005, so a draw of 250 gives 1.125 and the highest, 999, gives 1.4995. The
        // tolerances allow for float rounding.
        const float step = (inner(pitchy.get())->pitch - 1.0f) / 0.0005f;
        EXPECT_NEAR(step, std::round(step), 1e-2f);
        EXPECT_GE(step, -0.01f);
        EXPECT_LE(step, 999.01f);
        steps.insert(static_cast<int>(std::round(step)));
    }
    // Each start has to draw again: a pitch drawn once per player would leave a single value in
    // the set.
    EXPECT_GT(steps.size(), 100u);
    std::vector<float> draws[2];
    for (std::vector<float>& run : draws) { // the same seed gives the same draws
        std::srand(3);
        for (int i = 0; i < 10; ++i) {
            pitchy->start();
            run.push_back(inner(pitchy.get())->pitch);
        }
    }
    EXPECT_EQ(draws[0], draws[1]);
    auto panned = make("panned");
    panned->setPan(1.0f);
    // The entry's own pan of 0.2 plus its ratio of 0.5 times the 1.0 set here.
    EXPECT_FLOAT_EQ(inner(panned.get())->pan, 0.7f);
}

TEST_F(Players, TunedSoundScalesAndDelays) {
    auto tuned = make<TunedSoundPlayer>("tuned");
    ASSERT_NE(tuned, nullptr);
    // The reference names another entry, so there are two layers: the tuned player holds the
    // player of "now", which in turn holds the platform player.
    auto* base = static_cast<DelayedInnerPlayer*>(tuned->getInner());
    RecordingPlayer* platform = inner(base);
    // The factors arrive before start, so the sound can't begin at the wrong pitch or volume.
    EXPECT_FLOAT_EQ(platform->pitch, 0.5f);
    EXPECT_FLOAT_EQ(platform->volume, 0.5f);
    tuned->start();
    EXPECT_FALSE(platform->started);
    // The target has no delay of its own, so it starts in the same step that completes the tuned
    // sound's 100 ms.
    tuned->execute(100);
    EXPECT_TRUE(platform->started);
    // Starting must not apply the factor a second time, which would give 0.25.
    EXPECT_FLOAT_EQ(platform->volume, 0.5f);
    EXPECT_EQ(bank->play(djb2Hash("orphan")), SoundBank::kNoHandle); // no target: no player
}

TEST_F(Players, MusicStateChangesKeepThePlayingPart) {
    auto music = make<MusicSequencePlayer>("music");
    ASSERT_NE(music, nullptr);
    AudioSequencePlayer* sequence = music->getInner();
    EXPECT_EQ(sequence->getCount(), 2); // intro, then loopA, the first looping part
    EXPECT_EQ(music->getCategory(), 1);
    music->start();
    // Asking for the state already playing adds no parts; the count stays at two.
    music->setState(0);
    EXPECT_EQ(sequence->getCount(), 2);
    auto* intro = static_cast<RecordingPlayer*>(sequence->getCurrentPlayer());
    // Moves the recorder's clock past the end directly; the next execute then goes on to the
    // following part.
    intro->time = 1000; // the intro ends
    music->execute(16);
    auto* loopA = static_cast<RecordingPlayer*>(sequence->getCurrentPlayer());
    EXPECT_EQ(loopA->name, "loopA.ogg");
    EXPECT_TRUE(loopA->looping);
    music->setState(2);
    EXPECT_FALSE(loopA->looping); // it ends its pass
    EXPECT_EQ(sequence->getCurrentPlayer(), loopA);
    // State 2 queues from the third part up to the next looping one. The part still playing stays
    // at the front, so the count is 1 + 2.
    EXPECT_EQ(sequence->getCount(), 3); // loopA, after, loopB
    loopA->time = 1000;
    music->execute(16);
    EXPECT_EQ(static_cast<RecordingPlayer*>(sequence->getCurrentPlayer())->name, "after.ogg");
    EXPECT_FALSE(music->isFinished());
    music->stop();
    EXPECT_TRUE(music->isFinished());
}

// One entry's only file is missing and the other lists no states. Both still get a handle that
// outlives updates, unlike an empty group, which is freed at the next one.
TEST_F(Players, MusicWithoutPartsPlaysNothingUntilStopped) {
    audio.missing = {"gone.ogg"};
    write("music.lua", R"(sound_bank = { id = { "gone", "none" },
        { __type__ = "Kesto::MusicSequence", states = { { file = "gone.ogg", isLoop = true } } },
        { __type__ = "Kesto::MusicSequence" } })");
    SoundBank music(64);
    ASSERT_TRUE(music.load("music", SoundBank::kFormatLua));
    for (const char* id : {"gone", "none"}) {
        const uint32_t handle = music.play(djb2Hash(id));
        ASSERT_TRUE(music.isHandleValid(handle)) << id;
        for (int i = 0; i < 5; ++i) music.update(16);
        EXPECT_TRUE(music.isHandleValid(handle)) << id;
        EXPECT_EQ(static_cast<MusicSequencePlayer*>(music.getPlayer(handle))->getInner()->getCount(), 0) << id;
        EXPECT_TRUE(music.stop(handle)) << id;
    }
    EXPECT_TRUE(audio.log.empty());
    music.unload();
}

TEST_F(Players, RandomChoices) {
    auto names = [&](const char* id, int players) {
        std::vector<std::string> chosen;
        for (int i = 0; i < players; ++i) {
            // Each round makes a new player, so the rule against repeats, checked below for "two",
            // has to hold from one player to the next and not just within one.
            auto player = make<RandomizedSoundPlayer>(id);
            player->start();
            chosen.push_back(static_cast<RecordingPlayer*>(player->asked())->name);
        }
        return chosen;
    };
    // With a single sound, avoiding repeats must still yield that sound.
    for (const std::string& name : names("one", 20)) EXPECT_EQ(name, "a.wav");
    const std::vector<std::string> two = names("two", 20);
    for (size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << i;
    const std::vector<std::string> three = names("three", 300);
    EXPECT_EQ(std::set<std::string>(three.begin(), three.end()).size(), 3u);
    bool repeated = false;
    // This entry turns avoidance off, so equal neighbours are allowed, and 300 rounds make one
    // practically certain.
    for (size_t i = 1; i < three.size(); ++i) repeated = repeated || three[i] == three[i - 1];
    EXPECT_TRUE(repeated);

    // The same seed gives the same choices.
    std::srand(11);
    const std::vector<std::string> first = names("three", 30);
    std::srand(11);
    // Uses the entry without avoidance, since with it the choice made before seeding would matter
    // too.
    EXPECT_EQ(names("three", 30), first);

    // A new choice stops the child chosen before.
    auto player = make<RandomizedSoundPlayer>("two");
    player->start();
    auto* before = static_cast<RecordingPlayer*>(player->asked());
    player->start();
    // Two sounds with avoidance must alternate, so the second start is bound to pick the other
    // child.
    EXPECT_NE(player->asked(), before);
    EXPECT_FALSE(before->started);
}

TEST_F(Players, GroupsAndSequences) {
    auto group = make<SoundGroupPlayer>("group");
    group->start();
    EXPECT_EQ(group->execute(200), -1);
    EXPECT_FALSE(group->isFinished()); // the 300 ms child still plays
    // 200 + 100 ms reaches the end of the longest child, and only then is the group finished.
    EXPECT_EQ(group->execute(100), -1);
    EXPECT_TRUE(group->isFinished());

    for (const char* id : {"loop", "once"}) {
        audio.log.clear();
        auto sequence = make<SoundSequencePlayer>(id);
        sequence->start();
        // Four steps let the plain sequence end and the looping one come round to its second sound
        // again. The exact log also shows that a child ending by itself records no stop.
        for (int i = 0; i < 4 && !sequence->isFinished(); ++i) sequence->execute(100);
        const bool loops = std::string(id) == "loop";
        const std::vector<std::string> expected =
            loops ? std::vector<std::string>{"a.wav start", "b.wav start", "a.wav start", "b.wav start"}
                  : std::vector<std::string>{"a.wav start", "b.wav start"};
        EXPECT_EQ(audio.log, expected) << id;
        EXPECT_EQ(sequence->isFinished(), !loops) << id;
    }

    auto nested = make<SoundGroupPlayer>("nested");
    nested->setVolume(0.8f);
    auto* tuned = static_cast<TunedSoundPlayer*>(nested->getChildren().at(0));
    // The group's volume passes down through the tuned child: 0.8 * 0.5 = 0.4. Here the child
    // refers to a file, so its inner player is the platform's.
    EXPECT_FLOAT_EQ(inner(tuned)->volume, 0.4f);

    // The group's only reference can't be resolved. It still gets a handle, unlike the tuned sound
    // "orphan", which gets none.
    const uint32_t empty = bank->play(djb2Hash("empty")); // no children
    ASSERT_TRUE(bank->isHandleValid(empty));
    bank->update(16);
    EXPECT_FALSE(bank->isHandleValid(empty));
}

TEST_F(Players, EveryClassPlaysEndToEnd) {
    // Replaces the fixture's durations as a whole, so each file played here needs its own line.
    audio.durations = {{"a.wav", 100}, {"b.wav", 100}, {"c.wav", 100}, {"t.wav", 100}, {"m.ogg", 100}};
    write("all.lua", R"(sound_bank = {
        id = { "base", "tuned", "random", "group", "sequence", "music", "target" },
        { __type__ = "Kesto::BaseSound", file = "a.wav" },
        { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "target" }, delay = 50 },
        { __type__ = "Kesto::RandomizedSound", sounds = { { object = { __type__ = "Kesto::BaseSound", file = "b.wav" } } } },
        { __type__ = "Kesto::SoundGroup", sounds = { { typeswitch = "file", file = "c.wav" },
                                                     { typeswitch = "name", name = "target" } } },
        { __type__ = "Kesto::SoundSequence", sounds = { { typeswitch = "file", file = "a.wav" },
                                                        { typeswitch = "file", file = "b.wav" } } },
        { __type__ = "Kesto::MusicSequence", states = { { file = "m.ogg" } } },
        { __type__ = "Kesto::BaseSound", file = "t.wav" } })");
    SoundBank all(64);
    ASSERT_TRUE(all.load("all", SoundBank::kFormatLua));
    all.prepare();
    std::map<std::string, uint32_t> handles;
    for (const char* id : {"base", "tuned", "random", "group", "sequence", "music"}) {
        handles[id] = all.play(djb2Hash(id));
        ASSERT_TRUE(all.isHandleValid(handles[id])) << id;
    }
    // A multiset because two entries start a.wav in the same frame. Frames without a start get no
    // key, so the comparison also demands silence in the others.
    std::map<int, std::multiset<std::string>> startsByFrame;
    for (int frame = 1; frame <= 20; ++frame) {
        // Cleared before the update, so a start made by play itself would be lost; the starts
        // expected in frame 1 must come from the first update.
        audio.log.clear();
        all.update(16);
        // Keeps the file name of lines such as "a.wav start" and skips stops. The length test
        // comes first because the subtraction would wrap round on a shorter line.
        for (const std::string& line : audio.log)
            if (line.size() > 6 && line.compare(line.size() - 6, 6, " start") == 0)
                startsByFrame[frame].insert(line.substr(0, line.size() - 6));
    }
    // The tuned sound's 50 ms delay is reached in the fourth frame; the sequence's second sound
    // follows in the frame in which the first (100 ms) is seen finished.
    const std::map<int, std::multiset<std::string>> expected = {
        {1, {"a.wav", "a.wav", "b.wav", "c.wav", "t.wav", "m.ogg"}}, {4, {"t.wav"}}, {8, {"b.wav"}}};
    // In frame 1, t.wav comes from the group and b.wav from the random sound. The tuned sound adds
    // t.wav in frame 4, as 3 * 16 = 48 falls short of 50 and 64 does not.
    EXPECT_EQ(startsByFrame, expected);
    // 20 frames are 320 ms, longer than any of the others need. Music keeps its handle even after
    // its only part has ended, until it is stopped.
    for (const auto& [id, handle] : handles) EXPECT_EQ(all.isHandleValid(handle), id == "music") << id;
    EXPECT_TRUE(all.stop(handles["music"]));
    all.unload();
}

TEST_F(Players, BankPlaysBaseSoundsUnderItsPolicies) {
    // The entry has a limit of 1 under policy 0. Of two plays made before one update, the earlier
    // handle survives.
    const uint32_t first = bank->play(djb2Hash("steal")), second = bank->play(djb2Hash("steal"));
    bank->update(16);
    EXPECT_TRUE(bank->isHandleValid(first));
    EXPECT_FALSE(bank->isHandleValid(second));
    // One stop between two starts leaves a single copy sounding.
    EXPECT_EQ(audio.log, (std::vector<std::string>{"a.wav start", "a.wav stop", "a.wav start"}));
    bank->update(100); // the 100 ms sound ends: its slot is freed
    EXPECT_FALSE(bank->isHandleValid(first));
}

} // namespace
