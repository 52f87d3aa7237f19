#include "game/presentation/Scene3DHost.h"

#include "engine/core/device/DeviceMgr.h"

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

void Scene3DHost::resetMenuCamera(float fovDegrees) {
    m_menuCamera.setPerspective(0, fovDegrees * kDegreesToRadians, screenAspect(), 1.0f, 100.0f);
    // Looking straight down the y axis: the menu scenes keep -z as the screen's up direction.
    m_menuCamera.lookAt(Vector3{0.0f, 3.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, -1.0f});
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
    m_pipeline.updateConstantBuffers(float(dtMs));
}

void Scene3DHost::unload() {
    m_pipeline.shutdown();
    if (s_current == this) s_current = nullptr;
}
