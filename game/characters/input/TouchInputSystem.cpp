/*
 * Records touch positions in a ring and reads swipes out of them. The input manager's callbacks
 * write the samples; getSwipeDirection compares the newest sample with the oldest one in the frame
 * window, and travelReaches decides whether the distance counts. A recognised swipe is only queued
 * for a reset, which paint or the next touch callback carries out. Until the system is activated
 * with an input manager present, no swipe is reported.
 */
#include "game/characters/input/TouchInputSystem.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "game/characters/movement/Direction.h"
#include "game/world/GameParams.h"
#include "platform/IPDeviceMgr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Kesto;

namespace {

// Touch positions outside 0 to 65535 are held at the edge so that they cannot wrap around.
uint16_t toSampleCoordinate(int32_t value) { return static_cast<uint16_t>(std::clamp(value, 0, 65535)); }

} // namespace

// The stored manager is used only while it is still the current singleton, so a pointer to one
// that has been replaced is not dereferenced. After userDeactivate the pointer is null and nothing
// happens here.
TouchInputSystem::~TouchInputSystem() {
    if (m_inputMgr && m_inputMgr == InputMgr::getSingleton()) m_inputMgr->removeDelegate(this);
}

bool TouchInputSystem::userActivate() {
    m_inputMgr = InputMgr::getSingleton();
    if (m_inputMgr) m_inputMgr->addDelegate(this);
    return true;
}

bool TouchInputSystem::userDeactivate() {
    if (m_inputMgr && m_inputMgr == InputMgr::getSingleton()) m_inputMgr->removeDelegate(this);
    m_inputMgr = nullptr;
    return true;
}

int32_t TouchInputSystem::frameWindow() {
    // Holds the last value reported, so an unchanged bad setting is not logged again with every
    // sample. The start value 30 lies within the range and therefore hides no report.
    static int32_t s_reported = 30;
    const int32_t wanted = getBrovaGlobalParams().deadZoneFramesDelay;
    const int32_t window = std::clamp(wanted, 1, kRingSize);
    if (window != wanted && wanted != s_reported) {
        logMessage("[touch] deadZoneFramesDelay %d is outside 1 to %d; %d is used\n", wanted, kRingSize, window);
        s_reported = wanted;
    }
    return window;
}

void TouchInputSystem::onTouchDown(int32_t x, int32_t y) {
    // Empties the queue before the new track starts; a reset left over from the previous touch
    // would otherwise cut the new track later.
    applyPendingResets();
    m_track.count = 1;
    m_track.newest = 0;
    m_track.samples[0] = Sample{toSampleCoordinate(x), toSampleCoordinate(y)};
}

void TouchInputSystem::onTouchMove(int32_t previousX, int32_t previousY, int32_t x, int32_t y) {
    (void)previousX, (void)previousY;
    // Must run before the sample is added: the swipe's last position then stays as the base and
    // the new one becomes the second sample. In the other order the movement between them would be
    // lost.
    applyPendingResets();
    addSample(x, y);
}

void TouchInputSystem::onTouchUp(int32_t x, int32_t y) {
    (void)x, (void)y;
    // A swipe recognised in the last held frame is not counted again at the lift.
    applyPendingResets();
}

void TouchInputSystem::addSample(int32_t x, int32_t y) {
    const int32_t window = frameWindow();
    m_track.count = std::min(m_track.count + 1, window);
    // The ring wraps at the window, not at kRingSize, matching the index arithmetic in
    // getSwipeDirection. With a window of 5, slot 4 is followed by slot 0; an empty track, with
    // newest at -1, starts at slot 0.
    m_track.newest = (std::max(m_track.newest, -1) + 1) % window;
    m_track.samples[static_cast<size_t>(m_track.newest)] = Sample{toSampleCoordinate(x), toSampleCoordinate(y)};
}

