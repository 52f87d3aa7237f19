/*
 * Runs UserData through saving and loading "data.xml" in a temporary documents folder. The fixture
 * swaps the process-wide documents path in SetUp and puts it back in TearDown, so tests must not
 * outlive that pair with their file work. One test starts the program again to load what its
 * parent saved; an environment variable carries the folder name across. A table of stored texts
 * then checks which values are taken, corrected or refused, by comparing both the fields and the
 * captured standard output. The last tests cover failed saves and class lookup.
 */
#include "game/playerdata/UserData.h"

#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The documents folder of the run that wrote the file the fresh process reads.
constexpr const char* kFreshProcessFolder = "GULPER_TEST_USER_DATA_FOLDER";

// Each test has its own documents folder with the documents-folder persistent store.
class UserDataFile : public testing::Test {
protected:
    void SetUp() override {
        if (const char* shared = std::getenv(kFreshProcessFolder)) {
            m_dir = shared;
        } else {
            // mkdtemp overwrites the X characters in place, so the pattern has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/gulper-userdata-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_dir = pattern;
            m_owned = true;
        }
        // The old path is copied before it is replaced; TearDown has nothing else to restore it
        // from.
        m_oldDocuments = Kesto::FileMgr::getDocumentsPath();
        Kesto::FileMgr::setDocumentsPath(m_dir.c_str());
    }
    void TearDown() override {
        Kesto::FileMgr::setDocumentsPath(m_oldDocuments.c_str());
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        if (m_owned) fs::remove_all(m_dir, ignored);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following load. Inserting a std::string writes its full length, zero bytes included.
    void write(const std::string& text) { std::ofstream(m_dir + "/data.xml", std::ios::binary) << text; }

    Kesto::IPPersistentMgr m_store;
    std::string m_dir;
    std::string m_oldDocuments;
    // True only where SetUp made the folder, so a process that was handed a shared folder does not
    // delete it.
    bool m_owned = false;
};

TEST_F(UserDataFile, DefaultsAndAMissingFile) {
    UserData data;
    EXPECT_EQ(data.m_online.m_serverPort, 27011);
    EXPECT_EQ(data.m_online.online, 1);
    EXPECT_EQ(data.m_online.m_login, "");
    EXPECT_FALSE(data.m_online.m_serverAdress.empty());
    EXPECT_EQ(data.gameKind, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(data.load());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("data.xml"), std::string::npos);
    EXPECT_TRUE(data.m_online == OnlineData());
}

TEST_F(UserDataFile, WrittenSettingsReadBackInAFreshProcess) {
    OnlineData expected;
    expected.m_login = "player one";
    expected.m_serverAdress = "10.0.0.7";
    expected.m_serverPort = 4000;
    // The child runs this test body from the top too. There the variable is already set, so it
    // skips the save and can only pass with what the parent stored.
    if (!std::getenv(kFreshProcessFolder)) {
        UserData written;
        written.m_online = expected;
        ASSERT_TRUE(written.save());
        const std::string text = written.toXml();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // check.
        EXPECT_EQ(text.rfind("<data>", 0), 0u) << text;
        EXPECT_NE(text.find("<m_online m_login=\"player one\""), std::string::npos) << text;
        setenv(kFreshProcessFolder, m_dir.c_str(), 1);
    }
    // The child starts the program again; its user data has never been touched before it loads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 needs both a successful load and equal settings; anything else gives 3 and fails
    // the predicate. The empty pattern accepts whatever is on standard error.
    EXPECT_EXIT(
        {
            UserData& fresh = UserData::get();
            const bool loaded = fresh.load();
            std::exit(loaded && fresh.m_online == expected ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    // Left set, the variable would make later tests in this process reuse this folder instead of
    // creating their own.
    unsetenv(kFreshProcessFolder);
}

// A stored "data.xml": what the online settings read, and the field or fault the log names.
struct FileCase {
    const char* name;
    std::string text;
    // The expected result of load(). A corrected field still counts as read; a text that cannot be
    // parsed or has another root does not.
    bool read;
    std::string login, address;
    int32_t port;
    const char* logged; // null: nothing logged
};

class UserDataFileCases : public UserDataFile, public testing::WithParamInterface<FileCase> {};

TEST_P(UserDataFileCases, AreReadIntoRange) {
    const FileCase& c = GetParam();
    write(c.text);
    UserData data;
    // A marker: it survives where the file gives no login or is refused, which shows that load()
    // leaves such fields alone.
    data.m_online.m_login = "before";
    testing::internal::CaptureStdout();
    EXPECT_EQ(data.load(), c.read);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data.m_online.m_login, c.login);
    EXPECT_EQ(data.m_online.m_serverAdress, c.address);
    EXPECT_EQ(data.m_online.m_serverPort, c.port);
    if (c.logged) {
        EXPECT_NE(log.find("data.xml"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    } else {
        EXPECT_EQ(log, "");
    }
}

const std::string kDefaultAddress = OnlineData::kDefaultServerAddress;
// Must stay longer than kServerAddressCapacity, or the row using it would neither be cut nor
// logged. Both strings are defined above the table because it copies them during start-up, in
// order of definition.
const std::string kLongAddress(600, '7');

// Port rows sit on the edges of 1 to 65535: 0, 65536 and -80 each fall back to 27011 and log the
// field, while load() still succeeds. In the zero byte row the text is built as a std::string,
// since a zero inside a plain literal would end it early; the broken "<junk" behind it must not
// spoil the parse.
const FileCase kFileCases[] = {
    {"Plain", "<data><m_online m_login=\"a\" m_serverAdress=\"1.2.3.4\" m_serverPort=\"8080\" /></data>", true, "a", "1.2.3.4",
     8080, nullptr},
    {"WithoutThePortKeeps27011", "<data><m_online m_login=\"b\" m_serverAdress=\"host\" /></data>", true, "b", "host", 27011, nullptr},
    {"TextEndsAtTheZeroByte", std::string("<data><m_online m_login=\"c\" /></data>") + '\0' + "<junk", true, "c", kDefaultAddress, 27011,
     nullptr},
    {"PortZero", "<data><m_online m_serverPort=\"0\" /></data>", true, "before", kDefaultAddress, 27011, "m_serverPort"},
    {"PortPastTheRange", "<data><m_online m_serverPort=\"65536\" /></data>", true, "before", kDefaultAddress, 27011, "m_serverPort"},
    {"NegativePort", "<data><m_online m_serverPort=\"-80\" /></data>", true, "before", kDefaultAddress, 27011, "m_serverPort"},
    {"LongAddressIsCut", "<data><m_online m_serverAdress=\"" + kLongAddress + "\" /></data>", true, "before",
     kLongAddress.substr(0, OnlineData::kServerAddressCapacity), 27011, "m_serverAdress"},
    {"Unparsable", "<data><m_online m_login=\"x\"", false, "before", kDefaultAddress, 27011, "cannot be parsed"},
    {"AnotherRoot", "<saveData><m_online m_login=\"x\" /></saveData>", false, "before", kDefaultAddress, 27011, "saveData"},
    {"Empty", "", false, "before", kDefaultAddress, 27011, "cannot be parsed"},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, UserDataFileCases, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(UserDataFile, AFailedWriteIsReportedAndKeepsTheOldFile) {
    UserData data;
    data.m_online.m_login = "kept";
    ASSERT_TRUE(data.save());
    // The temporary file cannot be created where a folder stands.
    fs::create_directory(m_dir + "/data.xml.tmp");
    data.m_online.m_login = "lost";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(data.save());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("data.xml"), std::string::npos);
    // A second object is read into, so "kept" can only come from the file and not from memory,
    // where the login is already "lost".
    UserData read;
    ASSERT_TRUE(read.load());
    EXPECT_EQ(read.m_online.m_login, "kept");
}

TEST_F(UserDataFile, ATextPastTheSaveBufferIsNotWritten) {
    UserData data;
    // The login alone has kBufferSize characters, so with the markup around it the text is sure to
    // be too long.
    data.m_online.m_login.assign(UserData::kBufferSize, 'x');
    testing::internal::CaptureStdout();
    EXPECT_FALSE(data.save());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("131072"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir + "/data.xml"));
}

TEST(UserDataClasses, AreRegisteredByName) {
    const Kesto::ClassesSet& set = Kesto::ClassesSet::staticDefault();
    for (const char* name : {"NetworkableBattleGameSetupInfo", "BattleGameSetup", "OnlineData", "UserData"}) {
        const Kesto::Reflective::ClassDesc* desc = set.findClass(Kesto::djb2Hash(name));
        ASSERT_NE(desc, nullptr) << name;
        // An object made by a descriptor goes back to the same descriptor's destroy, not to
        // delete.
        Kesto::Reflective* object = desc->create();
        EXPECT_NE(object, nullptr) << name;
        desc->destroy(object);
    }
}

} // namespace
