#pragma once
// The quick-play screen for several players on one device. Players join with a pad's Y button, the
// keyboard's space bar, or the join button of the first place a bot holds (a touch); "add_bots_button"
// puts bots in the free places, and "BT Go" starts the game 1500 ms later (a lone player first gets
// bots in the three other places). Four player places show each player's figure, name and join
// prompt, and a strip shows an icon per connected device with its player's number.
//
// The screen edits the current game setup: it takes the saved quick-play setup at start, and gives
// it back, saved, when it leaves or launches. The meta state reads its requests every frame: the
// launch (kLaunchFlag), leaving (m_quitRequested), the rules (kRulesFlag) and the settings
// (kSettingsFlag). While one of them is set, clicks and inputs change nothing.
//
// Device codes are the input mapper's (0 none, 1 bot, 2 touch, 3 keyboard, 4 to 7 pads 1 to 4,
// 9 touch and keyboard); a code outside 0 to 10 (a damaged record) is taken as none and logged.

#include "game/menus/LaunchDelay.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class ConnectedDevicesAssembly;
class SetupMenuPlayerSlots;
class CouchGameSetupMenu;

class CouchGameSetupMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr const char* kLayoutName = "MENU_LocalGameSetup_set";

    explicit CouchGameSetupMenuDrawable(CouchGameSetupMenu* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Texts, buttons enabled, the layout, the costumes, the navigation and the focus on "BT Go".
    void start() override;
    // The layout, then the join prompts and the figures checked against the devices.
    int32_t executeDrawable(int64_t dt) override;
    // The layout, then the figures through the render pipeline's menu view.
    void paintDrawable(Kesto::Graphic* graphic) override;
    // No navigation while closing.
    bool isControllerConnected() override;
    // "BT Back", "BT Setup", "BT Tuto", "BT Go" and "add_bots_button".
    void setButtonsEnabled(bool enabled) override;
    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;
    // Nothing while the focused button is usable; else "BT Go" (no focus without it).
    void setDefaultFocus();
    void setNavigationLinks();

    // Shows every place as the input mapper's devices say, and the join prompt of the first free
    // place (pad, keyboard or touch).
    void refreshPlayerSlots();
    // Player 1's equipped costume on place 1, the default costume on the others, and the same on
    // the game's player places.
    void refreshCostumes();
    // The figures stop and the buttons leave (the launch).
    void setClosing(bool closing) { m_closing = closing; }
    bool isClosing() const { return m_closing; }

    MenuUtils::MyButton* getBack() const { return m_back; }
    MenuUtils::MyButton* getTuto() const { return m_tuto; }
    MenuUtils::MyButton* getGo() const { return m_go; }
    MenuUtils::MyButton* getSetup() const { return m_setup; }
    MenuUtils::MyButton* getAddBots() const { return m_addBots; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    SetupMenuPlayerSlots* getSlots() const { return m_slots; }
    ConnectedDevicesAssembly* getDevices() const { return m_devices; }

private:
    static void setUpFittedText(MenuUtils::MyButton* button);
    void checkJoinPrompt();
    void checkFigures();

    CouchGameSetupMenu* m_screen;
    MenuUtils::MyButton* m_back = nullptr;
    MenuUtils::MyButton* m_tuto = nullptr;
    MenuUtils::MyButton* m_go = nullptr;
    MenuUtils::MyButton* m_setup = nullptr;
    MenuUtils::MyButton* m_addBots = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    SetupMenuPlayerSlots* m_slots = nullptr;
    ConnectedDevicesAssembly* m_devices = nullptr;
    Kesto::GameElement* m_snow = nullptr;
    bool m_closing = true;
};

class CouchGameSetupMenu : public MetaMenu, public Kesto::ButtonListener {
public:
    // The pad's join button and the keyboard's join key.
    static constexpr int32_t kPadJoin = 16;
    static constexpr int32_t kKeyJoin = 108;
    static constexpr int32_t kPadCount = 4;

    CouchGameSetupMenu();
    ~CouchGameSetupMenu() override;

    void load() override;
    void unload() override;
    // The drawable started, the requests cleared, the saved quick-play setup copied into the current
    // one, the opening device given to player 1, and the places shown.
    void start() override;
    void stop() override;
    bool isStopped() override;
    // Back input, the launch delay, the drawable, then the joins; always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void buttonClickFinished(Kesto::Button* button) override;
    // A game setup arrived: the costumes again.
    void onGameSetupChanged();

    // The device that opened the screen (the main menu writes it; 0 none); start gives it to player 1.
    void setOpeningDevice(int32_t device) { m_openingDevice = device; }
    int32_t getOpeningDevice() const { return m_openingDevice; }

    // Starts the game: once, while none of leaving, launching and launch requested is set.
    void launch();
    // What posts the game start of a launch (the meta state's, with a new setup, by default).
    void setGameStarter(std::function<void()> starter) { m_gameStarter = std::move(starter); }

    bool isLaunching() const { return m_launch.isLaunching(); }
    bool isLaunchRequested() const { return m_launch.isLaunchRequested(); }
    int64_t getLaunchTimer() const { return m_launch.isLaunching() || m_launch.isLaunchRequested() ? m_launch.getTimer() : -1; }
    bool isLeaving() const { return m_quitRequested; }
    bool isRulesRequested() const { return hasFlag(kRulesFlag); }
    bool isSetupRequested() const { return hasFlag(kSettingsFlag); }
    // Any of the five above.
    bool isBusy() const;
    CouchGameSetupMenuDrawable* getDrawable() const { return m_drawable.get(); }

private:
    // Leaving: the buttons off, the setup stored and saved.
    void leave();
    // The current game setup becomes the saved quick-play setup, and is saved.
    static void storeSetup();
    // The device to the first place free or held by a bot; the places shown again.
    void join(int32_t device);
    void fillWithBots();

    std::unique_ptr<CouchGameSetupMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
    LaunchDelay m_launch;
    int32_t m_openingDevice = 0;
    std::function<void()> m_gameStarter;
};
