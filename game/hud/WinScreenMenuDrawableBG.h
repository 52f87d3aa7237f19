#pragma once
// The win screen's background layer on "NewWinScreenBG_set": the gradient ("Inter_gradient", 0
// neutral, 1 + winner for a decided match), the confetti ("confettis", "podium_BG_confettis") and
// the fireworks of a decided match, and the snow when its effect is on. A state change never
// brings back what the results leave out.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

struct WinScreenResults;

class WinScreenMenuDrawableBG : public Kesto::DynamicDrawableView {
public:
    explicit WinScreenMenuDrawableBG(const WinScreenResults* results);
    ~WinScreenMenuDrawableBG() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    void stop() override;
    void setState(int32_t index) override;
    void setStateByName(uint32_t nameHash) override { setState(getStateIndex(nameHash)); }

    Kesto::GameElement* getSnow() const { return m_snow; }
    Kesto::GameElement* getConfettis() const { return m_confettis; }
    Kesto::GameElement* getFireworks() const { return m_fireworks; }
    Kesto::GameElement* getGradient() const { return m_gradient; }
    Kesto::GameElement* getPodiumConfettis() const { return m_podiumConfettis; }

private:
    void applyStops();

    const WinScreenResults* m_results;
    Kesto::GameElement* m_snow = nullptr;
    Kesto::GameElement* m_confettis = nullptr;
    Kesto::GameElement* m_fireworks = nullptr;
    Kesto::GameElement* m_gradient = nullptr;
    Kesto::GameElement* m_podiumConfettis = nullptr;
};
