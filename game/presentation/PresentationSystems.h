#pragma once
// Systems of the game's presentation, with the per-frame entry points the game world's frame
// calls; their work arrives with the presentation.

#include "game/presentation/CameraModifierSystem.h"
#include "game/presentation/CameraScaleModifierSystem.h"
#include "game/presentation/CubeJellySystem.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/DrawableSystem.h"
#include "game/presentation/FillRectSystem.h"
#include "game/presentation/GroundDecalSystem.h"
#include "game/presentation/GulperTrailSystem.h"
#include "game/presentation/HookToBoneSystem.h"
#include "game/presentation/ImHereSystem.h"
#include "game/presentation/IngameCameraSystem.h"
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

class MirrorEffectSystem : public GameSystem<MirrorEffectSystem> {
public:
    explicit MirrorEffectSystem(Kesto::World* world) : GameSystem<MirrorEffectSystem>(world, "MirrorEffectSystem") {}
    void initMirrorEffects() {}
    void shutdownMirrorEffects() {}
    void execute(float seconds) { (void)seconds; }
    void updateRenderingParams(float seconds) { (void)seconds; }
};

class JellyBounceSystem : public GameSystem<JellyBounceSystem> {
public:
    explicit JellyBounceSystem(Kesto::World* world) : GameSystem<JellyBounceSystem>(world, "JellyBounceSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class JellyStartLevelFXSystem : public GameSystem<JellyStartLevelFXSystem> {
public:
    explicit JellyStartLevelFXSystem(Kesto::World* world) : GameSystem<JellyStartLevelFXSystem>(world, "JellyStartLevelFXSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class EatPowerUpFXSystem : public GameSystem<EatPowerUpFXSystem> {
public:
    explicit EatPowerUpFXSystem(Kesto::World* world) : GameSystem<EatPowerUpFXSystem>(world, "EatPowerUpFXSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class HeartBeatFXSystem : public GameSystem<HeartBeatFXSystem> {
public:
    explicit HeartBeatFXSystem(Kesto::World* world) : GameSystem<HeartBeatFXSystem>(world, "HeartBeatFXSystem") {}
    void update(int64_t ms) { (void)ms; }
};

