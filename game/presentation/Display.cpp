/*
 * Paints a frame in a fixed order: 3D scene, trails, then three groups of 2D views inside a
 * display pass. The pass swaps in the depth state, the scene camera's matrices and possibly
 * another graphic, and its destructor closes it. Drawing code reaches the open pass through one
 * process-wide pointer.
 */
#include "game/presentation/Display.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/RenderStates.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/GulperTrailSystem.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/presentation/ViewSystem.h"

namespace {
// Passes do not nest: opening one replaces the current one, closing one clears it. One for the
// process: a pass is open only while a game paints into the one window's frame.
DisplayPass* s_currentPass = nullptr;
} // namespace

// Has to run before the first paint: until then the id holds its initial 255, and a pass would set
// that.
void Display::createRenderStates() {
    Kesto::DepthState depth;
    depth.flags = 0;
    depth.compare = Kesto::kCompareLessEqual;
    m_depthStateId = Kesto::registerDepthState(depth);
}

void Display::execute() { KESTO_PROFILE_SCOPE("Display::execute"); }

const Kesto::Camera3D* Display::getSceneCamera() const { return m_scene ? m_scene->getSceneCamera() : nullptr; }

void Display::paint(Kesto::Graphic* graphic) {
    KESTO_PROFILE_SCOPE("Display::paint");
    if (m_scene) m_scene->paint();
    // The 3D scene may leave its own states set; clearing them keeps the trails from drawing with
    // those.
    Kesto::Graphic::setDepthState(Kesto::kNoRenderState);
    Kesto::Graphic::setRasterizerState(Kesto::kNoRenderState);
    Kesto::Graphic::setStencilState(Kesto::kNoRenderState);
    if (m_trails) m_trails->render(*this, graphic);
    // The pass may repoint graphic, so the original is kept to make push and pop act on the same
    // object.
    Kesto::Graphic* caller = graphic;
    caller->pushState();
    {
        // The inner scope ends the pass before the caller's state is popped.
        DisplayPass pass(*this, &graphic, true, getSceneCamera());
        if (m_views) {
            {
                KESTO_PROFILE_SCOPE("ViewSystem::render DECO_BG");
                m_views->render(graphic, DECO_BG);
            }
            graphic->pushState();
            {
                KESTO_PROFILE_SCOPE("ViewSystem::render GPE");
                m_views->render(graphic, GPE);
            }
            graphic->popState();
            {
                KESTO_PROFILE_SCOPE("ViewSystem::render DECO_FG");
                m_views->render(graphic, DECO_FG);
            }
        }
    }
    caller->popState();
}

DisplayPass::DisplayPass(Display& display, Kesto::Graphic** graphic, bool redirect, const Kesto::Camera3D* camera)
    : m_callerGraphic(*graphic), m_graphic(*graphic), m_redirectOn(redirect) {
    m_redirect.prepare();
    m_savedProjection = m_callerGraphic->getProjection();
    s_currentPass = this;
    if (m_redirectOn) m_redirect.begin(graphic);
    // Read again after begin(), which may have changed the variable, so the matrices below go to
    // the graphic that draws.
    m_graphic = *graphic;
    Kesto::Graphic::setDepthState(display.getDepthStateId());
    if (camera) {
        m_graphic->loadMatrix(camera->view);
        m_graphic->setProjection(camera->projection);
    }
}

DisplayPass::~DisplayPass() {
    // The redirect ends before the caller's projection returns. The view matrix and depth state
    // are not put back in this body.
    if (m_redirectOn) m_redirect.end();
    m_callerGraphic->setProjection(m_savedProjection);
    s_currentPass = nullptr;
}

DisplayPass* DisplayPass::getCurrent() { return s_currentPass; }

void DisplayPass::translate(float x, float y, float z) {
    if (s_currentPass) s_currentPass->m_graphic->translate(x, y, z);
}

void DisplayPass::rotate(float degrees) {
    if (s_currentPass) s_currentPass->m_graphic->rotateZ(degrees);
}

void DisplayPass::toSpriteUnits() {
    // For example, sprite point (102, 51) lands at (2, -1) in world units.
    if (s_currentPass) {
        s_currentPass->m_graphic->scale(1.0f / Display::kSpriteUnitsPerWorldUnit, -1.0f / Display::kSpriteUnitsPerWorldUnit, 1.0f);
    }
}
