#pragma once
// The win screen's front layer on "NewWinScreen": the two buttons "BT Home" and "BT Go", the round
// caption "round" ("STR_WINNER" for a decided match, else "Round <n>" for the round just played),
// the player cards ("cards"), the arena medals ("medals"), the element that paces the buttons
// ("buttons controller"), the gradient and the front confetti of a decided match. The layout runs
// through its states "win_the_jem", "win_the_medal", "navigation" and "playercards_display" by
// itself; without cards it skips from "win_the_jem" to "win_the_medal", and in the battle arena it
// stays in "win_the_medal". The drawable's own navigation stays off: the screen drives the buttons.

#include "game/menus/MenuScreenDrawable.h"

#include <cstdint>

struct WinScreenResults;
class WinScreenMenuCards;
class WinScreenMenuMedals;

class WinScreenMenuDrawable : public MenuScreenDrawable {
public:
    WinScreenMenuDrawable(Kesto::ButtonListener* owner, const WinScreenResults* results);
    ~WinScreenMenuDrawable() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void setState(int32_t index) override;
    void setStateByName(uint32_t nameHash) override { setState(getStateIndex(nameHash)); }
    void refreshNavigation() override { setNavigationActive(false); }

    MenuUtils::MyButton* getHomeButton() const { return m_home; }
    MenuUtils::MyButton* getGoButton() const { return m_go; }
    MenuUtils::MyTextLabel* getRoundLabel() const { return m_round; }
    WinScreenMenuCards* getCards() const { return m_cards; }
    WinScreenMenuMedals* getMedals() const { return m_medals; }
    Kesto::GameElement* getButtonsController() const { return m_buttonsController; }
    Kesto::GameElement* getGradient() const { return m_gradient; }
    Kesto::GameElement* getFrontConfettis() const { return m_frontConfettis; }
    // The layout's state of that name is the current one.
    bool isInState(const char* name);

    bool buttonsShown = false;

private:
    void applyStops();

    const WinScreenResults* m_results;
    MenuUtils::MyButton* m_home = nullptr;
    MenuUtils::MyButton* m_go = nullptr;
    MenuUtils::MyTextLabel* m_round = nullptr;
    WinScreenMenuCards* m_cards = nullptr;
    WinScreenMenuMedals* m_medals = nullptr;
    Kesto::GameElement* m_buttonsController = nullptr;
    Kesto::GameElement* m_gradient = nullptr;
    Kesto::GameElement* m_frontConfettis = nullptr;
};
