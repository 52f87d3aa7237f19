// The start-up logos: the intro video chosen for the screen, then 1500 ms of the drawable "logos"
// with the splash music, skipped by a tap only once the player has seen them (a stand-in video
// player, 16 ms frames, taps from the input feed).

#include "game/meta/LogosMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/MusicManager.h"
#include "platform/shell/SplashVideo.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Every time in these tests is a multiple of this step, which fixes the frames around each limit:
// 6 frames make 96 ms and 7 make 112 ms on either side of 100, and 94 frames make 1504 ms, the
// first total past 1499.
constexpr int64_t kStep = 16;

// --- The video table ---

struct VideoCase {
    const char* name;
    int32_t width, height;
    const char* file;
};

class VideoChoice : public testing::TestWithParam<VideoCase> {};

// Rows sit on the edges of the choice. 1920 x 1080 keeps the 1920 file while one pixel more width
// moves to the 2560 one; 2436 / 1125 is 2.165, a hair under 19.5 / 9, and must still take the
// 19.5x9 row. 1300 / 1000 is below 4 / 3 and a height of 0 gives no aspect at all, and both must
// end in the 4x3 file.
TEST_P(VideoChoice, TakesTheAspectsRowThenTheWidestEntryTheScreenReaches) {
    const VideoCase& c = GetParam();
    EXPECT_STREQ(LogosMenu::chooseVideo(c.width, c.height), c.file);
    EXPECT_EQ(LogosMenu::videoPath(c.width, c.height), std::string("resIOS/gfx/applearcade/videos/") + c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, VideoChoice,
    testing::Values(VideoCase{"Ipad2048x1536", 2048, 1536, "4x3/4x3_Landscape.mp4"},
                    VideoCase{"Ipad2732x2048", 2732, 2048, "4x3/4x3_Landscape.mp4"},
                    VideoCase{"Wide2560x1600", 2560, 1600, "16x10/2880_2560_2304/16x10_Landscape_2880.mp4"},
                    VideoCase{"Hd1920x1080", 1920, 1080, "16x9/1920_1366_1334_1136/16x9_Landscape_1920.mp4"},
                    VideoCase{"Hd1921x1080", 1921, 1080, "16x9/2560_2208/16x9_Landscape_2560.mp4"},
                    VideoCase{"Phone2436x1125", 2436, 1125, "19.5x9/19.5x9_Landscape.mp4"},
                    VideoCase{"AspectBelowEveryKey", 1300, 1000, "4x3/4x3_Landscape.mp4"},
                    VideoCase{"NoHeight", 1920, 0, "4x3/4x3_Landscape.mp4"}),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// --- Timing ---

class Logos : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The order of the two parts matters: part(0) is the picture, which runs on after a skip,
        // and part(1) is the intro, which a skip stops.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
            <ELEMENT name="logos" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="face" name="picture"/><ELEMENT ref="face" name="intro" y="100"/>
            </elements></ELEMENT>
        </drawables></DrawableRep>)");
        m_repository =
            std::make_unique<Kesto::DrawableRepository>("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
        Kesto::setSplashVideoStandIn(&video);
        // The progression belongs to the shared SaveGame, so its flag is kept here and put back in
        // TearDown; otherwise one test's choice would leak into the next.
        m_seenBefore = SaveGame::get().getProgression().m_hasSeenLogosOnce;
    }
    // The menu is unloaded and deleted before the repository its picture came from. The check for
    // null covers a test that ended before it built a menu.
    void TearDown() override {
        SaveGame::get().getProgression().m_hasSeenLogosOnce = m_seenBefore;
        Kesto::setSplashVideoStandIn(nullptr);
        if (m_menu) m_menu->unload();
        m_menu.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // The seen flag is written before the menu is built, so no step of the menu can read the old
    // value. The query captures musicReady by value because it is called long after this method
    // has returned.
    LogosMenu& menu(bool seen, bool musicReady = true) {
        SaveGame::get().getProgression().m_hasSeenLogosOnce = seen;
        m_menu = std::make_unique<LogosMenu>();
        m_menu->setMusicReadyQuery([musicReady] { return musicReady; });
        m_menu->load();
        m_menu->start();
        return *m_menu;
    }
    // One frame with the touch down or up: the touch going down or up is the frame's input, a
    // touch held down is none.
    void frame(bool down = false) {
        ui.input.nextTouch = {down, 100, 100};
        // The input is updated first, so the menu's execute sees the touch of this same frame and
        // not that of the one before.
        ui.input.update(kStep);
        m_menu->execute(kStep);
    }
    Kesto::GameElement* part(int32_t index) { return m_menu->getPicture()->getSubElement(index); }

    UiTest::Screen ui;
    MusicManager music;
    Kesto::SplashVideoStandIn video;
    std::unique_ptr<Kesto::DrawableRepository> m_repository;
    std::unique_ptr<LogosMenu> m_menu;
    bool m_seenBefore = false;
};

TEST_F(Logos, TheVideoOfTheScreenPlaysOnTheFirstFrameAndTheLogosWaitForIt) {
    LogosMenu& logos = menu(false);
    // The logos time has three phases: -1 before the first frame, 0 while the video plays, then
    // the milliseconds of logos.
    EXPECT_EQ(logos.getElapsed(), -1);
    frame();
    EXPECT_EQ(video.plays, 1);
    // The test screen is 3840 x 2160 pixels.
    EXPECT_EQ(video.path, "resIOS/gfx/applearcade/videos/16x9/4096_3840/16x9_Landscape_4096.mp4");
    // The touch goes down in the first of these ten frames and is then held, so they carry a
    // single tap. With the frame before them they make 11 video frames, or 176 ms.
    for (int i = 0; i < 10; ++i) frame(true);
    EXPECT_EQ(logos.getElapsed(), 0) << "no logos while the video plays";
    EXPECT_EQ(logos.getVideoTime(), 11 * kStep);
    EXPECT_EQ(video.stops, 0) << "on a first run nothing skips the video";
    EXPECT_FALSE(logos.isSplashMusicStarted());
}

TEST_F(Logos, OnAFirstRunNoTapSkipsAndTheMenuFinishes1500MsAfterTheVideo) {
    LogosMenu& logos = menu(false);
    frame();
    video.finished = true;
    int frames = 0;
    while (!logos.isFinished() && frames < 1000) {
        // Alternating down and up gives every frame of the loop an input, so a skip wrongly
        // allowed at any moment would end the loop before frame 94.
        frame(frames % 2 == 0);
        ++frames;
    }
    EXPECT_EQ(frames, 94) << "the first frame past 1499 ms of logos";
    EXPECT_EQ(logos.getElapsed(), 94 * kStep);
    EXPECT_EQ(video.stops, 0);
}

struct SkipCase {
    const char* name;
    bool seen;
    int videoTapFrame;    // the video frame (1 = the first) with a tap, 0 none
    bool videoStopped;    // the tap stopped the video
    int logosTapFrame;    // the logos frame with a tap, 0 none
    int64_t elapsedAfter; // the logos time after that frame
};

class Skip : public Logos, public testing::WithParamInterface<SkipCase> {};

// Each phase is timed from its own start: frame n of the video, and frame n of the logos, ends at
// 16 * n ms. A tap in frame 6 therefore falls at 96 ms and does nothing, and one in frame 7 falls
// at 112 ms and counts if the logos were seen before.
TEST_P(Skip, ATapSkipsOnlyOnceSeenAndPastTheFirst100Ms) {
    const SkipCase& c = GetParam();
    LogosMenu& logos = menu(c.seen);
    // The touch goes down on the tap frame and stays down.
    for (int f = 1; f <= 8; ++f) frame(c.videoTapFrame > 0 && f >= c.videoTapFrame);
    EXPECT_EQ(video.stops, c.videoStopped ? 1 : 0);
    EXPECT_EQ(Kesto::isSplashVideoFinished(), c.videoStopped);
    video.finished = true;
    frame(); // the video's end is seen, the logos start (a touch going up before 100 ms of logos)
    if (c.logosTapFrame == 0) return;
    for (int f = 2; f <= c.logosTapFrame; ++f) frame(f == c.logosTapFrame);
    EXPECT_EQ(logos.getElapsed(), c.elapsedAfter);
    // 1500 is no multiple of 16, so only a jump can land on it; frames alone go from 1488 to 1504.
    // The picture's own time must jump along with the menu's.
    if (c.elapsedAfter == LogosMenu::kLogosMs) {
        EXPECT_TRUE(logos.isFinished());
        EXPECT_EQ(logos.getPicture()->getTime(), LogosMenu::kLogosMs);
        EXPECT_FALSE(part(0)->isStopped()) << "the picture runs on";
        EXPECT_TRUE(part(1)->isStopped()) << "the intro is stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Skip,
    testing::Values(SkipCase{"VideoTapIn96MsIgnored", true, 6, false, 0, 0},
                    SkipCase{"VideoTapAt112MsStopsIt", true, 7, true, 0, 0},
                    SkipCase{"VideoTapNotSeen", false, 7, false, 0, 0},
                    SkipCase{"LogosTapAt96MsIgnored", true, 0, false, 6, 96},
                    SkipCase{"LogosTapAt112MsJumpsTo1500", true, 0, false, 7, 1500},
                    SkipCase{"LogosTapAt1488MsJumpsTo1500", true, 0, false, 93, 1500},
                    SkipCase{"LogosTapNotSeen", false, 0, false, 7, 112}),
    [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

// The flag is false here, so a halt stops the video even on a first run, where a tap could not.
TEST_F(Logos, AHaltedVideoIsStoppedAtOnce) {
    LogosMenu& logos = menu(false);
    video.halted = true;
    frame();
    EXPECT_EQ(video.stops, 1);
    EXPECT_TRUE(Kesto::isSplashVideoFinished());
    frame();
    EXPECT_EQ(logos.getElapsed(), kStep) << "the logos follow at once";
}

TEST_F(Logos, TheSplashLoopIsAskedForOnceWithTheDelayLeftOfTheFirst100Ms) {
    LogosMenu& logos = menu(false);
    frame();
    video.finished = true;
    frame();
    EXPECT_TRUE(logos.isSplashMusicStarted());
    // The frame that notices the video's end already counts 16 ms of logos, which leaves 84 of the
    // first 100. A second request one frame later, at 32 ms, would leave 68 instead.
    EXPECT_EQ(music.getPendingDelay(), 100 - kStep);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(music.getPendingDelay(), 100 - kStep) << "asked once";
}

TEST_F(Logos, WithoutTheMusicNoSplashLoop) {
    LogosMenu& logos = menu(false, false);
    frame();
    video.finished = true;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(logos.isSplashMusicStarted());
    EXPECT_EQ(music.getPendingDelay(), 0);
}

TEST_F(Logos, WithoutTheDrawableTheMenuStillFinishes1500MsAfterTheVideo) {
    write("gfx/sprites.xml", "<DrawableRep><drawables/></DrawableRep>");
    // The old repository is deleted before the new one is made. Assigning alone would build the
    // second while the first still existed.
    m_repository.reset();
    m_repository =
        std::make_unique<Kesto::DrawableRepository>("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
    LogosMenu& logos = menu(true);
    ASSERT_EQ(logos.getPicture(), nullptr);
    frame();
    video.finished = true;
    int frames = 0;
    while (!logos.isFinished() && frames < 1000) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 94);
    // Painting without a picture must simply draw nothing and return.
    logos.paint(&ui.graphic);
}

TEST(SplashVideo, WithoutAPlayerAVideoFinishesAtOnceAndItsLineNamesTheFile) {
    Kesto::setSplashVideoStandIn(nullptr);
    testing::internal::CaptureStdout();
    Kesto::playSplashVideo("resIOS/gfx/applearcade/videos/4x3/4x3_Landscape.mp4");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Kesto::isSplashVideoFinished());
    EXPECT_FALSE(Kesto::isSplashVideoHalted(true));
    EXPECT_NE(printed.find("splash video resIOS/gfx/applearcade/videos/4x3/4x3_Landscape.mp4"), std::string::npos)
        << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

} // namespace
