#pragma once
// The game world's type lists: its component types in registration order, its systems in
// creation order with the member that holds each, and the same members in declaration order.

// X(ComponentClass)
#define GULPER_COMPONENT_TYPES(X)                                                                  \
    X(TransformCpt) X(ChildTransformCpt) X(ParentTransformCpt) X(BoundingBoxCpt) X(CollisionCpt)      \
    X(HeroInteractionCpt) X(KillerCpt) X(CullingCpt) X(TeleportColliderCpt) X(ViewLayerCpt)           \
    X(ViewBoundingBoxCpt) X(ViewOffsetCpt) X(DrawableCpt) X(FillRectViewCpt) X(PopUpMgrCpt)          \
    X(TilesetCpt) X(TilesetAffinityCpt) X(GulperTrailCpt) X(GroundDecalCpt) X(ImHereCpt)              \
    X(HookToBoneCpt) X(JellyBounceCpt) X(JellyStartLevelFXCpt) X(EatPowerUpFXCpt) X(HeartBeatFXCpt)  \
    X(HookCpt) X(HookableCpt) X(DeadCpt) X(LinearMoveCpt) X(AutoKillCpt) X(PickableCpt)               \
    X(PowerUpPelletCpt) X(PowerDownPelletCpt) X(PowerDownOverPlayerCpt) X(UsableCpt) X(OnlineCpt)     \
    X(PathFollowerCpt) X(EditorCellCpt) X(OnlinePlayerCpt) X(DirectionCpt) X(GhostCpt)                \
    X(CharParticlesCpt) X(GulperCpt) X(CharacterCpt) X(MoveStateCpt) X(BumpStateCpt) X(StopStateCpt) \
    X(LocalPlayerControllerCpt) X(LearnLevelCpt) X(BattleLevelCpt) X(GhostControllerCpt)             \
    X(GulperAIControllerCpt) X(CharacterSenderCpt) X(CharacterReceiverCpt) X(ViewTransformCpt)       \
    X(TextLabelCpt) X(CameraModifierCpt) X(CameraScaleModifierCpt) X(Skinned3DObjectCpt)             \
    X(MirrorEffectCpt) X(FollowerCpt) X(WormholeCpt) X(MissileCpt) X(EnergizedPowerupCpt)            \
    X(ElectricFieldCpt) X(LaserCpt) X(AirStrikeCpt) X(OppositeControlsCpt) X(SlowDownCpt) X(BaitCpt) \
    X(MuzzleCpt) X(StrikeTargetCpt) X(StrikeExplosionCpt) X(DamageZoneCpt) X(GlitchwaveCpt)          \
    X(DamageDropperCpt) X(DestroyEntityCpt) X(CubeJellyCpt) X(FruitCpt) X(PowerUpPelletAIControllerCpt)

