#pragma once
// Told by a view manager when a transition has brought its new background element in.

namespace Kesto {

class GameElement;

class ViewTransitionCallBack {
public:
    virtual ~ViewTransitionCallBack() = default;
    // The element that has just become the background (null when the change was to none).
    virtual void onTransitionDone(GameElement* background) = 0;
};

} // namespace Kesto
