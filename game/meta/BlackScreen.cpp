/*
 * Covers the logical screen with one rectangle and drops pending requests at each start and stop.
 */
#include "game/meta/BlackScreen.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"

void BlackScreen::start() {
    GameElement::start();
    clearRequests();
}

void BlackScreen::stop() {
    GameElement::stop();
    clearRequests();
}

void BlackScreen::paint(Kesto::Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
    if (!device) return;
    const float width = static_cast<float>(device->getLogicalWidth());
    const float height = static_cast<float>(device->getLogicalHeight());
    graphic->pushState();
    graphic->setColor(0.0f, 0.0f, 0.0f);
    // A logical screen of 1920 by 1080 gives a corner at -960, -540.
    graphic->drawRect(-0.5f * width, -0.5f * height, width, height, 0.0f);
    graphic->popState();
}
