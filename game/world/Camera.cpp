/*
 * Holds a view centre, a zoom and a viewport size, and converts between world and screen
 * coordinates with them. The size is taken from the device at construction; later changes have to
 * come in through setViewportSize.
 */
#include "game/world/Camera.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"

#include <algorithm>

using namespace Kesto;

namespace Game {

namespace {
// Headless runs have no device: a screen that shows about 53 x 30 cells at the default zoom.
constexpr float kHeadlessScreenWidth = 2720.0f;
constexpr float kHeadlessScreenHeight = 1530.0f;
} // namespace

Camera::Camera(float x, float y) : m_position(x, y) {
    const Vector2 screen = currentScreenSize();
    m_width = screen.x;
    m_height = screen.y;
}

// Logical size first, then physical, then the headless constants; a pair counts only when both of
// its numbers are positive.
Vector2 Camera::currentScreenSize() {
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        const int32_t logicalWidth = device->getLogicalWidth();
        const int32_t logicalHeight = device->getLogicalHeight();
        if (logicalWidth > 0 && logicalHeight > 0) return {static_cast<float>(logicalWidth), static_cast<float>(logicalHeight)};
        const int32_t width = device->getPhysicalWidth();
        const int32_t height = device->getPhysicalHeight();
        if (width > 0 && height > 0) return {static_cast<float>(width), static_cast<float>(height)};
    }
    return {kHeadlessScreenWidth, kHeadlessScreenHeight};
}

void Camera::frameArea(float width, float height) {
    // The negated tests also turn away NaN, and they keep zero out of the divisions below.
    if (!(width > 0.0f) || !(height > 0.0f) || !(m_width > 0.0f) || !(m_height > 0.0f)) return;
    // The current zoom takes part in the minimum, so this only ever zooms out. From zoom 51 with a
    // 2720 x 1530 viewport, an area of 100 x 30 gives 27.2.
    m_zoom = std::min({m_zoom, m_width / width, m_height / height});
}

void Camera::setViewportSize(int width, int height) {
    m_width = static_cast<float>(width);
    m_height = static_cast<float>(height);
}

void Camera::apply(Graphic* graphic) const {
    if (!graphic) return;
    graphic->translate(m_width * 0.5f, m_height * 0.5f, 0.0f);
    graphic->scale(m_zoom, m_zoom, 1.0f);
    graphic->translate(-m_position.x, m_position.y, 0.0f);
}

Vector2 Camera::getTransform(const Vector2& world) const {
    // With the camera at x = 10, zoom 50 and a width of 2720, world x = 12 gives 2 * 50 + 1360 =
    // 1460.
    return {(world.x - m_position.x) * m_zoom + m_width * 0.5f, (world.y - m_position.y) * m_zoom + m_height * 0.5f};
}

Vector2 Camera::screenToWorld(const Vector2& screen) const {
    // Inverse of getTransform, so the zoom must not be 0: 1460 goes back to 10 + 100 / 50 = 12.
    return {m_position.x + (screen.x - m_width * 0.5f) / m_zoom, m_position.y + (screen.y - m_height * 0.5f) / m_zoom};
}

void Camera::paintDebug(Graphic* graphic) {
    if (!graphic) return;
    graphic->pushState();
    graphic->setColor(1.0f, 1.0f, 1.0f);
    graphic->setAlpha(1.0f);
    // The offset of 5 is half the side, which centres the square on the camera's position.
    graphic->drawRect(m_width * 0.5f - 5.0f, m_height * 0.5f - 5.0f, 10.0f, 10.0f, 0.0f);
    graphic->popState();
}

} // namespace Game
