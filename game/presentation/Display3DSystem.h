#pragma once
// Prepares the 3D scene of a running level for the render pipeline: each frame it places the scene
// camera over the game camera, computes each player slot's light, presence and visibility, fills
// "CB_SKIN_COMMON" from the current cube skin's preset and the live values, copies the four skin
// blocks, and fills "CB_GLOBAL_PARAMS" and "CB_POWERUP_PARAMS" from the game state. It paints the
// scene for the in-game display, switches the background objects' draw resource and has the "3D"
// debug window over the scene's tunables, presets and blocks.

#include "engine/core/math/Vector3.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
struct Camera3D;
} // namespace Kesto
class RenderPipeLine;

// Where the debug window writes its lines; the debug UI draws them, tests record them.
class DebugPanelSink {
public:
    virtual ~DebugPanelSink() = default;
    virtual void heading(const char* text) = 0;
    // count floats (1 to 4) edited with the drag speed.
    virtual void dragFloats(const char* label, float* values, int count, float speed) = 0;
    virtual void colorEdit(const char* label, float* rgba) = 0;
    virtual void separator() = 0;
};

class Display3DSystem : public GameSystem<Display3DSystem> {
public:
    static constexpr int kSlotCount = 4;
    static constexpr float kNoGlitchRadius = 1000.0f;

    explicit Display3DSystem(Kesto::World* world) : GameSystem<Display3DSystem>(world, "Display3DSystem") {}

    // "BG Filter" (tags BG and Active); the running host's pipeline and scene camera; the camera
    // placed once.
    bool userActivate() override;
    bool userDeactivate() override;
    // The running host's pipeline and scene camera when activation found none; then every slot
    // back to position 0, visibility 1, light 0, then its light once.
    void onLevelStart() override;
    // The working skin presets back to their pristine copies.
    void onLevelEnd() override { restoreSkinPresets(); }

    void resetPlayerLights();
    void restoreSkinPresets();
    // The camera values of a starting game: the tunables' angle and distance, the game camera's
    // position as the target.
    void captureLevelInfo();
    // The height of the maze's wall tops: a level's box reaches from its floor up to there.
    static constexpr float kMazeTop = 1.0f;
    // The gap kept between a framed maze and the band it is framed in (and the screen's sides), in
    // fractions of the screen height (width).
    static constexpr float kFramingGap = 0.01f;
    // Frames a level of width x height cells for the captured camera values: when the level's box
    // does not fit between the fractions top and bottom of the screen's height (y down: the part
    // the in-game interface leaves to the game) and within the screen's width, less the gaps, the
    // scene is shown smaller and moved into that band, as if drawn into a smaller viewport: the
    // largest scale up to 1 at which the box fits, centred in the band and on the screen. A box
    // that fits keeps the plain view. Every later frame applies it, until the next framing.
    void frameLevel(float width, float height, float top, float bottom);
    // No framing: the plain view.
    void clearFraming();
    // The framing's scale and its shift in normalised device units (x right, y up): 1 and (0, 0)
    // for the plain view.
    float getFramingScale() const { return m_framingScale; }
    float getFramingShiftX() const { return m_framingShiftX; }
    float getFramingShiftY() const { return m_framingShiftY; }
    // The current skin's colour variant into its block and preset (by the cube skins).
    void applyCurrentSkinPreset();

    // The game world's step: camera, skin-common block, skin blocks, global and power-up blocks.
    void execute(float seconds);
    // The pipeline's scene, for the in-game display.
    void paint();
    // The draw resource of every background entity's single skinned object.
    void setBackgroundDrawResource(int32_t index);

    void updateSceneCamera();
    // False when the slot has no character or a wormhole lies just ahead of it.
    bool updatePlayerLight(int slot);
    void updateSkinCommon();
    void updateGlobalParams();
    void updatePowerUpParams();

    // The "3D" window's lines, in order.
    void drawDebugPanel(DebugPanelSink& sink);
    // The same through the debug UI (nothing without a debug-UI context).
    void drawDebugPanel();

    // Pipeline, camera and frame step; by default those of the running host, set when activated.
    void setPipeline(RenderPipeLine* pipeline) { m_pipeline = pipeline; }
    RenderPipeLine* getPipeline() const { return m_pipeline; }
    void setSceneCamera(Kesto::Camera3D* camera) { m_sceneCamera = camera; }
    Kesto::Camera3D* getSceneCamera() const { return m_sceneCamera; }
    // The frame step in ms; by default the running host's.
    float getFrameStepMs() const;
    void setFrameStepOverride(int32_t ms) { m_frameStepOverride = ms; }
    // The screen's aspect; by default the device's logical screen.
    void setAspectOverride(float aspect) { m_aspectOverride = aspect; }

    // Switches the single skinned object of a background entity; false when the entity holds no
    // single object (it is then skipped). A test may install another; null restores the default.
    using BackgroundSwitch = bool (*)(Kesto::Entity* entity, int32_t index);
    static void setBackgroundSwitch(BackgroundSwitch fn);

    float capturedAngle = 0.0f;
    float capturedDistance = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;

    const Kesto::Vector3& getCharacterPosition(int slot) const { return m_position[slot]; }
    float getLightIntensity(int slot) const { return m_light[slot]; }
    float getPresence(int slot) const { return m_presence[slot]; }
    float getVisibility(int slot) const { return m_visibility[slot]; }
    float getSpeed(int slot) const { return m_speed[slot]; }
    void setPresence(int slot, float value) { m_presence[slot] = value; }
    void setLightIntensity(int slot, float value) { m_light[slot] = value; }
    Kesto::EntityFilter* getBackgroundFilter() const { return m_backgroundFilter; }

private:
    float screenAspect() const;
    // The camera's perspective and placement for the current values, framing left out.
    void placeCamera(Kesto::Camera3D& camera) const;
    // The framing applied to the camera's frustum.
    void applyFraming(Kesto::Camera3D& camera) const;

    // The running 3D host's pipeline and scene camera, where none was set.
    void takeHostScene();

    RenderPipeLine* m_pipeline = nullptr;
    Kesto::Camera3D* m_sceneCamera = nullptr;
    Kesto::Vector3 m_position[kSlotCount] = {};
    float m_light[kSlotCount] = {};
    float m_presence[kSlotCount] = {};
    float m_visibility[kSlotCount] = {};
    float m_speed[kSlotCount] = {};
    Kesto::EntityFilter* m_backgroundFilter = nullptr;
    int32_t m_frameStepOverride = -1;
    float m_aspectOverride = 0.0f;
    float m_framingScale = 1.0f;
    float m_framingShiftX = 0.0f, m_framingShiftY = 0.0f;
};
