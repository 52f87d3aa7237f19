#pragma once
// Test resource roots: a fresh folder made the resource root for one test, and the repository's
// own resource tree.

#include "engine/files/FileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace GameWorldTest {

// The repository's resource tree: the source root the build passes to every test, with a
// trailing '/' (the tree must come from the sources, whatever folder the test runs in).
inline std::string shippedResources() {
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    EXPECT_TRUE(source && *source) << "GULPER_SOURCE_ROOT is not set";
    return std::string(source ? source : ".") + "/resIOS/";
}

// Makes a folder of its own the resource root for the test's duration.
class TempResourceRoot : public testing::Test {
protected:
    void SetUp() override {
        m_savedRoot = Kesto::FileMgr::getRoot();
        m_root = std::filesystem::temp_directory_path() /
                 ("gulper_world_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_root / "Config/Game");
        std::filesystem::create_directories(m_root / "GD/Tilesets");
        Kesto::FileMgr::setRoot((m_root.string() + "/").c_str());
    }
    void TearDown() override {
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
        std::filesystem::remove_all(m_root);
    }
    void write(const char* path, const char* text) { std::ofstream(m_root / path) << text; }

    std::filesystem::path m_root;
    std::string m_savedRoot;
};

} // namespace GameWorldTest
