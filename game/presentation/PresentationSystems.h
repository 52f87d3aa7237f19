#pragma once
// Systems of the game's presentation, with the per-frame entry points the game world's frame
// calls; their work arrives with the presentation.

#include "game/presentation/CameraModifierSystem.h"
#include "game/presentation/CameraScaleModifierSystem.h"
#include "game/presentation/CubeJellySystem.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/DrawableSystem.h"
#include "game/presentation/EatPowerUpFXSystem.h"
#include "game/presentation/FillRectSystem.h"
#include "game/presentation/GroundDecalSystem.h"
#include "game/presentation/GulperTrailSystem.h"
#include "game/presentation/HeartBeatFXSystem.h"
#include "game/presentation/HookToBoneSystem.h"
#include "game/presentation/ImHereSystem.h"
#include "game/presentation/IngameCameraSystem.h"
#include "game/presentation/JellyBounceSystem.h"
#include "game/presentation/JellyStartLevelFXSystem.h"
#include "game/presentation/MirrorEffectSystem.h"
#include "game/presentation/PopUpSystem.h"
#include "game/presentation/PresentationComponents.h"
#include "game/presentation/Skinned3DObjectSystem.h"
#include "game/presentation/TextLabelSystem.h"
#include "game/presentation/TilesetSystem.h"
#include "game/presentation/UsableSystem.h"
#include "game/presentation/ViewBoundingBoxSystem.h"
#include "game/presentation/ViewSystem.h"
#include "game/presentation/ViewTransformSystem.h"

#include <cstdint>
