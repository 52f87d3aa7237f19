#pragma once
// Shows the one menu view of the current meta state and switches to the next one with a cut, a
// cross-fade or a slide. A view asked for early in a slide takes over the slide; one asked for
// later waits until the slide has finished. Once start-up is over it also paints the meta state's
// shared menu background and foreground under the views.
//
// The manager owns its two transitions only: the views belong to the meta state, and deleting the
// manager leaves them alone whatever is running or waiting.

#include "engine/app/ViewMgr.h"
#include "engine/app/ViewTransitionCallBack.h"

#include <cstdint>
#include <memory>

namespace Kesto {
class Graphic;
class TransitionAlphaFader;
class TransitionSlider;
} // namespace Kesto

class MenuViewMgr : public Kesto::ViewMgr, public Kesto::ViewTransitionCallBack {
public:
    // Transition kinds: negative cuts, 0 fades, 1, 2, 4 and 8 slide (1 right, 2 left, 4 down, 8 up).
    static constexpr int32_t kCut = -1;
    static constexpr int32_t kFade = 0;
    static constexpr int32_t kDefaultKind = 2;
    static constexpr int32_t kSlideDistance = 2700;
    // Units per millisecond, both ways.
    static constexpr float kSlideSpeed = 5.0f;
    // How far from its start a slide may be and still turn to another view.
    static constexpr int32_t kRedirectReach = 149;

    MenuViewMgr();
    // Deletes the fader, then the slider; no view is touched.
    ~MenuViewMgr() override;
    MenuViewMgr(const MenuViewMgr&) = delete;
    MenuViewMgr& operator=(const MenuViewMgr&) = delete;

    // The kind used by the next show.
    void setTransitionKind(int32_t kind) { m_transitionKind = kind; }
    int32_t getTransitionKind() const { return m_transitionKind; }
    // Switches to the view (none takes the current one away); the view already shown changes
    // nothing.
    void show(Kesto::GameElement* view);
    // The running transition has finished; true with no transition set.
    bool isTransitionFinished();

    // The menu background and foreground, the view waiting for a slide, then the views.
    int32_t execute(int64_t dt) override;
    // Past start-up, with a view shown or coming in: background and foreground, then the views.
    void paint(Kesto::Graphic* graphic) override;
    // The new view is in: the one it replaced stops.
    void onTransitionDone(Kesto::GameElement* background) override;

    Kesto::GameElement* getPreviousView() const { return m_previousView; }
    Kesto::GameElement* getQueuedView() const { return m_queuedView; }
    Kesto::TransitionSlider& getSlider() { return *m_slider; }
    Kesto::TransitionAlphaFader& getFader() { return *m_fader; }

private:
    static bool isSlideKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }
    // A running fade lets its incoming view go.
    void dropIncoming();
    // Shows none through the transition: the old view goes at once.
    void takeAway();
    void settleFader();

    Kesto::GameElement* m_previousView = nullptr;
    Kesto::GameElement* m_queuedView = nullptr;
    int32_t m_transitionKind = kDefaultKind;
    // Destroyed in reverse: the fader first, then the slider.
    std::unique_ptr<Kesto::TransitionSlider> m_slider;
    std::unique_ptr<Kesto::TransitionAlphaFader> m_fader;
};
