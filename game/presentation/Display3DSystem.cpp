/*
 * Feeds the 3D scene of a running game. Each execute() places the scene camera, advances the
 * per-player light values, and copies the skin presets and the current game state into the
 * pipeline's constant blocks; paint() then draws with what the pipeline holds. The pipeline and
 * camera come from the 3D host, at activation or at level start, and most steps do nothing while
 * they are absent. The skin presets live in shared working blocks, which both the skin choice and
 * the debug window edit, so a change shows after the next execute().
 */
#include "game/presentation/Display3DSystem.h"

#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/math/Interpolation.h"
#include "engine/core/math/Matrix44.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/graphics/Camera.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/presentation/CubeSkinPresets.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/powers/ElectricFieldSystem.h"
#include "game/rules/powers/LaserSystem.h"
#include "game/sound/MusicManager.h"
#include "game/world/Camera.h"
#include "game/world/CubeSkinSetting.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Kesto;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSceneNear = 10.0f;
// A full light change from 0 to 1 takes 500 ms at this rate.
constexpr float kLightStepPerMs = 0.002f;
// A character that is gone fades out over 2500 ms.
constexpr float kPresenceStepPerMs = 0.0004f;
// Multiplied by the character's speed as well as by the time, so fast characters fade sooner and a
// standing one does not change.
constexpr float kVisibilityStepPerSpeedMs = 0.0003f;
constexpr float kWormholeRange = 3.0f;

// The background's single skinned object shows the draw resource of the index; false (skipped)
// for an entity whose body holds none.
bool switchBackground(Entity* entity, int32_t index) {
    const Skinned3DObjectCpt* body = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
    BrimCpu::SkinnedDrawObject* object = body ? body->getSingleObject() : nullptr;
    if (!object) return false;
    object->setActiveDrawResource(uint32_t(index));
    return true;
}
// Process-wide rather than per system: a replacement installed through setBackgroundSwitch()
// serves all instances.
Display3DSystem::BackgroundSwitch g_backgroundSwitch = &switchBackground;

// Slow at both ends: 0 gives 0, 0.25 gives about 0.146, 0.5 gives 0.5 and 1 gives 1. Callers keep
// t within 0..1, since the cosine would turn back beyond that.
float easeInOutSine(float t) { return -(std::cos(3.14159265f * t) - 1.0f) * 0.5f; }

} // namespace

// Null puts the built-in switch back, so the pointer can be called without a check.
void Display3DSystem::setBackgroundSwitch(BackgroundSwitch fn) { g_backgroundSwitch = fn ? fn : &switchBackground; }

bool Display3DSystem::userActivate() {
    // The scene's world axes: x stays x, the second axis is +z and the third +y. The basis is
    // mirrored, which turns the cameras' side vector round, so that a camera looking down on the
    // maze shows +x to the right. Process-wide, and every game sets the same axes.
    setWorldAxes(0, 4, 2);
    // An entity needs both tags to be listed. The filter belongs to the world's filter manager and
    // is handed back in userDeactivate().
    m_backgroundFilter = getWorld()->getFilterMgr().createFilter("BG Filter", 0);
    m_backgroundFilter->addRequiredTag(kTagBG);
    m_backgroundFilter->addRequiredTag(kTagActive);
    // Comes before the camera update, which returns at once while no camera is known.
    takeHostScene();
    updateSceneCamera();
    return true;
}

// Fills in just the pointers that are still null, so a pipeline or camera set earlier wins over
// the host's.
void Display3DSystem::takeHostScene() {
    if (m_pipeline && m_sceneCamera) return;
    if (Scene3DHost* host = Scene3DHost::getCurrent()) {
        if (!m_pipeline) m_pipeline = &host->getPipeline();
        if (!m_sceneCamera) m_sceneCamera = &host->getSceneCamera();
    }
}

void Display3DSystem::onLevelStart() {
    // The game's world is set up before the owner of the run loads its 3D host: a level takes
    // the host's pipeline and scene camera when activation found none.
    takeHostScene();
    resetPlayerLights();
}

