#pragma once
// Full-screen splash videos. This platform has no video player: a video asked for reports that
// it finished at once, so the menus that wait for it go straight on.

namespace Kesto {

void playSplashVideo(const char* path);
void stopSplashVideo();
bool isSplashVideoHalted(bool check);
bool isSplashVideoFinished();
void pauseSplashVideo();
void resumeSplashVideo();

} // namespace Kesto
