// Data files are read under bounds: their Lua runs have a budget, a memory cap, a deadline and
// stop on a quit request; files are only regular files under a size cap, found in the root or the
// documents folder; includes never follow a link out of those folders.
#include "tests/engine/reflection/TestClasses.h"

#include "engine/core/process/QuitRequest.h"
#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/reflection/LuaScript.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/ReadXml.h"
#include "engine/reflection/ReflectionFiles.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ReflectionTest;
namespace fs = std::filesystem;

namespace {

bool runs(LuaScript& script, const char* text) { return script.loadBuffer(text, 0) && script.run(); }

// A fresh folder holding root/ (the resource root), docs/ (the documents folder) and outside/.
class DataFolderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gulper-datafiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        for (const char* sub : {"/root/sub", "/docs", "/outside"}) fs::create_directories(m_dir + sub);
        m_savedRoot = FileMgr::getRoot();
        m_savedDocuments = FileMgr::getDocumentsPath();
        FileMgr::setRoot((m_dir + "/root").c_str());
        FileMgr::setDocumentsPath((m_dir + "/docs").c_str());
    }
    void TearDown() override {
        FileMgr::setRoot(m_savedRoot.c_str());
        FileMgr::setDocumentsPath(m_savedDocuments.c_str());
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(m_dir + "/" + relative, std::ios::binary) << text;
    }
    std::string m_dir;
    std::string m_savedRoot;
    std::string m_savedDocuments;
    IPFileMgr m_files;
};

} // namespace

// Each hostile file fails with its own message under the default budgets (the deadline is tested below).
TEST(DataFileLimits, HostileScriptsStopWithAMessage) {
    useTestDataRoot();
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"while true do end", "instruction limit exceeded"},
        {"t = setmetatable({}, { __index = function(t, k) while true do end end }) x = t.a",
         "instruction limit exceeded"},
        {"t = setmetatable({}, { __index = function(t, k) return t[k] end }) x = t.a", "overflow"},
        {"setmetatable({}, { __gc = function() while true do end end })", "finalizers (__gc) are not available"},
        {"x = string.rep('a', 40):match('(.-)*(.-)*(.-)*(.-)*(.-)*b')", "attempt to call method 'match'"},
        {"x = string.gsub('aaa', 'a*', 'b')", "attempt to call field 'gsub'"},
        {"t = {} for i = 1, 1e8 do t[i] = i end", "not enough memory"},
        {"s = string.rep('x', 1e9)", "not enough memory"},
        {"co = coroutine.wrap(function() while true do end end) co()", "instruction limit exceeded"},
        // A bound passed cannot be caught.
        {"while true do pcall(function() while true do end end) end", "instruction limit exceeded"},
        {"while true do xpcall(function() while true do end end, function(m) return m end) end",
         "instruction limit exceeded"},
        {"while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
         "instruction limit exceeded"},
        {"while true do pcall(string.rep, 'x', 1e9) end", "not enough memory"},
        {"t = {} while true do pcall(function() t[#t + 1] = string.rep('x', 2^25) end) end",
         "not enough memory"},
        // Library functions do not work unbounded inside C.
        {"while true do s = string.rep('', 2^31 - 1) end", "instruction limit exceeded"},
        {"s = string.rep('x', 1e6, string.rep('y', 100))", "not enough memory"},
        {"x = string.rep('x', 1e6) t = {} for i = 1, 100 do t[i] = x end s = table.concat(t, '', 1, 100)",
         "not enough memory"},
        {"t = {} for i = 1, 1000 do t[i] = -i end while true do table.sort(t) end", "instruction limit exceeded"},
    };
    for (const Case& c : cases) {
        LuaScript script;
        script.setTimeLimit(0); // a loaded machine must not turn the instruction budget into a deadline
        EXPECT_FALSE(runs(script, c.text)) << c.text;
        EXPECT_NE(script.getErrorText().find(c.message), std::string::npos) << c.text << ": " << script.getErrorText();
    }
    // The ordinary things still work, and find searches plain text.
    LuaScript script;
    ASSERT_TRUE(runs(script,
                     "a, b = string.find('x.y.z', '.', 3) c = ('abc'):find('bc') d = string.find('abc', 'q') "
                     "e = string.find('abc', '', 10) s = string.format('%d-%s', 3, 'x') .. ('ab'):rep(2) "
                     "t = {} for i = 1, 1000 do t[i] = i end n = #t "
                     "table.sort(t, function(x, y) return x > y end) table.sort(t) "
                     "ok, m = pcall(error, 'plain') assert(not ok and m == 'plain') "
                     "assert(table.concat({1, 'b', 3}, '-') == '1-b-3' and ('ab'):rep(3, ',') == 'ab,ab,ab') "
                     "assert(('x'):rep(0) == '' and t[1] == 1 and t[1000] == 1000)"))
        << script.getErrorText();
    double n = 0;
    for (auto [key, expected] : {std::pair<const char*, double>{"a", 4}, {"b", 4}, {"c", 2}, {"n", 1000}}) {
        script.pushValue(key, 0);
        EXPECT_TRUE(script.getNumber(n)) << key;
        EXPECT_EQ(n, expected) << key;
        script.pop();
    }
    for (const char* missing : {"d", "e"}) {
        script.pushValue(missing, 0);
        EXPECT_FALSE(script.getNumber(n)) << missing;
        script.pop();
    }
}

