#pragma once
// Systems of the game's presentation.

#include "game/presentation/PresentationComponents.h"

GULPER_SYSTEM(UsableSystem)
GULPER_SYSTEM(Skinned3DObjectSystem)
GULPER_SYSTEM(MirrorEffectSystem)
GULPER_SYSTEM(Display3DSystem)
GULPER_SYSTEM(ViewSystem)
GULPER_SYSTEM(ViewTransformSystem)
GULPER_SYSTEM(ViewBoundingBoxSystem)
GULPER_SYSTEM(TilesetSystem)
GULPER_SYSTEM(FillRectSystem)
GULPER_SYSTEM(DrawableSystem)
GULPER_SYSTEM(PopUpSystem)
GULPER_SYSTEM(TextLabelSystem)
GULPER_SYSTEM(GulperTrailSystem)
GULPER_SYSTEM(GroundDecalSystem)
GULPER_SYSTEM(ImHereSystem)
GULPER_SYSTEM(HookToBoneSystem)
GULPER_SYSTEM(CubeJellySystem)
GULPER_SYSTEM(JellyBounceSystem)
GULPER_SYSTEM(JellyStartLevelFXSystem)
GULPER_SYSTEM(EatPowerUpFXSystem)
GULPER_SYSTEM(HeartBeatFXSystem)
GULPER_SYSTEM(CameraModifierSystem)
GULPER_SYSTEM(CameraScaleModifierSystem)
GULPER_SYSTEM(IngameCameraSystem)
