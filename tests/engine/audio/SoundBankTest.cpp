// Sound factories, the sound definitions read from bank files, and the sound bank's slots,
// handles, limits and audibility test.

#include "engine/audio/AudioMgr.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundClassesSet.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/audio/SoundFactory.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/WriteBin.h"
#include "engine/reflection/WriteLua.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/audio/AudioTestBanks.h"
#include "tests/support/RecordingAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <cstdlib>
#include <unistd.h>

using namespace Kesto;
using KestoTest::RecordingAudioMgr;
using KestoTest::RecordingPlayer;
using KestoTest::RecordingSound;

namespace AudioTest {
// The bank texts below give this string as __type__ to get a ScriptedSound, so the two must stay
// the same.
KESTO_DEFINE_CLASS_DESC(ScriptedSound, "Test::ScriptedSound", &Sound::classDesc())
} // namespace AudioTest

namespace {

using namespace AudioTest;

// ---- Factories -----------------------------------------------------------------------------------

TEST_F(Banks, FactoriesShareOneSoundPerPath) {
    // Both calls count as a use of the one shared sound, so each needs its own memUnuse at the
    // end, although the pointers are equal.
    Sound* first = getSound("sfx/one.wav");
    Sound* second = getSound("sfx/one.wav");
    EXPECT_EQ(first, second);
    EXPECT_EQ(audio.created["sfx/one.wav"], 1);
    // Streamed sounds come from a factory of their own, so the same path gives a second object
    // here and leaves the count of the plain one alone.
    Sound* streamed = getStreamedSound("sfx/one.wav");
    EXPECT_NE(streamed, first);
    EXPECT_TRUE(static_cast<RecordingSound*>(streamed)->streamed);
    Resource::memUnuse(first);
    Resource::memUnuse(second);
    Resource::memUnuse(streamed);
    EXPECT_EQ(SimpleSoundFactory::instance().getUses(djb2Hash("sfx/one.wav")), 0);
}

// The player holds the only use of its sound: the count is 1 right after creation, with no extra
// use left over from the lookup, and falls to 0 when the player is destroyed.
TEST_F(Banks, CreatePlayerLeavesThePlayersUseAlone) {
    const uint32_t key = djb2Hash("sfx/two.wav");
    std::unique_ptr<AudioPlayer> player(audio.createPlayer("sfx/two.wav"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(SimpleSoundFactory::instance().getUses(key), 1);
    EXPECT_EQ(player->getSound()->getPath(), "sfx/two.wav");
    std::unique_ptr<AudioPlayer> streamed(audio.createStreamedPlayer("sfx/two.wav"));
    EXPECT_EQ(SimpleStreamedSoundFactory::instance().getUses(key), 1);
    player.reset();
    streamed.reset();
    EXPECT_EQ(SimpleSoundFactory::instance().getUses(key), 0);
    // Once its last use is gone, the factory no longer finds the sound under that key.
    EXPECT_EQ(SimpleStreamedSoundFactory::instance().find(key), nullptr);
}

// ---- Definitions ---------------------------------------------------------------------------------

const char* const kAllClasses = R"(
sound_bank = {
  id = { "base", "stream", "dup", "music", "random", "group", "sequence", "tuned", "later" },
  limit = { 1, 0, 0, 0, 0, 0, 0, 0, 3 },
  limit_policy = { 1, 0, 0, 0, 0, 0, 0, 0, 0 },
  { __type__ = "Kesto::BaseSound", isStream = false, isLoop = true, file = "sfx/a.wav", isSpatial = true,
    distance_ref = 2, distance_max = 50, rolloff = 0.5, angle_in = 90, angle_out = 180, pitch = 1.5,
    volume = 0.5, delay = -5, pan = 0.2, randomDelayToAdd = 10, randomVolumeToAdd = 0.1,
    randomPitchToAdd = 0.2, randomPanToAdd = 0.3, panRatio = 0.5, channel = 1 },
  { __type__ = "Kesto::BaseSound", isStream = true, file = "sfx/a.wav" },
  { __type__ = "Kesto::BaseSound", file = "sfx/a.wav" },
  { __type__ = "Kesto::MusicSequence", states = { { isLoop = true, file = "music/intro.ogg" },
                                                  { file = "music/loop.ogg" } }, volume = 0.7 },
  { __type__ = "Kesto::RandomizedSound", sounds = { { typeswitch = "name", name = "later" },
                                                    { typeswitch = "file", file = "sfx/b.wav" } } },
  { __type__ = "Kesto::SoundGroup", sounds = {
      { object = { __type__ = "Kesto::BaseSound", file = "sfx/c.wav" } },
      { typeswitch = "object" },
      { object = { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "later" } } } } },
  { __type__ = "Kesto::SoundSequence", sounds = { { typeswitch = "name", name = "base" } }, isLoop = true },
  { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "later" }, pitch = 0.5,
    volume = 0.25, delay = 65535 },
  { __type__ = "Kesto::BaseSound", file = "sfx/later.wav", avoidRepetition = false },
}
)";