// X(SystemClass, member), creation order.
#define GULPER_SYSTEMS_CREATION(X)                                                                   \
    X(TransformSystem, m_transformSystem)                                                            \
    X(BoundingBoxSystem, m_boundingBoxSystem)                                                        \
    X(DeadSystem, m_deadSystem)                                                                      \
    X(ChildTransformSystem, m_childTransformSystem)                                                  \
    X(AutoKillSystem, m_autoKillSystem)                                                              \
    X(CullingSystem, m_cullingSystem)                                                                \
    X(DestroyEntityMgr, m_destroyEntityMgr)                                                          \
    X(FollowerSystem, m_followerSystem)                                                              \
    X(WormholeSystem, m_wormholeSystem)                                                              \
    X(EnergizedPowerupSystem, m_energizedPowerupSystem)                                              \
    X(ElectricFieldSystem, m_electricFieldSystem)                                                    \
    X(LaserSystem, m_laserSystem)                                                                    \
    X(AirStrikeSystem, m_airStrikeSystem)                                                            \
    X(OppositeControlsSystem, m_oppositeControlsSystem)                                              \
    X(SlowDownSystem, m_slowDownSystem)                                                              \
    X(BaitSystem, m_baitSystem)                                                                      \
    X(MuzzleSystem, m_muzzleSystem)                                                                  \
    X(DamageZoneSystem, m_damageZoneSystem)                                                          \
    X(GlitchwaveSystem, m_glitchwaveSystem)                                                          \
    X(FruitSystem, m_fruitSystem)                                                                    \
    X(PowerUpPelletSystem, m_powerUpPelletSystem)                                                    \
    X(PowerDownPelletSystem, m_powerDownPelletSystem)                                                \
    X(MovementSystem, m_movementSystem)                                                              \
    X(PowerUpPelletAIControllerSystem, m_powerUpAIControllerSystem)                                  \
    X(GhostControllerSystem, m_ghostControllerSystem)                                                \
    X(GulperAIControllerSystem, m_gulperAIControllerSystem)                                          \
    X(LocalPlayerControllerSystem, m_localPlayerControllerSystem)                                    \
    X(TouchInputSystem, m_touchInputSystem)                                                          \
    X(CharacterSystem, m_characterSystem)                                                            \
    X(GulperSystem, m_gulperSystem)                                                                  \
    X(GhostSystem, m_ghostSystem)                                                                    \
    X(CharParticlesSystem, m_charParticlesSystem)                                                    \
    X(UsableSystem, m_usableSystem)                                                                  \
    X(LearnLevelSystem, m_coopLevelSystem)                                                           \
    X(BattleLevelSystem, m_battleLevelSystem)                                                        \
    X(LinearMoveSystem, m_linearMoveSystem)                                                          \
    X(PickableSystem, m_pickableSystem)                                                              \
    X(PathFollowerSystem, m_pathFollowerSystem)                                                      \
    X(HookSystem, m_hookSystem)                                                                      \
    X(Skinned3DObjectSystem, m_skinned3DObjectSystem)                                                \
    X(MirrorEffectSystem, m_mirrorEffectSystem)                                                      \
    X(Display3DSystem, m_display3DSystem)                                                            \
    X(ViewSystem, m_viewSystem)                                                                      \
    X(ViewTransformSystem, m_viewTransformSystem)                                                    \
    X(ViewBoundingBoxSystem, m_viewBoundingBoxSystem)                                                \
    X(TilesetSystem, m_tilesetSystem)                                                                \
    X(FillRectSystem, m_fillRectSystem)                                                              \
    X(DrawableSystem, m_drawableSystem)                                                              \
    X(PopUpSystem, m_popUpSystem)                                                                    \
    X(TextLabelSystem, m_textLabelSystem)                                                            \
    X(GulperTrailSystem, m_gulperTrailSystem)                                                        \
    X(GroundDecalSystem, m_groundDecalSystem)                                                        \
    X(ImHereSystem, m_imHereSystem)                                                                  \
    X(PowerDownOverPlayerSystem, m_powerDownOverPlayerSystem)                                        \
    X(HookToBoneSystem, m_hookToBoneSystem)                                                          \
    X(CubeJellySystem, m_cubeJellySystem)                                                            \
    X(JellyBounceSystem, m_jellyBounceSystem)                                                        \
    X(JellyStartLevelFXSystem, m_jellyStartLevelSystem)                                              \
    X(EatPowerUpFXSystem, m_eatPowerUpFXSystem)                                                      \
    X(HeartBeatFXSystem, m_heartBeatFXSystem)                                                        \
    X(CameraModifierSystem, m_cameraModifierSystem)                                                  \
    X(CameraScaleModifierSystem, m_cameraScaleModifierSystem)                                        \
    X(IngameCameraSystem, m_ingameCameraSystem)                                                      \
    X(OnlineCharacterSystem, m_onlineCharacterSystem)                                                \
    X(OnlineSystem, m_onlineSystem)                                                                  \
    X(MasterClientSystem, m_masterClientSystem)                                                      \
    X(IngameOutroSystem, m_ingameOutroSystem)                                                        \
    X(EditorCellSystem, m_editorCellSystem)                                                          \
    X(DebugHeroSystem, m_debugHeroSystem)                                                            \
    X(DebugGraphicSystem, m_debugGraphicSystem)                                                      \
    X(DebugOnlineSystem, m_debugOnlineSystem)                                                        \
    X(EntityGizmoSystem, m_entityGizmoSystem)