// Without an instruction budget, the deadline and a quit request during the run still end it,
// whether the script catches errors or spends its time in library functions.
TEST(DataFileLimits, DeadlineAndQuitRequestStopARun) {
    useTestDataRoot();
    const char* scripts[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "t = {} for i = 1, 200000 do t[i] = -i end while true do pcall(table.sort, t) end",
    };
    for (const char* text : scripts) {
        LuaScript timed;
        timed.setLimits(0, 0);
        timed.setTimeLimit(50);
        EXPECT_FALSE(runs(timed, text)) << text;
        EXPECT_NE(timed.getErrorText().find("time limit exceeded"), std::string::npos) << timed.getErrorText();

        std::atomic<int> quitRequests{0};
        setQuitRequestSource(&quitRequests);
        LuaScript script;
        script.setLimits(0, 0);
        script.setTimeLimit(0);
        ASSERT_TRUE(runs(script, "x = 1"));
        std::thread quit([&quitRequests] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            quitRequests = 1;
        });
        EXPECT_FALSE(runs(script, text)) << text;
        quit.join();
        EXPECT_NE(script.getErrorText().find("quitting"), std::string::npos) << script.getErrorText();
        setQuitRequestSource(nullptr);
        EXPECT_FALSE(isQuitRequested());
    }
}

// Directories, devices, FIFOs and oversized files are refused with a warning and their reason, never read.
TEST_F(DataFolderFiles, OnlyRegularFilesUnderTheCapAreRead) {
    write("root/fine.lua", "x = 1");
    fs::create_directory(m_dir + "/root/dir.lua");
    fs::create_symlink("/dev/zero", m_dir + "/root/zero.lua");
    ASSERT_EQ(mkfifo((m_dir + "/root/fifo.lua").c_str(), 0600), 0);
    {
        std::ofstream big(m_dir + "/root/big.lua", std::ios::binary);
    }
    fs::resize_file(m_dir + "/root/big.lua", ReflectionFiles::kMaxDataFileBytes + 1);
    fs::create_symlink(m_dir + "/root/fine.lua", m_dir + "/root/link.lua");
    write("outside/fine.lua", "x = 1");
    fs::create_symlink(m_dir + "/outside/fine.lua", m_dir + "/root/out.lua");
    using Refusal = ReflectionFiles::DataFileRefusal;
    struct Case {
        const char* name;
        Refusal refusal;
        const char* warning; // the cause the readers give
    } cases[] = {
        {"fine.lua", Refusal::kNone, nullptr},
        {"link.lua", Refusal::kNone, nullptr},
        {"missing.lua", Refusal::kMissing, ""},
        {"dir.lua", Refusal::kDirectory, "is a directory, not a regular file"},
        {"zero.lua", Refusal::kNotRegularFile, "is a device, FIFO or socket, not a regular file"},
        {"fifo.lua", Refusal::kNotRegularFile, "is a device, FIFO or socket, not a regular file"},
        {"big.lua", Refusal::kTooLarge, "more than the 67108864 a data file may"},
        {"out.lua", Refusal::kLeadsOut, "leads out of the data folders"},
    };
    for (const Case& c : cases) {
        std::string bytes = "old";
        testing::internal::CaptureStdout();
        EXPECT_EQ(ReflectionFiles::readDataFile(m_dir + "/root/" + c.name, bytes), c.refusal) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.refusal == Refusal::kNone) {
            EXPECT_EQ(bytes, "x = 1") << c.name;
            continue;
        }
        EXPECT_TRUE(bytes.empty()) << c.name;
        // A missing file is silent; every other refusal is logged.
        EXPECT_EQ(out.empty(), c.refusal == Refusal::kMissing) << c.name << ": " << out;
        // The readers fail the same way, without an exception, and give the real cause.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ReflectionFiles::readWhole(m_dir + "/root/" + c.name, bytes)) << c.name;
        ReadLua lua;
        EXPECT_FALSE(lua.loadFile(c.name)) << c.name;
        EXPECT_NE(lua.errorText.find(*c.warning ? c.warning : "File not found"), std::string::npos) << lua.errorText;
        EXPECT_EQ(lua.errorLine().find('\n'), std::string::npos) << lua.errorLine();
        ReadXml xml;
        EXPECT_FALSE(xml.loadFile(c.name)) << c.name;
        uint32_t size = 7;
        EXPECT_EQ(m_files.readWhole(c.name, &size), nullptr) << c.name;
        EXPECT_EQ(size, 0u);
        testing::internal::GetCapturedStdout();
    }
    std::string bytes;
    EXPECT_EQ(ReflectionFiles::readDataFile("", bytes), Refusal::kNoPath);
}