bool Display3DSystem::userDeactivate() {
    if (m_backgroundFilter) getWorld()->getFilterMgr().destroyFilter(m_backgroundFilter);
    m_backgroundFilter = nullptr;
    return true;
}

// An override of 0 counts as set and freezes all fades; a negative one means no override. Without
// a host the step is 0, which also holds the fades still.
float Display3DSystem::getFrameStepMs() const {
    if (m_frameStepOverride >= 0) return float(m_frameStepOverride);
    const Scene3DHost* host = Scene3DHost::getCurrent();
    return host ? float(host->getFrameStepMs()) : 0.0f;
}

// A screen without height gives 1, which keeps the division here and the one in placeCamera() away
// from zero.
float Display3DSystem::screenAspect() const {
    if (m_aspectOverride > 0.0f) return m_aspectOverride;
    const Vector2 size = Game::Camera::currentScreenSize();
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

// Starts each slot visible and unlit, then lets updatePlayerLight() pick up the position of a
// character that already exists. Its result is ignored, so visibility stays 1 until the next
// frame. Presence is not reset: a missing character goes on fading from its old value.
void Display3DSystem::resetPlayerLights() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        m_position[slot] = Vector3{0.0f, 0.0f, 0.0f};
        m_visibility[slot] = 1.0f;
        m_light[slot] = 0.0f;
        updatePlayerLight(slot);
    }
}

void Display3DSystem::restoreSkinPresets() { ScenePresets::restoreSkinCommonPresets(); }

// Copies the angle and distance that placeCamera() works with. Field of view and camera offset are
// read from the tunables directly, so edits to those act at once, while an edited angle or
// distance needs another capture. Without an engine the target keeps its former place.
void Display3DSystem::captureLevelInfo() {
    const SceneTunables& tunables = ScenePresets::tunables();
    capturedAngle = tunables.cameraAngle;
    capturedDistance = tunables.cameraDistance;
    if (PresentationEngine* engine = PresentationEngine::getInstance()) {
        const Vector2 position = engine->getCameraPosition();
        targetX = position.x;
        targetY = position.y;
    }
}

// Writes the chosen colours into the shared working presets; execute() carries them to the
// pipeline. The case numbers have to match the kinds for which workingSkinCommon() returns a
// block.
void Display3DSystem::applyCurrentSkinPreset() {
    const CubeSkinSetting& setting = currentCubeSkinSetting();
    SkinCommonBlock* common = ScenePresets::workingSkinCommon(setting.kind);
    if (!common) return; // not a skin kind: every block keeps its colours
    switch (setting.kind) {
    case 0: applyJellySkinPreset(setting, ScenePresets::skinPlaymo(), *common); break;
    case 1: applyTotemSkinPreset(setting, ScenePresets::skinTotem(), *common); break;
    case 2: applyRetroSkinPreset(setting, ScenePresets::skinRetro(), *common); break;
    case 3: applyChristmasSkinPreset(setting, ScenePresets::skinChristmas(), *common); break;
    default: break;
    }
}

// The passed seconds are unused: the fades take their time step from getFrameStepMs().
void Display3DSystem::execute(float seconds) {
    (void)seconds;
    updateSceneCamera();
    updateSkinCommon();
    if (m_pipeline) {
        // Copied each time rather than when a preset changes, so edits from the debug window
        // arrive without any notification.
        m_pipeline->getSkinPlaymo() = ScenePresets::skinPlaymo();
        m_pipeline->getSkinTotem() = ScenePresets::skinTotem();
        m_pipeline->getSkinRetro() = ScenePresets::skinRetro();
        m_pipeline->getSkinChristmas() = ScenePresets::skinChristmas();
    }
    updateGlobalParams();
    updatePowerUpParams();
}

void Display3DSystem::paint() {
    if (m_pipeline) m_pipeline->paintScene();
}

