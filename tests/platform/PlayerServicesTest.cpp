/*
 * Exercises sign-in, the cloud value store, leaderboards, settings and a few screen states against
 * a temporary documents folder made for each fixture test. The fixture builds a manager on that
 * folder and attaches two recorders. Sign-in and leaderboard requests are only queued and get
 * their answer in a later update, so a test asks, runs a frame and then looks. Destroying a
 * manager and making another on the same folder plays a restart. Tests that damage a stored value
 * or a score file build its path from the signed-in id, so they sign in first.
 */
#include "engine/reflection/ReflectionFiles.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "platform/LocalPlayerIdentity.h"
#include "platform/GameKitPlayerManager.h"
#include "platform/LocalPlayerAccount.h"
#include "platform/PlayerServicesSettings.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Kesto::GameCenterPlayersDataMgr;
using Kesto::GameKitPlayerManager;
using Kesto::LocalPlayerAccount;

// The leaderboard files use these names as keys, and the file texts and log lines expected below
// spell them out again, so a change here has to be made there too.
constexpr const char* kWeekly = "grp.WeeklyBattleArena";
constexpr const char* kAllTime = "grp.AllTimeBattleArena";

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An output stream does not create folders, so the parents are made first. Existing content is
// replaced, and the temporary stream closes at the end of its statement, so the text is in the
// file on return.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Copies the fields during the call, so a test checks the player as it was at that moment. A
// sign-in that ends without a player is recorded too, with connected false.
struct ConnectionRecord : Kesto::PlayersConnectionListener {
    struct Seen {
        bool connected;
        std::string name, deviceModel;
    };
    std::vector<Seen> seen;
    void onPlayerConnected(Kesto::Player* player) override {
        seen.push_back({player->connected, player->name, player->deviceModel});
    }
};

// Counts change notices, so a test can tell one from none or two; data-ready calls are dropped.
struct DataRecord : Kesto::PlayersDataListener {
    int changes = 0;
    void onDataReady(const char*) override {}
    void onPlayerChanged() override { ++changes; }
};

// The recorders are members and the managers are locals of the test bodies, so the recorders
// outlive each manager that was given their addresses.
class PlayerServices : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gulper-players-XXXXXX";
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // an empty dir.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code error;
        // Entries cannot be removed from a folder without owner rights, so these are added back
        // first. The error code overloads keep the cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(dir, error);
    }
    // Gives a manager that is set up but not signed in. The recorders are attached before any
    // sign-in can be answered, so the first connection notice is not missed.
    std::unique_ptr<GameCenterPlayersDataMgr> makeManager() {
        auto mgr = std::make_unique<GameCenterPlayersDataMgr>();
        mgr->setDocumentsFolder(dir.string());
        mgr->init();
        mgr->addConnectionListener(&connections);
        mgr->addDataListener(&data);
        return mgr;
    }
    // Signs a new manager in and runs the answering frame.
    std::unique_ptr<GameCenterPlayersDataMgr> signedIn() {
        auto mgr = makeManager();
        mgr->authenticate();
        mgr->update(16);
        return mgr;
    }
    fs::path accountFile() const { return dir / LocalPlayerAccount::kFileName; }

    fs::path dir;
    ConnectionRecord connections;
    DataRecord data;
};

TEST_F(PlayerServices, SignInAnswersOnALaterFrameAndTheNewIdIsKept) {
    auto mgr = makeManager();
    EXPECT_EQ(mgr->getLocalPlayer()->name, "NO NAME");
    mgr->authenticate();
    // authenticate alone changes nothing that can be seen: no notice, no available service, no
    // account file. All three come with the update below.
    EXPECT_TRUE(connections.seen.empty());
    EXPECT_FALSE(mgr->isServiceAvailable());
    EXPECT_FALSE(fs::exists(accountFile()));
    mgr->update(16);
    ASSERT_EQ(connections.seen.size(), 1u);
    EXPECT_TRUE(connections.seen[0].connected);
    EXPECT_FALSE(connections.seen[0].deviceModel.empty());
    EXPECT_TRUE(mgr->isServiceAvailable());
    const std::string id = mgr->getLocalPlayer()->playerId;
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(connections.seen[0].name, mgr->getLocalPlayer()->name);
    EXPECT_NE(readFile(accountFile()).find("playerId=" + id), std::string::npos);

    mgr.reset();
    // The first manager is gone by now, so an equal id shows that it was taken from the folder and
    // not drawn again.
    auto restarted = signedIn();
    EXPECT_EQ(restarted->getLocalPlayer()->playerId, id);
}

