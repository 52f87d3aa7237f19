#pragma once
// Powers with a timing record only (no actor, no power system), installed for the life of the
// object: for tests of what holds a power rather than of the powers themselves.

#include "game/rules/powers/PowerServices.h"

namespace KestoTest {

class StandInPowers : public PowerServices {
public:
    StandInPowers() { PowerServices::install(this); }
    ~StandInPowers() override { PowerServices::install(nullptr); }
    PowerCptBase* applyPowerUp(int32_t type, Kesto::Entity* holder) override { return applyDefault(0, type, holder); }
    PowerCptBase* applyPowerDown(int32_t type, Kesto::Entity* holder) override { return applyDefault(4, type, holder); }
};

} // namespace KestoTest
