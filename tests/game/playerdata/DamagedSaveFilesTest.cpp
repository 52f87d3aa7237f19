/*
 * Puts damaged copies of the save records into in-memory stores and checks what a read makes of
 * them: the status, the record afterwards, the log, and the copy set aside. Each record kind is
 * described by two functions, one that makes an intact text and one that reads a copy into a
 * record with another marker value, so a single test can run every kind of damage over every kind
 * of record. The last tests go through the whole save game and check that damaged or unreadable
 * files are not lost when it saves again. Names refused by an earlier read are shared state, so
 * the fixtures clear them around each test.
 */
#include "game/playerdata/SaveGame.h"

#include "support/MemorySaveStores.h"
#include "support/SaveRecordText.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using KestoTest::textOf;

using KestoTest::MemorySaveStores;

constexpr int32_t kStored = 7;   // the marker value the intact copy holds
constexpr int32_t kPrevious = 3; // the marker value of the record before the read

// One record kind of the save files: its file, whether it has a cloud copy, the intact text of a
// record holding the marker, and a read of one copy into a record holding the previous marker.
struct RecordKind {
    const char* file;
    // False keeps the test from trying a cloud read for this kind.
    bool cloud;
    std::function<std::string(int32_t version)> intact;
    // The status of the read and the record's marker and version afterwards.
    std::function<SaveCopies::Status(bool fromCloud, int32_t& marker, int32_t& version)> read;
};

// Describes a record whose marker and version are direct members, reached through member pointers.
// The functions it returns outlive this call, so they capture by value; the file name is captured
// as a pointer and has to be a string literal or something that lives as long.
template <class Record>
RecordKind kindOf(const char* file, bool cloud, int32_t Record::*marker, int32_t Record::*version) {
    return RecordKind{file, cloud,
                      [=](int32_t v) {
                          Record r;
                          r.*marker = kStored;
                          r.*version = v;
                          return textOf(r);
                      },
                      [=](bool fromCloud, int32_t& m, int32_t& v) {
                          Record r;
                          // A value other than the stored one, so a refused read, which must leave
                          // the record alone, can be told from a successful one.
                          r.*marker = kPrevious;
                          const SaveCopies::Status status = fromCloud ? SaveCopies::readPlayersData(file, SaveCopies::rootReader(r))
                                                                      : SaveCopies::readLocal(file, SaveCopies::rootReader(r));
                          m = r.*marker;
                          v = r.*version;
                          return status;
                      }};
}

// The battle setup keeps its marker and version inside its rules, and a pointer to a member of the
// setup cannot name a member of a nested object, so this kind is written out by hand. The marker 7
// is a duration index beyond most preset counts; it works because reading does not bring that
// index into range.
RecordKind setupKind(const char* file) {
    return RecordKind{file, true,
                      [](int32_t v) {
                          BattleGameSetup r;
                          r.rules.gameDurationTimer = kStored;
                          r.rules.version = v;
                          return textOf(r);
                      },
                      [=](bool fromCloud, int32_t& m, int32_t& v) {
                          BattleGameSetup r;
                          r.rules.gameDurationTimer = kPrevious;
                          const SaveCopies::Status status = fromCloud ? SaveCopies::readPlayersData(file, SaveCopies::rootReader(r))
                                                                      : SaveCopies::readLocal(file, SaveCopies::rootReader(r));
                          m = r.rules.gameDurationTimer;
                          v = r.rules.version;
                          return status;
                      }};
}

std::vector<RecordKind> recordKinds() {
    return {kindOf<SaveProgressionData>("saveData.xml", true, &SaveProgressionData::m_numberOpponentsEaten,
                                        &SaveProgressionData::m_version),
            kindOf<SaveSettings>("saveSettings.xml", false, &SaveSettings::m_language, &SaveSettings::m_version),
            kindOf<SaveExtra>("saveExtra.xml", true, &SaveExtra::m_lastSaveSlotUsedBeforeACrash, &SaveExtra::m_version),
            setupKind("QuickPlayBattleSetup.xml"), setupKind("OnlineBattleSetup.xml")};
}

std::string randomBytes() {
    std::string bytes;
    // A fixed start gives the same 200 bytes in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The high bit is set in each byte, so the text can hold neither a zero byte nor an
        // opening angle bracket and never looks like the start of a document.
        bytes.push_back(static_cast<char>(0x80 | (seed >> 16)));
    }
    return bytes;
}