TEST_F(PlayerServices, TheMatchLayerTakesTheSignedInAccountAndOtherwiseAnIdOfItsOwn) {
    Kesto::AccountPlayerIdentity identity;
    auto mgr = makeManager();
    // Without a signed-in account the identity gives an id of its own that starts with "P:", and
    // it gives the same one on each call.
    const Kesto::MatchPlayer before = identity.getLocalPlayer(); // not signed in yet
    EXPECT_EQ(before.playerId.rfind("P:", 0), 0u);
    EXPECT_EQ(identity.getLocalPlayer(), before);
    mgr->authenticate();
    mgr->update(16);
    const Kesto::MatchPlayer account = identity.getLocalPlayer();
    EXPECT_EQ(account.playerId, mgr->getLocalPlayer()->playerId);
    EXPECT_EQ(account.alias, mgr->getLocalPlayer()->name);
    mgr.reset();
    // With the manager gone, the identity falls back to the very id it gave before sign-in. It
    // therefore has to keep that id while the account is in use, or a player would change identity
    // between calls.
    EXPECT_EQ(identity.getLocalPlayer(), before);
}

TEST_F(PlayerServices, SignInClearsTheLeaderboardRequests) {
    auto mgr = makeManager();
    mgr->requestLeaderboardScores(kWeekly); // not signed in yet: starts authentication
    mgr->update(16);
    ASSERT_EQ(connections.seen.size(), 1u);
    // The update that answers the sign-in also drops the request that started it. The board then
    // answers -1, as one never fetched does, so a caller has to ask again after signing in.
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kWeekly), -1);
}

TEST_F(PlayerServices, AnAccountMarkedSignedOutIsPlayerAndListenersAreStillTold) {
    writeFile(accountFile(), "alias=Someone\nplayerId=abc123\nauthenticated=0\nunderage=0\nrestricted=1\n");
    auto mgr = makeManager();
    mgr->authenticate();
    testing::internal::CaptureStdout();
    mgr->update(16);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("No user authenticated, disabling GameCenter!"),
              std::string::npos);
    ASSERT_EQ(connections.seen.size(), 1u);
    EXPECT_FALSE(connections.seen[0].connected);
    // The alias in the file is passed over: a signed-out account is shown under the fixed name.
    EXPECT_EQ(connections.seen[0].name, "Player");
    // The service counts as available although nobody is signed in, so isServiceAvailable alone
    // does not tell that there is a player.
    EXPECT_TRUE(mgr->isServiceAvailable());
}

struct CorruptCase {
    const char* name;
    const char* text;
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class CorruptAccount : public PlayerServices, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptAccount, IsReportedLeftAsItIsAndTheGameRunsSignedOut) {
    const std::string text = GetParam().text;
    writeFile(accountFile(), text);
    auto mgr = makeManager();
    mgr->authenticate();
    testing::internal::CaptureStdout();
    mgr->update(16);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("is unusable"), std::string::npos) << log;
    ASSERT_EQ(connections.seen.size(), 1u);
    EXPECT_FALSE(connections.seen[0].connected);
    // The damaged file must stay byte for byte as it was, neither repaired nor replaced by a new
    // account, so its content is not lost.
    EXPECT_EQ(readFile(accountFile()), text);
    const uint8_t byte = 1;
    // With nobody signed in the write is refused before the store folder is even made.
    EXPECT_FALSE(mgr->writeCloudData("saveData.xml", &byte, 1));
    EXPECT_FALSE(fs::exists(dir / GameKitPlayerManager::kCloudFolder));
}

