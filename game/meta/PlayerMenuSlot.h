#pragma once
// One player place of a setup screen: the 3D figure of the player or of a bot, the player's name,
// a league badge and the join prompts. The screen chooses the place's layout state: 0 empty, 1 a
// human, 2 a bot, 3 to 5 the join prompt of a pad, the keyboard or a touch, 6 waiting for an online
// player. Its prompt state (0 to 5) is apart from the layout state and selects which of "Add Player"
// (1), "Cancel Player" (3) and "Waiting Player" (5) run; those two buttons show but are never
// clickable. Only "join_button" is clicked, and only while a touch prompt offers it.
//
// While idle the shown figure loops idle clips (chosen from the place's random value, drawn at every
// start) and greets with its voice each time a clip ends; once the end timer runs, the figure plays
// its end clip at a time that grows with the place's index, so that the four places fold one after
// the other.

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>
#include <string>

namespace MenuUtils {
class MyButton;
class MyDrawableLabel;
class MyTextLabel;
} // namespace MenuUtils
class Badge2DMenuSlot;
class GameUITextFX;
class GulperMenu;
struct LeagueRanking;
class SkinCostume;

class PlayerMenuSlot : public Kesto::DynamicDrawableMenu {
public:
    // Layout states.
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kHuman = 1;
    static constexpr int32_t kBot = 2;
    static constexpr int32_t kPadPrompt = 3;
    static constexpr int32_t kKeyboardPrompt = 4;
    static constexpr int32_t kTouchPrompt = 5;
    static constexpr int32_t kWaiting = 6;

    static constexpr uint32_t kComeIn = Kesto::djb2Hash("Come in");
    // The clips' names entered into the hashed-name database (once).
    static void registerClipNames();
    // The idle clip of a place: for a local human's figure "Menu idle player" (even random value) or
    // "Menu idle player bis" (odd); for any other place or a bot one of the six generic idle clips by
    // the random value modulo 6.
    static uint32_t idleClip(uint32_t randomValue, bool localHuman);
    // The end clip: "Menu refold player" for a local human, else one of the three generic ones by
    // the random value modulo 3.
    static uint32_t endClip(uint32_t randomValue, bool localHuman);
    // When the place's end clip starts after the end timers started: (index + 0.05) x 150 ms,
    // truncated (7, 157, 307 and 457 ms for places 0 to 3).
    static int64_t endClipTimeMs(int32_t index);

    // The place shows the layout of layoutHash; its clicks go to owner.
    PlayerMenuSlot(uint32_t layoutHash, int32_t index, Kesto::ButtonListener* owner);
    ~PlayerMenuSlot() override;
    PlayerMenuSlot(const PlayerMenuSlot&) = delete;
    PlayerMenuSlot& operator=(const PlayerMenuSlot&) = delete;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Layout started; the prompt texts set; a new random value; end timer idle; the join button
    // disabled; the prompt state applied; the overlay stopped.
    void start() override;
    void stop() override;
    // The layout, then the figures' clips.
    int32_t execute(int64_t dt) override;

    // Stores the prompt state (0 to 5) and applies it unless unchanged.
    void setPromptState(int32_t state);
    // The name shown (or kept without showing it).
    void setName(const std::string& text, bool shown);
    // Shows the bot's or the human's figure coming in (layout state 2 or 1); clear: both figures go.
    void showFigure(bool bot, bool shown);
    // Each loaded figure wears the costume.
    void setCostume(const SkinCostume& costume);
    // Back to empty: no figure, layout state 0, no name, the join button off.
    virtual void reset();
    // The join prompt of state 3, 4 or 5, with the join button on.
    void showJoinPrompt(int32_t state);
    // Waiting for an online player: layout state 6 and ". . ." in the rainbow label.
    void showWaiting();
    void setJoinEnabled(bool enabled);
    // "Add Player", "Cancel Player" and "Waiting Player" stopped at once.
    void stopPromptElements();
    void setBadge(const LeagueRanking& ranking);
    // Runs the layout for that time (to shift the places' animations apart).
    void advance(int64_t ms);
    // The end clip starts once the timer reaches the place's time.
    void startEndTimer() { m_endTimer = 0; }

    int32_t getIndex() const { return m_index; }
    int32_t getLayoutState() { return getState(); }
    int32_t getPromptState() const { return m_promptState; }
    bool isBotShown() const { return m_botShown != 0; }
    const std::string& getName() const { return m_name; }
    uint32_t getRandomValue() const { return m_randomValue; }
    void setRandomValue(uint32_t value) { m_randomValue = value; }
    int64_t getEndTimer() const { return m_endTimer; }
    // The clip the shown figure was last asked to play (0 before any).
    uint32_t getLastClip() const { return m_lastClip; }
    MenuUtils::MyTextLabel* getNameLabel() const { return m_nameLabel; }
    MenuUtils::MyButton* getJoinButton() const { return m_joinButton; }
    GulperMenu* getFigure(bool bot) const { return bot ? m_botFigure : m_figure; }
    MenuUtils::MyTextLabel* getTextPress() const { return m_textPress; }
    MenuUtils::MyTextLabel* getTextToJoin() const { return m_textToJoin; }

private:
    void applyPromptState();
    void stopFigures();
    void clearNames();
    // Plays the clip on the figure's 3D object (by its name hash) and notes it.
    void playClip(GulperMenu* figure, uint32_t clip);
    void animateFigures(int64_t dt);
    bool isLocalHuman() const;

    int32_t m_index;
    Kesto::ButtonListener* m_owner;
    uint8_t m_botShown = 0;
    int32_t m_promptState = 0;
    std::string m_name;
    uint32_t m_randomValue = 0;
    int64_t m_endTimer = -1;
    uint32_t m_lastClip = 0;
    // Elements of the layout (owned by it).
    Kesto::GameElement* m_overlay = nullptr;
    MenuUtils::MyTextLabel* m_nameLabel = nullptr;
    GulperMenu* m_figure = nullptr;
    GulperMenu* m_botFigure = nullptr;
    MenuUtils::MyButton* m_addPlayer = nullptr;
    MenuUtils::MyButton* m_cancelPlayer = nullptr;
    MenuUtils::MyDrawableLabel* m_waitingPlayer = nullptr;
    MenuUtils::MyTextLabel* m_textPress = nullptr;
    MenuUtils::MyTextLabel* m_textToJoin = nullptr;
    MenuUtils::MyTextLabel* m_textJoin = nullptr;
    MenuUtils::MyButton* m_joinButton = nullptr;
    GameUITextFX* m_rainbow = nullptr;
    MenuUtils::MyTextLabel* m_rainbowLabel = nullptr;
    Badge2DMenuSlot* m_badge = nullptr;
};
