#include "engine/core/profiler/ProfilerTestSupport.h"

#include <rapidjson/document.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/profiler/ProfilerExporter.h"
#include "engine/profiler/ProfilerGUI.h"

using namespace Kesto;

namespace KestoTest {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses the file and checks the trace-event layout common to every export.
void parseTrace(const std::string& path, rapidjson::Document& document) {
    const std::string text = readText(path);
    ASSERT_FALSE(text.empty()) << path;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.HasParseError()) << "offset " << document.GetErrorOffset() << " in\n"
                                           << text;
    ASSERT_TRUE(document.IsObject());
    ASSERT_TRUE(document.HasMember("traceEvents"));
    ASSERT_TRUE(document["traceEvents"].IsArray());
}

class ExportTest : public ProfilerTest {};

TEST_F(ExportTest, NothingIsRecordedUntilTheOldestFrameIsComplete) {
    startProfiler();
    ProfilerExporter exporter;
    for (int c = 1; c <= 5; ++c) {
        frame(10, [&] { marker("Update", 2); });
        exporter.start();
        EXPECT_EQ(exporter.getEventCount(), 0u) << "counter " << c;
    }
    frame(10, [&] { marker("Update", 2); });
    exporter.start(); // counter 6 records frame 2: its marker and the exporter's own pass
    ASSERT_EQ(exporter.getEventCount(), 2u);
    EXPECT_STREQ(exporter.getEvent(0).name, "Update");
    EXPECT_STREQ(exporter.getEvent(1).name, "ProfilerExporter");
    ASSERT_EQ(exporter.getFrameSizes().size(), 1u);
    EXPECT_EQ(exporter.getFrameSizes().front(), 2u);
    // The main thread's table entry follows the GPU's.
    ASSERT_EQ(exporter.getThreadIds().size(), 2u);
    EXPECT_EQ(exporter.getThreadIds()[0], 0u);
    EXPECT_EQ(exporter.getThreads()[0].name, "GPU");
    EXPECT_EQ(exporter.getThreads()[1].name, "MainThread");
}

TEST_F(ExportTest, EventsKeepTheirOrderAndOffsets) {
    startProfiler();
    ProfilerExporter exporter;
    for (int c = 1; c <= 8; ++c) {
        frame(10, [&] {
            clock.now += 1;
            marker("First", 2);
            clock.now += 3;
            marker("Second", 4);
        });
        exporter.start();
    }
    exporter.requestExport("trace.json");
    exporter.start();
    EXPECT_FALSE(exporter.isExportRequested());
    rapidjson::Document document;
    parseTrace(documents() + "trace.json", document);
    const rapidjson::Value& events = document["traceEvents"];
    // Metadata lines first, the GPU's first of all.
    ASSERT_GE(events.Size(), 2u);
    EXPECT_STREQ(events[0]["ph"].GetString(), "M");
    EXPECT_EQ(events[0]["tid"].GetUint64(), 0u);
    EXPECT_STREQ(events[0]["args"]["name"].GetString(), "GPU");
    EXPECT_STREQ(events[1]["ph"].GetString(), "M");
    EXPECT_STREQ(events[1]["args"]["name"].GetString(), "MainThread");
    std::vector<const rapidjson::Value*> complete;
    for (rapidjson::SizeType i = 2; i < events.Size(); ++i) {
        EXPECT_STREQ(events[i]["ph"].GetString(), "X");
        EXPECT_STREQ(events[i]["cat"].GetString(), "Category");
        EXPECT_EQ(events[i]["pid"].GetInt(), 0);
        // The exporter's own passes are markers of the frames too.
        if (std::string(events[i]["name"].GetString()).rfind("ProfilerExporter", 0) != 0) complete.push_back(&events[i]);
    }
    // Frames 2 to 4 of the passes so far, then the pass that wrote the file: four frames.
    ASSERT_EQ(complete.size(), 8u);
    for (size_t f = 0; f < 4; ++f) {
        const rapidjson::Value& first = *complete[f * 2];
        const rapidjson::Value& second = *complete[f * 2 + 1];
        EXPECT_STREQ(first["name"].GetString(), "First");
        EXPECT_STREQ(second["name"].GetString(), "Second");
        EXPECT_EQ(first["dur"].GetUint64(), 2000u);
        EXPECT_EQ(second["dur"].GetUint64(), 4000u);
        EXPECT_EQ(second["ts"].GetUint64() - first["ts"].GetUint64(), 5000u);
        if (f > 0) {
            // Each frame lasts 20 ms on the thread's timeline.
            EXPECT_EQ(first["ts"].GetUint64() - (*complete[(f - 1) * 2])["ts"].GetUint64(), 20000u);
        }
    }
}

