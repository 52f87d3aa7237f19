/*
 * Checks how timed samples become marker statistics, and how the profiler window captures frames,
 * pauses on them and stores its settings. The first tests drive the statistics by hand: advance()
 * moves to the bucket of a frame, addSample() adds to it, and the next advance() closes it. The
 * window tests take the longer path, with update() as the last call in each simulated frame;
 * frames reach the history four counters after they ran and then feed the statistics and the pause
 * conditions. The last two tests go through the settings file, which a window reads while it is
 * constructed.
 */
#include "engine/core/profiler/ProfilerTestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/profiler/ProfilerGUI.h"

using namespace Kesto;
using Stats = ProfilerGUI::MarkerStats;
using Condition = ProfilerGUI::PauseCondition;

namespace KestoTest {
namespace {

// Goes through addMarkerStats() so that the frame count becomes a bucket size as it does in use:
// 100 gives one frame per bucket, 1000 gives ten. The entry is returned by value, so each test
// changes its own copy after the list is gone.
Stats makeStats(int32_t mode, uint32_t frames) {
    std::vector<Stats> list;
    ProfilerGUI::addMarkerStats(list, "Work", frames);
    list[0].mode = mode;
    return list[0];
}

// The same three samples, 2 + 5 + 3 ms in frame 40, are read in both modes. Per Marker keeps the
// single smallest and largest, 2 and 5; Per Frame treats the sum of 10 as one value, so minimum
// and maximum are both 10.
TEST(MarkerStatsTest, PerFrameKeepsTheTotalPerMarkerTheLargest) {
    struct Case {
        int32_t mode;
        float minimum, maximum;
    };
    for (const Case& c : {Case{Stats::kPerMarker, 2.0f, 5.0f}, Case{Stats::kPerFrame, 10.0f, 10.0f}}) {
        Stats stats = makeStats(c.mode, 100);
        stats.advance(40);
        for (float t : {2.0f, 5.0f, 3.0f}) stats.addSample(t, 40);
        // A Per Frame total is not final until the frame ends, so bucket 40 may only be checked
        // after this step closes it.
        stats.advance(41);
        const Stats::Bucket& bucket = stats.buckets[40];
        EXPECT_FLOAT_EQ(bucket.maximum, c.maximum) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(bucket.minimum, c.minimum) << "mode " << c.mode;
        // The count is the number of samples in either mode, even where the extremes come from one
        // frame total.
        EXPECT_FLOAT_EQ(bucket.count, 3.0f);
        // Per Marker divides the sum by the count when the bucket is done; Per Frame keeps the
        // frame's total.
        EXPECT_FLOAT_EQ(bucket.average, c.mode == Stats::kPerMarker ? 10.0f / 3.0f : 10.0f) << "mode " << c.mode;
        EXPECT_EQ(stats.bucketIndex, 41);
        EXPECT_FLOAT_EQ(stats.current, 0.0f);
    }
}

// A frame that was captured without the marker counts as 0 ms, which differs from a frame that was
// never captured: the latter leaves its bucket at kEmptyBucket.
TEST(MarkerStatsTest, PerFrameCountsAFrameWithoutTheMarkerAsZero) {
    Stats stats = makeStats(Stats::kPerFrame, 100);
    stats.advance(10);
    stats.addSample(4.0f, 10);
    stats.advance(11);
    stats.advance(12); // frame 11 had no sample
    EXPECT_FLOAT_EQ(stats.buckets[10].maximum, 4.0f);
    EXPECT_FLOAT_EQ(stats.buckets[11].minimum, 0.0f);
}

TEST(MarkerStatsTest, SkippedFramesEmptyTheirBuckets) {
    Stats stats = makeStats(Stats::kPerMarker, 100);
    for (uint32_t f = 1; f <= 20; ++f) {
        stats.advance(f);
        stats.addSample(1.0f, f);
    }
    stats.advance(30); // a pause: frames 21 to 29 were never captured
    for (uint32_t b = 21; b <= 29; ++b) EXPECT_EQ(stats.buckets[b].minimum, ProfilerGUI::kEmptyBucket) << b;
    // The jump from 20 to 30 clears only the buckets in between; the last one with samples keeps
    // its values.
    EXPECT_FLOAT_EQ(stats.buckets[20].maximum, 1.0f);
}

// Samples 0 to 24 are spread by count alone: 0 to 9 fill bucket 0 (sum 45, average 4.5), 10 to 19
// fill bucket 1, and the last five are left in the open bucket 2.
TEST(MarkerStatsTest, ContinuousFillsBucketsByCount) {
    Stats stats = makeStats(Stats::kContinuous, 1000); // 10 samples a bucket
    // makeStats() changes the mode after the entry was made, so the entry is reset to start
    // filling from bucket 0 in the new mode.
    stats.reset();
    for (int i = 0; i < 25; ++i) stats.addSample(float(i), 7); // the frame does not matter
    EXPECT_EQ(stats.bucketIndex, 2);
    EXPECT_FLOAT_EQ(stats.buckets[0].count, 10.0f);
    EXPECT_FLOAT_EQ(stats.buckets[0].average, 4.5f);
    EXPECT_FLOAT_EQ(stats.buckets[0].maximum, 9.0f);
    EXPECT_FLOAT_EQ(stats.buckets[1].minimum, 10.0f);
    EXPECT_FLOAT_EQ(stats.buckets[2].count, 5.0f);
    stats.advance(500); // advancing frames does nothing in this mode
    EXPECT_EQ(stats.bucketIndex, 2);
}

// An entry is identified by its name and its rounded frame count together. "Work" may therefore
// appear with both 1000 and 100 frames, while 1099 rounds down to 1000 and is dropped as a
// duplicate of the first, which leaves three entries from five calls.
TEST(MarkerStatsTest, AddingIgnoresDuplicatesAndClampsTheFrameCount) {
    std::vector<Stats> list;
    ProfilerGUI::addMarkerStats(list, "Work", 1000);
    ProfilerGUI::addMarkerStats(list, "Work", 1000);
    ProfilerGUI::addMarkerStats(list, "Work", 100);
    ProfilerGUI::addMarkerStats(list, "Work", 1099); // the next lower multiple of 100
    ProfilerGUI::addMarkerStats(list, "Other", 0);   // under 100: buckets of one frame
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].framesPerBucket, 10u);
    EXPECT_EQ(list[1].framesPerBucket, 1u);
    EXPECT_EQ(list[2].framesPerBucket, 1u);
    EXPECT_TRUE(list[2].open);
    EXPECT_EQ(list[2].mode, Stats::kPerMarker);
}

