#pragma once
// The title screen. Until its buttons come, starting it asks for the game to start.

#include "game/meta/MetaMenu.h"

class TitleMenu : public MetaMenu {
public:
    TitleMenu() : MetaMenu("TitleMenu") {}
    void start() override;
};
