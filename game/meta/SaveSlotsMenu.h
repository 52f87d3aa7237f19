#pragma once
// The three save slots. Until its slot buttons come, starting it chooses the slot last used before
// a crash when that is 1 to 3, else slot 1.

#include "game/meta/MetaMenu.h"

class SaveSlotsMenu : public MetaMenu {
public:
    SaveSlotsMenu() : MetaMenu("SaveSlotsMenu") {}
    void start() override;
};
