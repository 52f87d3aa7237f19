#pragma once
// The battle arena's medals on the win screen: "medal 1" to "medal 4" keep "winner_medal" for the
// round's winner and "looser_medal" for the others. Outside the arena the medals stay stopped. The
// parent layout's state changes do not reach them.

#include "engine/ui/DynamicDrawableView.h"

#include <array>
#include <cstdint>

struct WinScreenResults;
class KeepStateGameElementWrapper;

class WinScreenMenuMedals : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kMedals = 4;

    WinScreenMenuMedals(Kesto::Drawable* drawable, const WinScreenResults* results);
    ~WinScreenMenuMedals() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    void setState(int32_t index) override { (void)index; }

    KeepStateGameElementWrapper* getMedal(int32_t index) const;

private:
    const WinScreenResults* m_results;
    std::array<KeepStateGameElementWrapper*, kMedals> m_medals{};
};