// Reads one bank that holds all six classes and checks each entry against its text. The lists id,
// limit and limit_policy run parallel to the entries, so a new entry in the text needs its place
// in each of them.
TEST_F(Banks, EveryKeyOfTheSixClassesIsRead) {
    auto bank = bankOf(kAllClasses);
    auto* base = entry<BaseSound>(*bank, "base");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->isStream);
    EXPECT_TRUE(base->isLoop);
    EXPECT_EQ(base->file, "sfx/a.wav");
    EXPECT_TRUE(base->isSpatial);
    const float floats[] = {base->distanceRef, base->distanceMax, base->rolloff, base->angleIn, base->angleOut,
                            base->pitch, base->volume, base->pan, base->randomVolumeToAdd, base->randomPitchToAdd,
                            base->randomPanToAdd, base->panRatio};
    // In the order of floats above; a failure prints the index, which is the only clue to the
    // field that differs.
    const float expected[] = {2, 50, 0.5f, 90, 180, 1.5f, 0.5f, 0.2f, 0.1f, 0.2f, 0.3f, 0.5f};
    for (size_t i = 0; i < std::size(floats); ++i) EXPECT_FLOAT_EQ(floats[i], expected[i]) << i;
    // A negative delay survives here because BaseSound stores it signed; TunedSound's 16-bit delay
    // is tried at its upper end, 65535, further down.
    EXPECT_EQ(base->delay, -5);
    EXPECT_EQ(base->randomDelayToAdd, 10);
    // The key is called channel in the text, but its value is read back through getCategory.
    EXPECT_EQ(base->getCategory(), 1u);
    EXPECT_EQ(base->getPath(), "sfx/a.wav");

    auto* stream = entry<BaseSound>(*bank, "stream"); // the defaults of the absent keys
    ASSERT_NE(stream, nullptr);
    EXPECT_FLOAT_EQ(stream->distanceRef, 1.0f);
    EXPECT_FLOAT_EQ(stream->distanceMax, 1000.0f);
    EXPECT_FLOAT_EQ(stream->angleIn, 360.0f);
    EXPECT_FLOAT_EQ(stream->panRatio, 1.0f);
    EXPECT_EQ(stream->getCategory(), 0u);
    // Each BaseSound has a platform sound of its own, streamed when asked.
    auto* dup = entry<BaseSound>(*bank, "dup");
    ASSERT_TRUE(base->getSound() && stream->getSound() && dup->getSound());
    EXPECT_NE(base->getSound(), dup->getSound());
    EXPECT_TRUE(static_cast<RecordingSound*>(stream->getSound())->streamed);
    EXPECT_FALSE(static_cast<RecordingSound*>(dup->getSound())->streamed);
    // Three entries name the same file: base and dup make one plain sound each, stream makes the
    // streamed one. Entries do not share through the factories' one sound per path.
    EXPECT_EQ(audio.created["sfx/a.wav"], 2);
    EXPECT_EQ(audio.createdStreamed["sfx/a.wav"], 1);
    EXPECT_EQ(static_cast<RecordingSound*>(base->getSound())->loads, 1); // prepare: once, though the sequence names it

    auto* music = entry<MusicSequence>(*bank, "music");
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->states.size(), 2u);
    EXPECT_TRUE(music->states[0].isLoop);
    EXPECT_EQ(music->states[1].file, "music/loop.ogg");
    EXPECT_FLOAT_EQ(music->volume, 0.7f);
    ASSERT_EQ(music->parts.size(), 2u);
    EXPECT_TRUE(static_cast<RecordingSound*>(music->parts[0])->streamed);
    // The value read back differs from the value set: 1 goes in and 2 comes out, whereas BaseSound
    // gives its channel back unchanged.
    music->setCategory(1);
    EXPECT_EQ(music->getCategory(), 2u);

    auto* random = entry<RandomizedSound>(*bank, "random");
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(random->avoidRepetition); // no key: true
    EXPECT_EQ(random->weights, (std::vector<float>{1.0f, 1.0f}));
    // The entry named here stands last in the bank, so names can be resolved only once the whole
    // list has been read.
    EXPECT_EQ(random->sounds[0].target, bank->findSound(djb2Hash("later"))); // a later entry
    // A file reference has no entry to point to, yet it still gets a target that answers with the
    // file's path.
    ASSERT_NE(random->sounds[1].target, nullptr);
    EXPECT_EQ(random->sounds[1].target->getPath(), "sfx/b.wav");

    auto* group = entry<SoundGroup>(*bank, "group");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->sounds.size(), 3u);
    EXPECT_EQ(group->sounds[0].kind, SoundRef::kObject); // no typeswitch reads "object"
    ASSERT_NE(group->sounds[0].target, nullptr);
    EXPECT_EQ(group->sounds[0].target->getPath(), "sfx/c.wav");
    EXPECT_EQ(group->sounds[1].target, nullptr); // no "object": no target
    // A name reference inside a nested definition is resolved too.
    auto* nested = dynamic_cast<TunedSound*>(group->sounds[2].target);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->soundRef.target, bank->findSound(djb2Hash("later")));

    auto* sequence = entry<SoundSequence>(*bank, "sequence");
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(sequence->isLoop);
    // The target is the very object of the entry, not a copy, so changes to the entry show through
    // every reference to it.
    EXPECT_EQ(sequence->sounds[0].target, base);

    auto* tuned = entry<TunedSound>(*bank, "tuned");
    ASSERT_NE(tuned, nullptr);
    EXPECT_FLOAT_EQ(tuned->pitch, 0.5f);
    EXPECT_FLOAT_EQ(tuned->volume, 0.25f);
    EXPECT_EQ(tuned->delay, 65535);
    EXPECT_EQ(bank->getMaxCount(djb2Hash("later")), 3u);
    // A limit of 0 in the text means the default number of players, not none.
    EXPECT_EQ(bank->getMaxCount(djb2Hash("music")), SoundBank::kDefaultLimit); // limit 0
    EXPECT_EQ(bank->getPolicy(djb2Hash("base")), 1u);
    bank->unload();
}