struct DamageCase {
    const char* name;
    // The copy's bytes, made from the intact text (which ends with its zero byte). Null: the
    // copy exists but the store cannot give it.
    std::function<std::string(const std::string& intact)> bytes;
    bool read;
    int32_t version; // the version the intact text holds
    // Whether the bytes must be kept under another name. This is not simply the opposite of being
    // read: an empty copy and one the store cannot give are refused, but leave nothing to keep.
    bool setAside;
    const char* logged; // part of the logged reason; null: nothing logged
    // An empty cloud value is no value: the players-data store keeps nothing of length 0.
    bool inCloud = true;
};

class DamagedSaveFiles : public testing::TestWithParam<DamageCase> {
protected:
    // Refused names outlive a single read, so a name left by an earlier test could change what
    // happens to the same file here.
    void SetUp() override { SaveCopies::clearRefusedNames(); }
    void TearDown() override { SaveCopies::clearRefusedNames(); }
};

TEST_P(DamagedSaveFiles, AreRefusedLoggedAndSetAsideOrReadUpToTheirZero) {
    const DamageCase& c = GetParam();
    for (const RecordKind& kind : recordKinds()) {
        for (bool fromCloud : {false, true}) {
            if (fromCloud && (!kind.cloud || !c.inCloud)) continue;
            SCOPED_TRACE(std::string(kind.file) + (fromCloud ? " (cloud)" : " (local)"));
            // New stores for each record and copy, so the count of files set aside below starts
            // from none.
            MemorySaveStores stores;
            const std::string bytes = c.bytes ? c.bytes(kind.intact(c.version)) : std::string();
            if (!c.bytes) {
                // A cloud copy is made unreadable by taking the whole store offline, a local one
                // by marking just its file.
                if (fromCloud) stores.cloud.offline = true;
                else stores.local.unreadable.insert(kind.file);
            } else if (fromCloud) {
                stores.cloud.values[kind.file] = bytes;
            } else {
                stores.local.files[kind.file] = bytes;
            }
            testing::internal::CaptureStdout();
            int32_t marker = 0, version = 0;
            const SaveCopies::Status status = kind.read(fromCloud, marker, version);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(SaveCopies::wasRead(status), c.read);
            // Tells whether the record was filled or left alone: 7 after a read, 3 after a
            // refusal.
            EXPECT_EQ(marker, c.read ? kStored : kPrevious);
            if (c.read) {
                EXPECT_EQ(version, c.version);
            }
            // Damaged cloud bytes are set aside in the local store too; only the prefix tells
            // which copy they came from.
            const std::string prefix = std::string(kind.file) + (fromCloud ? ".cloud-corrupt-" : ".corrupt-");
            const std::set<std::string> aside = stores.local.namesStartingWith(prefix);
            // Has to stop the test on a mismatch, because the first element of the set is used
            // right after.
            ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u) << out;
            if (c.setAside) {
                // The bytes are kept exactly as they were, with or without a closing zero byte.
                EXPECT_EQ(stores.local.files[*aside.begin()], bytes);
            }
            if (c.logged) {
                EXPECT_NE(out.find(kind.file), std::string::npos) << out;
                EXPECT_NE(out.find(c.logged), std::string::npos) << out;
            } else {
                EXPECT_EQ(out, "");
            }
        }
    }
}

