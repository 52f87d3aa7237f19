// The class descriptions of the definition classes of the component types the world's base declares,
// each named "XGD" with the definitions' base as its parent; they exist from start-up.

#include "game/world/BoundingBoxComponents.h"
#include "game/world/EditorComponents.h"
#include "game/world/FollowerCpt.h"
#include "game/world/FruitCpt.h"
#include "game/world/GlitchwaveCpt.h"
#include "game/world/HookToBoneCpt.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/MissileCpt.h"
#include "game/world/OnlineComponents.h"
#include "game/world/PickableCpt.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/Skinned3DObjectCptGD.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/WorldComponents.h"
#include "game/world/WormholeCpt.h"

// Gathers the descriptions in one source file, one macro line per component type, with the headers
// above supplying the classes. A type with a hand-written definition class, such as
// ViewTransformCpt or ChildTransformCpt, gets the same line as one whose class comes from
// GULPER_COMPONENT_GD, such as TransformCpt. The members of the hand-written classes are defined
// elsewhere, beside their components. ChildTransformCptGD::ChildInfo has no line here because it
// is no component's definition: WorldComponents.cpp describes it, with a null parent.
GULPER_DEFINE_COMPONENT_GD(TransformCpt)
GULPER_DEFINE_COMPONENT_GD(ChildTransformCpt)
GULPER_DEFINE_COMPONENT_GD(ParentTransformCpt)
GULPER_DEFINE_COMPONENT_GD(BoundingBoxCpt)
GULPER_DEFINE_COMPONENT_GD(KillerCpt)
GULPER_DEFINE_COMPONENT_GD(CullingCpt)
GULPER_DEFINE_COMPONENT_GD(HookToBoneCpt)
GULPER_DEFINE_COMPONENT_GD(DeadCpt)
GULPER_DEFINE_COMPONENT_GD(AutoKillCpt)
GULPER_DEFINE_COMPONENT_GD(PickableCpt)
GULPER_DEFINE_COMPONENT_GD(PowerUpPelletCpt)
GULPER_DEFINE_COMPONENT_GD(PowerDownPelletCpt)
GULPER_DEFINE_COMPONENT_GD(OnlineCpt)
GULPER_DEFINE_COMPONENT_GD(EditorCellCpt)
GULPER_DEFINE_COMPONENT_GD(OnlinePlayerCpt)
GULPER_DEFINE_COMPONENT_GD(CharacterSenderCpt)
GULPER_DEFINE_COMPONENT_GD(CharacterReceiverCpt)
GULPER_DEFINE_COMPONENT_GD(ViewTransformCpt)
GULPER_DEFINE_COMPONENT_GD(Skinned3DObjectCpt)
GULPER_DEFINE_COMPONENT_GD(FollowerCpt)
GULPER_DEFINE_COMPONENT_GD(WormholeCpt)
GULPER_DEFINE_COMPONENT_GD(MissileCpt)
GULPER_DEFINE_COMPONENT_GD(GlitchwaveCpt)
GULPER_DEFINE_COMPONENT_GD(DestroyEntityCpt)
GULPER_DEFINE_COMPONENT_GD(FruitCpt)