// Pins the binary layout, which existing bank files depend on. Strings and reference kinds are
// written as a 4-byte length and their characters, so the two sizes come to 3 + 48 + 12 + 5 = 68
// and 8 + 5 + 8 + 2 = 23 bytes. A field added, dropped or widened shows up here.
TEST_F(Banks, BinaryFieldWidthsAndKeyOrder) {
    BaseSound base;
    base.file = "f";
    base.panRatio = 0.5f;
    TunedSound tuned;
    tuned.soundRef.kind = SoundRef::kName;
    tuned.soundRef.name = "x";
    struct Case {
        const char* name;
        Sound* sound;
        size_t bytes;
    } cases[] = {
        // 3 bools, 12 floats, 3 x 32-bit integers, one string of 1 byte
        {"BaseSound: delay signed 32-bit", &base, 3 + 12 * 4 + 3 * 4 + 4 + 1},
        // reference (typeswitch "name" + name "x"), two floats, a 16-bit delay
        {"TunedSound: delay 16-bit", &tuned, (4 + 4) + (4 + 1) + 2 * 4 + 2},
    };
    for (const Case& c : cases) {
        WriteBin writer;
        c.sound->reflect(writer);
        EXPECT_EQ(writer.getBytes().size(), c.bytes) << c.name;
    }
    WriteLua writer;
    reflectTop(writer, base, "s");
    const std::string& text = writer.getText();
    const size_t panRatio = text.find("panRatio"), channel = text.find("channel");
    // Fatal, because the searches below compute with this position, which would be meaningless if
    // the key were absent.
    ASSERT_NE(channel, std::string::npos) << text;
    EXPECT_GT(channel, panRatio);
    // Starts 8 characters on, past the 7 letters of the key and the blank after it, and so lands
    // on the key's own equals sign. If another key followed, rfind would find a later one.
    EXPECT_EQ(text.find('=', channel + 8), text.rfind('=')) << "channel is the last key:\n"
                                                            << text;
}

struct BadEntryCase {
    const char* name;
    const char* entry;
    // Null when the row makes no demand on the output.
    const char* message;
};

// A bad entry costs only itself. It stays in the list as null, because the ids go by position:
// were it dropped, "bad" would lead to the second sound and "good" to nothing.
TEST_F(Banks, EntriesWithoutAKnownClassAreNull) {
    const BadEntryCase cases[] = {
        {"no __type__", "{ file = \"x.wav\" }", "The \"__type__\" attribute is missing."},
        {"unknown class", "{ __type__ = \"Kesto::NoSuchSound\" }", nullptr},
    };
    for (const BadEntryCase& c : cases) {
        testing::internal::CaptureStdout();
        auto bank = bankOf(std::string("sound_bank = { id = { \"bad\", \"good\" }, ") + c.entry +
                           ", { __type__ = \"Kesto::BaseSound\", file = \"g.wav\" } }");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(bank->findSound(djb2Hash("bad")), nullptr) << c.name;
        EXPECT_NE(bank->findSound(djb2Hash("good")), nullptr) << c.name;
        EXPECT_EQ(bank->play(djb2Hash("bad")), SoundBank::kNoHandle) << c.name;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        }
        bank->unload();
    }
}