// The zero byte marks the end of a text. Without it the text is still read, but logged; anything
// after it is ignored in silence, so the older tail with version 1 does not affect the version 9
// in front. An older version is no damage either: version 8 is read and stays 8 in the record.
INSTANTIATE_TEST_SUITE_P(
    Copies, DamagedSaveFiles,
    testing::Values(
        DamageCase{"CutMidTag", [](const std::string& t) { return t.substr(0, t.size() / 2); }, false, 9, true,
                   "not a readable XML document"},
        DamageCase{"RandomBytes", [](const std::string&) { return randomBytes(); }, false, 9, true, "not a readable XML document"},
        // Tens of thousands of unclosed elements inside the save limit: too deep for the parser.
        DamageCase{"DeeplyNested",
                   [](const std::string&) {
                       std::string text = "<data>";
                       // Adds 129000 bytes of three-letter tags, each one level deeper, against a
                       // limit of 128 levels.
                       for (int i = 0; i < 43000; ++i) text += "<a>";
                       // The zero byte is added through a counted string, since a literal would
                       // end at it and add nothing.
                       return text + std::string(1, '\0');
                   },
                   false, 9, true, "nests elements deeper than 128 levels"},
        DamageCase{"Empty", [](const std::string&) { return std::string(); }, false, 9, false, "empty", false},
        DamageCase{"NoZeroByte", [](const std::string& t) { return t.substr(0, t.size() - 1); }, true, 9, false, "no zero byte"},
        DamageCase{"StaleTailAfterTheZero",
                   [](const std::string& t) { return t + "<data m_version=\"1\" firstTo=\"2\" /> and more of an older text"; },
                   true, 9, false, nullptr},
        DamageCase{"AnotherRoot",
                   [](const std::string& t) {
                       std::string other = t;
                       other.replace(other.find("<data"), 5, "<other");
                       const size_t close = other.rfind("</data>");
                       // Renames the closing tag as well, so the document stays well formed and
                       // only its root is wrong. A root without children may be written as a
                       // single tag, and then there is no closing one to rename.
                       if (close != std::string::npos) other.replace(close, 7, "</other>");
                       return other;
                   },
                   false, 9, true, "the root is \"other\""},
        DamageCase{"VersionEight", [](const std::string& t) { return t; }, true, 8, false, nullptr},
        DamageCase{"ACopyThatCannotBeRead", nullptr, false, 9, false, "cannot be"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

class DamagedProgression : public testing::Test {
protected:
    void SetUp() override { SaveCopies::clearRefusedNames(); }
    void TearDown() override { SaveCopies::clearRefusedNames(); }
    // Declared before the save game, so the stores are built first and destroyed last.
    MemorySaveStores stores;
    SaveGame save;
};

TEST_F(DamagedProgression, TheOtherCopyIsStillUsedAndTheDamagedBytesOutliveTheNextSave) {
    // Breaks off inside the root tag, after an attribute that could still be picked out. The 12
    // expected later shows that nothing is taken from a damaged text.
    const std::string damaged = "<data m_numberOpponentsEaten=\"40\" m_has";
    stores.local.files["saveData.xml"] = damaged;
    SaveProgressionData cloud;
    cloud.m_numberOpponentsEaten = 12;
    stores.cloud.values["saveData.xml"] = textOf(cloud);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(save.loadProgression());
    save.saveProgressionData(false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(save.getProgression().m_numberOpponentsEaten, 12);
    const std::set<std::string> aside = stores.local.namesStartingWith("saveData.xml.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(stores.local.files[*aside.begin()], damaged);
    EXPECT_NE(stores.local.files["saveData.xml"], damaged); // replaced only once kept aside
}

TEST_F(DamagedProgression, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
    const std::string damaged = "\x01\x02 not a save";
    stores.local.files["saveData.xml"] = damaged;
    // Only the load runs with failing saves. They work again before the save, so what keeps the
    // damaged file in place is the refusal to write it and not the store.
    stores.local.failAllSaves = true; // the set-aside copy cannot be made
    testing::internal::CaptureStdout();
    save.loadProgression();
    stores.local.failAllSaves = false;
    save.saveProgressionData(true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stores.local.files["saveData.xml"], damaged);
    EXPECT_NE(out.find("saveData.xml: the damaged file could not be set aside"), std::string::npos) << out;
    EXPECT_TRUE(stores.cloud.values.count("saveData.xml")); // the other copy is still written
}

TEST_F(DamagedProgression, AFileThatCannotBeReadIsNotReplaced) {
    stores.local.unreadable.insert("saveData.xml");
    testing::internal::CaptureStdout();
    save.loadProgression();
    save.saveProgressionData(true);
    const std::string out = testing::internal::GetCapturedStdout();
    // No write of this file may even be attempted: its content is unknown, and it could be a good
    // save.
    EXPECT_EQ(stores.local.saves.count("saveData.xml"), 0u);
    EXPECT_NE(out.find("saveData.xml: not written"), std::string::npos) << out;
    EXPECT_TRUE(stores.cloud.values.count("saveData.xml"));
}

} // namespace
