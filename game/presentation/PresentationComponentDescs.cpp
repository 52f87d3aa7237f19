// The class descriptions of the definition classes of the component types the presentation declares,
// each named "XGD" with the definitions' base as its parent; they exist from start-up.

#include "game/presentation/CameraModifierCpt.h"
#include "game/presentation/CameraScaleModifierCpt.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/EatPowerUpFXCpt.h"
#include "game/presentation/FillRectViewCpt.h"
#include "game/presentation/GroundDecalCpt.h"
#include "game/presentation/GulperTrailCpt.h"
#include "game/presentation/HeartBeatFXCpt.h"
#include "game/presentation/ImHereCpt.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/JellyStartLevelFXCpt.h"
#include "game/presentation/MirrorEffectCpt.h"
#include "game/presentation/PopUpMgrCpt.h"
#include "game/presentation/PresentationComponents.h"
#include "game/presentation/TextLabelCpt.h"
#include "game/presentation/TilesetCpt.h"
#include "game/presentation/UsableCpt.h"
#include "game/presentation/ViewBoundingBoxCpt.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/presentation/ViewOffsetCpt.h"

// Hands one component type per line to GULPER_DEFINE_COMPONENT_GD, so a type's header has to be
// included above before its line can be added. TilesetAffinityCpt and CubeJellyCpt have no header
// of their own in that list and come in through PresentationComponents.h. The types which that
// header takes from game/world, such as HookToBoneCpt, Skinned3DObjectCpt and ViewTransformCpt,
// have no line here.
GULPER_DEFINE_COMPONENT_GD(ViewLayerCpt)
GULPER_DEFINE_COMPONENT_GD(ViewBoundingBoxCpt)
GULPER_DEFINE_COMPONENT_GD(ViewOffsetCpt)
GULPER_DEFINE_COMPONENT_GD(DrawableCpt)
GULPER_DEFINE_COMPONENT_GD(FillRectViewCpt)
GULPER_DEFINE_COMPONENT_GD(PopUpMgrCpt)
GULPER_DEFINE_COMPONENT_GD(TilesetCpt)
GULPER_DEFINE_COMPONENT_GD(TilesetAffinityCpt)
GULPER_DEFINE_COMPONENT_GD(GulperTrailCpt)
GULPER_DEFINE_COMPONENT_GD(GroundDecalCpt)
GULPER_DEFINE_COMPONENT_GD(ImHereCpt)
GULPER_DEFINE_COMPONENT_GD(JellyBounceCpt)
GULPER_DEFINE_COMPONENT_GD(JellyStartLevelFXCpt)
GULPER_DEFINE_COMPONENT_GD(EatPowerUpFXCpt)
GULPER_DEFINE_COMPONENT_GD(HeartBeatFXCpt)
GULPER_DEFINE_COMPONENT_GD(UsableCpt)
GULPER_DEFINE_COMPONENT_GD(TextLabelCpt)
GULPER_DEFINE_COMPONENT_GD(CameraModifierCpt)
GULPER_DEFINE_COMPONENT_GD(CameraScaleModifierCpt)
GULPER_DEFINE_COMPONENT_GD(MirrorEffectCpt)
GULPER_DEFINE_COMPONENT_GD(CubeJellyCpt)
