#include "game/presentation/RenderPipeLine.h"

#include "engine/app/Application.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/NameRegistry.h"
#include "engine/renderer/View.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {
BrimManager* g_brimManager = nullptr;
}

const RenderPipeLine::ViewSpec RenderPipeLine::kViews[kViewCount] = {
    {"GROUND_STENCIL", "GROUND_STENCIL", 1, 1, false},
    {"MAIN", "FORWARD", 1, 1, false},
    {"OUTLINE", "OUTLINE", 1, 1, false},
    {"ALPHA_BLEND", "ALPHA_BLEND", 0, 2, false},
    {"SECOND_ALPHA_BLEND", "SECOND_ALPHA_BLEND", 0, 2, false},
    {"ADDITIVE_BLEND", "ADDITIVE_BLEND", 0, 2, false},
    {"SECOND_ADDITIVE_BLEND", "SECOND_ADDITIVE_BLEND", 0, 2, false},
    {"MIRROR", "FORWARD_MIRROR", 0, 1, false},
    {"MIRROR_OUTLINE", "MIRROR_OUTLINE", 0, 1, false},
    {"MENU", "MENU", 0, 1, true},
    {"MENU_OUTLINE", "MENU_OUTLINE", 0, 1, true},
};

RenderPipeLine::RenderPipeLine() {
    for (int32_t& view : m_views) view = -1;
}

RenderPipeLine::~RenderPipeLine() { shutdown(); }

BrimManager* RenderPipeLine::getBrimManager() { return g_brimManager; }

void RenderPipeLine::init() {
    if (m_database) return;
    if (!g_brimManager) {
        g_brimManager = new BrimManager();
        if (Application* app = Application::getInstance()) app->addManager(g_brimManager);
    }
    m_database = std::make_unique<DrawDatabase>();
    for (uint32_t i = 0; i < kViewCount; ++i) {
        const ViewSpec& spec = kViews[i];
        const Camera3D* camera = spec.menu ? &m_menuCamera : &m_sceneCamera;
        ViewDescription description;
        description.lodMode = spec.lodMode;
        description.lodCamera = camera;
        description.lodFactors[0] = 0.0f; // LOD value
        description.lodFactors[1] = 1.0f; // view LOD scale
        description.fading = 0;
        CullSettings cull;
        DepthSettings depth;
        depth.depthMode = spec.depthMode;
        depth.depthCamera = camera;
        const uint32_t pass = djb2Hash(spec.pass);
        m_views[i] = m_database->createView(spec.name, &pass, 1, description, cull, depth);
        m_database->addCameraConstantBuffer(uint32_t(m_views[i]));
    }
    m_group = m_database->createDynamicGroup(0, 32768.0f, 64.0f, 31744.0f);
    m_database->selectDynamicGroup(m_group);
}

void RenderPipeLine::setSceneCamera(const Camera3D& camera) {
    m_sceneCamera = camera;
    m_sceneCameraSet = true;
}

void RenderPipeLine::setMenuCamera(const Camera3D& camera) {
    m_menuCamera = camera;
    m_menuCameraSet = true;
}

void RenderPipeLine::updateConstantBuffers(float frameMs) {
    if (!m_database) {
        logMessage("RenderPipeLine: updateConstantBuffers before init; skipped\n");
        return;
    }
    m_database->markDynamicPoolsForReset();
    for (uint32_t i = 0; i < kViewCount; ++i) {
        if (m_views[i] < 0) continue;
        const bool menu = kViews[i].menu;
        if (!(menu ? m_menuCameraSet : m_sceneCameraSet)) {
            logMessage("RenderPipeLine: view %s has no camera; its camera buffer is not set\n", kViews[i].name);
            continue;
        }
        m_database->setCameraConstants(uint32_t(m_views[i]), menu ? m_menuCamera : m_sceneCamera);
    }
    const float pivot[2] = {0.0f, 0.0f};
    m_database->execute(pivot, frameMs);
}

void RenderPipeLine::paintView(ViewId view, Graphic* graphic, GraphicContext& context, const float* clearColor) {
    if (!m_database || m_views[view] < 0) return;
    if (graphic && clearColor)
        graphic->clear(Color4{clearColor[0], clearColor[1], clearColor[2], clearColor[3]}, 1, true, true);
    m_database->sortAndPaint(uint32_t(m_views[view]), 0, context);
}

void RenderPipeLine::shutdown() {
    if (!m_database) return;
    if (m_group >= 0) m_database->destroyDynamicGroup(m_group);
    m_group = -1;
    m_database.reset();
    for (int32_t& view : m_views) view = -1;
}

void RenderPipeLine::addSkinnedObject(DrawObject* object) {
    if (m_database) m_database->addDynamicObject(m_group, object);
}

void RenderPipeLine::removeSkinnedObject(DrawObject* object) {
    if (m_database) m_database->removeDynamicObject(m_group, object);
}

void RenderPipeLine::addSkinnedObject(SkinnedDrawObject* object) {
    if (DrawObject* active = object ? object->getActiveDrawObject() : nullptr) addSkinnedObject(active);
}

void RenderPipeLine::removeSkinnedObject(SkinnedDrawObject* object) {
    if (DrawObject* active = object ? object->getActiveDrawObject() : nullptr) removeSkinnedObject(active);
}
