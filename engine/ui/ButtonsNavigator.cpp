/*
 * Turns controller and keyboard input into focus moves, presses and clicks on linked buttons. A
 * call to execute first walks the links from the focused button, then applies confirm to whichever
 * button holds the focus after that walk, and finally handles the back and secondary roles, which
 * do not depend on focus. Links and roles share one map keyed by button, while the separate button
 * list only records registration. Focus changes go through setFocus, which also keeps the button
 * to restore after a disabled spell, so nothing else should write the focused pointer.
 */
#include "engine/ui/ButtonsNavigator.h"

#include "engine/input/InputMgr.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace Kesto {

namespace {

// Pad stick half, pad d-pad and keyboard codes of a direction.
struct DirectionCodes {
    int32_t stick, dpad, key;
};

// A combined value matches no case: NavLeft | NavUp (5) falls to the default and reads the up
// codes.
DirectionCodes codesOf(int32_t direction) {
    switch (direction) {
    case NavLeft: return {6, 0, 72};
    case NavRight: return {5, 2, 74};
    case NavDown: return {9, 1, 73};
    default: return {8, 3, 75};
    }
}

constexpr int32_t kConfirmPad = 18, kConfirmKey = 107;
constexpr int32_t kBackPad = 26, kBackKey = 108;
constexpr int32_t kSecondaryPad = 17, kSecondaryKey = 106;

// True only in the frame where the key goes down, so holding it does not repeat the action.
bool keyPressed(InputMgr& input, int32_t key) {
    return input.isButtonDown(InputDevice::kKeyboard, key) && !input.wasButtonDown(InputDevice::kKeyboard, key);
}

bool keyReleased(InputMgr& input, int32_t key) {
    return !input.isButtonDown(InputDevice::kKeyboard, key) && input.wasButtonDown(InputDevice::kKeyboard, key);
}

bool pressed(InputMgr& input, int32_t pad, int32_t key) {
    return isButtonJustPressedOnAnyDevice(input, pad) || keyPressed(input, key);
}

bool released(InputMgr& input, int32_t pad, int32_t key) {
    return isButtonJustReleasedOnAnyDevice(input, pad) || keyReleased(input, key);
}

} // namespace

// Swaps each direction bit and carries unknown bits over unchanged: left and up, 1 | 4 = 5,
// becomes right and down, 2 | 8 = 10.
int32_t ButtonsNavigator::opposite(int32_t direction) {
    int32_t result = direction & ~(NavLeft | NavRight | NavUp | NavDown);
    if (direction & NavLeft) result |= NavRight;
    if (direction & NavRight) result |= NavLeft;
    if (direction & NavUp) result |= NavDown;
    if (direction & NavDown) result |= NavUp;
    return result;
}

bool ButtonsNavigator::isDirectionTriggered(int32_t direction) {
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return false;
    const DirectionCodes codes = codesOf(direction);
    return isButtonJustPressedOnAnyDevice(*input, codes.stick) || isButtonJustPressedOnAnyDevice(*input, codes.dpad) ||
           keyPressed(*input, codes.key);
}

void ButtonsNavigator::addButton(NavigatorRole role, Button* button) {
    if (std::find(m_buttons.begin(), m_buttons.end(), button) == m_buttons.end())
        m_buttons.insert(m_buttons.begin(), button);
    // Runs for an already listed button too, and creates its map entry if clearLinks had dropped
    // it.
    m_links[button].role = role;
}

void ButtonsNavigator::removeButton(Button* button) {
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
    // May call back into the button to release and unfocus it, so the button must still be alive
    // here.
    if (m_focused == button) setFocus(nullptr);
    // Needed while disabled: the focus is then already null, but the button could still be waiting
    // to be restored.
    if (m_remembered == button) m_remembered = nullptr;
    for (auto& [from, entry] : m_links) {
        auto& links = entry.links;
        links.erase(std::remove_if(links.begin(), links.end(), [button](const Link& l) { return l.target == button; }),
                    links.end());
    }
    m_links.erase(button);
}

void ButtonsNavigator::addLink(Button* from, int32_t direction, Button* to) {
    // Order of adding is priority, since moveFocus takes the first triggered link; duplicates are
    // kept.
    m_links[from].links.push_back({direction, to});
}