// Does nothing before activation or after deactivation, when there is no filter.
void Display3DSystem::setBackgroundDrawResource(int32_t index) {
    if (!m_backgroundFilter) return;
    const std::vector<Entity*> entities = m_backgroundFilter->getEntities(); // a switch may change the list
    for (Entity* entity : entities) g_backgroundSwitch(entity, index);
}

void Display3DSystem::updateSceneCamera() {
    if (!m_sceneCamera) return;
    // Placement computes the plain frustum anew, and framing then alters its sides, so the framing
    // does not pile up from frame to frame. update() comes last because the matrices have to
    // reflect both steps.
    placeCamera(*m_sceneCamera);
    applyFraming(*m_sceneCamera);
    m_sceneCamera->update();
    if (m_pipeline) m_pipeline->setSceneCamera(m_sceneCamera);
}

void Display3DSystem::placeCamera(Camera3D& camera) const {
    const SceneTunables& tunables = ScenePresets::tunables();
    const float aspect = screenAspect();
    // Keeps the vertical angle at its minimum unless the screen is too narrow, in which case the
    // angle grows. With limits of 30 high and 40 wide, an aspect of 2 gives 60 across and keeps
    // 30; an aspect of 0.5 gives only 15 across, so the angle becomes 40 / 0.5 = 80.
    const float fov = tunables.cameraFovHMin * aspect < tunables.cameraFovWMin ? tunables.cameraFovWMin / aspect
                                                                               : tunables.cameraFovHMin;
    // The near plane stands 10 units out, unless the camera comes closer than that to what it looks
    // at (the outro's zoom on the winner stands 5 units away): then half way to the target, or the
    // zoomed shot would clip the character it frames and show the background alone.
    const float nearZ = std::min(kSceneNear, 0.5f * capturedDistance);
    // Half the distance drops below 10 as soon as the camera is nearer than 20 units: 12 gives 6,
    // and 5 gives 2.5. A distance of zero or less would yield an unusable near plane, so 10 is
    // used instead.
    camera.setPerspective(0, fov * kDegreesToRadians, aspect, nearZ > 0.0f ? nearZ : kSceneNear, 100.0f);
    const Vector3 target{targetX, targetY, tunables.cameraOffset};
    // The offset along -y is turned about the x axis, so the eye keeps the target's x and its
    // distance from the target; the angle just trades y against z.
    const Matrix44 rotation = Matrix44::makeRotationX(-capturedAngle);
    const Vector3 v = rotation.transformPointProjective(Vector3{0.0f, -capturedDistance, 0.0f});
    const Vector3 eye{target.x + v.x, target.y + v.y, target.z + v.z};
    camera.lookAt(eye, target, Vector3{0.0f, 1.0f, 0.0f});
}

void Display3DSystem::applyFraming(Camera3D& camera) const {
    // Neutral values, as clearFraming() sets them, leave the frustum untouched.
    if (m_framingScale == 1.0f && m_framingShiftX == 0.0f && m_framingShiftY == 0.0f) return;
    // A device coordinate n of the plain view becomes s n + shift: the frustum's sides move to the
    // slopes that the plain view showed at (+-1 - shift) / s.
    const float s = m_framingScale;
    // Works from the middle of each side pair, so an off-centre frustum is handled too. With sides
    // at -1 and 1, scale 0.5 and shift 0.2, right becomes 0.8 / 0.5 = 1.6 and left -1.2 / 0.5 =
    // -2.4; the former centre then shows at 0.2, as asked.
    const float midX = 0.5f * (camera.right + camera.left), halfX = 0.5f * (camera.right - camera.left);
    const float midY = 0.5f * (camera.top + camera.bottom), halfY = 0.5f * (camera.top - camera.bottom);
    camera.right = midX + halfX * (1.0f - m_framingShiftX) / s;
    camera.left = midX + halfX * (-1.0f - m_framingShiftX) / s;
    camera.top = midY + halfY * (1.0f - m_framingShiftY) / s;
    camera.bottom = midY + halfY * (-1.0f - m_framingShiftY) / s;
    // The sides were changed directly, so the projection has to be marked for rebuilding by the
    // next update().
    camera.projectionDirty = 1;
}

