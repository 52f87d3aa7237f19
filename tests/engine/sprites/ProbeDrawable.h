#pragma once
// A drawable whose views count what is asked of them: the parts of the bundle and animation
// tests. A probe view can finish by itself a given time after it was started.

#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"

#include <cstdint>

namespace SpriteTest {

using namespace Kesto;

class ProbeView : public View {
public:
    ProbeView(Drawable* drawable, int64_t lifetime) : m_drawable(drawable), m_lifetime(lifetime) {}

    void start() override {
        ++starts;
        age = 0;
        GameElement::start();
    }
    // A graceful stop ends at once.
    void stop() override {
        ++stops;
        GameElement::stop();
    }
    void stopNow() override {
        ++stopNows;
        GameElement::stop();
    }
    int32_t execute(int64_t dt) override {
        ++executes;
        age += dt;
        if (m_lifetime >= 0 && isActive() && age >= m_lifetime) GameElement::stop();
        return -1;
    }
    // Each paint: the graphic's matrix and alpha at that moment.
    void paint(Graphic* graphic) override {
        ++paints;
        if (!graphic) return;
        lastMatrix = graphic->getMatrix();
        lastAlpha = graphic->getAlpha();
    }
    void setState(int32_t index) override { state = index; }
    void setTime(int64_t t) override { time = t; }
    int64_t getTime() override { return time; }
    AARectangle getBoundingBox() override { return bounds; }
    Drawable* getDrawable() override { return m_drawable; }

    int starts = 0, stops = 0, stopNows = 0, executes = 0, paints = 0;
    int64_t age = 0, time = 0;
    int32_t state = -100;
    AARectangle bounds;
    Matrix44 lastMatrix;
    float lastAlpha = -1.0f;

private:
    Drawable* m_drawable;
    int64_t m_lifetime;
};

// lifetime: how long its views play before they finish by themselves (-1: until stopped).
class ProbeDrawable : public Drawable {
public:
    explicit ProbeDrawable(int64_t lifetime = -1) : m_lifetime(lifetime) {}
    GameElement* createPlayer(PlayerFactory*) override { return new ProbeView(this, m_lifetime); }
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }

private:
    int64_t m_lifetime;
};

inline ProbeView* probe(GameElement* view) { return static_cast<ProbeView*>(view); }

} // namespace SpriteTest
