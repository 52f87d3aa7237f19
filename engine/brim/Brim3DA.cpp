#include "engine/brim/Brim3DA.h"

#include <atomic>

namespace Kesto::BrimCpu {

namespace {
std::atomic<bool> g_finishAtOnce{true};
}

void AnimPlayer::setFinishClipsAtOnce(bool atOnce) { g_finishAtOnce = atOnce; }
bool AnimPlayer::finishClipsAtOnce() { return g_finishAtOnce; }

bool AnimPlayer::isLayerFinished(int32_t layer) const {
    if (!validLayer(layer)) return true;
    return m_layers[static_cast<size_t>(layer)].clip == 0 || m_finished[static_cast<size_t>(layer)];
}

void AnimPlayer::setLayerClip(int32_t layer, uint32_t clip) {
    if (!validLayer(layer)) return;
    const auto i = static_cast<size_t>(layer);
    m_layers[i] = AnimClipInstance{};
    m_layers[i].clip = clip;
    m_finished[i] = clip == 0 || finishClipsAtOnce();
    ++m_changes[i];
}

const AnimClipInstance* AnimPlayer::getLayerClip(int32_t layer) const {
    if (!validLayer(layer) || m_layers[static_cast<size_t>(layer)].clip == 0) return nullptr;
    return &m_layers[static_cast<size_t>(layer)];
}

void AnimPlayer::setLayerTime(int32_t layer, float time) {
    if (validLayer(layer) && m_layers[static_cast<size_t>(layer)].clip != 0) m_layers[static_cast<size_t>(layer)].currentTime = time;
}

void AnimPlayer::setLayerFinished(int32_t layer, bool finished) {
    if (validLayer(layer)) m_finished[static_cast<size_t>(layer)] = finished;
}

int32_t AnimPlayer::getClipChanges(int32_t layer) const { return validLayer(layer) ? m_changes[static_cast<size_t>(layer)] : 0; }

const AnimClipInstance* Brim3DA::getLayerCurrentClip(int32_t layer) const { return m_player->getLayerClip(layer); }

void Brim3DA::setClip(int32_t layer, uint32_t clip) {
    m_player->setLayerClip(layer, clip);
    if (layer >= 0 && layer < AnimPlayer::kLayerCount) m_transition[static_cast<size_t>(layer)] = false;
}

void Brim3DA::transitionToClip(int32_t layer, uint32_t clip) {
    m_player->setLayerClip(layer, clip);
    if (layer >= 0 && layer < AnimPlayer::kLayerCount) m_transition[static_cast<size_t>(layer)] = true;
}

bool Brim3DA::lastChangeWasTransition(int32_t layer) const {
    return layer >= 0 && layer < AnimPlayer::kLayerCount && m_transition[static_cast<size_t>(layer)];
}

} // namespace Kesto::BrimCpu