void Display3DSystem::clearFraming() {
    m_framingScale = 1.0f;
    m_framingShiftX = m_framingShiftY = 0.0f;
}

// Shrinks and shifts the view so that a level of the given size fits between top and bottom, both
// fractions of the screen height counted from the upper edge. The result is stored as scale and
// shift, which applyFraming() uses each frame. Framing is cleared first, so unusable sizes or an
// empty band leave the plain view. The measurement uses the camera values of this moment: capture
// the level's angle, distance and target beforehand, and call again if they change.
void Display3DSystem::frameLevel(float width, float height, float top, float bottom) {
    clearFraming();
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    // The gap narrows the band from both ends after clamping, so a band thinner than two gaps is
    // rejected below.
    top = std::clamp(top, 0.0f, 1.0f) + kFramingGap;
    bottom = std::clamp(bottom, 0.0f, 1.0f) - kFramingGap;
    if (!(bottom > top)) return;
    // A local camera does the measuring, without the current framing and without disturbing the
    // scene camera.
    Camera3D camera;
    placeCamera(camera);
    camera.update();
    // The box of the level in device units of the plain view.
    float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f;
    bool first = true;
    // Perspective makes near parts larger, so the floor corners alone would not bound the walls.
    // All eight corners are projected.
    for (float x : {0.0f, width})
        for (float y : {0.0f, height})
            for (float z : {0.0f, kMazeTop}) {
                const Vector3 p = camera.viewProjection.transformPointProjective(Vector3{x, y, z});
                // The first corner seeds the limits; starting from 0 would wrongly include the
                // screen centre in the box.
                x0 = first ? p.x : std::min(x0, p.x), x1 = first ? p.x : std::max(x1, p.x);
                y0 = first ? p.y : std::min(y0, p.y), y1 = first ? p.y : std::max(y1, p.y);
                first = false;
            }
    // The band, y up: the screen's top edge is +1.
    const float low = 1.0f - 2.0f * bottom, high = 1.0f - 2.0f * top;
    const float side = 1.0f - 2.0f * kFramingGap;
    // A level that already fits keeps the plain view, even if it is not centred in the band.
    if (x0 >= -side && x1 <= side && y0 >= low && y1 <= high) return;
    // The tightest of height and width decides, and the cap of 1 means a small level is never
    // enlarged. The tiny minimum keeps a flat box from dividing by zero. A box from -1 to 1 in a
    // band from -0.8 to 0.6 gives 1.4 / 2 = 0.7 if the width allows it.
    const float s = std::min({1.0f, (high - low) / std::max(y1 - y0, 1e-6f), 2.0f * side / std::max(x1 - x0, 1e-6f)});
    m_framingScale = s;
    // Centres the scaled box across the screen and in the middle of the band. In the example above
    // the vertical shift is -0.1, which takes -1 to -0.8 and 1 to 0.6.
    m_framingShiftX = -s * 0.5f * (x0 + x1);
    m_framingShiftY = 0.5f * (low + high) - s * 0.5f * (y0 + y1);
}

