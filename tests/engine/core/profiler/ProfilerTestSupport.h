#pragma once
// A profiler driven by a clock that only moves when told, and a scratch documents folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/files/FileMgr.h"
#include "engine/core/profiler/Profiler.h"
#include "support/FakeManagers.h"

namespace KestoTest {

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.now = 1000;
        m_dir = std::filesystem::temp_directory_path() /
                ("profiler-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_previousDocuments = Kesto::FileMgr::getDocumentsPath();
        Kesto::FileMgr::setDocumentsPath((m_dir.string() + "/").c_str());
    }
    void TearDown() override {
        if (profiler) {
            profiler->stop();
            profiler.reset();
        }
        Kesto::FileMgr::setDocumentsPath(m_previousDocuments.c_str());
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }

    void startProfiler(uint32_t frames = 5, uint32_t cpuEvents = 8192, uint32_t gpuEvents = 1024) {
        profiler = std::make_unique<Kesto::Profiler>();
        profiler->start(frames, cpuEvents, gpuEvents);
    }

    // One profiler frame of `ms` milliseconds: its begin, then whatever the body records.
    template <typename Body>
    void frame(int64_t ms, Body body) {
        profiler->beginFrame();
        body();
        clock.now += ms;
    }
    void frame(int64_t ms) {
        frame(ms, [] {});
    }

    // A marker of `ms` milliseconds on the calling thread.
    void marker(const char* name, int64_t ms) {
        profiler->beginMarker(name, 0);
        clock.now += ms;
        profiler->endMarker(name, 0);
    }

    std::string documents() const { return m_dir.string() + "/"; }

    FakeTimeMgr clock;
    std::unique_ptr<Kesto::Profiler> profiler;

private:
    std::filesystem::path m_dir;
    std::string m_previousDocuments;
};

} // namespace KestoTest
