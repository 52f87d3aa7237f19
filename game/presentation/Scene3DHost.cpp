#include "game/presentation/Scene3DHost.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/math/Matrix44.h"

using namespace Kesto;

Scene3DHost* Scene3DHost::s_current = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

float screenAspect() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    const float w = device ? float(device->getLogicalWidth()) : 16.0f;
    const float h = device ? float(device->getLogicalHeight()) : 9.0f;
    return h > 0.0f ? w / h : 1.0f;
}

} // namespace

Scene3DHost::~Scene3DHost() {
    if (s_current == this) s_current = nullptr;
}

void Scene3DHost::resetMenuCamera(float fovDegrees, float eyeHeight) {
    m_menuFovDegrees = fovDegrees;
    m_menuEyeHeight = eyeHeight;
    m_menuCameraAxes = getWorldAxes();
    m_menuCamera.setPerspective(0, fovDegrees * kDegreesToRadians, screenAspect(), 1.0f, 100.0f);
    // Looking straight down the second axis: the menu scenes keep the third axis's negative as the
    // screen's up direction. Set on the world axes in force, as the menu objects place themselves.
    const Matrix44& axes = m_menuCameraAxes;
    m_menuCamera.lookAt(axes.transformPoint(Vector3{0.0f, eyeHeight, 0.0f}), Vector3{0.0f, 0.0f, 0.0f},
                        axes.transformPoint(Vector3{0.0f, 0.0f, -1.0f}));
    m_menuCamera.update();
    m_pipeline.setMenuCamera(&m_menuCamera);
}

void Scene3DHost::load() {
    s_current = this;
    resetMenuCamera(45.0f);
    m_sceneCamera.setPerspective(0, 17.5f * kDegreesToRadians, screenAspect(), 10.0f, 100.0f);
    m_sceneCamera.update();
    m_pipeline.setSceneCamera(&m_sceneCamera);
    m_pipeline.init();
}

void Scene3DHost::update(int64_t dtMs) {
    m_frameStepMs = int32_t(dtMs);
    // A game world sets the 3D scene's world axes when it starts: the menu camera follows them.
    if (!(getWorldAxes() == m_menuCameraAxes)) resetMenuCamera(m_menuFovDegrees, m_menuEyeHeight);
    m_pipeline.updateConstantBuffers(float(dtMs));
}

void Scene3DHost::unload() {
    m_pipeline.shutdown();
    if (s_current == this) s_current = nullptr;
}