// The id becomes a folder name in the store and a file name among the leaderboards, which is why
// one with path parts is unusable. The bytes 0xFF and 0xFE never occur in UTF-8, so that alias is
// not text.
INSTANTIATE_TEST_SUITE_P(
    PlayerServices, CorruptAccount,
    testing::Values(CorruptCase{"NoEquals", "alias=A\nplayerId=abc\nrubbish\n"},
                    CorruptCase{"UnknownKey", "alias=A\nplayerId=abc\ncolour=red\n"},
                    CorruptCase{"BadFlag", "alias=A\nplayerId=abc\nauthenticated=yes\n"},
                    CorruptCase{"MissingId", "alias=A\nauthenticated=1\n"},
                    CorruptCase{"IdLeavesItsFolder", "alias=A\nplayerId=../../etc\n"},
                    CorruptCase{"TwiceTheSameKey", "playerId=abc\nplayerId=def\n"},
                    CorruptCase{"NotText", "alias=\xff\xfe\nplayerId=abc\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AliasCase {
    const char* name;
    std::string alias;
    std::string clean;
};

class AliasCleaning : public testing::TestWithParam<AliasCase> {};

TEST_P(AliasCleaning, CutsAndDropsControlCharacters) {
    EXPECT_EQ(LocalPlayerAccount::cleanAlias(GetParam().alias), GetParam().clean);
}

// The count constructor of std::string repeats a single byte only, while the accented letter used
// below takes two, so whole pieces are appended. A count of zero gives an empty string.
std::string repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The limit counts bytes, not characters. 200 letters are cut to 126, and 70 two-byte letters, 140
// bytes, are cut to 63, again 126 bytes. Tab, 0x01 and 0x7F are dropped without a replacement.
INSTANTIATE_TEST_SUITE_P(PlayerServices, AliasCleaning,
                         testing::Values(AliasCase{"Plain", "Gulp", "Gulp"},
                                         AliasCase{"ControlCharacters", "Gu\tl\x01p\x7f", "Gulp"},
                                         AliasCase{"TooLong", std::string(200, 'a'), std::string(126, 'a')},
                                         AliasCase{"CutAtACharacter", repeat("\xc3\xa9", 70), repeat("\xc3\xa9", 63)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerServices, TheStoreGivesBackTheBytesAlsoAfterARestart) {
    auto mgr = signedIn();
    // The newline and the control bytes show that a value is kept as plain bytes and not as lines
    // of text.
    const std::string value = "<save>\n\x01\x02 bytes</save>";
    ASSERT_TRUE(mgr->writeCloudData("saveData.xml", reinterpret_cast<const uint8_t*>(value.data()),
                                    static_cast<uint32_t>(value.size())));
    // The buffer handed out by readCloudData belongs to the caller and is released with free, so
    // the bytes are copied into a string first.
    auto readBack = [](GameCenterPlayersDataMgr& m) {
        uint8_t* data = nullptr;
        uint32_t length = 0;
        EXPECT_TRUE(m.readCloudData("saveData.xml", &data, &length));
        std::string bytes(reinterpret_cast<char*>(data), length);
        std::free(data);
        return bytes;
    };
    EXPECT_EQ(readBack(*mgr), value);
    // Length 0 answers false and changes nothing.
    EXPECT_FALSE(mgr->writeCloudData("saveData.xml", reinterpret_cast<const uint8_t*>("x"), 0));
    EXPECT_EQ(readBack(*mgr), value);

    mgr.reset();
    // This manager is never signed in, yet the read has to succeed: a stored value can be read
    // before authenticate has been called.
    auto restarted = makeManager();
    EXPECT_EQ(readBack(*restarted), value);
}

TEST_F(PlayerServices, AKeyNeverWrittenReadsNothing) {
    auto mgr = signedIn();
    uint8_t sentinel = 7;
    // Both outputs start with values that are not empty, so the checks prove that a missing key
    // really sets them to null and 0. An unusable store also answers false but leaves them alone,
    // and that is how a caller tells the two apart.
    uint8_t* data = &sentinel;
    uint32_t length = 99;
    EXPECT_FALSE(mgr->readCloudData("saveExtra.xml", &data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(PlayerServices, AnUnusableStoreFolderLeavesTheOutputsAlone) {
    auto mgr = signedIn();
    const fs::path store = dir / GameKitPlayerManager::kCloudFolder / mgr->getLocalPlayer()->playerId;
    // A plain file takes the place of the player's store folder, so nothing can be read or written
    // below it.
    fs::remove_all(store);
    writeFile(store, "not a folder");
    uint8_t sentinel = 7;
    uint8_t* data = &sentinel;
    uint32_t length = 99;
    EXPECT_FALSE(mgr->readCloudData("saveData.xml", &data, &length));
    EXPECT_EQ(data, &sentinel);
    EXPECT_EQ(length, 99u);
    EXPECT_FALSE(mgr->writeCloudData("saveData.xml", &sentinel, 1));
}

struct KeyCase {
    const char* name;
    const char* key;
};

class RefusedKeys : public PlayerServices, public testing::WithParamInterface<KeyCase> {};

TEST_P(RefusedKeys, AreRefusedWithALogLine) {
    auto mgr = signedIn();
    const uint8_t byte = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mgr->writeCloudData(GetParam().key, &byte, 1));
    uint8_t* data = nullptr;
    // The 5 has to survive: a refused key is answered like a store that cannot be used, not like a
    // value that was never written, which would set the length to 0.
    uint32_t length = 5;
    EXPECT_FALSE(mgr->readCloudData(GetParam().key, &data, &length));
    EXPECT_EQ(length, 5u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Refused the cloud key"), std::string::npos);
    const fs::path cloud = dir / GameKitPlayerManager::kCloudFolder;
    size_t files = 0;
    // The walk covers the whole documents folder and not just the store, because a key such as
    // "../../account" would put its file outside the store. Only the account file written at
    // sign-in may be there.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path() != accountFile()) ++files;
    EXPECT_EQ(files, 0u) << cloud;
}

// The rule is wider than path separators: "a..b" names no parent folder and is still refused, and
// so is a name that starts with a dot.
INSTANTIATE_TEST_SUITE_P(PlayerServices, RefusedKeys,
                         testing::Values(KeyCase{"Empty", ""}, KeyCase{"Slash", "a/b"}, KeyCase{"Backslash", "a\\b"},
                                         KeyCase{"Parent", ".."}, KeyCase{"DotsInside", "a..b"},
                                         KeyCase{"ParentPath", "../../account"}, KeyCase{"Control", "save\nx"},
                                         KeyCase{"LeadingDot", ".hidden"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer killed at any moment leaves one whole value: the old one or the new one.
TEST_F(PlayerServices, AWriterKilledMidWayLeavesAWholeValue) {
    auto mgr = signedIn();
    // Both values have the same length and each repeats one letter, so a cut value shows in its
    // length and a mixed one in its letters. At 256 KiB, a write also lasts longer and is easier
    // to hit midway.
    const std::string older(256 * 1024, 'A');
    const std::string newer(256 * 1024, 'B');
    ASSERT_TRUE(mgr->writeCloudData("saveData.xml", reinterpret_cast<const uint8_t*>(older.data()), older.size()));
    for (int round = 0; round < 4; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes until it is killed. It must not leave this loop, or it would go on
            // through the rest of the tests as a second copy of the program.
            for (;;) {
                mgr->writeCloudData("saveData.xml", reinterpret_cast<const uint8_t*>(newer.data()), newer.size());
                mgr->writeCloudData("saveData.xml", reinterpret_cast<const uint8_t*>(older.data()), older.size());
            }
        }
        // The four rounds wait 15, 25, 35 and 45 ms, so the kill falls at different points of a
        // write.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 10 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // waitpid has returned, so the child is gone and nothing writes while the value is read.
        // Either value is right, since the kill may come before or after a replacement.
        uint8_t* data = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(mgr->readCloudData("saveData.xml", &data, &length));
        const std::string value(reinterpret_cast<char*>(data), length);
        std::free(data);
        EXPECT_TRUE(value == older || value == newer) << "round " << round << ": " << length << " bytes";
    }
}

TEST_F(PlayerServices, LeaderboardFetchesAnswerOnALaterFrame) {
    auto mgr = signedIn();
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kWeekly), -1); // never fetched
    mgr->requestLeaderboardScores(kWeekly);
    EXPECT_FALSE(mgr->areLeaderboardScoresFetched(kWeekly));
    testing::internal::CaptureStdout();
    // Asking again while the first request is open only logs this line; the one update below
    // answers both calls.
    mgr->requestLeaderboardScores(kWeekly);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "A request for grp.WeeklyBattleArena leaderboard is pending, no need to recreate one\n");
    mgr->update(16);
    EXPECT_TRUE(mgr->areLeaderboardScoresFetched(kWeekly));
    // A known board without a score answers 0, which differs from -1 for one never fetched.
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kWeekly), 0);

    mgr->submitLeaderboardScore(12, kWeekly);
    mgr->submitLeaderboardScore(7, kAllTime);
    mgr->requestLeaderboardScores(kWeekly);
    mgr->requestLeaderboardScores(kAllTime);
    // -2 means that the request is still open. The value is there only after an update, so
    // submitting 12 and asking again gives 12 one frame later.
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kAllTime), -2); // asked too early
    mgr->update(16);
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kWeekly), 12);
}

