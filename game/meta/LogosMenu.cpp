/*
 * Plays an intro video picked by aspect ratio and pixel width, then runs the animated logos with
 * their splash music. One counter, m_elapsed, drives the sequence: -1 asks for the video, 0 holds
 * while it plays, and positive values are logo time up to kLogosMs, where the menu counts as
 * finished. The first execute after a start launches the video, and later ones poll it before
 * letting logo time advance. Skipping ends the video early or moves the counter straight to its
 * end.
 */
#include "game/meta/LogosMenu.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/input/InputMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/sound/MusicManager.h"
#include "platform/shell/SplashVideo.h"

#include <array>

namespace {

// A width of at least minimumWidth qualifies for the file; the first entry of a row starts at 0,
// so a row has a match for any width from 0 up.
struct VideoEntry {
    int32_t minimumWidth;
    const char* file;
};

// One row per aspect ratio, keyed by the ratio minus 0.01, sorted by key; each row's entries
// sorted by minimum width.
struct VideoRow {
    // The margin of 0.01 admits screens slightly narrower than the nominal shape: 1136 x 640 is
    // 1.775, below 16:9 (1.7778) but above the key 1.7677778, so it still takes the 16:9 row.
    float key;
    std::array<VideoEntry, 4> entries;
    // Entries past count have a null file, so loops must stop at count and not at the array's
    // size.
    int32_t count;
};

constexpr std::array<VideoRow, 5> kVideoTable{{
    {1.3233334f, {{{0, "4x3/4x3_Landscape.mp4"}}}, 1},
    {1.4233333f, {{{0, "4.3x3/4.3x3_Landscape.mp4"}}}, 1},
    {1.59f,
     {{{0, "16x10/1440_1280/16x10_Landscape_1440.mp4"}, {1441, "16x10/2880_2560_2304/16x10_Landscape_2880.mp4"}}},
     2},
    {1.7677778f,
     {{{0, "16x9/1920_1366_1334_1136/16x9_Landscape_1920.mp4"},
       {1921, "16x9/2560_2208/16x9_Landscape_2560.mp4"},
       {2561, "16x9/4096_3840/16x9_Landscape_4096.mp4"},
       {4097, "16x9/5120_and_higher/16x9_Landscape_5120.mp4"}}},
     4},
    {2.1566668f, {{{0, "19.5x9/19.5x9_Landscape.mp4"}}}, 1},
}};

} // namespace

LogosMenu::LogosMenu() : MetaMenu("LogosMenu", Kesto::djb2Hash("logos")) {
    // The manager is looked up at each call, so this menu can be built before the meta state
    // manager exists; until then the answer is false.
    m_musicReady = [] {
        const MetaStateMgr* meta = MetaStateMgr::getInstance();
        return meta && meta->isMusicLoaded();
    };
}

const char* LogosMenu::chooseVideo(int32_t pixelWidth, int32_t pixelHeight) {
    // The first row also takes every aspect below the second key (even below its own), and a
    // screen without height.
    const VideoRow* row = &kVideoTable[0];
    if (pixelHeight > 0) {
        const float aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
        for (const VideoRow& candidate : kVideoTable) {
            // There is no early exit: the last key that fits wins, which is why the rows must stay
            // in ascending order. For 2560 x 1600 the aspect is 1.6, so the 1.59 row is chosen,
            // and its entry from 1441 pixels up gives the 2880 file.
            if (candidate.key <= aspect) row = &candidate;
        }
    }
    const VideoEntry* entry = &row->entries[0];
    for (int32_t i = 0; i < row->count; ++i) {
        if (row->entries[static_cast<size_t>(i)].minimumWidth <= pixelWidth) entry = &row->entries[static_cast<size_t>(i)];
    }
    return entry->file;
}

std::string LogosMenu::videoPath(int32_t pixelWidth, int32_t pixelHeight) {
    return std::string(kVideoFolder) + chooseVideo(pixelWidth, pixelHeight);
}

// Callers use MusicManager::getInstance() unchecked after a true answer, so that last test must
// stay. The first test guards against calling an empty query, which would throw.
bool LogosMenu::isMusicReady() const { return m_musicReady && m_musicReady() && MusicManager::getInstance(); }

bool LogosMenu::isSkipAllowed() {
    if (!SaveGame::get().getProgression().m_hasSeenLogosOnce) return false;
    const Kesto::InputMgr* input = Kesto::InputMgr::getSingleton();
    return input && input->hadInputThisFrame();
}

void LogosMenu::start() {
    GameElement::start();
    clearRequests();
    // The picture is held still here; execute starts it once the video is over.
    if (Kesto::GameElement* logos = getPicture()) logos->stopNow();
    m_elapsed = -1;
    m_videoTime = 0;
    if (isMusicReady()) MusicManager::getInstance()->stopMusic();
}

void LogosMenu::stop() { MetaMenu::stop(); }

int32_t LogosMenu::execute(int64_t dt) {
    Kesto::GameElement* logos = getPicture();
    if (m_elapsed == -1) {
        Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
        const std::string path = device ? videoPath(device->getPhysicalWidth(), device->getPhysicalHeight())
                                        : videoPath(0, 0);
        Kesto::playSplashVideo(path.c_str());
        m_elapsed = 0;
        m_videoTime = 0;
    }
    if (!Kesto::isSplashVideoFinished()) {
        m_videoTime += dt;
        // A halted video is never waited for.
        if (Kesto::isSplashVideoHalted(true) || (m_videoTime >= kSkipAfterMs && isSkipAllowed())) Kesto::stopSplashVideo();
        // Logo time stands still until the video reports that it has finished, including in the
        // frame that stops it.
        return -1;
    }
    const int64_t previous = m_elapsed;
    m_elapsed += dt;
    if (m_elapsed >= 0) {
        if (previous <= 0 && logos) logos->start();
        if (!m_splashMusicStarted && isMusicReady()) {
            // Music may become ready only some frames into the logos, so this is tried until it
            // succeeds. The argument shrinks with logo time: 84 at 16 ms, and below zero after 100
            // ms.
            MusicManager::getInstance()->playSplashLoop(kSkipAfterMs - m_elapsed);
            m_splashMusicStarted = true;
        }
        if (logos) logos->execute(dt);
    }
    if (m_elapsed >= kSkipAfterMs && m_elapsed < kLogosMs && isSkipAllowed()) {
        // Jumping to kLogosMs makes isFinished true at once. The drawable is moved to the same
        // time, with its picture started and the intro over it stopped, so that it matches the end
        // of the sequence.
        m_elapsed = kLogosMs;
        if (logos) {
            logos->setTime(kLogosMs);
            if (Kesto::GameElement* picture = logos->getSubElement(0)) picture->start();
            if (Kesto::GameElement* intro = logos->getSubElement(1)) intro->stopNow();
        }
    }
    return -1;
}

void LogosMenu::paint(Kesto::Graphic* graphic) {
    Kesto::GameElement* logos = getPicture();
    if (!logos || !graphic || !isVisible() || m_elapsed < 0 || !Kesto::isSplashVideoFinished()) return;
    // The redirect receives the address of the local pointer, so the paint below must come after
    // it and within its scope.
    ScopedGraphicRedirect redirect(&graphic);
    logos->paint(graphic);
}
