#pragma once
// The room-code screen of a party game, and the keeper of this device's two codes for the whole
// run: the code it shows when it hosts (m_hostCode, the same in every party of the run) and the
// code last typed on it (m_enteredCode). A client types six digits on the phone-style keypad, or
// on the keyboard's digit keys (the row and the number pad; backspace deletes); the sixth digit
// hands the code's number to the transport as the room's matchmaking group, and a seventh starts a
// new code. Every digit typed is copied into the room banner's code as well. "BT Start" (once six
// digits are in) and "BT Home" (or the back input) raise m_startRequested and m_backRequested for
// the meta state, which shows this screen in its state 25 and reads the records.
//
// Modes: 0 none yet, 1 entry with an empty field, 2 one to five digits typed, 3 six digits typed,
// 4 the host's code shown with the keypad hidden.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/RoomCodeRecord.h"

#include <cstdint>
#include <memory>
#include <random>

class ComMgr;
class MenuFG;
class SecretCodeMenuDrawable;
namespace Kesto {
class Button;
}

class SecretCodeMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    enum Mode : int32_t { kModeNone = 0,
                          kModeEmpty = 1,
                          kModeTyping = 2,
                          kModeFull = 3,
                          kModeShown = 4 };
    static constexpr int32_t kPlaces = RoomCodeRecord::kPlaces;
    // The keyboard's first digit key of the row ("1") and of the number pad, and its delete key.
    static constexpr int32_t kKeyRowOne = 56;
    static constexpr int32_t kKeyPadOne = 77;
    static constexpr int32_t kKeyDelete = 105;
    using Random = std::mt19937;

    // The transport receives the code numbers; the foreground's room banner mirrors the digits
    // (either may be null, and both may be set later).
    explicit SecretCodeMenu(ComMgr* transport = nullptr, MenuFG* foreground = nullptr);
    ~SecretCodeMenu() override;

    void setComMgr(ComMgr* transport) { m_transport = transport; }
    ComMgr* getComMgr() const { return m_transport; }
    void setForeground(MenuFG* foreground) { m_foreground = foreground; }

    // Six digits drawn from this run's generator, seeded once from the system's entropy, then the
    // host's display (mode 4).
    void generateCode();
    // The same from the given generator.
    void generateCode(Random& random);
    // A generator seeded from the system's entropy.
    static Random makeRandom();
    // The field emptied (mode 1), then the record's first "count" digits typed.
    void showCode(const RoomCodeRecord& code);
    // The six places, and how many hold a digit.
    void readCode(RoomCodeRecord& code) const;
    // The field emptied, mode 1.
    void resetCode();
    // The digit goes to the place at the cursor (a new code begins at place 0).
    void addDigit(int32_t value);
    // The delete key: the last digit typed goes (modes 2 and 3 only).
    void removeDigit();
    // Applies the look of a mode (nothing when unchanged), then the focus rule and the links.
    void setMode(int32_t mode);
    int32_t getMode() const { return m_mode; }
    int32_t getCursor() const { return m_cursor; }
    const RoomCodeRecord::Digits& getPlaces() const { return m_places; }
    // The number of the six places (-1 unless all hold a digit).
    int64_t getCodeNumber() const { return RoomCodeRecord::numberOf(m_places); }

    // The focus by mode while a controller (or the keyboard) is connected; none otherwise.
    void updateFocus(bool controllerConnected);
    // The keypad's links: 1 2 3 / 4 5 6 / 7 8 9, delete right of the top row, start below it.
    void linkNavigation();
    // The six places copied into the room banner's code.
    void mirrorToBanner();

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void buttonClickFinished(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

    SecretCodeMenuDrawable* getDrawable() const { return m_drawable.get(); }

    RoomCodeRecord m_hostCode;
    RoomCodeRecord m_enteredCode;

private:
    void showPlace(int32_t place, int32_t value);
    void clearPlaces();
    void pollKeyboard();
    void showKeypad(bool shown);
    void listen(bool on);

    ComMgr* m_transport = nullptr;
    MenuFG* m_foreground = nullptr;
    std::unique_ptr<SecretCodeMenuDrawable> m_drawable;
    MainThreadLoad m_loadState;
    RoomCodeRecord::Digits m_places;
    int32_t m_cursor = 0;
    int32_t m_mode = kModeNone;
    bool m_listening = false;
};
