#pragma once
// A browser whose viewer is a small script that writes each address it is given as a line of its
// record, so that a test sees which pages a screen opened. Header-only: every folder of tests/ is a
// program of its own.

#include "platform/IPBrowserMgr.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace KestoTest {

class RecordingViewer {
public:
    RecordingViewer() {
        char pattern[] = "/tmp/gulper-viewer-XXXXXX";
        m_dir = mkdtemp(pattern) ? pattern : "/tmp";
        m_script = m_dir + "/viewer.sh";
        m_record = m_dir + "/opened.txt";
        std::ofstream(m_script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_record << "'\n";
        ::chmod(m_script.c_str(), 0700);
        m_browser.setViewer(m_script.c_str());
    }
    ~RecordingViewer() { std::filesystem::remove_all(m_dir); }
    RecordingViewer(const RecordingViewer&) = delete;
    RecordingViewer& operator=(const RecordingViewer&) = delete;

    // The lines written once `count` are there (or after a while).
    std::vector<std::string> waitFor(size_t count) const {
        std::vector<std::string> lines;
        for (int i = 0; i < 250; ++i) {
            lines.clear();
            std::ifstream in(m_record);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return lines;
    }
    Kesto::IPBrowserMgr& browser() { return m_browser; }

private:
    Kesto::IPBrowserMgr m_browser;
    std::string m_dir, m_script, m_record;
};

} // namespace KestoTest