// Refreshes one slot's light, speed, presence and position from the character that carries its
// player index. Returns whether the character counts as visible, which is false when none is found
// or a wormhole lies ahead. Ghosts are searched after gulpers, so a ghost with the same index
// decides the position and speed.
bool Display3DSystem::updatePlayerLight(int slot) {
    const float dt = getFrameStepMs();
    Entity* found = nullptr;
    if (const GulperSystem* gulpers = getWorld()->find<GulperSystem>(); gulpers && gulpers->getFilter()) {
        for (Entity* entity : gulpers->getFilter()->getEntities()) {
            const GulperCpt* gulper = entity->getComponent<GulperCpt>();
            if (!gulper || gulper->playerIndex != slot) continue;
            // A gulper lights up under the muzzle power-down alone, whereas a ghost below always
            // heads for 1. A 16 ms frame moves the light by 0.032.
            const float target = gulper->powerDownType == PowerType::kMuzzle ? 1.0f : 0.0f;
            m_light[slot] = moveTowards(m_light[slot], target, dt * kLightStepPerMs);
            found = entity;
        }
    }
    if (const GhostSystem* ghosts = getWorld()->find<GhostSystem>(); ghosts && ghosts->getAllGhostsFilter()) {
        for (Entity* entity : ghosts->getAllGhostsFilter()->getEntities()) {
            const GhostCpt* ghost = entity->getComponent<GhostCpt>();
            // Read as a signed 16-bit number, an index with all bits set becomes -1 and matches no
            // slot.
            if (!ghost || int16_t(ghost->playerIndex) != slot) continue;
            m_light[slot] = moveTowards(m_light[slot], 1.0f, dt * kLightStepPerMs);
            found = entity;
        }
    }
    // The last position and light stay as they were while presence fades. With speed 0 the
    // visibility step is 0 as well, so the false returned here does not dim the slot.
    if (!found) {
        m_speed[slot] = 0.0f;
        m_presence[slot] = moveTowards(m_presence[slot], 0.0f, dt * kPresenceStepPerMs);
        return false;
    }
    // Presence returns at once; just its disappearance is gradual.
    m_presence[slot] = 1.0f;
    const MovementSystem* movement = getWorld()->find<MovementSystem>();
    m_speed[slot] = movement ? movement->computeSpeed(found).speed : 0.0f;
    const Vector2 position = getEntityPosition(found);
    m_position[slot] = Vector3{position.x, position.y, 0.0f};
    const DirectionCpt* direction = found->getComponent<DirectionCpt>();
    const Vector2 heading = direction ? direction->motion : Vector2{0.0f, 0.0f};
    // Turning invisible starts before the wormhole is reached: one within 3 units along the
    // heading is enough.
    return findWormholeAhead(position, heading, kWormholeRange) == nullptr;
}

void Display3DSystem::updateSkinCommon() {
    const float dt = getFrameStepMs();
    const int32_t kind = currentCubeSkinSetting().kind;
    // Any other kind: no light or sonar position, no preset values at 192..231, white colours.
    SkinCommonBlock fallback = makeDefaultSkinCommon();
    const SkinCommonBlock* working = ScenePresets::workingSkinCommon(kind);
    const SkinCommonBlock& preset = working ? *working : fallback;

    const GlitchwaveSystem* glitch = getWorld()->find<GlitchwaveSystem>();
    // Without an active glitch the radius is set to a fixed stand-off value, so no old radius
    // lingers in the block.
    const float glitchRadius = glitch && glitch->isGlitchActive() ? glitch->getRadius() : kNoGlitchRadius;

    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Has to come first: it refreshes the speed that the next statement uses as its rate. At
        // speed 5 and 16 ms the step is 5 * 0.0003 * 16 = 0.024, or about 42 frames for a full
        // fade.
        const bool visible = updatePlayerLight(slot);
        m_visibility[slot] = moveTowards(m_visibility[slot], visible ? 1.0f : 0.0f, m_speed[slot] * kVisibilityStepPerSpeedMs * dt);
    }
    // Checked after the loop, so the fades go on even while there is no pipeline to receive them.
    if (!m_pipeline) return;
    // Works on a copy, which keeps the per-frame player values out of the shared preset.
    SkinCommonBlock block = preset;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        block.characterPosition[slot] = Float4{m_position[slot].x, m_position[slot].y, 0.0f, 0.0f};
        block.characterLightColor[slot] = kPlayerColors[slot];
        block.characterVisibility[slot] = m_visibility[slot];
        block.characterLightIntensity[slot] = m_light[slot];
        block.characterPresence[slot] = m_presence[slot];
    }
    block.glitchDisappearRadius = glitchRadius;
    m_pipeline->getSkinCommon() = block;
}