class ProfilerWindowTest : public ProfilerTest {
protected:
    // Runs frames of `ms` milliseconds, each with one "Update" marker and then the window's
    // capture (whose own marker is the frame's second).
    void run(ProfilerGUI& window, int frames, int64_t ms, int64_t updateMs = 2) {
        for (int i = 0; i < frames; ++i) {
            // The marker moves the clock by updateMs itself, so frame() gets only the rest. For 18
            // ms with the default marker that is 16 + 2, and the record then shows a frameDuration
            // of 18. ms must not be smaller than updateMs, or the rest turns negative.
            frame(ms - updateMs, [&] {
                marker("Update", updateMs);
                window.update();
            });
        }
    }
};

TEST_F(ProfilerWindowTest, CaptureStartsOnceTheHistoryCanFill) {
    startProfiler();
    ProfilerGUI window(false, nullptr);
    for (uint32_t c = 1; c <= 13; ++c) {
        run(window, 1, 18);
        // hasHistory() is asked first, so no record is looked up while there is no history.
        EXPECT_FALSE(window.hasHistory() && window.getRecord(1, 0).markerCount > 0) << "counter " << c;
    }
    run(window, 1, 18); // counter 14: frame 10 is the newest complete one
    EXPECT_EQ(window.getFirstHistoryFrame(), 1u);
    // Records form a ring addressed by row and by frame number modulo the history length, here 10,
    // so frame 10 sits in slot 0. Row 1 is the main thread because row 0 is the GPU.
    const ProfilerFrameRecord& record = window.getRecord(1, 10 % 10);
    ASSERT_EQ(record.levels[0].size(), 2u);
    EXPECT_STREQ(record.levels[0][0].name, "Update");
    EXPECT_STREQ(record.levels[0][1].name, "ProfilerGUI::update");
    EXPECT_FLOAT_EQ(record.levels[0][0].duration, 2.0f);
    EXPECT_FLOAT_EQ(record.frameDuration, 18.0f);
    EXPECT_EQ(window.getRows().size(), 2u);
    EXPECT_STREQ(window.getRows()[1].name, "MainThread");
    EXPECT_STREQ(window.getRows()[0].name, "GPU");
}

