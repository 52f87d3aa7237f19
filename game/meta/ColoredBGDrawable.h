#pragma once
// The background every front-end menu shares: the whole screen filled with the graphic's current
// colour, then its layout over it. The layout's part "bg" is shown by a drawable label (made the
// first time the part appears; later appearances show that same label).

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

namespace MenuUtils {
class MyDrawableLabel;
}

class ColoredBGDrawable : public Kesto::DynamicDrawableView {
public:
    explicit ColoredBGDrawable(uint32_t layoutNameHash);
    ~ColoredBGDrawable() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Fills the screen whatever the matrix in force, then paints the layout from the screen's
    // top-left corner (identity matrix); the caller's matrix is back afterwards.
    void paint(Kesto::Graphic* graphic) override;

    // Kept for the menus that set it; the background itself does not read it.
    void setUserValue(int32_t value) { m_userValue = value; }
    int32_t getUserValue() const { return m_userValue; }
    // The label of "bg" (owned by the layout); none before the layout shows the part.
    MenuUtils::MyDrawableLabel* getLabel() const { return m_label; }

    // The rectangle, in the units of the identity matrix, that covers the whole screen: the
    // device's logical screen, which the screen projection maps onto every pixel.
    static void screenRect(float& width, float& height);

private:
    MenuUtils::MyDrawableLabel* m_label = nullptr;
    int32_t m_userValue = 0;
};