TEST_F(ExportTest, EventlessAndEscapedFilesParse) {
    startProfiler();
    {
        ProfilerExporter exporter;
        exporter.requestExport("empty.json");
        exporter.start(); // no frame recorded yet: the request waits
        EXPECT_TRUE(exporter.isExportRequested());
        EXPECT_TRUE(exporter.writeFile());
        rapidjson::Document document;
        parseTrace(documents() + "empty.json", document);
        EXPECT_EQ(document["traceEvents"].Size(), 1u); // the GPU's metadata line only
    }
    ProfilerExporter exporter;
    profiler->getCurrentThreadInfo()->setName("Main \"quoted\"\\");
    for (int c = 1; c <= 7; ++c) {
        frame(10, [&] {
            marker("say \"hi\"\nnext line\t\\", 1);
            profiler->beginMarker("unfinished", 0); // never closed
            clock.now += 2;
        });
        exporter.start();
    }
    exporter.requestExport("escaped.json");
    exporter.start();
    rapidjson::Document document;
    parseTrace(documents() + "escaped.json", document);
    const rapidjson::Value& events = document["traceEvents"];
    EXPECT_STREQ(events[1]["args"]["name"].GetString(), "Main \"quoted\"\\");
    bool sawQuoted = false, sawUnfinished = false;
    for (rapidjson::SizeType i = 2; i < events.Size(); ++i) {
        const std::string name = events[i]["name"].GetString();
        if (name == "say \"hi\"\nnext line\t\\") sawQuoted = true;
        if (name == "unfinished") {
            sawUnfinished = true;
            // An unfinished marker runs to the end of its frame, not for ever.
            EXPECT_LE(events[i]["dur"].GetUint64(), 12000u);
        }
    }
    EXPECT_TRUE(sawQuoted);
    EXPECT_TRUE(sawUnfinished);
}

TEST_F(ExportTest, UnwritablePathsAreLoggedAndTheRequestCleared) {
    startProfiler();
    ProfilerExporter exporter;
    for (int c = 1; c <= 6; ++c) {
        frame(10, [&] { marker("Update", 1); });
        exporter.start();
    }
    for (const char* name : {"../outside.json", "/tmp/absolute.json"}) {
        exporter.requestExport(name);
        exporter.start();
        EXPECT_FALSE(exporter.isExportRequested()) << name;
        EXPECT_FALSE(std::filesystem::exists(documents() + "../outside.json"));
    }
    // A file name that is a directory cannot be opened for writing.
    std::filesystem::create_directories(documents() + "taken.json");
    exporter.requestExport("taken.json");
    exporter.start();
    EXPECT_FALSE(exporter.isExportRequested());
    EXPECT_TRUE(std::filesystem::is_directory(documents() + "taken.json"));
}

TEST_F(ExportTest, AFullRingDropsWholeFrames) {
    startProfiler(5, 8192, 16);
    ProfilerExporter exporter;
    // 8000 events a frame: after 66 recorded frames (528,000 events) the oldest have gone.
    for (int c = 1; c <= 75; ++c) {
        frame(10, [&] {
            for (int i = 0; i < 8000; ++i) {
                profiler->beginMarker("E", 0);
                profiler->endMarker("E", 0);
            }
        });
        exporter.start();
    }
    const uint64_t count = exporter.getEventCount();
    EXPECT_LT(count, ProfilerExporter::kRingSize);
    // Each frame holds its 8000 markers and the exporter's own pass; only whole frames leave.
    EXPECT_EQ(count % 8001, 0u);
    for (uint64_t size : exporter.getFrameSizes()) EXPECT_EQ(size, 8001u);
    uint64_t sum = 0;
    for (uint64_t size : exporter.getFrameSizes()) sum += size;
    EXPECT_EQ(sum, count);
}

