#pragma once
// Drives a touch menu from a game controller or the keyboard. The menu registers its buttons,
// gives some a role (back, secondary) and declares directed links between them ("right from this
// one goes to that one"). Each frame a pressed direction moves the focus along the links, skipping
// buttons that cannot take it; confirm presses the focused button and clicks it on release; back
// and secondary click the first button of their role on release.
//
// Buttons, listeners and child navigators are not owned.

#include "engine/graphics/GameElement.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kesto {

class Button;
class ButtonsNavigator;

enum NavDirection : int32_t { NavLeft = 1,
                              NavRight = 2,
                              NavUp = 4,
                              NavDown = 8 };
enum NavigatorRole : int32_t { RoleNone = 0,
                               RoleBack = 1,
                               RoleSecondary = 2 };

class ButtonsNavigatorListener {
public:
    virtual ~ButtonsNavigatorListener() = default;
    // Told before the focus moves to the button.
    virtual void onNavigatorFocusMove(ButtonsNavigator* navigator, Button* button) = 0;
};

class ButtonsNavigator : public GameElement {
public:
    // The chain of unusable buttons a move may skip: at most this many steps past the first.
    static constexpr int32_t kMaxSkipDepth = 10;

    ButtonsNavigator() = default;
    ~ButtonsNavigator() override = default;

    void addButton(Button* button) { addButton(RoleNone, button); }
    // Puts the button at the front of the list and sets its role; a button already listed stays
    // where it is, once, with the new role.
    void addButton(NavigatorRole role, Button* button);
    // Forgets the button: its registrations, its links, the links to it and the focus it had.
    void removeButton(Button* button);
    void addLink(Button* from, int32_t direction, Button* to);
    // The link and its opposite.
    void addLinkPair(Button* from, int32_t direction, Button* to);
    // Forgets every link and every role; the buttons stay registered.
    void clearLinks();

    Button* getFocus() const { return m_focused; }
    // Remembered as the focus to restore; moves the focus now unless the navigator is disabled.
    void setFocus(Button* button);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void addListener(ButtonsNavigatorListener* listener) { m_listeners.push_back(listener); }
    void removeListener(ButtonsNavigatorListener* listener);
    // A child loses its focus whenever this navigator's focus changes.
    void addChild(ButtonsNavigator* child) { m_children.push_back(child); }
    void removeChild(ButtonsNavigator* child);

    const std::vector<Button*>& getButtons() const { return m_buttons; }
    NavigatorRole getRole(Button* button) const;

    // Moves, presses and clicks from this frame's input; -1.
    int32_t execute(int64_t dt) override;

    static int32_t opposite(int32_t direction);
    // The direction's stick half or d-pad code pressed this frame on a pad, or its key on the
    // keyboard (any bit other than left, right and down counts as up).
    static bool isDirectionTriggered(int32_t direction);

private:
    struct Link {
        int32_t direction;
        Button* target;
    };
    struct Entry {
        std::vector<Link> links;
        NavigatorRole role = RoleNone;
    };

    void moveFocus(Button* from, int32_t depth);
    void clickRole(NavigatorRole role);

    std::vector<ButtonsNavigatorListener*> m_listeners;
    std::vector<Button*> m_buttons;
    std::map<Button*, Entry> m_links;
    Button* m_focused = nullptr;
    Button* m_remembered = nullptr;
    std::vector<ButtonsNavigator*> m_children;
    bool m_enabled = true;
};

} // namespace Kesto
