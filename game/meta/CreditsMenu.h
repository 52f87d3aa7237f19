#pragma once
// The credits screen: the credits lines and the two logos scroll upwards through the band in the
// middle of the screen, over a layout that holds only the back and the fast-forward buttons. The
// list moves while the fast-forward button is held fifteen times as fast. The back button or the
// back input (ESC, the pad's B button) sets m_finished, which the meta state reads to go back to
// m_returnState.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/CreditsScroller.h"
#include "game/meta/MetaMenu.h"

#include <memory>

class CreditsMenuDrawable : public MenuScreenDrawable {
public:
    // Shows "MENU_Credits_set" with the owner as the buttons' listener.
    explicit CreditsMenuDrawable(Kesto::ButtonListener* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The fast-forward button while a controller is connected.
    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;

    MenuUtils::MyButton* getBack() const { return m_back; }
    MenuUtils::MyButton* getFastForward() const { return m_fastForward; }

private:
    MenuUtils::MyButton* m_back = nullptr;
    MenuUtils::MyButton* m_fastForward = nullptr;
};

class CreditsMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    CreditsMenu();
    // Leaves the input manager's listeners, then deletes the drawable and the line views.
    ~CreditsMenu() override;

    void load() override;
    void unload() override;
    // The drawable and the line views started, the menu camera set, the list back at its start,
    // the fast-forward button focused while a controller is connected.
    void start() override;
    void stop() override;
    bool isStopped() override;
    // The drawable runs, then the back input, then the scroll; always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // Back: m_finished and the button stopped at once. Fast-forward: nothing besides its hold.
    void buttonClickFinished(Kesto::Button* button) override;
    void buttonClicked(Kesto::Button* button) override;
    void buttonPressed(Kesto::Button* button) override;
    void buttonReleased(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    // A connection gives the fast-forward button the focus when none has it; losing the last
    // controller clears it.
    void onControllerConnection(int32_t device, bool connected) override;

    CreditsMenuDrawable* getDrawable() const { return m_drawable.get(); }
    const CreditsScroller& getScroller() const { return m_scroller; }
    CreditsStyleViews& getStyleViews() { return *m_views; }
    bool isFastForwarding() const { return m_fastForward; }
    // The painter the lines go to instead of the line views (null: the line views).
    void setLinePainter(CreditsLinePainter* painter) { m_painter = painter; }

private:
    void removeControllerListener();

    std::unique_ptr<CreditsMenuDrawable> m_drawable;
    std::unique_ptr<CreditsStyleViews> m_views;
    CreditsScroller m_scroller;
    CreditsLinePainter* m_painter = nullptr;
    MainThreadLoad m_loadState;
    bool m_fastForward = false;
};
