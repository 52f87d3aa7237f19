#pragma once
// A game element that shows one background element, optionally decorated by a current view (an
// effect wrapped around the background while it is current), and that switches backgrounds at
// once or through a transition maker. Game engines, actors, buttons and menu managers build on it.
//
// The manager holds one memory-manager use of its background (and a load while it is loaded). The
// current view, the default view, the transition and the transition listener are not owned: the
// manager never stops a cleared current view, nor deletes any of them.

#include "engine/graphics/GameElement.h"
#include "engine/graphics/GameElementWrapper.h"
#include "engine/app/ViewTransitionCallBack.h"

#include <cstdint>

namespace Kesto {

class GmElmtTransitionMaker;

class ViewMgr : public GameElement {
public:
    ViewMgr() = default;
    // Gives back the use of the background; nothing else is released.
    ~ViewMgr() override;

    // Switches at once: a use on the new element, the old one unloaded (while loaded) and given
    // back, the new one loaded while loaded. Neither element is started nor stopped.
    void setBackgroundElement(GameElement* element);
    GameElement* getBackgroundElement() const { return m_background; }
    // Through the transition when there is one (the background changes when it has finished),
    // otherwise at once, stopping the old element and starting the new one.
    void changeBackgroundElement(GameElement* element);

    // The transition used by the next background change; it is handed the background at once.
    void setTransition(GmElmtTransitionMaker* transition);
    GmElmtTransitionMaker* getTransition() const { return m_transition; }
    // The element the transition is bringing in, or null.
    GameElement* getTransitionIncoming();
    void setTransitionListener(ViewTransitionCallBack* listener) { m_transitionListener = listener; }
    ViewTransitionCallBack* getTransitionListener() const { return m_transitionListener; }

    // The old view stops decorating and is stopped; the new one (the default view for null) wraps
    // the background and starts. Cancels a pending graceful stop.
    void setCurrentView(GameElementWrapper* view);
    GameElementWrapper* getCurrentView() const { return m_currentView; }
    // Stores the view; it also becomes current when the old default was the current view.
    void setDefaultView(GameElementWrapper* view);
    GameElementWrapper* getDefaultView() const { return m_defaultView; }

    // The factor applied to the time step of the background or the current view (start resets
    // it to 1).
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    bool isLoaded() const { return m_loaded; }
    // A graceful stop has been asked and has not completed yet.
    bool isStopping() const { return m_stopping; }

    void load() override;
    void unload() override;
    void start() override;
    // Graceful: the manager stops once the background has finished while no view decorates it
    // (at once without a background).
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    // Always -1.
    int32_t execute(int64_t dt) override;
    // The running transition (also one bringing an element in while there is no background);
    // otherwise the current view around the background, or the background.
    void paint(Graphic* graphic) override;
    AARectangle getBoundingBox() override;

    // The manager's own frame, for derived classes that replace execute.
    int32_t update(int64_t dt) { return ViewMgr::execute(dt); }
    // The current view reported the end of its play; the manager clears it afterwards.
    virtual void onViewFinished(GameElementWrapper* view) { (void)view; }

private:
    void replaceBackground(GameElement* element);
    void attach(GameElementWrapper* view) { view->setElementForwarded(m_background); }

    bool m_loaded = false;
    bool m_stopping = false;
    GameElement* m_background = nullptr;
    GameElementWrapper* m_currentView = nullptr;
    GmElmtTransitionMaker* m_transition = nullptr;
    GameElementWrapper* m_defaultView = nullptr;
    ViewTransitionCallBack* m_transitionListener = nullptr;
    float m_speed = 1.0f;
};

} // namespace Kesto
