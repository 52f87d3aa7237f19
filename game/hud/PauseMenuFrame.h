#pragma once
// What the battle's and the tutorial's pause menus share: a layout menu that is its own button
// listener, opened and closed by the in-game interface when the engine's UI state changes, with a
// yes/no popup on "QuitPopup_set" for leaving, a black dim over the game, the counted pause of the
// level sounds and the music, and the pause key, which it watches every frame whether open or not.
//
// Pausing and resuming are never done here: the pause key and the resume button post a pause
// event, whose handler changes the engine's UI state on every device, which opens or closes the
// menu through the interface.
//
// Layout states: 0 when opening, 2 when closing; the menu counts as stopped from its closing on
// (layout state 2) and as finished once the layout's state is above 2 or the layout finished (at
// once without a layout). A layout that finishes by itself while open does not close the menu. The sound pause is pushed once by
// an opening and popped once by the closing that follows it, never without a push.

#include "game/hud/HudEngine.h"
#include "game/menus/ConfirmationPopup.h"
#include "game/menus/MenuScreenDrawable.h"

#include <cstdint>
#include <memory>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils
class GameUI;

class PauseMenuFrame : public MenuScreenDrawable, public ConfirmationPopup::ConfirmPopupHandler {
public:
    static constexpr float kDimAlpha = 0.7f;
    // A stop this soon after the opening (or sooner) closes at once.
    static constexpr int64_t kImmediateCloseMs = 199;
    static constexpr int32_t kOpening = 0, kClosing = 2;

    ~PauseMenuFrame() override;

    // The layout, then the popup.
    void load() override;
    void unload() override;

    // The menu opens: layout state 0, the sounds paused, the popup closed, the resume button
    // brought back by the menu's rule, the open time 0, the focus set.
    void start() override;
    // The menu closes (at once within the first 200 ms): the sounds resumed, layout state 2, the
    // popup closed.
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    // The popup first (nothing else while it is open); then the pause key; then, while open, the
    // open time, the menu's own update, the dim and the layout. 0 when the key paused or the menu is
    // finished, else -1.
    int32_t execute(int64_t dt) override;
    // The dim, then the menu, or only the popup while it is open.
    void paint(Kesto::Graphic* graphic) override;

    // Focus update: without a controller no focus; else an unusable focused button loses it and
    // resume, else quit, takes it when usable.
    void updateFocus(bool controllerConnected);
    void onControllerConnection(int32_t device, bool connected) override;

    // Resume when usable, else quit when usable.
    Kesto::Button* getDefaultButton() override;

    // The popup's cancel: the focus is updated.
    void onCancel() override;

    ConfirmationPopup* getConfirmation() const { return m_confirmation.get(); }
    MenuUtils::MyButton* getResumeButton() const { return m_resume; }
    MenuUtils::MyButton* getQuitButton() const { return m_quit; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    float getDimAlpha() const { return m_dimAlpha; }
    int64_t getOpenTime() const { return m_openTime; }
    bool hasPausedSounds() const { return m_soundsPaused; }
    // Not finished and enabled.
    static bool isUsable(Kesto::Button* button);

protected:
    // Builds the popup; the derived constructor builds its layout and sets up its elements.
    explicit PauseMenuFrame(GameUI& hud);

    // The argument of the pause event the pause key posts.
    virtual int32_t pauseArgument() = 0;
    // Brings the resume button back after the opening stopped it, and each open frame.
    virtual void applyResumeRule() = 0;
    // Each open frame, after the open time grew: what the menu keeps up to date.
    virtual void updateOpen() {}
    // The buttons whose focus the focus update takes away when they are not usable.
    virtual bool losesUnusableFocus(Kesto::Button* button);

    // For the element "title": the label (key "STR_PAUSE"), its text fitted the first time inside the
    // element's box inset by 800 by 100; false for another element.
    bool createTitle(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out);
    // The resume action: a pause event with state 0, no focus.
    void resume();
    // The game's engine as the interface sees it.
    static HudEngine* engine() { return HudEngine::getInstance(); }
    int32_t layoutState();

    GameUI& m_hud;
    std::unique_ptr<ConfirmationPopup> m_confirmation;
    // Owned by the layout.
    MenuUtils::MyButton* m_resume = nullptr;
    MenuUtils::MyButton* m_quit = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;

private:
    void pauseSounds();
    void resumeSounds();
    // The pause key went up: pause when playing and accepted, else resume when resume is usable.
    // True when it paused.
    bool takePauseKey();

    float m_dimAlpha = 0.0f;
    int64_t m_openTime = 0;
    bool m_open = false;
    bool m_soundsPaused = false;
};
