#pragma once
// The game's card button: a card made from a layout drawable whose inner button reports to the
// card, which relays every notification to the menu that owns it (the outer listener) and adds
// the house style: the click sound and a medium haptic tick on press and on release, whether or
// not a menu listens. The standard state effects go to the inner button and are owned by the card;
// a frozen card neither executes nor paints.

#include "engine/ui/ButtonListener.h"
#include "engine/ui/DynamicDrawableButton.h"

#include <cstdint>
#include <vector>

namespace MenuUtils {

class MyDynamicDrawableButton : public Kesto::DynamicDrawableButton, public Kesto::ButtonListener {
public:
    MyDynamicDrawableButton();
    // The inner button's state views referring to owned effects are cleared, then each effect is
    // deleted once, before the card goes.
    ~MyDynamicDrawableButton() override;

    // Shows the drawable; the inner button reports to this card, which relays to listener.
    void attachButton(uint32_t drawableNameHash, Kesto::ButtonListener* listener);
    // MyButton's bits and order, except the pulse (0x80), which is ignored.
    void setEffects(uint32_t mask);

    // The inner button's state setters; the card owns the views (null: the state has none).
    void setClickedViewOwned(Kesto::GameElementWrapper* view);
    void setDefaultViewOwned(Kesto::GameElementWrapper* view);
    void setPressedViewOwned(Kesto::GameElementWrapper* view);
    void setIntroViewOwned(Kesto::GameElementWrapper* view);
    void setSixthViewOwned(Kesto::GameElementWrapper* view);
    void setDisabledViewOwned(Kesto::GameElementWrapper* view);
    void setFocusedViewOwned(Kesto::GameElementWrapper* view);

    void setSoundId(uint32_t id) { m_soundId = id; }
    uint32_t getSoundId() const { return m_soundId; }
    void setFrozen(bool frozen) { m_frozen = frozen; }
    bool isFrozen() const { return m_frozen; }
    Kesto::ButtonListener* getOuterListener() const { return m_outerListener; }
    const std::vector<Kesto::GameElementWrapper*>& getOwnedEffects() const { return m_ownedEffects; }

    // Nothing while frozen.
    void paint(Kesto::Graphic* graphic) override;
    // 0 while frozen; otherwise the wrapped element's (-1 with none).
    int32_t execute(int64_t dt) override;
    // The view of the card's drawable.
    void setState(int32_t index) override;
    int32_t getState() override;

    virtual void onButtonClicked(Kesto::Button* button);
    virtual void onButtonClickFinished(Kesto::Button* button);
    virtual void onButtonPressed(Kesto::Button* button);
    virtual void onButtonReleased(Kesto::Button* button);
    virtual void onButtonFocused(Kesto::Button* button);
    virtual void onButtonUnfocused(Kesto::Button* button);

    void buttonClicked(Kesto::Button* button) override { onButtonClicked(button); }
    void buttonClickFinished(Kesto::Button* button) override { onButtonClickFinished(button); }
    void buttonPressed(Kesto::Button* button) override { onButtonPressed(button); }
    void buttonReleased(Kesto::Button* button) override { onButtonReleased(button); }
    void buttonFocused(Kesto::Button* button) override { onButtonFocused(button); }
    void buttonUnfocused(Kesto::Button* button) override { onButtonUnfocused(button); }

private:
    void install(void (Kesto::Button::*setter)(Kesto::GameElementWrapper*), Kesto::GameElementWrapper* view);

    std::vector<Kesto::GameElementWrapper*> m_ownedEffects;
    uint32_t m_soundId;
    Kesto::ButtonListener* m_outerListener = nullptr;
    bool m_frozen = false;
};

} // namespace MenuUtils