bool TouchInputSystem::travelReaches(float dx, float dy, bool released) {
    const BrovaGlobalParams& params = getBrovaGlobalParams();
    DeviceMgr* device = DeviceMgr::getSingleton();
    const bool sized = device && device->getLogicalWidth() > 0 && device->getLogicalHeight() > 0 &&
                       device->getPhysicalWidth() > 0 && device->getPhysicalHeight() > 0;
    // The platform's device manager says whether the density was measured or only assumed.
    const auto* platform = dynamic_cast<IPDeviceMgr*>(device);
    // A device manager that is not an IPDeviceMgr cannot say how its density came about, so a
    // positive density is enough there.
    const bool measured = device && device->getDensity() > 0.0f && (!platform || platform->isDensityMeasured());
    if (sized && measured) {
        const float threshold = released ? params.deadZoneSizeCmSwipe : params.deadZoneSizeCm;
        return device->toLogicalScale(dx, dy) >= threshold;
    }
    // The travel in the screen's pixels (in logical units while the screen's size is unknown).
    Vector2 travel(dx, dy);
    if (sized) {
        // Each axis has its own ratio: with 1920 physical pixels over 960 logical units, a dx of
        // 30 becomes 60 pixels. The size check above also rules out a division by zero.
        travel.x *= static_cast<float>(device->getPhysicalWidth()) / static_cast<float>(device->getLogicalWidth());
        travel.y *= static_cast<float>(device->getPhysicalHeight()) / static_cast<float>(device->getLogicalHeight());
    }
    const float threshold = released ? params.deadZoneSizePixelsSwipe : params.deadZoneSizePixels;
    return travel.length() >= threshold;
}

Direction TouchInputSystem::getSwipeDirection(int32_t touch, const Vector2& motion) {
    if (touch != 0 || !m_inputMgr) return NONE;
    const bool down = m_inputMgr->isTouching();
    const bool released = !down && m_inputMgr->wasTouching();
    if (!down && !released) return NONE;
    if (m_track.count <= 0 || m_track.newest < 0) return NONE;

    const int32_t window = frameWindow();
    const int32_t count = std::min(m_track.count, window);
    // The window can have shrunk since the sample was written; the remainder keeps the index
    // inside it.
    const int32_t newestIndex = m_track.newest % window;
    const Sample newest = m_track.samples[static_cast<size_t>(newestIndex)];
    // Steps back count - 1 slots; adding the window keeps the operand positive. With window 5,
    // count 3 and newest 1 this gives slot 4, the samples being 4, 0 and 1.
    const Sample oldest = m_track.samples[static_cast<size_t>((newestIndex - count + window + 1) % window)];
    const float dx = static_cast<float>(newest.x) - static_cast<float>(oldest.x);
    const float dy = static_cast<float>(newest.y) - static_cast<float>(oldest.y);
    if (!travelReaches(dx, dy, released)) return NONE;

    // Cutting the track at once would leave zero travel for another local player asking in the
    // same frame. The search keeps several readers from queuing the same touch twice.
    if (std::find(m_pendingResets.begin(), m_pendingResets.end(), touch) == m_pendingResets.end())
        m_pendingResets.push_back(touch);
    // Touch y grows downwards; directions take up as positive y.
    return swipeToDirection(Vector2(dx, -dy), motion);
}

Direction TouchInputSystem::swipeToDirection(const Vector2& swipe, const Vector2& motion) {
    if (motion.x == 0.0f && motion.y == 0.0f) {
        // The strict comparison sends ties to the vertical axis, unlike vectorToDirection: from
        // rest, (5, 5) gives UP.
        if (std::fabs(swipe.x) > std::fabs(swipe.y)) return swipe.x > 0.0f ? RIGHT : LEFT;
        return swipe.y > 0.0f ? UP : DOWN;
    }
    constexpr float pi = std::numbers::pi_v<float>;
    float a = std::atan2(swipe.y, swipe.x) - std::atan2(motion.y, motion.x);
    // Brings the difference back to within half a turn. Moving left (180 degrees) with a swipe at
    // -170 gives -350, which becomes 10 and so keeps LEFT.
    if (a > pi) a -= 2.0f * pi;
    else if (a < -pi) a += 2.0f * pi;
    const Direction current = vectorToDirection(motion);
    if (std::fabs(a) < kStraightAngle) return current;
    if (std::fabs(a) > kBackAngle) return vectorToDirection(Vector2(-motion.x, -motion.y));
    // Positive angles run counterclockwise with y up: moving RIGHT, an upward swipe gives 90
    // degrees and turns to UP.
    return a > 0.0f ? rotateDirectionCounterClockwise(current) : rotateDirectionClockwise(current);
}

void TouchInputSystem::paint(Graphic* graphic) {
    (void)graphic;
    applyPendingResets();
}

void TouchInputSystem::applyPendingResets() {
    for (int32_t touch : m_pendingResets) {
        // Only the count shrinks; newest stays, so the finger's last position becomes the start of
        // the next measurement. An empty track remains empty.
        if (touch == 0 && m_track.count > 0) m_track.count = 1;
    }
    m_pendingResets.clear();
}
