#pragma once
// A help slideshow over its own row of the member table (see GhostsHelpMenu.h).

#include "game/meta/GhostsHelpMenu.h"

class SkinPlayerWeeklyGiftHelpMenu : public GhostsHelpMenu {
public:
    SkinPlayerWeeklyGiftHelpMenu() : GhostsHelpMenu(HelpSlideshowMember::kWeeklyGift) {}
};
