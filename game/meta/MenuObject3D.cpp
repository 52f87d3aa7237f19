#include "game/meta/MenuObject3D.h"

#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "game/meta/MenuUtils.h"
#include "game/playerdata/SkinCostume.h"
#include "game/playerdata/SkinMgr.h"
#include "game/presentation/AssemblyShaderParams.h"
#include "game/presentation/Display3DDependency.h"
#include "game/presentation/RenderPipeLine.h"

#include <cmath>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {
constexpr float kAssemblyScale = 2.0f;
} // namespace

MenuObject3D::MenuObject3D(std::string path) : m_path(std::move(path)) { lookUpPipeline(); }

MenuObject3D::~MenuObject3D() = default;

bool MenuObject3D::lookUpPipeline() {
    const Display3DDependency* display = Display3DDependency::find();
    if (!display) {
        // A pipeline taken away is not used any more: nothing is drawn until one is registered again.
        m_pipeline = nullptr;
        m_camera = nullptr;
        if (!m_reportedMissing)
            printText("[menus] no 3D display is registered: the menu model %s is not shown\n", m_path.c_str());
        m_reportedMissing = true;
        return false;
    }
    m_pipeline = display->getPipeline();
    m_camera = m_pipeline->getMenuCamera();
    if (!m_assembly) {
        m_assembly = std::make_unique<Brim3DA>(m_pipeline, m_path.c_str());
        m_scale = kAssemblyScale;
    }
    return true;
}

void MenuObject3D::renameAssembly(const std::string& path) {
    m_path = path;
    if (m_assembly) m_assembly->setName(path.c_str());
}

void MenuObject3D::load() {
    if (!m_assembly && !lookUpPipeline()) return;
    m_assembly->load();
    m_assembly->enableMaterialVariant(MenuUtils::kMenuHash);
}

void MenuObject3D::unload() {
    if (m_assembly) m_assembly->unload();
}

void MenuObject3D::start() {
    setActive(true);
    setVisible(true);
    lookUpPipeline();
    if (!m_assembly) return;
    m_assembly->start();
    resetAssemblyShaderParams(m_pipeline, m_assembly.get());
    m_assembly->setWorldMatrix(Matrix44::makeScaleXYZ(0.0f, 0.0f, 0.0f).m);
}

void MenuObject3D::stop() {
    setActive(false);
    setVisible(false);
    if (m_assembly) m_assembly->stop();
}

void MenuObject3D::stopNow() {
    stop();
    if (m_assembly) m_assembly->stopNow();
}

int32_t MenuObject3D::execute(int64_t dt) {
    lookUpPipeline();
    if (!m_assembly) return -1;
    const int32_t result = m_assembly->updateMs(float(dt), true);
    resetAssemblyShaderParams(m_pipeline, m_assembly.get());
    return result;
}

bool MenuObject3D::computePlacement(float x, float y, float screenWidth, float screenHeight, const Camera3D& camera,
                                    float scale, Placement& out) {
    const float f = camera.top;
    if (f == 0.0f || !std::isfinite(f)) return false;
    // Every direction is taken on the world axes in force (identity until a game world sets the
    // 3D scene's): the element's point on the first and third axes, the eye along the third, up
    // along the second, and the model's own axes carried by them too. So a menu camera set on the
    // same axes shows the model alike whichever axes are in force.
    const Matrix44& axes = getWorldAxes();
    out.target = axes.transformPoint(
        Vector3{(x - screenWidth / 2.0f) / kPixelsPerUnit, 0.0f, -(y - screenHeight / 2.0f) / kPixelsPerUnit});
    out.distance = screenHeight / (2.0f * kPixelsPerUnit * f);
    out.eye = out.target + axes.transformPoint(Vector3{0.0f, 0.0f, out.distance});
    const Matrix44 look = lookAtFromEye(out.eye, out.target, axes.transformPoint(Vector3{0.0f, 1.0f, 0.0f}));
    out.world = camera.view * look * axes * Matrix44::makeScaleXYZ(scale, scale, scale);
    return true;
}

void MenuObject3D::paint(Graphic* graphic) {
    if (!m_assembly || !graphic || m_assembly->isFinished() || !m_camera) return;
    DeviceMgr* device = DeviceMgr::getSingleton();
    if (!device) return;
    const Matrix44 current = graphic->getMatrix();
    Placement placement;
    if (!computePlacement(current.m[3], current.m[7], float(device->getLogicalWidth()), float(device->getLogicalHeight()),
                          *m_camera, m_scale, placement))
        return;
    const Matrix44 world = m_turn != 0.0f ? placement.world * Matrix44::makeRotationZ(m_turn) : placement.world;
    m_assembly->setWorldMatrix(world.m);
    m_assembly->paint(graphic);
}

bool MenuObject3D::isLoaded() const { return m_assembly && m_assembly->isLoaded(); }

void MenuObject3D::showAssembly(bool visible) {
    GameElement::setVisible(visible);
    if (!m_assembly) return;
    m_assembly->setVisible(visible);
    if (visible && m_assembly->isStopped()) m_assembly->start();
    else if (!visible && m_assembly->isPlaying()) m_assembly->stop();
}

void MenuObject3D::applyCostume(const SkinCostume& costume) {
    for (const SkinElement& element : costume.elements) setSkinElement(element);
}

void MenuObject3D::setSkinElement(const SkinElement& element) {
    if (isBot() || !m_assembly || !m_assembly->isLoaded()) return;
    if (element.partType < 0 || element.partType > SkinCostume::kHatPart) return;
    SkinnedDrawObject* object = m_assembly->getObject(uint32_t(element.partType) + 2);
    if (!object) return;
    const std::string path = SkinMgr::getAssetPath(element, false, getModelNumber());
    if (path.empty() || !FileMgr::isSafeRelativePath(path.c_str(), "skin part path")) return;
    const bool wasStopped = object->isStopped();
    // A part skinned with the body's pose keeps that pose; one with a player of its own follows
    // the body from now on (its own pose goes with its player).
    const Brim::SkeletonPose* pose = object->getMode() == SkinnedDrawObject::kSharedPose
                                         ? object->getSkeletonPose()
                                         : m_assembly->getObject(0)->getSkeletonPose();
    object->stop();
    object->unload();
    object->setupSharedPose(path.c_str(), pose);
    object->load();
    object->enableMaterialVariant(MenuUtils::kMenuHash);
    if (!wasStopped) object->start();
    execute(0);
}
