#pragma once
// A player card of the win screen: the slot's name ("text playername") over its gems. The card's
// "insets jems" bundle holds one gem layout per gem count (1 to 7); fill shows the one of the
// match's first to and sets its gems from the slot's round wins. Only the round winner's card keeps
// bouncing: any other card moves from "bounce" to "idle".

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MenuUtils {
class MyTextLabel;
}
struct WinScreenResults;
class WinScreenMenuInsetJems;

class WinScreenMenuCard : public Kesto::DynamicDrawableView {
public:
    // Built on the drawable of the card's element; results: the win screen's snapshot (not owned).
    WinScreenMenuCard(Kesto::Drawable* drawable, int32_t index, const WinScreenResults* results);
    ~WinScreenMenuCard() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout, then every gem layout (the card keeps them all).
    void load() override;
    void unload() override;
    int32_t execute(int64_t dt) override;

    // The gem layout of first to gems (clamped to the bundle), its gem states and the name.
    void fill();

    int32_t getIndex() const { return m_index; }
    // The gem layout shown (null before fill or without the bundle).
    WinScreenMenuInsetJems* getShownGems() const;
    WinScreenMenuInsetJems* getGems(int32_t gemCount) const;
    MenuUtils::MyTextLabel* getNameLabel() const { return m_name; }

private:
    int32_t m_index;
    const WinScreenResults* m_results;
    Kesto::GameElementWrapper* m_insets = nullptr;
    std::vector<std::unique_ptr<WinScreenMenuInsetJems>> m_gemLayouts;
    MenuUtils::MyTextLabel* m_name = nullptr;
};
