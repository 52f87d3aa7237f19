#pragma once
// The 2D camera of the game world: the world point at the centre of the viewport, a zoom in
// screen units per world unit and the viewport's size. Screen y grows downward from the top-left
// corner, world y upward; the conversions map the screen's top-left corner to the smallest world
// x and y and its bottom-right corner to the largest.

#include "engine/core/math/Vector2.h"

namespace Kesto {
class Graphic;
}

namespace Game {

class Camera {
public:
    static constexpr float kDefaultZoom = 51.0f;

    // At (x, y), zoom 51, viewport the current screen size.
    explicit Camera(float x = 0.0f, float y = 0.0f);
    virtual ~Camera() = default;

    virtual Camera* getCamera() { return this; }
    // Marks the viewport centre: a white 10 x 10 square in screen units, the camera not applied.
    virtual void paintDebug(Kesto::Graphic* graphic);
    virtual void setPosition(const Kesto::Vector2& position) { m_position = position; }

    // The current screen's size in screen units from the device manager: its logical (design)
    // size, 1080 high, which the sprites and the 3D scene are made for, or its size in pixels
    // while it has no logical size; without one (headless runs), or before it knows its screen,
    // 2720 x 1530, which shows about 53 x 30 cells at zoom 51.
    static Kesto::Vector2 currentScreenSize();

    void setViewportSize(int width, int height);
    Kesto::Vector2 getViewportSize() const { return {m_width, m_height}; }
    const Kesto::Vector2& getPosition() const { return m_position; }
    float getZoom() const { return m_zoom; }
    void setZoom(float zoom) { m_zoom = zoom; }
    // Lowers the zoom, when needed, until an area of width x height world units fits the
    // viewport; a larger zoom is never taken, nor anything for an empty area or viewport.
    void frameArea(float width, float height);

    // Multiplies the graphic's current matrix by translate(w / 2, h / 2, 0), scale(zoom, zoom, 1)
    // and translate(-x, +y, 0), in that order.
    void apply(Kesto::Graphic* graphic) const;
    // World to screen: ((px - x) * zoom + w / 2, (py - y) * zoom + h / 2).
    Kesto::Vector2 getTransform(const Kesto::Vector2& world) const;
    // Screen to world: (x + (sx - w / 2) / zoom, y + (sy - h / 2) / zoom). A zoom of 0 divides by 0.
    Kesto::Vector2 screenToWorld(const Kesto::Vector2& screen) const;

private:
    Kesto::Vector2 m_position;
    float m_zoom = kDefaultZoom;
    float m_width = 0.0f;
    float m_height = 0.0f;
};

} // namespace Game