TEST_F(Banks, ShortListsReadAsEmptyIdLimitZeroAndPolicyZero) {
    // Two entries, but only one id, one limit and no policy list at all.
    auto bank = bankOf(R"(sound_bank = { id = { "a" }, limit = { 2 },
        { __type__ = "Test::ScriptedSound" }, { __type__ = "Test::ScriptedSound" } })");
    const SoundRepository& repository = bank->getRepository();
    // The lists are filled up to the number of entries, so each index that is valid for an entry
    // is valid in all of them.
    EXPECT_EQ(repository.ids, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(repository.limits, (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(repository.limitPolicies, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(bank->getMaxCount(djb2Hash("")), SoundBank::kDefaultLimit);
}

// Loops are cut at load by clearing one reference, since a walk along the targets, as in play or
// unload, would otherwise not end. The capture has to surround bankOf because the cuts are logged
// there.
TEST_F(Banks, ReferenceLoopsAreCut) {
    testing::internal::CaptureStdout();
    auto bank = bankOf(R"(sound_bank = { id = { "a", "b", "self", "c" },
        { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "b" } },
        { __type__ = "Kesto::SoundGroup", sounds = { { object = { __type__ = "Kesto::TunedSound",
              soundRef = { typeswitch = "name", name = "a" } } } } },
        { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "self" } },
        { __type__ = "Kesto::TunedSound", soundRef = { typeswitch = "name", name = "a" } } })");
    const std::string out = testing::internal::GetCapturedStdout();
    // a -> b -> (nested) -> a: the reference that closes the loop loses its target; c still leads to a.
    auto* a = entry<TunedSound>(*bank, "a");
    auto* b = entry<SoundGroup>(*bank, "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->soundRef.target, b);
    EXPECT_EQ(static_cast<TunedSound*>(b->sounds[0].target)->soundRef.target, nullptr);
    EXPECT_EQ(entry<TunedSound>(*bank, "self")->soundRef.target, nullptr);
    // This entry leads into a loop without being part of it, so its reference must stay whole.
    EXPECT_EQ(entry<TunedSound>(*bank, "c")->soundRef.target, a);
    size_t lines = 0;
    for (size_t at = out.find("leads back to itself"); at != std::string::npos;
         at = out.find("leads back to itself", at + 1))
        ++lines;
    // One line for each loop, not for each entry that can reach it: one for a and b, one for self.
    EXPECT_EQ(lines, 2u) << out;
    // Walks the references once more after the cuts.
    bank->unload(); // terminates
    // The entry is still read after unload, so unload must leave the definitions themselves alive.
    // The query also has to come to an end at the cut.
    EXPECT_EQ(a->getVolume(), 0.0f);
}

// ---- Loading -------------------------------------------------------------------------------------

TEST_F(Banks, LoadOutcomes) {
    using Refusal = SoundBank::LoadRefusal;
    struct Case {
        const char* name;
        const char* text; // null: no file
        int32_t format;
        // A script that fails or reaches for io or os gives the same refusal as a missing file;
        // only the log text tells them apart. A script that runs but sets no sound_bank is not
        // refused and gives an empty bank.
        Refusal refusal;
        const char* message; // what the log line adds
    } cases[] = {
        {"missing file", nullptr, SoundBank::kFormatLua, Refusal::kNotRead, "cannot be read"},
        {"missing binary", nullptr, SoundBank::kFormatBinary, Refusal::kNotRead, "cannot be read"},
        {"no sound_bank table", "other = 1", SoundBank::kFormatLua, Refusal::kNone, nullptr},
        {"io.open", "local f = io.open('x', 'w') sound_bank = {}", SoundBank::kFormatLua, Refusal::kNotRead, "io"},
        {"os.execute", "os.execute('true') sound_bank = {}", SoundBank::kFormatLua, Refusal::kNotRead, "execute"},
        {"script error", "sound_bank = {", SoundBank::kFormatLua, Refusal::kNotRead, "cannot be read"},
    };
    for (const Case& c : cases) {
        // Removes what the row before wrote; without this, a row that wants no file would load the
        // old one.
        std::filesystem::remove(folder / "bank.lua");
        if (c.text) write("bank.lua", c.text);
        SoundBank bank(64);
        testing::internal::CaptureStdout();
        EXPECT_EQ(bank.loadBank("bank", c.format), c.refusal) << c.name;
        EXPECT_EQ(bank.isLoaded(), c.refusal == Refusal::kNone) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        // Holds for refused and for empty banks alike, and playing on either gives no handle
        // instead of failing.
        EXPECT_TRUE(bank.getRepository().entries.empty()) << c.name;
        EXPECT_EQ(bank.play(djb2Hash("x")), SoundBank::kNoHandle) << c.name;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        }
    }
}

// A format the bank does not know is a caller's bug: debug builds stop on it, optimised builds refuse it.
TEST_F(Banks, AnUnknownFormatIsACallersBug) {
    // A valid file, so that the format is the only possible cause of the refusal.
    write("bank.lua", "sound_bank = {}");
    SoundBank bank(64);
#ifndef NDEBUG
    // The statement runs in a child process, and the pattern is matched against its standard
    // error. The log goes to standard output, so dup2 sends that to standard error first.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            bank.loadBank("bank", 2);
        },
        "sound bank bank: no format 2");
#else
    testing::internal::CaptureStdout();
    EXPECT_EQ(bank.loadBank("bank", 2), SoundBank::LoadRefusal::kUnknownFormat);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no format 2"), std::string::npos);
#endif
    // In debug builds the child alone made the call, so this bank is untouched; in optimised
    // builds it has refused the load.
    EXPECT_FALSE(bank.isLoaded());
}

TEST_F(Banks, SecondLoadDoesNotReadAgain) {
    auto bank = bankOf(R"(sound_bank = { id = { "a" }, { __type__ = "Test::ScriptedSound" } })");
    // With the file gone, a load that went back to disk would fail, so both loads below can
    // succeed only from what is in memory: the first while the bank is loaded, the second after
    // unload.
    std::filesystem::remove(folder / "bank.lua");
    EXPECT_TRUE(bank->load("bank", SoundBank::kFormatLua));
    bank->unload();
    EXPECT_TRUE(bank->load("bank", SoundBank::kFormatLua));
    EXPECT_NE(bank->findSound(djb2Hash("a")), nullptr);
}

