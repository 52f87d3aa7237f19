#pragma once
// The main menu. Until its cards and buttons come, starting it asks for a quick play (action 2).
// Actions: 1 party, 2 quick play, 3 battle arena, 4 options, 5 league, 6 league history,
// 7 customization, 8 weekly gift, 9 save slots.

#include "game/meta/MetaMenu.h"

class MainMenu : public MetaMenu {
public:
    static constexpr int32_t kActionQuickPlay = 2;

    MainMenu() : MetaMenu("MainMenu") {}
    void start() override;
};