TEST_F(ProfilerWindowTest, StatisticsFollowCapturedFrames) {
    startProfiler();
    ProfilerGUI window(false, nullptr);
    ProfilerGUI::addMarkerStats(window.getCpuStats(), "Work", 100);
    ProfilerGUI::addMarkerStats(window.getCpuStats(), "Frame", 100);
    // Per Frame makes the three markers count as 1 + 3 + 2 = 6 ms; in the default mode the maximum
    // would be 3.
    window.getCpuStats()[0].mode = Stats::kPerFrame;
    // Twenty counters are the least that work here: counter 20 captures frame 16, and that is what
    // closes bucket 15.
    for (int c = 1; c <= 20; ++c) {
        frame(10, [&] {
            marker("Work", 1);
            marker("Work", 3);
            marker("Work", 2);
            window.update();
        });
    }
    const Stats& work = window.getCpuStats()[0];
    const Stats& frameStats = window.getCpuStats()[1];
    // Frame 15 was captured at counter 19 and closed by the advance to frame 16.
    EXPECT_FLOAT_EQ(work.buckets[15].maximum, 6.0f);
    // The frame body opens no marker called "Frame", yet this entry also receives 6 ms, the time
    // spent in the markers rather than the 10 ms handed to frame().
    EXPECT_FLOAT_EQ(frameStats.buckets[15].maximum, 6.0f);
}

// Frames of 16 ms stay under the limit of 25, so only the single 40 ms frame can match. It is
// frame 16, and the window has to stay unpaused until counter 20 captures it.
TEST_F(ProfilerWindowTest, PauseConditionWithoutDelayPausesOnTheMatchingFrame) {
    startProfiler();
    ProfilerGUI window(false, nullptr);
    Condition condition;
    condition.type = Condition::kFrameCpu;
    condition.limit = 25.0f;
    window.getPauseConditions().push_back(condition);
    run(window, 15, 16);
    EXPECT_FALSE(window.isPaused());
    // A slow frame (frame 16), captured four frames later.
    run(window, 1, 40);
    run(window, 3, 16);
    EXPECT_FALSE(window.isPaused());
    run(window, 1, 16);
    EXPECT_TRUE(window.isPaused());
    // -1 means that no delayed pause is waiting.
    EXPECT_EQ(window.getPauseCountdown(), -1);
    // The history stays: the offending frame is still there.
    const ProfilerFrameRecord& slow = window.getRecord(1, 16 % 10);
    EXPECT_FLOAT_EQ(slow.frameDuration, 40.0f);
    EXPECT_EQ(slow.levels[0].size(), 2u);
    // Paused: nothing more is captured.
    const uint32_t first = window.getFirstHistoryFrame();
    run(window, 3, 16);
    EXPECT_EQ(window.getFirstHistoryFrame(), first);
    // Unpausing empties the bands and refills them.
    window.setPaused(false);
    // Slot 6 held the slow frame a moment ago. Unpausing clears it at once, without waiting for
    // the next update(), and the refill countdown starts at the full history length.
    EXPECT_EQ(window.getRecord(1, 16 % 10).markerCount, 0u);
    EXPECT_EQ(window.getRefillCountdown(), 10u);
}