// X(SystemClass, member), declaration order of the members.
#define GULPER_SYSTEM_MEMBERS(X)                                                                     \
    X(TransformSystem, m_transformSystem) X(BoundingBoxSystem, m_boundingBoxSystem)                  \
    X(DeadSystem, m_deadSystem) X(ChildTransformSystem, m_childTransformSystem)                      \
    X(AutoKillSystem, m_autoKillSystem) X(CullingSystem, m_cullingSystem)                            \
    X(DestroyEntityMgr, m_destroyEntityMgr) X(WormholeSystem, m_wormholeSystem)                      \
    X(EnergizedPowerupSystem, m_energizedPowerupSystem) X(ElectricFieldSystem, m_electricFieldSystem) \
    X(FollowerSystem, m_followerSystem) X(LaserSystem, m_laserSystem)                                \
    X(OppositeControlsSystem, m_oppositeControlsSystem) X(SlowDownSystem, m_slowDownSystem)          \
    X(BaitSystem, m_baitSystem) X(MuzzleSystem, m_muzzleSystem) X(AirStrikeSystem, m_airStrikeSystem) \
    X(DamageZoneSystem, m_damageZoneSystem) X(GlitchwaveSystem, m_glitchwaveSystem)                  \
    X(FruitSystem, m_fruitSystem) X(PowerUpPelletSystem, m_powerUpPelletSystem)                      \
    X(PowerDownPelletSystem, m_powerDownPelletSystem) X(GhostControllerSystem, m_ghostControllerSystem) \
    X(LocalPlayerControllerSystem, m_localPlayerControllerSystem) X(TouchInputSystem, m_touchInputSystem) \
    X(LearnLevelSystem, m_coopLevelSystem) X(BattleLevelSystem, m_battleLevelSystem)                 \
    X(MovementSystem, m_movementSystem) X(CharacterSystem, m_characterSystem)                        \
    X(GulperSystem, m_gulperSystem) X(GhostSystem, m_ghostSystem)                                    \
    X(CharParticlesSystem, m_charParticlesSystem) X(GulperAIControllerSystem, m_gulperAIControllerSystem) \
    X(PowerUpPelletAIControllerSystem, m_powerUpAIControllerSystem) X(UsableSystem, m_usableSystem)  \
    X(CubeJellySystem, m_cubeJellySystem) X(JellyBounceSystem, m_jellyBounceSystem)                  \
    X(JellyStartLevelFXSystem, m_jellyStartLevelSystem) X(EatPowerUpFXSystem, m_eatPowerUpFXSystem)  \
    X(HeartBeatFXSystem, m_heartBeatFXSystem) X(LinearMoveSystem, m_linearMoveSystem)                \
    X(PickableSystem, m_pickableSystem) X(PathFollowerSystem, m_pathFollowerSystem)                  \
    X(HookSystem, m_hookSystem) X(Display3DSystem, m_display3DSystem)                                \
    X(Skinned3DObjectSystem, m_skinned3DObjectSystem) X(MirrorEffectSystem, m_mirrorEffectSystem)    \
    X(ViewSystem, m_viewSystem) X(ViewTransformSystem, m_viewTransformSystem)                        \
    X(ViewBoundingBoxSystem, m_viewBoundingBoxSystem) X(TilesetSystem, m_tilesetSystem)              \
    X(FillRectSystem, m_fillRectSystem) X(DrawableSystem, m_drawableSystem) X(PopUpSystem, m_popUpSystem) \
    X(GulperTrailSystem, m_gulperTrailSystem) X(GroundDecalSystem, m_groundDecalSystem)              \
    X(ImHereSystem, m_imHereSystem) X(PowerDownOverPlayerSystem, m_powerDownOverPlayerSystem)        \
    X(HookToBoneSystem, m_hookToBoneSystem) X(TextLabelSystem, m_textLabelSystem)                    \
    X(CameraModifierSystem, m_cameraModifierSystem) X(CameraScaleModifierSystem, m_cameraScaleModifierSystem) \
    X(IngameCameraSystem, m_ingameCameraSystem) X(IngameOutroSystem, m_ingameOutroSystem)            \
    X(OnlineCharacterSystem, m_onlineCharacterSystem) X(OnlineSystem, m_onlineSystem)                \
    X(MasterClientSystem, m_masterClientSystem) X(EditorCellSystem, m_editorCellSystem)              \
    X(DebugHeroSystem, m_debugHeroSystem) X(DebugGraphicSystem, m_debugGraphicSystem)                \
    X(DebugOnlineSystem, m_debugOnlineSystem) X(EntityGizmoSystem, m_entityGizmoSystem)
