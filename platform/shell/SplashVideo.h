#pragma once
// Full-screen splash videos. This platform has no video player: a video asked for reports that
// it finished at once, with one log line naming the file (and saying when the resource tree lacks
// it), so the menus that wait for it go straight on.
//
// A stand-in player can be installed in its place (tests): a video asked for then plays until the
// stand-in says it finished, or until it is stopped; the stand-in may also report it halted.

#include <cstdint>
#include <string>

namespace Kesto {

struct SplashVideoStandIn {
    bool finished = false; // set by the owner when the video reaches its end
    bool halted = false;   // set by the owner: the video is paused or its rate is 0
    std::string path;      // the last video asked for
    int32_t plays = 0;
    int32_t stops = 0;
};

// Installs the stand-in (not owned; null: no player again). The splash state is cleared.
void setSplashVideoStandIn(SplashVideoStandIn* standIn);

// Plays the video full screen and clears the finished flag; without a player the video finishes
// at once.
void playSplashVideo(const char* path);
// Takes the player away and marks the video finished.
void stopSplashVideo();
// A played video that has not finished and is paused (with check set).
bool isSplashVideoHalted(bool check);
bool isSplashVideoFinished();
void pauseSplashVideo();
void resumeSplashVideo();

} // namespace Kesto