TEST_F(PlayerServices, AnUnknownLeaderboardAnswersMinusOneInsteadOfStayingPending) {
    auto mgr = signedIn();
    mgr->requestLeaderboardScores("grp.NoSuchBoard");
    mgr->update(16);
    // The failed request has to count as fetched, or a caller that waits for this to turn true
    // would wait forever. The -1 then tells it apart from a known board without a score, which
    // gives 0.
    EXPECT_TRUE(mgr->areLeaderboardScoresFetched("grp.NoSuchBoard"));
    EXPECT_EQ(mgr->takeLeaderboardScoresResult("grp.NoSuchBoard"), -1);
}

// The files kept aside beside path, as "<name>.corrupt-<date>".
std::vector<fs::path> keptAside(const fs::path& path) {
    std::vector<fs::path> aside;
    // rfind with position 0 can match only at the start, so it works as a prefix test. The
    // iterator throws if the parent folder does not exist.
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().rfind(path.filename().string() + ".corrupt-", 0) == 0)
            aside.push_back(entry.path());
    return aside;
}

struct DamagedScores {
    const char* name;
    const char* text; // a weekly score of 12, and a damaged line
};

class DamagedLeaderboardFile : public PlayerServices, public testing::WithParamInterface<DamagedScores> {};

TEST_P(DamagedLeaderboardFile, KeepsTheReadableScoresAndIsSetAsideBeforeTheNextSubmit) {
    auto mgr = signedIn();
    const fs::path file = dir / GameKitPlayerManager::kLeaderboardFolder / (mgr->getLocalPlayer()->playerId + ".txt");
    // Written after sign-in, because the file name holds the player's id.
    writeFile(file, GetParam().text);
    mgr->requestLeaderboardScores(kWeekly);
    mgr->requestLeaderboardScores(kAllTime);
    testing::internal::CaptureStdout();
    mgr->update(16);
    const std::string log = testing::internal::GetCapturedStdout();
    // Two boards are answered in this update, but the damage is logged just once.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("damaged line"), std::string::npos) << log;
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kWeekly), 12);
    // The second board has no readable score in any of the cases, and it answers 0 like a board
    // without a score, not -1.
    EXPECT_EQ(mgr->takeLeaderboardScoresResult(kAllTime), 0);

    testing::internal::CaptureStdout();
    mgr->submitLeaderboardScore(7, kAllTime);
    testing::internal::GetCapturedStdout();
    // The submit rewrites the whole file, so the 12 read from the damaged one has to be carried
    // over or it would be lost. Weekly stood first in most inputs, but the new file starts with
    // AllTime.
    EXPECT_EQ(readFile(file), "grp.AllTimeBattleArena=7\ngrp.WeeklyBattleArena=12\n");
    const std::vector<fs::path> aside = keptAside(file);
    ASSERT_EQ(aside.size(), 1u);
    // The copy set aside holds the damaged text unchanged, including the lines that could not be
    // read.
    EXPECT_EQ(readFile(aside[0]), GetParam().text);
}

