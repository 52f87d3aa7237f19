/*
 * Holds the fixed data of the four help slideshows and looks it up by kind. A page index is a
 * position in the card, title and description tables, which therefore have to keep the same order.
 * Screens and cards take their layout names, text keys, sizes and margins from the entry that
 * get() returns. Pages are found from a card's name hash through pageOfName().
 */
#include "game/meta/HelpSlideshowMember.h"

#include "game/menus/MenuElementFactories.h"


namespace {

// Entry i here, in the titles and in the descriptions makes up page i: page 3 is the slow card
// with STR_POWERDOWN_SLOW and its description. Moving or adding an entry means changing all three
// tables.
constexpr const char* kGhostCards[] = {"POWERDOWN_helpcard_itchy", "POWERDOWN_helpcard_reddo",
                                       "POWERDOWN_helpcard_inverted", "POWERDOWN_helpcard_slow",
                                       "POWERDOWN_helpcard_bait", "POWERDOWN_helpcard_muzzle"};
constexpr const char* kGhostTitles[] = {"STR_GHOST_ITCHYSTRICKS", "STR_GHOST_REDGHOST", "STR_POWERDOWN_OPPOSITE_CONTROLS",
                                        "STR_POWERDOWN_SLOW", "STR_POWERDOWN_BAIT", "STR_POWERDOWN_MUZZLE"};
constexpr const char* kGhostDescriptions[] = {
    "STR_GHOST_ITCHYSTRICKS_DESC", "STR_GHOST_REDGHOST_DESC", "STR_POWERDOWN_OPPOSITE_CONTROLS_DESCRIPTION",
    "STR_POWERDOWN_SLOW_DESCRIPTION", "STR_POWERDOWN_BAIT_DESCRIPTION", "STR_POWERDOWN_MUZZLE_DESCRIPTION"};

constexpr const char* kPowerCards[] = {"POWERUP_helpcard_powerpellet", "POWERUP_helpcard_energizer",
                                       "POWERUP_helpcard_laser", "POWERUP_helpcard_electricfield",
                                       "POWERUP_helpcard_airstrike"};
constexpr const char* kPowerTitles[] = {"STR_POWERPELLET", "STR_POWERUP_ENERGIZER", "STR_POWERUP_LASER",
                                        "STR_POWERUP_ELECTRIC_FIELD", "STR_POWERUP_AIRSTRIKE"};
constexpr const char* kPowerDescriptions[] = {"STR_POWERPELLET_DESC", "STR_POWERUP_ENERGIZER_DESCRIPTION",
                                              "STR_POWERUP_LASER_DESCRIPTION",
                                              "STR_POWERUP_ELECTRICFIELD_DESCRIPTION",
                                              "STR_POWERUP_AIRSTRIKE_DESCRIPTION"};

// The league has no title table; its cards show an empty title and a description.
constexpr const char* kLeagueCards[] = {"LEAGUE_helpcard_1", "LEAGUE_helpcard_2", "LEAGUE_helpcard_3"};
constexpr const char* kLeagueDescriptions[] = {"STR_UI_LEAGUE_RULES1", "STR_UI_LEAGUE_RULES2", "STR_UI_LEAGUE_RULES3"};

constexpr const char* kGiftCards[] = {"GIFT_helpcard_1", "GIFT_helpcard_2", "GIFT_helpcard_3"};
constexpr const char* kGiftTitles[] = {"STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD1_TITLE",
                                       "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD2_TITLE",
                                       "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD3_TITLE"};
constexpr const char* kGiftDescriptions[] = {"STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD1",
                                             "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD2",
                                             "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD3"};

using Member = HelpSlideshowMember;
// The entries are filled by position, so a value must stay in its place. The counts beside the
// tables (6, 5, 3 and 3) are written by hand and must follow the table lengths, since loops and
// range checks rely on them and a larger count would read past the end.
const Member kMembers[] = {
    {Member::kGhosts, "GhostsHelpMenu", "MENU__GameSetup_ghosts_help", "STR_GHOST_TITLE", false,
     "POWERDOWN_helpcards_slideshow", 1, kGhostCards, 6, kGhostTitles, kGhostDescriptions, 6, 130, 100, 0.0f, 0.0f,
     0.0f},
    {Member::kPowerUps, "PowersUpHelpMenu", "MENU__GameSetup_powerups_help", "STR_POWERUP_TITLE", false,
     "POWERUP_helpcards_slideshow", 0, kPowerCards, 5, kPowerTitles, kPowerDescriptions, 5, 120, 100, 160.0f, 80.0f,
     0.0f},
    {Member::kLeague, "LeagueHelpMenu", "MENU_league_help", "STR_UI_LEAGUE_RULES_TITLE", true,
     "LEAGUE_helpcards_slideshow", 0, kLeagueCards, 3, nullptr, kLeagueDescriptions, 3, 130, 80, 800.0f, 100.0f,
     0.0f},
    {Member::kWeeklyGift, "SkinPlayerWeeklyGiftHelpMenu", "MENU_gift_help", "STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_TITLE",
     true, "GIFT_helpcards_slideshow", 0, kGiftCards, 3, kGiftTitles, kGiftDescriptions, 3, 1000, 75, 350.0f, 520.0f,
     550.0f},
};

} // namespace

// Power-up pages 1 and 3, the energizer and the electric field, take 90 in place of the member's
// common title size.
int32_t HelpSlideshowMember::titleSizeOf(int32_t pageIndex) const {
    if (kind == kPowerUps && (pageIndex == 1 || pageIndex == 3)) return 90;
    return titleSize;
}

// Compares against each card name's hash in page order, so the laser card of the power-ups gives
// 2. A name belonging to another member gives -1, which callers must check before using it as an
// index.
int32_t HelpSlideshowMember::pageOfName(uint32_t nameHash) const {
    for (int32_t i = 0; i < cardCount; ++i)
        if (nameHash == MenuUtils::registeredHash(cardNames[i])) return i;
    return -1;
}

// Returns a reference into the static table, so screens and cards can keep it without owning a
// copy. A kind that is not in the table gets the first entry, the ghosts.
const HelpSlideshowMember& HelpSlideshowMember::get(Kind kind) {
    for (const Member& member : kMembers)
        if (member.kind == kind) return member;
    return kMembers[0];
}