// Builds a fresh block and replaces the pipeline's whole, so values of a missing engine, music
// manager or glitch fall back to 0 instead of staying from the last frame.
void Display3DSystem::updateGlobalParams() {
    if (!m_pipeline) return;
    GlobalParamsBlock block;
    const PresentationEngine* engine = PresentationEngine::getInstance();
    block.playTimeMs = engine ? int32_t(engine->getPlayTime()) : 0;
    block.cubeSkinKind = currentCubeSkinSetting().kind;
    block.cubeSkinColorVariant = currentCubeSkinSetting().colorVariant;
    const GlitchwaveSystem* glitch = getWorld()->find<GlitchwaveSystem>();
    // The clock counts only while the glitch has a zone; otherwise both glitch values below are 0.
    const int64_t g = glitch && glitch->getZone() ? glitch->getClock() : 0;
    // The eased progress reaches 1 at 10000 clock units and stays there: 2500 gives about 0.146
    // and 5000 gives 0.5. The seconds value further down comes from the same clock but is not
    // capped.
    block.glitchProgress = g >= 1 ? easeInOutSine(std::min(float(g) / 10000.0f, 1.0f)) : 0.0f;
    const MusicManager* music = MusicManager::getInstance();
    block.musicBeatPosition = music ? music->getBeatPosition() : 0.0f;
    block.glitchSeconds = float(g) / 1000.0f;
    block.botsUseBotSkins = botsUseBotSkins() ? 1.0f : 0.0f;
    m_pipeline->getGlobalParams() = block;
}

// Fills numbered slots whose positions the reader of the block has to share, so they cannot be
// moved here alone. Slots 0 to 12 and the laser flag describe the powered-up gulper, 14 to 17 the
// powered-down one. Slots left unset keep the fresh block's initial values.
void Display3DSystem::updatePowerUpParams() {
    if (!m_pipeline) return;
    PowerUpParamsBlock block;
    const GulperSystem* gulpers = getWorld()->find<GulperSystem>();
    const GulperCpt* up = gulpers ? gulpers->findPoweredUpGulper() : nullptr;
    if (up) {
        const TransformCpt* transform = up->getEntity()->getComponent<TransformCpt>();
        block.setFloat(0, transform ? transform->position.x : 0.0f);
        block.setFloat(1, transform ? transform->position.y : 0.0f);
        block.setFloat(4, float(up->powerUpType));
        block.setFloat(5, float(up->powerPhase));
        block.setFloat(6, up->getPowerPhaseProgress());
        block.setFloat(7, up->getPowerUpEndingProgress());
        // Slots 8 to 10 belong to the electric field and 11 and 12 to the laser. The power type
        // picks one group, so a reader should check slot 4 before using either.
        if (up->powerUpType == PowerType::kElectricField) {
            if (const ElectricFieldSystem* field = getWorld()->find<ElectricFieldSystem>()) {
                block.setFloat(8, field->getFieldRadius());
                block.setFloat(9, float(field->getPhase()));
                block.setFloat(10, field->getPhaseProgress());
            }
        } else if (up->powerUpType == PowerType::kLaser) {
            if (const LaserSystem* laser = getWorld()->find<LaserSystem>()) {
                block.setFloat(11, laser->getPhaseProgress());
                block.setFloat(12, laser->getBeamLengthInWidths());
                // Stored as an integer, not a float: the bit patterns of 1 and 1.0f differ, so the
                // reader has to take it as an integer too.
                block.setInt(PowerUpParamsBlock::kLaserFlagSlot, laser->isFiring() ? 1 : 0);
            }
        }
    } else {
        // A type of -1 marks that no gulper is powered up; slot 14 does the same for the
        // power-down.
        block.setFloat(4, -1.0f);
    }
    // Looked up separately from the power-up, so both halves can be filled in the same frame.
    const GulperCpt* down = gulpers ? gulpers->findPoweredDownGulper() : nullptr;
    if (down) {
        block.setFloat(14, float(down->powerDownType));
        block.setFloat(15, float(down->powerPhase));
        block.setFloat(16, down->getPowerPhaseProgress());
        block.setFloat(17, down->getPowerDownEndingProgress());
    } else {
        block.setFloat(14, -1.0f);
    }
    m_pipeline->getPowerUpParams() = block;
}

