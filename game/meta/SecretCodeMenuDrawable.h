#pragma once
// The drawable of the room-code screen, on the layout "MENU_SecretCode": the shared background,
// the home and start buttons, the page title, the help text and the line above the field, the six
// places of the entry field ("Digit1Text" to "Digit6Text"), the nine keys of the keypad
// ("digitButton1" to "digitButton9", entering the digits 0 to 8) and the delete key
// ("digitButtonBack"). Each element is made the first time the layout asks for it and handed back
// in a non-owning wrapper afterwards. Only the home and start buttons follow setButtonsEnabled; the
// screen switches the keys itself.

#include "engine/ui/DynamicDrawableMenu.h"

#include <array>
#include <cstdint>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils
class BGMenuWrapper;
class RoomDigitButton;
class RoomDigitLabel;

class SecretCodeMenuDrawable : public Kesto::DynamicDrawableMenu {
public:
    static constexpr int32_t kKeys = 9;
    static constexpr int32_t kPlaces = 6;

    // The buttons report to owner (not owned).
    explicit SecretCodeMenuDrawable(Kesto::ButtonListener* owner);
    ~SecretCodeMenuDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout started, the home and start buttons enabled, the page title's text set again.
    void start() override;
    // The home and start buttons only.
    void setButtonsEnabled(bool enabled) override;

    BGMenuWrapper* getBackground() const { return m_background; }
    MenuUtils::MyButton* getHome() const { return m_home; }
    MenuUtils::MyButton* getStart() const { return m_start; }
    MenuUtils::MyButton* getDeleteKey() const { return m_delete; }
    MenuUtils::MyTextLabel* getHelpText() const { return m_helpText; }
    MenuUtils::MyTextLabel* getPageTitle() const { return m_pageTitle; }
    MenuUtils::MyTextLabel* getCodeText() const { return m_codeText; }
    // Key k (0 to 8) enters the digit k; null outside.
    RoomDigitButton* getKey(int32_t k) const;
    // Place p (0 to 5) of the entry field; null outside.
    RoomDigitLabel* getPlace(int32_t p) const;

private:
    Kesto::ButtonListener* m_owner;
    // Owned by the layout's view, which made them.
    BGMenuWrapper* m_background = nullptr;
    MenuUtils::MyButton* m_home = nullptr;
    MenuUtils::MyButton* m_start = nullptr;
    MenuUtils::MyButton* m_delete = nullptr;
    MenuUtils::MyTextLabel* m_helpText = nullptr;
    MenuUtils::MyTextLabel* m_pageTitle = nullptr;
    MenuUtils::MyTextLabel* m_codeText = nullptr;
    std::array<RoomDigitButton*, kKeys> m_keys{};
    std::array<RoomDigitLabel*, kPlaces> m_places{};
};
