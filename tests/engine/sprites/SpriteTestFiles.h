/*
 * Gives each test its own empty folder and makes it the file manager's root from SetUp to
 * TearDown. The write helpers and remove take paths relative to that folder, so the files a test
 * writes are those the engine then finds. A fixture that overrides SetUp or TearDown has to call
 * these, or the root is not switched or restored.
 */
#pragma once
// A private resource root for the sprite tests: files are written below
// <binary root>/test-data/sprites/<name>/ and the file manager's root points there while a test runs.

#include "engine/files/FileMgr.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace SpriteTest {

class ResourceRoot : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRoot = Kesto::FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::string(binary ? binary : "/tmp") + "/test-data/sprites/" + info->test_suite_name() + "_" +
                   info->name() + "/";
        // Files left by an earlier run would otherwise be found by this one.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Kesto::FileMgr::setRoot(m_folder.c_str());
        // Created after the root is switched and destroyed before it is restored, so it lives
        // wholly under the test's root.
        m_files = std::make_unique<Kesto::IPFileMgr>();
    }
    void TearDown() override {
        m_files.reset();
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
    }

    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary) << text;
    }
    void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void remove(const std::string& path) { std::filesystem::remove(m_folder + path); }

    std::unique_ptr<Kesto::IPFileMgr> m_files; // the file manager the binary form is read through
    std::string m_savedRoot;
    std::string m_folder;
};

} // namespace SpriteTest
