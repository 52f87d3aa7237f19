// The class descriptions of the definition classes of the component types the rules declares,
// each named "XGD" with the definitions' base as its parent; they exist from start-up.

#include "game/rules/battle/BattleLevelCpt.h"
#include "game/rules/learn/LearnLevelCpt.h"
#include "game/rules/maze/DamageZoneCpt.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/rules/powers/BaitCpt.h"
#include "game/rules/powers/ElectricFieldCpt.h"
#include "game/rules/powers/EnergizedPowerupCpt.h"
#include "game/rules/powers/LaserCpt.h"
#include "game/rules/powers/MuzzleCpt.h"
#include "game/rules/powers/OppositeControlsCpt.h"
#include "game/rules/powers/SlowDownCpt.h"

GULPER_DEFINE_COMPONENT_GD(LearnLevelCpt)
GULPER_DEFINE_COMPONENT_GD(BattleLevelCpt)
GULPER_DEFINE_COMPONENT_GD(EnergizedPowerupCpt)
GULPER_DEFINE_COMPONENT_GD(ElectricFieldCpt)
GULPER_DEFINE_COMPONENT_GD(LaserCpt)
GULPER_DEFINE_COMPONENT_GD(AirStrikeCpt)
GULPER_DEFINE_COMPONENT_GD(OppositeControlsCpt)
GULPER_DEFINE_COMPONENT_GD(SlowDownCpt)
GULPER_DEFINE_COMPONENT_GD(BaitCpt)
GULPER_DEFINE_COMPONENT_GD(MuzzleCpt)
GULPER_DEFINE_COMPONENT_GD(StrikeTargetCpt)
GULPER_DEFINE_COMPONENT_GD(StrikeExplosionCpt)
GULPER_DEFINE_COMPONENT_GD(DamageZoneCpt)
GULPER_DEFINE_COMPONENT_GD(DamageDropperCpt)
