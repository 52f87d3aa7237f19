#pragma once
// What a button tells the one object that listens to it. Menus act on buttonClickFinished.

namespace Kesto {

class Button;

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void buttonClicked(Button* button) { (void)button; }
    virtual void buttonClickFinished(Button* button) { (void)button; }
    virtual void buttonPressed(Button* button) { (void)button; }
    virtual void buttonReleased(Button* button) { (void)button; }
    virtual void buttonFocused(Button* button) { (void)button; }
    virtual void buttonUnfocused(Button* button) { (void)button; }
};

} // namespace Kesto
