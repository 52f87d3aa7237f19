// The assertion categories' configuration file and its reflective classes.
#include "engine/core/log/Log.h"
#include "engine/reflection/AssertConfigReflect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Kesto;

namespace {

// Gives each test its own temporary directory for the configuration file. The category and channel
// tables are static and outlive a test, so the tests use different ids to stay out of each other's
// way.
class AssertConfigFile : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gulper-assertcfg-XXXXXX";
        // mkdtemp replaces the X's in place, hence the writable array. If it fails, the fatal
        // assertion keeps the test body from running.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // loadFile opens it.
    void write(const char* text) { std::ofstream(m_dir + AssertConfig::kFileName) << text; }

    std::string m_dir;
};

TEST_F(AssertConfigFile, ListedCategoriesBecomeCurrentAndTheirChannelsFollow) {
    // The registered settings are the opposite of those in the file (402 off, 403 on), so a load
    // that did nothing would show up below.
    AssertConfig::registerCategory(402, "Engine Data", 0);
    AssertConfig::registerCategory(403, "Engine Memory Leak", 1);
    write(
        "AssertConfig = { categories = {\n"
        "  { id = 402, name = 'ignored for a registered id', enabled = 1 },\n"
        "  { id = 403, enabled = 0 },\n"
        "  { id = 450, name = 'Game Rules', enabled = 1 },\n"
        "  { id = -3, name = 'never', enabled = 1 },\n"
        "} }\n");
    ASSERT_TRUE(AssertConfigReflect::loadFile(AssertConfig::kFileName, m_dir.c_str()));

    const auto& current = AssertConfig::current();
    // Checked fatally first, because at() throws for an id that is not in the map.
    ASSERT_TRUE(current.count(402) && current.count(403) && current.count(450));
    // For a registered id the file changes only the setting; the name given at registration wins.
    // Id 450 is known only from the file and takes its name from there.
    EXPECT_EQ(current.at(402).name, "Engine Data");
    EXPECT_EQ(current.at(402).enabled, 1);
    EXPECT_EQ(current.at(403).enabled, 0);
    EXPECT_EQ(current.at(450).name, "Game Rules");
    EXPECT_EQ(current.at(450).enabled, 1);
    // A negative id is dropped, not wrapped round to 4294967293.
    EXPECT_EQ(current.count(static_cast<uint32_t>(-3)), 0u);
    // The registered settings stay as the application registered them.
    EXPECT_EQ(AssertConfig::registered().at(402).enabled, 0);
    EXPECT_EQ(AssertConfig::registered().count(450), 0u);
    // Loading also sets the log channel of the same id: its level becomes the enabled value, and
    // 450 gets its name.
    EXPECT_EQ(LogChannels::entry(402).level, 1);
    EXPECT_EQ(LogChannels::entry(403).level, 0);
    EXPECT_EQ(LogChannels::entry(450).name, "Game Rules");
}

TEST_F(AssertConfigFile, AMissingOrBrokenFileChangesNothing) {
    AssertConfig::registerCategory(460, "Engine Profiler", 0);
    EXPECT_FALSE(AssertConfigReflect::loadFile(AssertConfig::kFileName, m_dir.c_str()));
    // Two closing braces short, so parsing fails after an entry that was complete. Since it says
    // enabled = 1, applying it partway would change category 460.
    write("AssertConfig = { categories = { { id = 460, enabled = 1 } ");
    // Capturing starts only now, so the text searched for must come from the broken file and not
    // from the absent one.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AssertConfigReflect::loadFile(AssertConfig::kFileName, m_dir.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("AssertConfig"), std::string::npos);
    EXPECT_EQ(AssertConfig::current().at(460).enabled, 0);
    EXPECT_EQ(LogChannels::entry(460).level, 0);
}

TEST(AssertConfigReflectClasses, AreRegisteredByNameAndCreatedEmpty) {
    const ClassesSet& set = ClassesSet::staticDefault();
    // Classes are looked up by the djb2 hash of their full name, with the outer class included for
    // a nested one. The result must be the very descriptor that classDesc() returns, not an equal
    // copy.
    const Reflective::ClassDesc* config = set.findClass(djb2Hash("AssertConfigReflect"));
    const Reflective::ClassDesc* category = set.findClass(djb2Hash("AssertConfigReflect::Category"));
    ASSERT_EQ(config, &AssertConfigReflect::classDesc());
    ASSERT_EQ(category, &AssertConfigReflect::Category::classDesc());
    Reflective* c = config->create();
    EXPECT_TRUE(static_cast<AssertConfigReflect*>(c)->categories.empty());
    // An object made by a descriptor goes back to that same descriptor to be destroyed.
    config->destroy(c);
    Reflective* k = category->create();
    auto* made = static_cast<AssertConfigReflect::Category*>(k);
    EXPECT_EQ(made->id, 0);
    EXPECT_EQ(made->enabled, 0);
    EXPECT_TRUE(made->name.empty());
    category->destroy(k);
}

} // namespace