TEST_F(Banks, OfTwoIdsWithOneHashTheLaterIsFound) {
    // The hash multiplies by 33 and adds the next character: 65 * 33 + 66 and 66 * 33 + 33 are
    // both 2211, and the start value adds the same to each.
    ASSERT_EQ(djb2Hash("AB"), djb2Hash("B!"));
    auto bank = bankOf(R"(sound_bank = { id = { "AB", "B!" },
        { __type__ = "Test::ScriptedSound", label = "first" }, { __type__ = "Test::ScriptedSound", label = "later" } })");
    auto* found = entry<ScriptedSound>(*bank, "AB");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->label, "later");
}

// Round trip: the Lua bank is written as binary, loaded again and written once more. Equal bytes
// show that nothing was lost, as far as the written fields go.
TEST_F(Banks, BinaryTwinGivesTheSameRepository) {
    auto lua = bankOf(kAllClasses);
    // binaryOf takes a non-const repository, since the same reflection serves reading and writing;
    // here it is only written out.
    const std::vector<uint8_t> bytes = binaryOf(const_cast<SoundRepository&>(lua->getRepository()));
    writeBytes("twin.bin", bytes);
    SoundBank binary(64);
    ASSERT_TRUE(binary.load("twin", SoundBank::kFormatBinary));
    EXPECT_EQ(binaryOf(const_cast<SoundRepository&>(binary.getRepository())), bytes);
    EXPECT_EQ(binary.getRepository().ids, lua->getRepository().ids);
    auto* random = dynamic_cast<RandomizedSound*>(binary.findSound(djb2Hash("random")));
    ASSERT_NE(random, nullptr);
    // References are stored by name, so the binary bank must point to its own entry, not to that
    // of the Lua bank.
    EXPECT_EQ(random->sounds[0].target, binary.findSound(djb2Hash("later")));
    EXPECT_EQ(binary.getMaxCount(djb2Hash("later")), 3u);

    // Cut anywhere inside, or with a string length past the end, the file is refused whole.
    std::vector<uint8_t> longString = bytes;
    longString[4] = 0xff; // the first id's length
    // Half of the file, a piece that ends within the 4-byte length of the first id, and the
    // changed length.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
          std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), longString}) {
        writeBytes("bad.bin", bad);
        SoundBank broken(64);
        testing::internal::CaptureStdout();
        // Distinct from kNotRead, the answer for a file that is missing: here there are bytes, but
        // they do not form a bank.
        EXPECT_EQ(broken.loadBank("bad", SoundBank::kFormatBinary), SoundBank::LoadRefusal::kCorrupt);
        EXPECT_NE(testing::internal::GetCapturedStdout(), "") << "the refusal is logged";
        // Nothing of the part read before the fault may stay behind.
        EXPECT_TRUE(broken.getRepository().entries.empty());
        EXPECT_EQ(broken.play(djb2Hash("base")), SoundBank::kNoHandle);
    }
    lua->unload();
}

// ---- Slots, limits and audibility -----------------------------------------------------------------

const char* const kPolicies = R"(
sound_bank = {
  id = { "refuse", "steal", "steal2", "silent", "many", "short" },
  limit = { 1, 1, 2, 1, 0, 0 },
  limit_policy = { 1, 0, 0, 2, 0, 0 },
  { __type__ = "Test::ScriptedSound", label = "refuse" },
  { __type__ = "Test::ScriptedSound", label = "steal" },
  { __type__ = "Test::ScriptedSound", label = "steal2" },
  { __type__ = "Test::ScriptedSound", label = "silent" },
  { __type__ = "Test::ScriptedSound", label = "many" },
  { __type__ = "Test::ScriptedSound", label = "short", duration = 100 },
}
)";

// A handle holds the slot in its low 16 bits and the slot's generation above them. A reused slot
// gets a new generation, so a handle kept from its former player stops working instead of reaching
// the new one.
TEST_F(Banks, SlotsAndGenerations) {
    auto bank = bankOf(kPolicies);
    const uint32_t many = djb2Hash("many");
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 64; ++i) {
        handles.push_back(bank->createPlayer(many));
        // Slots are handed out from 0 upwards with generation 0, so these handles equal their
        // index. The entry's limit of 16 does not apply to createPlayer, or the bank could not be
        // filled this way.
        EXPECT_EQ(handles.back(), i);
    }
    EXPECT_EQ(bank->createPlayer(many), SoundBank::kNoHandle); // the 65th
    EXPECT_TRUE(bank->stop(handles[5]));
    EXPECT_FALSE(bank->isHandleValid(handles[5]));
    EXPECT_FALSE(bank->stop(handles[5]));
    const uint32_t again = bank->createPlayer(many);
    // Slot 5 is the only free one, now in generation 1: 5 + 65,536 = 65,541.
    EXPECT_EQ(again, 5u | (1u << 16));
    EXPECT_FALSE(bank->isHandleValid(handles[5]));
    EXPECT_EQ(bank->getPlayer(handles[5]), nullptr);
    EXPECT_FALSE(bank->playHandle(handles[5]));
    EXPECT_TRUE(bank->isHandleValid(again));
    EXPECT_FALSE(bank->isHandleValid(SoundBank::kNoHandle));
    EXPECT_EQ(bank->createPlayer(djb2Hash("unknown")), SoundBank::kNoHandle);
    // Stops by id, whatever the generation of the handles.
    bank->stopAll(many);
    EXPECT_FALSE(bank->isHandleValid(again));
    bank->unload();
}

