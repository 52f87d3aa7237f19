/*
 * Jitters the camera around a saved rest position while the wrapped element keeps running. start
 * records the rest and resets the clock, then execute adds dt to elapsed and shakeStep derives the
 * amplitude and a new offset from that clock. The offset is added to the saved position, not to
 * the current one, so steps don't add up into a drift. stop and resume both return the camera to
 * that rest, so they move nothing until start has found a camera.
 */
#include "game/presentation/ShakeFX.h"

#include "engine/graphics/Graphic.h"
#include "game/world/Camera.h"
#include "game/presentation/PresentationEngine.h"

#include <cstdlib>

Game::Camera* ShakeFX::camera() {
    if (m_camera) return m_camera;
    PresentationEngine* engine = PresentationEngine::getInstance();
    return engine ? &engine->getCamera() : nullptr;
}

void ShakeFX::start() {
    elapsed = 0;
    offset = {0.0f, 0.0f};
    amplitude = startAmplitude;
    endAmplitude = 0.0f;
    if (Game::Camera* cam = camera()) {
        savedPosition = cam->getPosition();
        m_started = true;
    }
    shakeStep();
}

void ShakeFX::shakeStep() {
    // A shake without length goes the whole way at once.
    const float t = duration > 0 ? static_cast<float>(elapsed) / static_cast<float>(duration) : 1.0f;
    amplitude = startAmplitude + (endAmplitude - startAmplitude) * t;
    // The remainder runs from 0 to 1999 and maps to -1.0 up to 0.999: with amplitude 10.2, a
    // remainder of 500 gives -0.5 and an offset of -5.1, which is -0.1 world units.
    offset.x = amplitude * (static_cast<float>(std::rand() % 2000) / 1000.0f - 1.0f);
    offset.y = amplitude * (static_cast<float>(std::rand() % 2000) / 1000.0f - 1.0f);
    if (!m_started) return;
    if (Game::Camera* cam = camera()) {
        cam->setPosition({savedPosition.x + offset.x / kSpriteUnitsPerWorldUnit,
                          savedPosition.y + offset.y / kSpriteUnitsPerWorldUnit});
    }
}

void ShakeFX::stop() {
    elapsed = duration;
    if (!m_started) return;
    if (Game::Camera* cam = camera()) cam->setPosition(savedPosition);
}

void ShakeFX::resume() {
    const float fraction = duration > 0 && elapsed >= 0 ? static_cast<float>(elapsed) / static_cast<float>(duration) : 1.0f;
    // The camera goes back to its rest before the restart reads it, so a resumed shake still
    // ends where the first one began.
    if (m_started) {
        if (Game::Camera* cam = camera()) cam->setPosition(savedPosition);
    }
    start();
    endAmplitude = fraction;
}

bool ShakeFX::isFinished() { return elapsed < 0 || elapsed >= duration; }

int32_t ShakeFX::execute(int64_t dt) {
    if (isFinished()) {
        stop();
        return 0;
    }
    elapsed += dt;
    shakeStep();
    GameElementFX::execute(dt);
    return isFinished() ? 0 : -1;
}

void ShakeFX::paint(Kesto::Graphic* graphic) {
    graphic->pushState();
    GameElementFX::paint(graphic);
    graphic->popState();
}