// For a repeated board the first line counts, 12 and not 3. "Cut" stops right after the equals
// sign, as a file would whose end is lost.
INSTANTIATE_TEST_SUITE_P(
    PlayerServices, DamagedLeaderboardFile,
    testing::Values(DamagedScores{"Garbage", "grp.WeeklyBattleArena=12\ngarbage\n"},
                    DamagedScores{"UnknownLeaderboard", "grp.Other=5\ngrp.WeeklyBattleArena=12\n"},
                    DamagedScores{"NotANumber", "grp.WeeklyBattleArena=12\ngrp.AllTimeBattleArena=lots\n"},
                    DamagedScores{"Repeated", "grp.WeeklyBattleArena=12\ngrp.WeeklyBattleArena=3\n"},
                    DamagedScores{"Cut", "grp.WeeklyBattleArena=12\ngrp.AllTimeBattleArena="}),
    [](const testing::TestParamInfo<DamagedScores>& info) { return std::string(info.param.name); });

struct UnreadableValue {
    const char* name;
    // Makes something that cannot be read at path; false when this machine cannot show it.
    std::function<bool(const fs::path&)> make;
};

class UnreadableCloudValue : public PlayerServices, public testing::WithParamInterface<UnreadableValue> {};

TEST_P(UnreadableCloudValue, IsNotTakenForAMissingOneAndIsKeptAsideWhenWrittenOver) {
    auto mgr = signedIn();
    const fs::path value = dir / GameKitPlayerManager::kCloudFolder / mgr->getLocalPlayer()->playerId / "saveData.xml";
    if (!GetParam().make(value)) GTEST_SKIP() << "this user reads every file";
    uint8_t sentinel = 7;
    uint8_t* data = &sentinel;
    uint32_t length = 99;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mgr->readCloudData("saveData.xml", &data, &length));
    std::string log = testing::internal::GetCapturedStdout();
    // Answered as a store that cannot give the value, not as an empty one.
    EXPECT_EQ(data, &sentinel);
    EXPECT_EQ(length, 99u);
    EXPECT_NE(log.find("Cannot read the cloud value saveData.xml"), std::string::npos) << log;

    // Taken before the write and without following links, to compare with the entry set aside: a
    // FIFO has to stay a FIFO and a folder a folder, so the thing itself is moved and not copied.
    const fs::file_type type = fs::symlink_status(value).type();
    const std::string saved = "<data />";
    testing::internal::CaptureStdout();
    // An unreadable entry in the way must not block saving: it is moved aside, and the new value
    // takes its place under the same name.
    EXPECT_TRUE(mgr->writeCloudData("saveData.xml", reinterpret_cast<const uint8_t*>(saved.data()),
                                    static_cast<uint32_t>(saved.size())));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("The unreadable cloud value saveData.xml is kept as"), std::string::npos) << log;
    EXPECT_EQ(readFile(value), saved);
    const std::vector<fs::path> aside = keptAside(value);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::symlink_status(aside[0]).type(), type);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerServices, UnreadableCloudValue,
    testing::Values(
        UnreadableValue{"Fifo",
                        [](const fs::path& path) {
                            fs::create_directories(path.parent_path());
                            // Opening a FIFO for reading normally blocks until somebody opens it
                            // for writing, so a simple open would hang the read here.
                            return mkfifo(path.c_str(), 0600) == 0;
                        }},
        UnreadableValue{"Folder", [](const fs::path& path) { return fs::create_directories(path); }},
        UnreadableValue{"OverTheSizeCap",
                        [](const fs::path& path) {
                            writeFile(path, "<data />");
                            // One byte over the limit. resize_file just sets the length, so the
                            // test need not write that much data itself.
                            fs::resize_file(path, Kesto::ReflectionFiles::kMaxDataFileBytes + 1);
                            return true;
                        }},
        UnreadableValue{"NoPermission",
                        [](const fs::path& path) {
                            writeFile(path, "<data />");
                            fs::permissions(path, fs::perms::none);
                            // The root user reads files whatever their permission bits say, so the
                            // case can be shown only to other users and is skipped for root.
                            return geteuid() != 0;
                        }}),
    [](const testing::TestParamInfo<UnreadableValue>& info) { return std::string(info.param.name); });

