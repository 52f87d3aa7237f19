#include "platform/shell/SplashVideo.h"

#include "engine/core/log/Log.h"

namespace Kesto {

namespace {
bool s_created = false;
bool s_started = false;
bool s_finished = false;
} // namespace

void playSplashVideo(const char* path) {
    s_created = true;
    s_started = false;
    s_finished = true;
    logMessage("[app] splash video %s: no video player, finished\n", path ? path : "(null)");
}

void stopSplashVideo() {
    if (!s_created || !s_started || s_finished) return;
    s_started = false;
    s_finished = true;
}

bool isSplashVideoHalted(bool check) { return s_created && s_started && !s_finished && check; }
bool isSplashVideoFinished() { return s_finished; }
void pauseSplashVideo() {}
void resumeSplashVideo() {}

} // namespace Kesto