// Limits take effect in update, not in play, and the requests of one frame are handled newest
// first. With a limit of 1 and two plays, policy 1 starts the later and refuses the earlier, while
// policy 0 starts the later and then stops it for the earlier.
TEST_F(Banks, LimitPolicies) {
    std::vector<int> seventeenthValid(17, 1);
    // The 16 plays of the first frame have indices 0 to 15 and start from 15 downwards, so 15 is
    // the oldest when the 17th request needs room.
    seventeenthValid[15] = 0; // the first started of the frame before
    std::vector<std::string> seventeenthLog(16, "many start");
    seventeenthLog.insert(seventeenthLog.end(), {"many stop", "many start"});
    struct Case {
        const char* name;
        const char* id;
        int before;                  // plays updated before the frame
        int inFrame;                 // plays in the frame
        // In the order of the play calls: first those before the frame, then those in it.
        std::vector<int> validAfter; // which of all the handles still hold a player after the frame
        std::vector<std::string> log;
    } cases[] = {
        {"refuse: the later plays", "refuse", 0, 2, {0, 1}, {"refuse start"}},
        {"steal: the earlier plays", "steal", 0, 2, {1, 0}, {"steal start", "steal stop", "steal start"}},
        // The frame before started the newer request first: it is the oldest in the list.
        {"steal: the oldest is stopped", "steal2", 2, 1, {1, 0, 1}, {"steal2 start", "steal2 start", "steal2 stop", "steal2 start"}},
        {"other policy: never sounds", "silent", 0, 1, {0}, {}},
        {"limit 0 allows 16", "many", 15, 1, std::vector<int>(16, 1), std::vector<std::string>(16, "many start")},
        {"limit 0: the 17th stops the oldest", "many", 16, 1, seventeenthValid, seventeenthLog},
    };
    for (const Case& c : cases) {
        // The recording manager belongs to the fixture and lives through all rows, so its log must
        // be emptied for each.
        audio.log.clear();
        auto bank = bankOf(kPolicies);
        const uint32_t id = djb2Hash(c.id);
        std::vector<uint32_t> handles;
        for (int i = 0; i < c.before; ++i) handles.push_back(bank->play(id));
        // Starts the earlier requests in a frame of their own; otherwise they would be handled
        // together with the new ones, after them.
        if (c.before) bank->update(16);
        for (int i = 0; i < c.inFrame; ++i) {
            handles.push_back(bank->play(id));
            // Every request gets a valid handle at first, even one that the coming update will
            // refuse.
            EXPECT_TRUE(bank->isHandleValid(handles.back())) << c.name;
        }
        bank->update(16);
        std::vector<int> valid;
        for (uint32_t h : handles) valid.push_back(bank->isHandleValid(h) ? 1 : 0);
        EXPECT_EQ(valid, c.validAfter) << c.name;
        EXPECT_EQ(audio.log, c.log) << c.name;
        bank->unload();
    }
}

// The sound lasts 100 ms. It plays 50, stays paused for 100 and plays 50 more, which ends it
// exactly. If paused time counted, the handle would already be gone after the second update.
TEST_F(Banks, FinishedPlayersAreReleased) {
    auto bank = bankOf(kPolicies);
    const uint32_t handle = bank->play(djb2Hash("short"));
    bank->update(50);
    EXPECT_TRUE(bank->isHandleValid(handle));
    bank->setPaused(true);
    bank->update(100);
    EXPECT_TRUE(bank->isHandleValid(handle));
    bank->setPaused(false);
    bank->update(50);
    EXPECT_FALSE(bank->isHandleValid(handle));
}

// Model 1 compares the gain with 0.01: at distance 50 it is 1 / 50 = 0.02, at 200 it is 0.005.
// Model 2 compares the distance with the maximum of 1000, tried just inside and just outside.
// Under model 0 even a distant source starts.
TEST_F(Banks, InaudiblePlayersAreNeverStarted) {
    struct Case {
        const char* name;
        int32_t model;
        float x;
        bool started;
    } cases[] = {
        {"model 1, gain 0.02", 1, 50.0f, true},
        {"model 1, gain below 0.01", 1, 200.0f, false},
        {"model 2, inside the maximum distance", 2, 999.0f, true},
        {"model 2, beyond the maximum distance", 2, 1001.0f, false},
        {"model 0: no test", 0, 1e6f, true},
    };
    for (const Case& c : cases) {
        audio.log.clear();
        audio.setDistanceModel(c.model);
        auto bank = bankOf(kPolicies);
        // A control at the starting position: it must survive in every row, so a failed test of
        // the other player does not affect its neighbours.
        const uint32_t atOrigin = bank->play(djb2Hash("many")); // the initial position
        const uint32_t handle = bank->createPlayer(djb2Hash("refuse"));
        // Placed between creating and playing, because the position has to be known when update
        // decides on the start.
        bank->getPlayer(handle)->setSourcePosition(c.x, 0.0f, 0.0f);
        // The request itself is accepted even out of earshot; only update drops it, and it then
        // frees the handle too instead of keeping a silent player.
        EXPECT_TRUE(bank->playHandle(handle)) << c.name;
        bank->update(16);
        EXPECT_EQ(bank->isHandleValid(handle), c.started) << c.name;
        EXPECT_TRUE(bank->isHandleValid(atOrigin)) << c.name;
        const bool logged = std::find(audio.log.begin(), audio.log.end(), "refuse start") != audio.log.end();
        EXPECT_EQ(logged, c.started) << c.name;
        bank->unload();
    }
}