TEST_F(PlayerServices, AnAccountChangeSetsItsFlagAndTellsTheDataListeners) {
    auto mgr = makeManager();
    mgr->getBridge().handleChangesFromCloud(GameKitPlayerManager::kAccountChange);
    EXPECT_EQ(data.changes, 1);
    // Taking a flag also clears it, so the second call answers false. The flag is set at once,
    // without an update and without a signed-in player.
    EXPECT_TRUE(mgr->takeCloudAccountChange());
    EXPECT_FALSE(mgr->takeCloudAccountChange());
    mgr->getBridge().handleChangesFromCloud(GameKitPlayerManager::kQuotaViolationChange);
    // A reason the bridge does not know sets neither of the flags checked below. The count stays
    // at 1, so the quota notice does not reach the data listeners either.
    mgr->getBridge().handleChangesFromCloud(9);
    EXPECT_EQ(data.changes, 1);
    EXPECT_TRUE(mgr->takeCloudQuotaViolation());
    EXPECT_FALSE(mgr->takeCloudServerChange());
    EXPECT_FALSE(mgr->takeCloudInitialSyncChange());
}

TEST_F(PlayerServices, ThePlayersScreenPausesInputWhileItShows) {
    // Declared before the manager, so it is destroyed after it. The manager is not handed this
    // object and has to find the input manager itself.
    KestoTest::FakeInputMgr input;
    auto mgr = signedIn();
    mgr->showPlayerUi(1);
    EXPECT_TRUE(mgr->isPlayerUiShown());
    EXPECT_FALSE(input.isInputEnabled());
    EXPECT_FALSE(mgr->canShowPlayerUi());
    mgr->update(16); // no debug UI here: nothing is drawn
    mgr->dismissPlayerUi();
    EXPECT_TRUE(input.isInputEnabled());
    EXPECT_TRUE(mgr->canShowPlayerUi());
}

