#pragma once
// A help slideshow over its own row of the member table (see GhostsHelpMenu.h).

#include "game/meta/GhostsHelpMenu.h"

class PowersUpHelpMenu : public GhostsHelpMenu {
public:
    PowersUpHelpMenu() : GhostsHelpMenu(HelpSlideshowMember::kPowerUps) {}
};
