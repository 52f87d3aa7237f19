#pragma once
// The developer "Control Panel": a Dear ImGui window that starts a local game, the editor or an
// online session, with the game mode, the bots, the protocol override, the local player count and
// the server of the user data. It exists only where the configuration sets "useDevMenu".
//
// The fields write the user data through the setters below, which keep every value the rules and
// the transport later read within its range: the game mode 0 or 1, 2 to 4 local players, a server
// address of at most 511 bytes and a port of 1 to 65535 (another port is refused with a log line).

#include <cstdint>

class ComMgr;

class DevControlPanel {
public:
    enum Choice : int32_t { kNone,
                            kLocal,
                            kEditor,
                            kConnect };

    static constexpr const char* kWindowName = "Control Panel";
    static constexpr float kWidth = 429.0f;
    static constexpr float kHeight = 427.0f;
    // The address field's buffer, its terminating zero included.
    static constexpr int32_t kAddressBytes = 512;

    // Draws the window in the current Dear ImGui frame and returns the button pressed in it;
    // outside a frame nothing is drawn and nothing is pressed.
    Choice draw(ComMgr* transport);

    // The game mode as shown and as written: brought to 0..1.
    static int32_t clampGameMode(int32_t mode) { return mode < 0 ? 0 : mode > 1 ? 1
                                                                                : mode; }
    static void setGameMode(int32_t mode);
    // Each saves the user data.
    static void setCompleteWithBots(bool complete);
    // The player index pool's count, limited to 4 and raised to 2.
    static void setLocalPlayers(int32_t count);
    // Cut to 511 bytes.
    static void setServerAddress(const char* address);
    // False (logged, nothing written) outside 1 to 65535.
    static bool setServerPort(int32_t port);
    static void setProtocolOverride(int32_t version);

    // Where the last drawn buttons were (screen coordinates), for input tests.
    struct Rect {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    const Rect& getButtonRect(Choice choice) const { return m_buttons[choice]; }

private:
    Rect m_buttons[4];
};
