/*
 * Turns haptic requests into controller rumble through SDL. init builds the generators that the
 * impact and selection calls reuse, and close drops them, while playOnce builds one for a single
 * call and so works without init. Both routes end in the private play, which records the feedback
 * and raises the count.
 */
#include "platform/IPHapticMgr.h"

#include "platform/KestoGCControllerManager.h"

#include <SDL.h>

namespace Kesto {

int32_t HapticGenerator::play() const {
    KestoGCControllerManager& controllers = KestoGCControllerManager::sharedInstance();
    int32_t rumbled = 0;
    for (int32_t i = 0; i < KestoGCControllerManager::kSlotCount; ++i) {
        SDL_GameController* controller = controllers.getSlot(i).controller;
        if (!controllers.hasController(i) || !controller || !SDL_GameControllerHasRumble(controller)) continue;
        // SDL answers 0 when it accepts the rumble, so two capable pads of which one refuses give
        // a result of 1.
        if (SDL_GameControllerRumble(controller, m_feedback.lowFrequency, m_feedback.highFrequency,
                                     m_feedback.durationMs) == 0)
            ++rumbled;
    }
    return rumbled;
}

void IPHapticMgr::init() {
    m_heavy = std::make_unique<HapticGenerator>(kHeavy);
    m_medium = std::make_unique<HapticGenerator>(kMedium);
    m_light = std::make_unique<HapticGenerator>(kLight);
    m_selection = std::make_unique<HapticGenerator>(kSelection);
}

void IPHapticMgr::close() {
    m_heavy.reset();
    m_medium.reset();
    m_light.reset();
    m_selection.reset();
}

void IPHapticMgr::prepare() {
    for (HapticGenerator* generator : {m_heavy.get(), m_medium.get(), m_light.get(), m_selection.get()}) {
        if (generator) generator->prepare();
    }
}

void IPHapticMgr::play(const HapticGenerator* generator) {
    // Before init and after close there is nothing to play with.
    if (!generator) return;
    generator->play();
    // Copied by value, because the generator playOnce passes in is gone once that call returns.
    m_last = generator->getFeedback();
    ++m_played;
}

void IPHapticMgr::playOnce(const HapticFeedback& feedback) {
    HapticGenerator generator(feedback);
    generator.prepare();
    play(&generator);
}

} // namespace Kesto