// ---- Shared definitions and the bounds of one request ------------------------------------------------

std::string nameRef(const std::string& id) { return "{ typeswitch = \"name\", name = \"" + id + "\" }"; }
std::string fileRef(const std::string& file) { return "{ typeswitch = \"file\", file = \"" + file + "\" }"; }
// Leaves typeswitch out, as a reference without one reads as an object.
std::string objectRef(const std::string& definition) { return "{ object = " + definition + " }"; }
std::string group(const std::vector<std::string>& refs) {
    std::string text = "{ __type__ = \"Kesto::SoundGroup\", sounds = {";
    // Leaves a comma after the last reference, which Lua tables allow.
    for (const std::string& ref : refs) text += " " + ref + ",";
    return text + " } }";
}
std::string tuned(const std::string& ref) { return "{ __type__ = \"Kesto::TunedSound\", soundRef = " + ref + " }"; }
std::string base(const std::string& file) { return "{ __type__ = \"Kesto::BaseSound\", file = \"" + file + "\" }"; }

// The text of a bank of the given ids and entries.
std::string bankText(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string ids, list;
    // The id and the entry are added in the same pass, since the bank matches them by position.
    for (const auto& [id, entry] : entries) {
        ids += "\"" + id + "\", ";
        list += entry + ",\n";
    }
    return "sound_bank = { id = { " + ids + "},\n" + list + "}\n";
}

// Entry i names entry i + 1 twice; the last one is a sound file: 2^(n-1) paths to it.
std::string doublingGroups(int n) {
    // For n = 3, s0 names s1 twice and s1 names the file s2 twice, which gives 4 paths. The text
    // grows by one line per entry while the paths double.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i + 1 < n; ++i) {
        const std::string next = "s" + std::to_string(i + 1);
        entries.emplace_back("s" + std::to_string(i), group({nameRef(next), nameRef(next)}));
    }
    entries.emplace_back("s" + std::to_string(n - 1), base("sfx/leaf.wav"));
    return bankText(entries);
}

// Entry i is a tuned sound of entry i + 1 (with a sound file beside it in a group when asked);
// the last one is a sound file.
std::string chain(int n, bool fileAtEveryLevel) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Stops one short of n, because the last entry names no successor; n entries thus make a chain
    // n deep.
    for (int i = 0; i + 1 < n; ++i) {
        const std::string next = nameRef("s" + std::to_string(i + 1));
        entries.emplace_back("s" + std::to_string(i),
                             fileAtEveryLevel ? group({next, fileRef("sfx/side.wav")}) : tuned(next));
    }
    entries.emplace_back("s" + std::to_string(n - 1), base("sfx/leaf.wav"));
    return bankText(entries);
}