void ButtonsNavigator::addLinkPair(Button* from, int32_t direction, Button* to) {
    addLink(from, direction, to);
    addLink(to, opposite(direction), from);
}

void ButtonsNavigator::clearLinks() { m_links.clear(); }

NavigatorRole ButtonsNavigator::getRole(Button* button) const {
    auto it = m_links.find(button);
    return it == m_links.end() ? RoleNone : it->second.role;
}

void ButtonsNavigator::setFocus(Button* button) {
    // Stored before the enabled check, so a focus requested while disabled takes effect on
    // enabling.
    m_remembered = button;
    if (!m_enabled) return;
    if (Button* old = m_focused) {
        // A press in progress ends as a release, not a click, when the focus leaves.
        if (old->isPressed()) {
            old->onReleased();
            old->setClickPending(false);
        }
        old->setFocused(false);
    }
    m_focused = button;
    if (button) button->setFocused(true);
    // Recurses through the children's own children, and clears what a disabled child would have
    // restored.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) (*it)->setFocus(nullptr);
}

void ButtonsNavigator::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    if (enabled) {
        // Must precede setFocus, which otherwise returns before focusing anything.
        m_enabled = true;
        setFocus(m_remembered);
        return;
    }
    // Saved first because setFocus(nullptr) overwrites the remembered button; the flag drops last
    // so that the unfocusing really happens.
    Button* noted = m_focused;
    setFocus(nullptr);
    m_remembered = noted;
    m_enabled = false;
}

void ButtonsNavigator::removeListener(ButtonsNavigatorListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ButtonsNavigator::removeChild(ButtonsNavigator* child) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void ButtonsNavigator::moveFocus(Button* from, int32_t depth) {
    // Iterative form of the walk: each step follows the first triggered link of the current
    // button and stops at the first usable target, or after kMaxSkipDepth + 1 entries.
    while (from && depth <= kMaxSkipDepth) {
        // Indexing adds an empty entry for a button without links, which simply ends the walk.
        const Entry& entry = m_links[from];
        Button* target = nullptr;
        for (const Link& link : entry.links) {
            if (isDirectionTriggered(link.direction)) {
                target = link.target;
                break;
            }
        }
        if (!target) return;
        if (target->isEnabled() && target->isVisible() && !target->isStopped()) {
            for (auto it = m_listeners.rbegin(); it != m_listeners.rend(); ++it) (*it)->onNavigatorFocusMove(this, target);
            setFocus(target);
            return;
        }
        // Bounds the walk when unusable buttons link in a circle. Starting at depth 0, it examines
        // at most 11 targets (depths 0 to 10), then leaves the focus where it was.
        if (depth >= kMaxSkipDepth) return;
        from = target;
        ++depth;
    }
}

void ButtonsNavigator::clickRole(NavigatorRole role) {
    // The map is ordered by pointer, not by registration, so a role should belong to one button
    // for a predictable choice.
    for (auto& [button, entry] : m_links) {
        if (entry.role == role) {
            button->onClicked();
            // Leaving at once also keeps the loop from continuing over a map that the click
            // handler may have changed.
            return;
        }
    }
}

int32_t ButtonsNavigator::execute(int64_t dt) {
    (void)dt;
    InputMgr* input = InputMgr::getSingleton();
    if (!input || !input->isInputEnabled()) {
        // Input switched off in mid-press cancels the press, so a later confirm release cannot
        // click.
        if (m_focused && m_focused->isClickPending()) {
            m_focused->setClickPending(false);
            m_focused->onReleased();
        }
        return -1;
    }
    moveFocus(m_focused, 0);
    if (Button* focused = m_focused) {
        if (focused->isClickPending()) {
            if (released(*input, kConfirmPad, kConfirmKey)) {
                // The button may have been disabled since the press; it is then released without a
                // click.
                if (focused->isEnabled()) {
                    focused->onClicked();
                } else {
                    focused->setClickPending(false);
                    focused->onReleased();
                }
            }
        } else if (pressed(*input, kConfirmPad, kConfirmKey) && focused->isEnabled()) {
            focused->setClickPending(true);
            focused->onPressed();
        }
    }
    if (released(*input, kBackPad, kBackKey)) clickRole(RoleBack);
    if (released(*input, kSecondaryPad, kSecondaryKey)) clickRole(RoleSecondary);
    return -1;
}

} // namespace Kesto
