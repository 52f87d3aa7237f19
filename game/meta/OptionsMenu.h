#pragma once
// The options screen: switches for music, sound effects and notifications (each change applied and
// saved at once), the ways to the language, what's-new, tutorial and credits screens, the terms,
// privacy and support pages in the browser, and the deletion of the current save slot, which takes
// three answers in a row (Yes, No, Yes) to the yes/no prompt. The screen never changes the meta
// state itself: its buttons raise one request each (m_backRequested, the credits, language,
// tutorial and what's-new flags, and kTitleFlag once the slot is deleted), which the meta state
// reads every frame; m_returnState is written by the meta state before it shows the screen.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <memory>

class AskWarningPopup;
class OptionsMenuDrawable;

class OptionsMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    OptionsMenu();
    // Leaves the input manager's listeners, then deletes the prompt and the drawable.
    ~OptionsMenu() override;

    void load() override;
    void unload() override;
    // The drawable started (texts, switches from the saved settings), the prompt stopped at once,
    // the requests and the prompt's progress cleared, the back button focused while a controller
    // is connected, and the system's notification settings asked for again.
    void start() override;
    // Stops listening, stops the drawable and the prompt, clears the requests.
    void stop() override;
    bool isStopped() override;
    // The drawable runs (the open prompt alone while it is up), then the back input; always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void clearRequests() override;
    // On a change of screen resolution the drawable is built again (started again when it ran).
    void rebuildDrawable() override;

    // A finished click of one of the screen's buttons or of the prompt's answers.
    void buttonClickFinished(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    // A connection keeps a focused button or focuses the back button (the prompt's Yes while it is
    // up); losing the last controller clears the focus.
    void onControllerConnection(int32_t device, bool connected) override;

    OptionsMenuDrawable* getDrawable() const { return m_drawable.get(); }
    AskWarningPopup* getPrompt() const { return m_prompt.get(); }
    // The deletion prompt's progress: 0 0 first question, 1 0 the reverse question, 1 1 the last.
    int32_t getPromptStage1() const { return m_stage1; }
    int32_t getPromptStage2() const { return m_stage2; }

private:
    void removeControllerListener();
    void buildDrawable();
    void disableButtons();
    void flipSound(bool music);
    void flipNotifications();
    void answerPrompt(bool yes);
    void resetSlot();
    // With a controller: the back button, or the prompt's Yes while the prompt is up.
    void focusDefault();
    bool isPromptUp();
    static void openLink(const char* link);

    std::unique_ptr<OptionsMenuDrawable> m_drawable;
    std::unique_ptr<AskWarningPopup> m_prompt;
    MainThreadLoad m_loadState;
    int32_t m_stage1 = 0;
    int32_t m_stage2 = 0;
};
