#pragma once
// The three save slots. Starting it reads the record of the slot last used before a crash (both
// copies of "saveExtra.xml") and chooses that slot when it is 1 to 3; until its slot buttons come,
// it chooses slot 1 otherwise.

#include "game/meta/MetaMenu.h"

class SaveSlotsMenu : public MetaMenu {
public:
    SaveSlotsMenu() : MetaMenu("SaveSlotsMenu") {}
    void start() override;
};