// A window still running after the first capture shows that neither the disabled condition nor the
// unknown type acted. The third one also shows that the limit is inclusive, since a 2 ms marker
// meets a limit of 2.
TEST_F(ProfilerWindowTest, PauseConditionWithDelayAndDisabledConditions) {
    startProfiler();
    ProfilerGUI window(false, nullptr);
    Condition disabled;
    disabled.limit = 1.0f;
    disabled.enabled = false;
    Condition unknown;
    unknown.limit = 1.0f;
    unknown.type = 7; // listed as an error, never matches
    Condition delayed;
    delayed.type = Condition::kMarker;
    std::strcpy(delayed.markerName, "Update");
    delayed.limit = 2.0f;
    delayed.delay = 2;
    window.getPauseConditions() = {disabled, unknown, delayed};
    run(window, 14, 16, 2); // the first capture matches "Update" at 2 ms
    EXPECT_FALSE(window.isPaused());
    // The match at counter 14 has already used up one step of the delay of 2. "Update" matches
    // again in each later frame, but this does not restart the countdown, so the pause comes at
    // counter 16.
    EXPECT_EQ(window.getPauseCountdown(), 1);
    run(window, 1, 16);
    EXPECT_FALSE(window.isPaused());
    run(window, 1, 16);
    EXPECT_TRUE(window.isPaused());
}

TEST_F(ProfilerWindowTest, MarkerConditionMatchesATaskCategory) {
    startProfiler();
    ProfilerGUI window(false, nullptr);
    Condition condition;
    condition.type = Condition::kMarker;
    std::strcpy(condition.markerName, "Texture");
    condition.limit = 5.0f;
    window.getPauseConditions().push_back(condition);
    // Fourteen frames bring the window to its first capture before a task is timed.
    run(window, 14, 16);
    // A short load, then a long one.
    frame(16, [&] {
        profiler->beginTask("Texture");
        clock.now += 3;
        profiler->endTask();
        window.update();
    });
    EXPECT_FALSE(window.isPaused());
    frame(16, [&] {
        profiler->beginTask("Texture");
        // The task now has a name other than its category, so the match has to come from the
        // category "Texture". At 8 ms it passes the limit of 5, which the 3 ms task did not.
        profiler->setTaskName("textures/wall.png");
        clock.now += 8;
        profiler->endTask();
        window.update();
    });
    // Tasks are not held back by the four-frame lag: the pause comes in the same frame in which
    // the long task ended.
    EXPECT_TRUE(window.isPaused());
    const ProfilerGUI::TaskHistory& tasks = window.getTaskHistory(0);
    // The number of kept tasks is the distance between the write and read positions. The short
    // task is kept as well, so the long one is entry 1.
    ASSERT_EQ(tasks.write - tasks.read, 2u);
    EXPECT_STREQ(tasks.entries[1].name, "textures/wall.png");
    EXPECT_FLOAT_EQ(tasks.entries[1].duration, 8.0f);
}

