#pragma once
// The start-up screen: a full-screen intro video chosen for the screen's shape and pixel width,
// then the animated drawable "logos" (its part 0 the picture, part 1 the intro on top of it) with
// the splash music, until 1500 ms of logos have run. Once the player has seen the logos (the
// progression's m_hasSeenLogosOnce), any input skips the video after its first 100 ms and the
// logos between 100 and 1499 ms.
//
// The menu never ends itself (execute answers -1): the meta state polls isFinished.

#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <functional>
#include <string>

class LogosMenu : public MetaMenu {
public:
    static constexpr int64_t kLogosMs = 1500;
    static constexpr int64_t kSkipAfterMs = 100;
    static constexpr const char* kVideoFolder = "resIOS/gfx/applearcade/videos/";

    LogosMenu();

    // The file of the intro video for a screen of that many pixels (below kVideoFolder): the
    // aspect's table row, then the last entry whose minimum width the screen reaches. A screen
    // with no height takes the 4:3 file.
    static const char* chooseVideo(int32_t pixelWidth, int32_t pixelHeight);
    // kVideoFolder followed by the chosen file.
    static std::string videoPath(int32_t pixelWidth, int32_t pixelHeight);

    // Whether the meta state's music bank is loaded (the meta state's answer unless replaced).
    void setMusicReadyQuery(std::function<bool()> query) { m_musicReady = std::move(query); }

    // The logos stopped at once, the video not started yet; music loaded: the music stopped.
    void start() override;
    void stop() override;
    bool isStopped() override { return isFinished(); }
    bool isFinished() override { return m_elapsed >= kLogosMs; }
    // The video (played on the first frame), then the logos; always -1.
    int32_t execute(int64_t dt) override;
    // The logos once the video has finished.
    void paint(Kesto::Graphic* graphic) override;

    // -1 until the video is played, then the logos' time (0 while the video runs).
    int64_t getElapsed() const { return m_elapsed; }
    int64_t getVideoTime() const { return m_videoTime; }
    bool isSplashMusicStarted() const { return m_splashMusicStarted; }

private:
    bool isMusicReady() const;
    static bool isSkipAllowed();

    int64_t m_elapsed = -1;
    int64_t m_videoTime = 0;
    bool m_splashMusicStarted = false;
    std::function<bool()> m_musicReady;
};
