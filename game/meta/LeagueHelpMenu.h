#pragma once
// A help slideshow over its own row of the member table (see GhostsHelpMenu.h).

#include "game/meta/GhostsHelpMenu.h"

class LeagueHelpMenu : public GhostsHelpMenu {
public:
    LeagueHelpMenu() : GhostsHelpMenu(HelpSlideshowMember::kLeague) {}
};
