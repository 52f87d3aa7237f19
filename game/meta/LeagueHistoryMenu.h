#pragma once
// The league history (meta state 40): one card per past monthly league, oldest first, then the
// running league's card with its countdown, side by side in a horizontal list under the title,
// and the back button. The cards are made from the league model at every start (a league archived
// meanwhile shows up) and deleted at every stop. With a controller (or the keyboard) "BT Back"
// leads down to the first card; every card leads up to "BT Back" and left and right to its
// neighbours.
//
// Leaving (the back button, or the back input while "BT Back" is enabled) sets m_finished for the
// meta state, which returns to the main menu.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {
class ButtonsNavigator;
}
class LeagueHistoryMenuButtonCardDrawable;
class LeagueHistoryMenuDrawable;
class NetworkClock;

class LeagueHistoryMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    LeagueHistoryMenu();
    ~LeagueHistoryMenu() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void buttonClickFinished(Kesto::Button* button) override;
    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    // Connected with no focus: "BT Back"; the last controller gone: no focus.
    void onControllerConnection(int32_t device, bool connected) override;

    // The links between "BT Back" and the cards.
    void linkNavigation();
    // The clock of the current card's countdown (none set: the meta state's).
    void setClock(NetworkClock* clock) { m_clock = clock; }

    bool isLeaveRequested() const { return m_finished; }
    LeagueHistoryMenuDrawable* getDrawable() const { return m_drawable.get(); }
    const std::vector<std::unique_ptr<LeagueHistoryMenuButtonCardDrawable>>& getCards() const { return m_cards; }
    uint16_t getPastCount() const { return m_pastCount; }
    Kesto::ButtonsNavigator* getNavigator() const;

private:
    void buildCards();
    void deleteCards();
    void requestLeave();

    std::unique_ptr<LeagueHistoryMenuDrawable> m_drawable;
    std::vector<std::unique_ptr<LeagueHistoryMenuButtonCardDrawable>> m_cards;
    NetworkClock* m_clock = nullptr;
    uint16_t m_pastCount = 0;
    bool m_listening = false;
    bool m_loaded = false;
};