// ---- the "3D" debug window ----

namespace {

// Edits the block in place. Vectors and colours are passed as the address of x, which relies on
// their components lying next to each other as floats.
void commonSection(DebugPanelSink& sink, const char* title, SkinCommonBlock& b) {
    sink.heading(title);
    sink.dragFloats("default point light position", &b.defaultPointLightPosition.x, 3, 0.1f);
    sink.dragFloats("default point light radius", &b.defaultPointLightRadius, 1, 0.01f);
    sink.dragFloats("ambient multiplier", &b.ambientMultiplier, 1, 0.01f);
    sink.dragFloats("outline width", &b.outlineWidth, 1, 0.001f);
    sink.dragFloats("collectible Ambient Multiplier", &b.collectibleAmbientMultiplier, 1, 0.01f);
    sink.dragFloats("collectible Light Radius", &b.collectibleLightRadius, 1, 0.01f);
    sink.dragFloats("collectible Light Multiplier", &b.collectibleLightMultiplier, 1, 0.01f);
    sink.dragFloats("glitch disappear radius offset", &b.glitchDisappearRadiusOffset, 1, 0.1f);
    sink.colorEdit("ground color", &b.groundColor.x);
    sink.separator();
}

// Forwards the panel's calls to ImGui, so the panel code itself depends on the sink interface
// alone.
class ImGuiPanelSink : public DebugPanelSink {
public:
    void heading(const char* text) override { ImGui::TextUnformatted(text); }
    void dragFloats(const char* label, float* values, int count, float speed) override {
        // Any count other than 1 to 3 uses the four-float widget, so the caller's array has to
        // hold four values then. Equal limits of 0 tell ImGui not to clamp.
        switch (count) {
        case 1: ImGui::DragFloat(label, values, speed, 0.0f, 0.0f, "%.3f"); break;
        case 2: ImGui::DragFloat2(label, values, speed, 0.0f, 0.0f, "%.3f"); break;
        case 3: ImGui::DragFloat3(label, values, speed, 0.0f, 0.0f, "%.3f"); break;
        default: ImGui::DragFloat4(label, values, speed, 0.0f, 0.0f, "%.3f"); break;
        }
    }
    void colorEdit(const char* label, float* rgba) override { ImGui::ColorEdit4(label, rgba); }
    void separator() override { ImGui::Separator(); }
};

} // namespace

