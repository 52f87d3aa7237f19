#include "platform/shell/SplashVideo.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"

#include <cstring>

namespace Kesto {

namespace {
bool s_created = false;
bool s_started = false;
bool s_finished = false;
SplashVideoStandIn* s_standIn = nullptr;

// Whether the bundle path ("resIOS/..." or a path below the resource root) names a file of the
// resource tree.
bool isInTree(const char* path) {
    FileMgr* files = FileMgr::getSingleton();
    if (!files) return false;
    constexpr const char* kBundleRoot = "resIOS/";
    const size_t n = std::strlen(kBundleRoot);
    return files->exists(std::strncmp(path, kBundleRoot, n) == 0 ? path + n : path);
}
} // namespace

void setSplashVideoStandIn(SplashVideoStandIn* standIn) {
    s_standIn = standIn;
    s_created = s_started = s_finished = false;
}

void playSplashVideo(const char* path) {
    const char* name = path ? path : "(null)";
    s_created = true;
    if (s_standIn) {
        s_standIn->path = name;
        s_standIn->finished = false;
        ++s_standIn->plays;
        s_started = true;
        s_finished = false;
        return;
    }
    s_started = false;
    s_finished = true;
    // A file missing from the tree is a fault of the content: always said.
    if (!path || !isInTree(path)) printText("[app] splash video %s: not in the resource tree, finished\n", name);
    else logMessage("[app] splash video %s: no video player, finished\n", name);
}

void stopSplashVideo() {
    // Counted only while a video is started, so a second stop in a row adds nothing.
    if (s_standIn && s_started) ++s_standIn->stops;
    if (!s_created || !s_started || s_finished) return;
    s_started = false;
    s_finished = true;
}

bool isSplashVideoFinished() {
    if (s_standIn && s_started && s_standIn->finished) {
        s_started = false;
        s_finished = true;
    }
    return s_finished;
}

bool isSplashVideoHalted(bool check) {
    // The finished check can itself move the state from started to finished.
    if (!check || !s_created || !s_started || isSplashVideoFinished()) return false;
    return s_standIn && s_standIn->halted;
}

void pauseSplashVideo() {}
void resumeSplashVideo() {}

} // namespace Kesto
