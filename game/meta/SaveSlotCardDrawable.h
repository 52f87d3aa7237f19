#pragma once
// One card of the save slots screen: a whole-drawable button with six text slots bound to the
// card's sub-elements ("date", "time", "number", "played", "playtime", "badge_name") and the
// league badge in its sub-element "badge". The card's drawable has two states: 0 for a slot with
// a saved game, 1 for an empty slot (a new game).
//
// The badge is a flat picture with one state per league ranking: 3 x material + rank - 4 for
// BRONZE to DIAMOND (BRONZE 1 is 0, DIAMOND 3 is 14) and 15 for LEGENDARY at any rank; a ranking
// of material NONE hides it.

#include "game/playerdata/LeagueRanking.h"
#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>

class SaveSlotCardDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    enum TextSlot : int32_t {
        kDate = 0,
        kTime,
        kNumber,
        kPlayed,
        kPlayTime,
        kBadgeName,
        kTextSlotCount,
    };
    // The badge state of the LEGENDARY rankings, and the number of badge states.
    static constexpr int32_t kLegendaryBadgeState = 15;
    static constexpr int32_t kBadgeStateCount = 16;

    // The card on the drawable of that name, reporting its clicks to listener; the number text
    // ("1" to "3") is set once.
    SaveSlotCardDrawable(uint32_t drawableNameHash, Kesto::ButtonListener* listener, const char* number);
    ~SaveSlotCardDrawable() override;

    // The text slots first, then the badge for the sub-element "badge" (made once, kept).
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void paint(Kesto::Graphic* graphic) override;
    // Stops the card at once, lays each text out again (unload, load) and starts the card's view.
    void reloadTexts();

    void setText(int32_t slot, const char* text);
    void setTextString(int32_t slot, const std::string& text);
    // The text slot's current text ("" when none).
    std::string getText(int32_t slot) const;
    // Shows the ranking on the badge (material NONE hides it).
    void setBadge(const LeagueRanking& ranking);
    const LeagueRanking& getBadge() const { return m_badgeRanking; }
    // The badge's view state for a ranking; -1 for material NONE (hidden).
    static int32_t badgeStateOf(const LeagueRanking& ranking);
    // The badge's shown state, -1 while it is hidden or missing.
    int32_t getBadgeState() const;

private:
    class Badge;
    Badge* m_badge = nullptr; // owned by the layout's view
    LeagueRanking m_badgeRanking;
};