// The widgets write straight into the shared tunables and presets. Colours that a skin preset
// lists are overwritten when applyCurrentSkinPreset() next runs for that kind, while the danger
// colours keep their edits.
void Display3DSystem::drawDebugPanel(DebugPanelSink& sink) {
    SceneTunables& t = ScenePresets::tunables();
    sink.dragFloats("Camera FOV H Min", &t.cameraFovHMin, 1, 1.0f);
    sink.dragFloats("Camera FOV W Min", &t.cameraFovWMin, 1, 1.0f);
    sink.dragFloats("Camera angle", &t.cameraAngle, 1, 1.0f);
    sink.dragFloats("Camera distance", &t.cameraDistance, 1, 1.0f);
    sink.dragFloats("Camera offset", &t.cameraOffset, 1, 1.0f);

    MenusCommonBlock& win = ScenePresets::winScreenMenusCommon();
    sink.heading("WinScreen CB MenusCommon");
    sink.dragFloats("default point light position", &win.defaultPointLightPosition.x, 3, 0.1f);
    sink.colorEdit("light fog color", &win.lightFogColor.x);
    sink.dragFloats("default point light radius", &win.defaultPointLightRadius, 1, 0.01f);
    sink.dragFloats("ambient multiplier", &win.ambientMultiplier, 1, 0.01f);
    sink.dragFloats("outline width", &win.outlineWidth, 1, 0.001f);
    sink.dragFloats("flag point light radius", &win.flagPointLightRadius, 1, 0.01f);
    sink.separator();

    // The working block is dereferenced unchecked here and in the three sections below, so kinds 0
    // to 3 all need one.
    commonSection(sink, "InGame PlayMo CB SkinCommon", *ScenePresets::workingSkinCommon(0));
    SkinPlaymoBlock& playmo = ScenePresets::skinPlaymo();
    sink.heading("InGame Playmo CB SkinPlaymo");
    sink.colorEdit("background color", &playmo.backgroundColor.x);
    sink.colorEdit("background color dark", &playmo.backgroundColorDark.x);
    sink.colorEdit("cube color", &playmo.cubeColor.x);
    sink.colorEdit("specular color", &playmo.specularColor.x);
    sink.colorEdit("backlight color", &playmo.backlightColor.x);
    sink.colorEdit("danger color", &playmo.dangerColor.x);
    sink.dragFloats("light factor", &playmo.lightFactor, 1, 0.01f);
    sink.dragFloats("light whiteness", &playmo.lightWhiteness, 1, 0.01f);
    sink.separator();

    commonSection(sink, "InGame Totem CB SkinCommon", *ScenePresets::workingSkinCommon(1));
    SkinTotemBlock& totem = ScenePresets::skinTotem();
    sink.heading("InGame Totem CB SkinTotem");
    sink.colorEdit("base cube color", &totem.baseCubeColor.x);
    sink.colorEdit("second cube color", &totem.secondCubeColor.x);
    sink.colorEdit("danger color", &totem.dangerColor.x);
    sink.dragFloats("glow radius", &totem.glowRadius, 1, 0.01f);
    sink.dragFloats("glow factor", &totem.glowFactor, 1, 0.01f);
    sink.separator();

    commonSection(sink, "InGame Retro CB SkinCommon", *ScenePresets::workingSkinCommon(2));
    SkinRetroBlock& retro = ScenePresets::skinRetro();
    sink.heading("InGame Retro CB SkinRetro");
    sink.colorEdit("background color", &retro.backgroundColor.x);
    sink.colorEdit("background color dark", &retro.backgroundColorDark.x);
    sink.colorEdit("cube color", &retro.cubeColor.x);
    sink.colorEdit("specular color", &retro.specularColor.x);
    sink.colorEdit("backlight color", &retro.backlightColor.x);
    sink.colorEdit("glow color", &retro.glowColor.x);
    sink.colorEdit("danger color", &retro.dangerColor.x);
    sink.dragFloats("light factor", &retro.lightFactor, 1, 0.01f);
    sink.dragFloats("light whiteness", &retro.lightWhiteness, 1, 0.01f);
    sink.dragFloats("glow wall factor", &retro.glowWallFactor, 1, 0.01f);
    sink.separator();

    commonSection(sink, "InGame Christmas CB SkinCommon", *ScenePresets::workingSkinCommon(3));
    SkinChristmasBlock& christmas = ScenePresets::skinChristmas();
    sink.heading("InGame Christmas CB SkinChristmas");
    sink.colorEdit("background color", &christmas.backgroundColor.x);
    sink.colorEdit("background color dark", &christmas.backgroundColorDark.x);
    sink.colorEdit("specular color", &christmas.specularColor.x);
    sink.colorEdit("backlight color", &christmas.backlightColor.x);
    sink.colorEdit("danger color", &christmas.dangerColor.x);
    sink.dragFloats("light factor", &christmas.lightFactor, 1, 0.01f);
    sink.dragFloats("light whiteness", &christmas.lightWhiteness, 1, 0.01f);
    sink.separator();

    sink.dragFloats("Other Gulper color mult", &t.otherGulperColorMult, 1, 0.01f);
    sink.dragFloats("Player Gulper color mult", &t.playerGulperColorMult, 1, 0.01f);
}

void Display3DSystem::drawDebugPanel() {
    // ImGui calls need a current context, so a run without one skips the window.
    if (!ImGui::GetCurrentContext()) return;
    ImGuiPanelSink sink;
    if (ImGui::Begin("3D")) drawDebugPanel(sink);
    // ImGui wants End() after each Begin(), even when Begin() returns false for a collapsed
    // window, so it stands outside the condition.
    ImGui::End();
}
