#pragma once
// The options' check box: a game button showing one of two drawables, the ticked ("on") or the
// empty ("off") look, both built at construction and owned. The owner toggles it by changing the
// ticked flag and showing the other view (toggle does both).

#include "game/widgets/MyButton.h"

#include <cstdint>

class CheckBoxButton : public MenuUtils::MyButton {
public:
    // No drawable of its own, the game's "LUCKIEST_GUY_FONT", no text; the look of the ticked
    // state is shown, then every standard effect installed.
    CheckBoxButton(Kesto::ButtonListener* listener, uint32_t onHash, uint32_t offHash, bool ticked);
    // The shown view is taken off the button before either view is deleted, each once.
    ~CheckBoxButton() override;

    // The shown view, then the empty look, then the ticked look, then the button.
    void load() override;
    // The button, then the empty look, the ticked look and the shown view.
    void unload() override;

    bool isTicked() const { return m_ticked; }
    void setTicked(bool ticked) { m_ticked = ticked; }
    // Flips the flag and shows the other look.
    void toggle();
    Kesto::GameElement* getOnView() const { return m_onView; }
    Kesto::GameElement* getOffView() const { return m_offView; }

private:
    bool m_ticked = false;
    Kesto::GameElement* m_offView = nullptr;
    Kesto::GameElement* m_onView = nullptr;
};
