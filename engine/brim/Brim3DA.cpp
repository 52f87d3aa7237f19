/*
 * Forwards the game's clip requests and time steps to one owned animation player, and does nothing
 * when there is none.
 */
#include "engine/brim/Brim3DA.h"

namespace Kesto::BrimCpu {

Brim3DA::~Brim3DA() { setAnimPlayer(nullptr); }

void Brim3DA::setAnimPlayer(std::unique_ptr<AnimPlayer> player) {
    // The old player is stopped and unloaded before the new one takes its place; passing null, as
    // the destructor does, only tears down.
    if (m_player) {
        m_player->stop();
        m_player->unload();
    }
    m_player = std::move(player);
}

AnimClipInstance* Brim3DA::getLayerCurrentClip(int32_t layer) const {
    return m_player ? m_player->getLayerCurrentClip(layer) : nullptr;
}

void Brim3DA::setClip(int32_t layer, uint32_t clip) {
    if (m_player) m_player->setLayerClip(layer, clip);
}

void Brim3DA::transitionToClip(int32_t layer, uint32_t clip) {
    if (m_player) m_player->transitionLayerTo(layer, clip);
}

void Brim3DA::update(bool chain, float dt) {
    if (m_player) m_player->update(chain, dt);
}

int32_t Brim3DA::updateMs(float milliseconds, bool chain) {
    // The player counts in seconds: 16 milliseconds become 0.016.
    update(chain, milliseconds / 1000.0f);
    return -1;
}

} // namespace Kesto::BrimCpu
