#pragma once
// What the owner of the game's run keeps for 3D: the render pipeline with its two cameras, brought
// up in the owner's load, refreshed once a frame in its update and shut down in its unload. The
// 3D scene system reaches the pipeline, the scene camera and the frame step of the running host.

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "game/presentation/RenderPipeLine.h"

#include <cstdint>

class Scene3DHost {
public:
    Scene3DHost() = default;
    ~Scene3DHost();
    Scene3DHost(const Scene3DHost&) = delete;
    Scene3DHost& operator=(const Scene3DHost&) = delete;

    // The host being loaded or run; null when none is loaded.
    static Scene3DHost* getCurrent() { return s_current; }

    // Menu camera (45 degrees, the screen's aspect, near 1, far 100, at (0, 3, 0) looking at the
    // origin) and scene camera handed to the pipeline, then the pipeline's init.
    void load();
    // The frame step is kept for the 3D scene; the menu camera is set again when the world axes in
    // force have changed since it was set; the pipeline uploads its blocks.
    void update(int64_t dtMs);
    void unload();

    // The menu camera's perspective again (vertical field of view in degrees), placed on the world
    // axes in force with its eye that far up the second axis (3 by default), updated and handed to
    // the pipeline. The eye stands on the axis it looks along, so the camera's up is the third
    // axis's negative, never the viewing direction.
    void resetMenuCamera(float fovDegrees, float eyeHeight = kMenuEyeHeight);
    static constexpr float kMenuEyeHeight = 3.0f;

    RenderPipeLine& getPipeline() { return m_pipeline; }
    Kesto::Camera3D& getSceneCamera() { return m_sceneCamera; }
    Kesto::Camera3D& getMenuCamera() { return m_menuCamera; }
    int32_t getFrameStepMs() const { return m_frameStepMs; }
    void setFrameStepMs(int32_t ms) { m_frameStepMs = ms; }

private:
    static Scene3DHost* s_current; // the owner of the game's run has one; tests make their own
    RenderPipeLine m_pipeline;
    Kesto::Camera3D m_menuCamera;
    Kesto::Camera3D m_sceneCamera;
    int32_t m_frameStepMs = 0;
    // What the menu camera was last set with.
    float m_menuFovDegrees = 45.0f;
    float m_menuEyeHeight = kMenuEyeHeight;
    Kesto::Matrix44 m_menuCameraAxes;
};