TEST_F(ProfilerWindowTest, SettingsAreWrittenUnderSaveAndReadBack) {
    const char* file = "LocalConfig/ProfilerSave.cfg";
    {
        ProfilerGUI window(true, file);
        ProfilerGUI::addMarkerStats(window.getCpuStats(), "Update", 1000);
        ProfilerGUI::addMarkerStats(window.getGpuStats(), "ImGui", 100);
        Condition condition;
        condition.type = Condition::kMarker;
        condition.limit = 4.5f;
        condition.delay = 3;
        std::strcpy(condition.markerName, "Display::paint");
        window.getPauseConditions().push_back(condition);
        // This has to follow the other changes. They are made directly on the lists, and the save
        // triggered here must find them there.
        window.setFrameNavigation(true); // saves
    }
    std::ifstream in(documents() + file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("save"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Display::paint"), std::string::npos) << text.str();

    ProfilerGUI loaded(true, file);
    ASSERT_EQ(loaded.getCpuStats().size(), 1u);
    EXPECT_EQ(loaded.getCpuStats()[0].name, "Update");
    // Ten frames per bucket shows that the frame count of 1000 survived the round trip, not just
    // the name.
    EXPECT_EQ(loaded.getCpuStats()[0].framesPerBucket, 10u);
    ASSERT_EQ(loaded.getGpuStats().size(), 1u);
    EXPECT_EQ(loaded.getGpuStats()[0].name, "ImGui");
    ASSERT_EQ(loaded.getPauseConditions().size(), 1u);
    const Condition& condition = loaded.getPauseConditions()[0];
    EXPECT_EQ(condition.type, Condition::kMarker);
    EXPECT_FLOAT_EQ(condition.limit, 4.5f);
    EXPECT_EQ(condition.delay, 3);
    EXPECT_STREQ(condition.markerName, "Display::paint");
    EXPECT_TRUE(loaded.getFrameNavigation());
}

TEST_F(ProfilerWindowTest, BadSettingsAreClampedOrIgnored) {
    const char* file = "LocalConfig/ProfilerSave.cfg";
    // An output stream does not create missing directories, so the folder must exist before the
    // file is written.
    std::filesystem::create_directories(documents() + "LocalConfig");
    const std::string longName(200, 'x');
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the window reads it.
    std::ofstream(documents() + file) << R"(save = {
    stats = {
        { markerName = "Small", numberOfFrames = 50, gpu = false },
        { markerName = "Small", numberOfFrames = 50, gpu = false },
        { markerName = "Text", numberOfFrames = "many", gpu = false },
        { markerName = "Zero", numberOfFrames = 0, gpu = true },
    },
    pauseConditions = {
        { limit = 3, enabled = true, pauseDelay = -4, type = 9, markerName = ")"
                                      << longName << R"(" },
    },
    options = { frameNavigation = "yes" },
})";
    ProfilerGUI window(false, file);
    // The second "Small" is dropped as a duplicate, while "Text" is kept although its frame count
    // is not a number.
    ASSERT_EQ(window.getCpuStats().size(), 2u);
    for (const Stats& stats : window.getCpuStats()) EXPECT_GE(stats.framesPerBucket, 1u) << stats.name;
    ASSERT_EQ(window.getGpuStats().size(), 1u);
    EXPECT_EQ(window.getGpuStats()[0].framesPerBucket, 1u);
    ASSERT_EQ(window.getPauseConditions().size(), 1u);
    EXPECT_EQ(window.getPauseConditions()[0].delay, 0);
    // The name of 200 characters is cut to 127, leaving room for the terminating zero.
    EXPECT_EQ(std::strlen(window.getPauseConditions()[0].markerName), 127u);
    // Statistics of one-frame buckets and the unknown condition run without trouble.
    startProfiler();
    // Twenty frames go past the first capture at counter 14, so the loaded statistics and the
    // condition of type 9 are really evaluated.
    for (int c = 0; c < 20; ++c) {
        frame(16, [&] {
            marker("Small", 1);
            window.update();
        });
    }
    EXPECT_FALSE(window.isPaused());

    // A file that is not Lua at all leaves the defaults.
    std::ofstream(documents() + file) << "this is { not lua";
    ProfilerGUI broken(false, file);
    EXPECT_TRUE(broken.getCpuStats().empty());
    EXPECT_TRUE(broken.getPauseConditions().empty());
}

} // namespace
} // namespace KestoTest