TEST_F(PlayerServices, TheAccessPointIsAbsent) {
    auto mgr = makeManager();
    EXPECT_FALSE(mgr->isAccessPointAvailable());
    EXPECT_FALSE(mgr->isPresentingAccessPoint());
    const Kesto::AARectangle frame = mgr->getAccessPointFrame();
    // The missing access point answers with an empty rectangle, so a caller can lay out its screen
    // without asking first whether there is one.
    EXPECT_EQ(frame, Kesto::AARectangle(0, 0, 0, 0));
}

TEST_F(PlayerServices, ReachabilityIsASettingOnByDefault) {
    // Each line makes its own manager, which is gone at the end of the statement, so the second
    // one starts with the settings file in place. Without that file the answer is true.
    EXPECT_TRUE(makeManager()->isOnline());
    writeFile(dir / Kesto::PlayerServicesSettings::kFileName, "online=0\n");
    EXPECT_FALSE(makeManager()->isOnline());
}

struct SettingsCase {
    const char* name;
    const char* text;
    bool online;
    const char* host;
    uint16_t port;
    // The default lets the rows that are not about notifications leave this out.
    bool notifications = true;
};

class PlayerServicesSettingsText : public testing::TestWithParam<SettingsCase> {};

TEST_P(PlayerServicesSettingsText, ReadsGoodLinesAndSkipsBadOnes) {
    // Captured only to keep the output quiet; what parse logs about bad lines is not checked.
    testing::internal::CaptureStdout();
    const Kesto::PlayerServicesSettings settings = Kesto::PlayerServicesSettings::parse(GetParam().text);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.online, GetParam().online);
    EXPECT_EQ(settings.timeServerHost, GetParam().host);
    EXPECT_EQ(settings.timeServerPort, GetParam().port);
    EXPECT_EQ(settings.notificationsGranted, GetParam().notifications);
}

// A bad line leaves its field at the default and does not fail the whole text. 70000 does not fit
// in 16 bits, and "12x" is refused as a whole and not read as 12.
INSTANTIATE_TEST_SUITE_P(
    PlayerServices, PlayerServicesSettingsText,
    testing::Values(SettingsCase{"Empty", "", true, "", 123},
                    SettingsCase{"All", "online=0\ntimeServerHost=127.0.0.1\ntimeServerPort=1123\n", false, "127.0.0.1", 1123},
                    SettingsCase{"PortOutOfRange", "timeServerPort=70000\n", true, "", 123},
                    SettingsCase{"PortNotANumber", "timeServerPort=12x\n", true, "", 123},
                    SettingsCase{"HostWithASpace", "timeServerHost=a b\n", true, "", 123},
                    SettingsCase{"BadFlag", "online=maybe\n", true, "", 123},
                    SettingsCase{"NotificationsRefused", "notifications=0\n", true, "", 123, false},
                    SettingsCase{"NotificationsBadFlag", "notifications=no\n", true, "", 123, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