// One group of n sound files, named count times by the first entry.
std::string sharedFiles(int n, int count) {
    // Playing s0 would take 1 + count * (1 + n) players: with 64 files named 5 times, 1 + 5 * 65 =
    // 326.
    return bankText({{"s0", group(std::vector<std::string>(static_cast<size_t>(count), nameRef("files")))},
                     {"files", group(std::vector<std::string>(static_cast<size_t>(n), fileRef("sfx/f.wav")))}});
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Moves on by one character, so overlapping matches count as well.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Small texts that would unfold into huge or endless players. Each must load, refuse to play with
// no handle, log once at most and leave no player behind; loops are dealt with at load, sheer size
// at play.
TEST_F(Banks, HostileBanksPlayNothingAndSayOnce) {
    const int maxPlayers = static_cast<int>(PlayerBuild::kMaxPlayers);
    const int maxDepth = static_cast<int>(PlayerBuild::kMaxDepth);
    struct Case {
        const char* name;
        std::string text;    // "s0" is played
        int bounded;         // lines naming the bounds, at play
        int cut;             // lines of loops cut, at load
        // An upper bound on the work done before giving up. It shows that building stops at the
        // bound, not that the size is checked after everything has been made.
        int platformPlayers; // at most this many made on the way
    } cases[] = {
        {"24 doubling groups", doublingGroups(24), 1, 0, maxPlayers},
        {"12 doubling groups: 2048 paths within the depth", doublingGroups(12), 1, 0, maxPlayers},
        {"a group of 64 files named 5 times", sharedFiles(64, 5), 1, 0, maxPlayers},
        {"40000 tuned sounds in a chain", chain(40000, false), 1, 0, maxDepth},
        {"1000 groups in a chain, a file at every level", chain(1000, true), 1, 0, maxDepth},
        {"a tuned sound of itself", bankText({{"s0", tuned(nameRef("s0"))}}), 0, 1, 0},
        {"two tuned sounds of each other",
         bankText({{"s0", tuned(nameRef("s1"))}, {"s1", tuned(nameRef("s0"))}}), 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the platform players made since this point, including those already destroyed, so
        // it starts anew for each row.
        audio.registered = 0;
        testing::internal::CaptureStdout();
        auto bank = bankOf(c.text);
        const std::string loading = testing::internal::GetCapturedStdout();
        // A second capture, to keep the lines logged at load apart from those logged at play.
        testing::internal::CaptureStdout();
        const uint32_t handle = bank->play(djb2Hash("s0"));
        const std::string playing = testing::internal::GetCapturedStdout();
        EXPECT_EQ(handle, SoundBank::kNoHandle);
        // One line per request, however many of its paths go over the bound; the line names the id
        // that was asked for.
        EXPECT_EQ(occurrences(playing, "needs more than"), static_cast<size_t>(c.bounded)) << playing;
        EXPECT_EQ(occurrences(playing, "\"s0\""), static_cast<size_t>(c.bounded)) << playing;
        EXPECT_EQ(occurrences(loading, "leads back to itself"), static_cast<size_t>(c.cut)) << loading;
        EXPECT_LE(audio.registered, c.platformPlayers);
        EXPECT_EQ(audio.getPlayerCount(), 0) << "every player made on the way is gone";
        // An update would start anything still waiting, and that would show in the log.
        bank->update(16);
        EXPECT_TRUE(audio.log.empty()) << "nothing was queued";
        bank->unload();
    }
}

// The bounds are inclusive: a request that meets them exactly plays, and one more level or player
// refuses it whole. A group of n files named once takes 2 + n players, hence the maximum less 2
// for the last size that fits.
TEST_F(Banks, RequestsUpToTheBoundsPlay) {
    const int maxPlayers = static_cast<int>(PlayerBuild::kMaxPlayers);
    const int maxDepth = static_cast<int>(PlayerBuild::kMaxDepth);
    struct Case {
        const char* name;
        std::string text;
        bool plays;
    } cases[] = {
        // A chain of n entries makes n players, one inside the other.
        {"as deep as the bound", chain(maxDepth, false), true},
        {"one level deeper", chain(maxDepth + 1, false), false},
        // The first group, the shared one and its files.
        {"as many players as the bound", sharedFiles(maxPlayers - 2, 1), true},
        {"one player more", sharedFiles(maxPlayers - 1, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.log.clear();
        auto bank = bankOf(c.text);
        testing::internal::CaptureStdout();
        const uint32_t handle = bank->play(djb2Hash("s0"));
        const std::string playing = testing::internal::GetCapturedStdout();
        EXPECT_EQ(bank->isHandleValid(handle), c.plays);
        EXPECT_EQ(occurrences(playing, "needs more than"), c.plays ? 0u : 1u) << playing;
        bank->update(16);
        // A refused request starts none of its sounds, not even those that would have fitted.
        EXPECT_EQ(audio.log.empty(), !c.plays);
        bank->unload();
    }
}

// A definition reached by several paths gets a player on each of them but is loaded and unloaded
// once. The starts add up through the groups: pair gives 2, quad twice that, and deep 4 + 2 = 6.
TEST_F(Banks, SharedDefinitionsPlayOnEveryPathAndLoadOnce) {
    audio.durations["sfx/leaf.wav"] = 100;
    audio.durations["sfx/hit.wav"] = 100;
    auto bank = bankOf(bankText({
        {"quad", group({nameRef("pair"), nameRef("pair")})},
        {"pair", group({nameRef("hit"), objectRef(tuned(nameRef("hit")))})},
        {"hit", base("sfx/hit.wav")},
        {"twice", group({nameRef("hit"), nameRef("hit")})},
        {"deep", group({nameRef("quad"), nameRef("twice")})},
    }));
    // Kept as a pointer to read the counters at the end; the bank object is still alive then,
    // though unloaded.
    auto* hit = static_cast<RecordingSound*>(entry<BaseSound>(*bank, "hit")->getSound());
    EXPECT_EQ(hit->loads, 1); // five entries lead to it
    struct Case {
        const char* id;
        size_t starts;
    } cases[] = {{"hit", 1}, {"twice", 2}, {"pair", 2}, {"quad", 4}, {"deep", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        audio.log.clear();
        const uint32_t handle = bank->play(djb2Hash(c.id));
        ASSERT_TRUE(bank->isHandleValid(handle));
        bank->update(16);
        // The nested tuned sound logs under the same file, so all lines are equal and only their
        // number differs between rows.
        EXPECT_EQ(audio.log, std::vector<std::string>(c.starts, "sfx/hit.wav start"));
        bank->update(100); // every path's player ends: the slot is freed
        EXPECT_FALSE(bank->isHandleValid(handle));
    }
    // Six paths lead from deep to this sound, yet its volume must come out as 0.5: the value is
    // set, not multiplied once for each path.
    entry<SoundGroup>(*bank, "deep")->setVolume(0.5f);
    EXPECT_FLOAT_EQ(hit->volume, 0.5f);
    bank->unload();
    EXPECT_EQ(hit->unloads, 1);
}

} // namespace
