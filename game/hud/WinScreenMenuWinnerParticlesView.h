#pragma once
// The particles over the winner's block on "winner_set": "podium_fx" shows the particle view made
// for the player count ("podium_1FX" to "podium_4FX"), and of "podium 1" to "podium 4" only the
// winner's keeps running.

#include "engine/ui/DynamicDrawableView.h"

#include <array>
#include <cstdint>
#include <memory>

struct WinScreenResults;

class WinScreenMenuWinnerParticlesView : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kSlots = 4;

    explicit WinScreenMenuWinnerParticlesView(const WinScreenResults* results);
    ~WinScreenMenuWinnerParticlesView() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void load() override;
    void unload() override;
    void start() override;
    void setState(int32_t index) override;

    Kesto::GameElement* getPodium(int32_t slot) const;
    Kesto::GameElement* getParticleView(int32_t index) const;
    Kesto::GameElementWrapper* getPodiumFx() const { return m_podiumFx; }

private:
    void stopOthers();

    const WinScreenResults* m_results;
    Kesto::GameElementWrapper* m_podiumFx = nullptr;
    std::array<Kesto::GameElement*, kSlots> m_podiums{};
    std::array<std::unique_ptr<Kesto::GameElement>, kSlots> m_particleViews;
};
