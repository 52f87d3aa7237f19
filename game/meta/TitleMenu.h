#pragma once
// The title screen: the title artwork of the layout "MainTitleMenu", one large press-to-play
// button, the pulsing press-to-play caption and the copyright line. One press of the button (a
// click, or Enter or the pad's A while it has the focus) sets m_startRequested, which the meta
// state reads to go on to the save slots; the button is disabled at once, so a second press before
// the state changes does nothing. There is no back input.
//
// The drawable is built and destroyed with the text-view registry suspended: a change of language
// leaves its texts alone, and the menu sets them itself at every start.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <memory>

class GameUITextFX;

class TitleMenuDrawable : public MenuScreenDrawable {
public:
    // The state the caption is held in while the title shows.
    static constexpr int32_t kCaptionState = 5;

    // Shows "MainTitleMenu" with the owner as the buttons' listener and lays out its elements.
    explicit TitleMenuDrawable(Kesto::ButtonListener* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    Kesto::Button* getDefaultButton() override;
    // The caption rebuilt in the current language, the layout started, the copyright line set
    // left to right, the button enabled.
    void start() override;

    MenuUtils::MyButton* getPlayButton() const { return m_playButton; }
    MenuUtils::MyTextLabel* getCopyrightLabel() const { return m_copyright; }
    MenuUtils::MyTextLabel* getPlayLabel() const { return m_playLabel; }
    GameUITextFX* getPlayCaption() const { return m_playCaption; }

    // The copyright line as shown (UTF-8).
    static const char* getCopyrightText();

private:
    MenuUtils::MyButton* m_playButton = nullptr;
    MenuUtils::MyTextLabel* m_copyright = nullptr;
    MenuUtils::MyTextLabel* m_playLabel = nullptr; // owned by the caption
    GameUITextFX* m_playCaption = nullptr;
};

class TitleMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    TitleMenu();
    // Leaves the input manager's listeners, then deletes the drawable with the text-view registry
    // suspended.
    ~TitleMenu() override;

    // Loads on the main thread; a load asked for elsewhere waits for the next start.
    void load() override;
    void unload() override;
    // The flag cleared, the drawable started, the menu listening to controller changes, and the
    // button focused while a controller (the keyboard counts) is connected.
    void start() override;
    // Stops listening, stops the drawable, clears the flag.
    void stop() override;
    bool isStopped() override;
    // The drawable runs; the caption is held in its state with no end. Always -1: the request is
    // in m_startRequested.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // The press-to-play button sets m_startRequested and is disabled; any other is ignored.
    void buttonClickFinished(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    // A connection keeps the focus or gives it to the button; losing the last controller clears it.
    void onControllerConnection(int32_t device, bool connected) override;

    TitleMenuDrawable* getDrawable() const { return m_drawable.get(); }

private:
    void removeControllerListener();

    std::unique_ptr<TitleMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
};