// Frames of changing lengths, a marker closed after the next frame began, an inner marker left
// open after its parent closed and an empty frame: on the exported timeline of the thread each
// frame follows the one before, and any two slices either nest or follow one another.
TEST_F(ExportTest, SlicesOfAThreadNestOrFollowOneAnother) {
    startProfiler();
    ProfilerExporter exporter;
    const int64_t lengths[] = {30, 4, 25, 2, 40, 3, 3, 50, 1, 12, 6, 35, 2, 2};
    for (int64_t length : lengths) {
        profiler->beginFrame();
        profiler->endMarker("Crossing", 0); // opened in the frame before
        clock.now += 1;
        marker("Early", 1);
        profiler->beginMarker("Outer", 0);
        profiler->beginMarker("Inner", 0);
        clock.now += length;
        profiler->endMarker("Outer", 0); // Inner stays unfinished
        profiler->beginMarker("Crossing", 0);
        clock.now += 1;
        exporter.start();
    }
    frame(5); // a frame without markers
    exporter.start();
    exporter.requestExport("frames.json");
    exporter.start();
    rapidjson::Document document;
    parseTrace(documents() + "frames.json", document);
    const rapidjson::Value& events = document["traceEvents"];
    struct Slice {
        uint64_t begin, end;
        std::string name;
    };
    std::map<uint64_t, std::vector<Slice>> byThread;
    for (const rapidjson::Value& event : events.GetArray()) {
        if (std::string(event["ph"].GetString()) != "X") continue;
        const uint64_t ts = event["ts"].GetUint64();
        byThread[event["tid"].GetUint64()].push_back({ts, ts + event["dur"].GetUint64(), event["name"].GetString()});
    }
    ASSERT_FALSE(byThread.empty());
    size_t earlies = 0;
    for (const auto& [tid, slices] : byThread) {
        std::vector<const Slice*> open;
        uint64_t previousBegin = 0;
        for (const Slice& slice : slices) {
            if (slice.name == "Early") ++earlies;
            EXPECT_GE(slice.begin, previousBegin) << slice.name << ": time goes backwards";
            previousBegin = slice.begin;
            while (!open.empty() && open.back()->end <= slice.begin) open.pop_back();
            if (!open.empty()) {
                EXPECT_LE(slice.end, open.back()->end)
                    << slice.name << " [" << slice.begin << ", " << slice.end << ") overlaps " << open.back()->name << " ["
                    << open.back()->begin << ", " << open.back()->end << ")";
            }
            open.push_back(&slice);
        }
    }
    EXPECT_GE(earlies, 8u);
}

// The window's export keeps no recording, and no ring, until the window is first shown or an
// export is asked for.
TEST_F(ExportTest, TheWindowRecordsFromItsFirstShowingOn) {
    startProfiler();
    ProfilerGUI window(true, nullptr);
    for (int c = 1; c <= 10; ++c) {
        frame(10, [&] { marker("Update", 2); });
        window.updateExport();
    }
    EXPECT_FALSE(window.isExportRecording());
    EXPECT_EQ(window.getExporter()->getEventCount(), 0u);
    EXPECT_TRUE(window.getExporter()->getFrameSizes().empty());
    window.display();
    for (int c = 1; c <= 3; ++c) {
        frame(10, [&] { marker("Update", 2); });
        window.updateExport();
    }
    EXPECT_TRUE(window.isExportRecording());
    EXPECT_EQ(window.getExporter()->getFrameSizes().size(), 3u);

    ProfilerGUI exported(true, nullptr);
    exported.toggleExport(); // without the debug UI the request goes out at once
    frame(10, [&] { marker("Update", 2); });
    exported.updateExport();
    EXPECT_TRUE(exported.isExportRecording());
    EXPECT_EQ(exported.getExporter()->getFrameSizes().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(documents() + "profiler_export.json"));
}

// A profiler whose start waits for the window starts at the window's first showing, or at the
// first export asked for, and not at an export pass that records nothing.
TEST_F(ExportTest, TheWindowStartsADeferredProfiler) {
    profiler = std::make_unique<Profiler>();
    profiler->deferStart(5, 256, 64);
    ProfilerGUI window(true, nullptr);
    frame(10);
    window.updateExport();
    EXPECT_FALSE(profiler->isStarted());
    window.display();
    EXPECT_TRUE(profiler->isStarted());
    ASSERT_NE(profiler->getCurrentThreadInfo(), nullptr);
    EXPECT_STREQ(profiler->getCurrentThreadInfo()->getName(), "MainThread");
    profiler->stop();

    profiler = std::make_unique<Profiler>();
    profiler->deferStart(5, 256, 64);
    ProfilerGUI exported(true, nullptr);
    exported.toggleExport();
    exported.updateExport();
    EXPECT_TRUE(profiler->isStarted());
}

} // namespace
} // namespace KestoTest
