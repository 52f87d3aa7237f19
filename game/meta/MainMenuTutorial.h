#pragma once
// The main menu of a first run. Until its buttons come, starting it asks for the learn game
// (action 3). Actions: 1 options, 2 save slots, 3 learn.

#include "game/meta/MetaMenu.h"

class MainMenuTutorial : public MetaMenu {
public:
    static constexpr int32_t kActionLearn = 3;

    MainMenuTutorial() : MetaMenu("MainMenuTutorial") {}
    void start() override;
};
