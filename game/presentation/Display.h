#pragma once
// Paints one game frame: the 3D scene, the title-character trails, then the on-screen 2D view
// entities in three groups (background decoration, gameplay elements, foreground decoration)
// inside a display pass that draws them with the 3D scene camera, so the sprites live in the 3D
// scene's space. The pass is a scoped object that sets the graphic's depth state and matrices for
// the scene camera and puts the projection back at its end; the pass operations below transform
// the graphic of the pass being painted.

#include "engine/core/math/Matrix44.h"
#include "game/presentation/ScopedGraphicRedirect.h"

#include <cstdint>

namespace Kesto {
class Graphic;
struct Camera3D;
} // namespace Kesto
class Display3DSystem;
class GulperTrailSystem;
class ViewSystem;

class Display {
public:
    static constexpr float kSpriteUnitsPerWorldUnit = 51.0f;

    Display() = default;
    virtual ~Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    void onEngineCreated() {}
    void onEngineDestroyed() {}
    void onEngineStop() {}
    // Interns the depth state of the 2D pass: no depth writes, compare "less or equal".
    void createRenderStates();
    uint8_t getDepthStateId() const { return m_depthStateId; }

    // The update step: nothing to do each frame yet.
    void execute();
    // The 3D scene, the state ids back to none, the trails, then the three groups of view entities
    // inside a display pass (batched through the application's sprite batcher when enabled).
    void paint(Kesto::Graphic* graphic);

    // The systems painted: the 3D scene and the view entities (none paints nothing of its part).
    void setSystems(Display3DSystem* scene, ViewSystem* views) {
        m_scene = scene;
        m_views = views;
    }
    // The trails painted between the 3D scene and the view entities (none paints none).
    void setTrails(GulperTrailSystem* trails) { m_trails = trails; }
    // The scene camera of the 3D scene system, none without one.
    const Kesto::Camera3D* getSceneCamera() const;
    // The cube skin's colour variant of the match, by which the start-of-level effect chooses the
    // background's draw resource.
    void setBackgroundVariant(int32_t variant) { m_backgroundVariant = variant; }
    int32_t getBackgroundVariant() const { return m_backgroundVariant; }

private:
    uint8_t m_depthStateId = 255;
    int32_t m_backgroundVariant = 0;
    Display3DSystem* m_scene = nullptr;
    ViewSystem* m_views = nullptr;
    GulperTrailSystem* m_trails = nullptr;
};

class DisplayPass {
public:
    // Opens the pass on the caller's graphic variable: the variable may designate the sprite
    // batcher until the pass closes (with redirect on). The graphic of the pass then draws with the
    // display's depth state, the scene camera's view as its model-view matrix and the camera's
    // projection; without a camera the matrices stay as they are.
    DisplayPass(Display& display, Kesto::Graphic** graphic, bool redirect, const Kesto::Camera3D* camera);
    // Ends the redirect, puts the caller's projection back and closes the pass.
    ~DisplayPass();
    DisplayPass(const DisplayPass&) = delete;
    DisplayPass& operator=(const DisplayPass&) = delete;

    // The pass being painted, none outside one.
    static DisplayPass* getCurrent();
    Kesto::Graphic* getGraphic() const { return m_graphic; }

    // On the current pass's graphic (nothing outside a pass): a translation, a rotation about z in
    // degrees, and the change to sprite units: scale (1/51, -1/51, 1), sprite y growing downward.
    static void translate(float x, float y, float z);
    static void rotate(float degrees);
    static void toSpriteUnits();

private:
    Kesto::Graphic* m_callerGraphic;
    Kesto::Graphic* m_graphic;
    ScopedGraphicRedirect m_redirect;
    Kesto::Matrix44 m_savedProjection;
    bool m_redirectOn;
};