// The saved pipeline cache and the saves are read as data files: a FIFO does not block the
// start-up, a folder or an oversized file is refused with a warning.
TEST_F(DataFolderFiles, SavesAreReadOnlyFromRegularFilesUnderTheCap) {
    ASSERT_EQ(mkfifo((m_dir + "/docs/fifo.bin").c_str(), 0600), 0);
    fs::create_directory(m_dir + "/docs/dir.bin");
    {
        std::ofstream big(m_dir + "/docs/big.bin", std::ios::binary);
    }
    fs::resize_file(m_dir + "/docs/big.bin", ReflectionFiles::kMaxDataFileBytes + 1);
    write("docs/fine.bin", "abc");
    IPPersistentMgr saves;
    for (const char* name : {"fifo.bin", "dir.bin", "big.bin", "missing.bin", "fine.bin"}) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        testing::internal::CaptureStdout();
        const int32_t status = saves.load(name, &data, &size);
        const std::string out = testing::internal::GetCapturedStdout();
        if (std::string(name) == "fine.bin") {
            ASSERT_EQ(status, PersistentMgr::kOk);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "abc");
            delete[] data;
            continue;
        }
        EXPECT_NE(status, PersistentMgr::kOk) << name;
        EXPECT_EQ(data, nullptr) << name;
        if (std::string(name) != "missing.bin") {
            EXPECT_NE(out.find("not read"), std::string::npos) << name << ": " << out;
        }
    }
}

// The readers and includes find files as the file manager does: the root, else the documents folder.
TEST_F(DataFolderFiles, ReadersAndIncludesSeeTheDocumentsFolder) {
    write("docs/saved.lua", "include('sub_part.lua') y = 2");
    write("docs/sub_part.lua", "part = 3");
    write("docs/saved.xml", "<Root><value>4</value></Root>");
    write("root/main.lua", "includeGlobal('saved.lua') z = 1");
    LuaScript script;
    ASSERT_TRUE(script.loadFile("main.lua") && script.run()) << script.getErrorText();
    double n = 0;
    script.pushValue("y", 0);
    EXPECT_TRUE(script.getNumber(n));
    EXPECT_EQ(n, 2);
    script.pop();
    ReadLua reader;
    EXPECT_TRUE(reader.loadFile("saved.lua")) << reader.errorText;
    ReadXml xml;
    EXPECT_TRUE(xml.loadFile("saved.xml"));
}

// A link below the root that leads out of the data folders is not followed by an include; one
// that stays inside is.
TEST_F(DataFolderFiles, IncludesDoNotFollowLinksOutOfTheDataFolders) {
    write("outside/secret.lua", "secret = 1");
    write("root/sub/inner.lua", "inner = 1");
    fs::create_symlink(m_dir + "/outside/secret.lua", m_dir + "/root/secret.lua");
    fs::create_symlink(m_dir + "/outside", m_dir + "/root/out");
    fs::create_symlink(m_dir + "/root/sub/inner.lua", m_dir + "/root/inner.lua");
    fs::create_symlink(m_dir + "/outside/secret.lua", m_dir + "/docs/fromdocs.lua");
    for (const char* include : {"secret.lua", "out/secret.lua", "fromdocs.lua"}) {
        write("root/main.lua", std::string("include('") + include + "')");
        LuaScript script;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(script.loadFile("main.lua") && script.run()) << include;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(script.getErrorText().find(std::string("Problem including file ") + include), std::string::npos)
            << include << ": " << script.getErrorText();
        EXPECT_NE(out.find(std::string(include) + " leads out of the data folders; refused"), std::string::npos) << out;
    }
    write("root/main.lua", "includeGlobal('inner.lua')");
    LuaScript script;
    EXPECT_TRUE(script.loadFile("main.lua") && script.run()) << script.getErrorText();
    // With an explicit base directory the link is judged against that directory.
    fs::create_symlink(m_dir + "/root/sub", m_dir + "/outside/sub");
    write("outside/viaLink.lua", "include('sub/inner.lua')");
    LuaScript based;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(based.loadFile("viaLink.lua", (m_dir + "/outside/").c_str()) && based.run());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("sub/inner.lua leads out"), std::string::npos);
}
