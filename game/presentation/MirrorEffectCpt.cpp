/*
 * Builds and releases the mirrored copy of a body and computes the matrix that reflects it. A
 * successful initObject leaves exactly one of the two owned objects set, either an assembly or a
 * single skinned object. The definition supplies the asset names, the tint and the plane height,
 * and keeps a cached matrix derived from that height. Its optional draw resource is held by one
 * use and one load, which unloadResources gives back.
 */
#include "game/presentation/MirrorEffectCpt.h"

#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Vector3.h"
#include "engine/renderer/DrawResource.h"
#include "game/world/Skinned3DObjectCpt.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

const HashedName& mirrorVariant() {
    // A function-local static is built on first call, so the name is ready even for code that runs
    // during static initialisation.
    static const HashedName name("Mirror");
    return name;
}
// The variant's name is known from start-up.
[[maybe_unused]] const bool s_mirrorNamed = (mirrorVariant(), true);

// Stops, then unloads, then deletes, in that order. The reset leaves the pointer null, which makes
// repeated calls harmless, as happens when onDestroy is followed by the destructor.
template <class T>
void release(std::unique_ptr<T>& object) {
    if (!object) return;
    object->stop();
    if (object->isLoaded()) object->unload();
    object.reset();
}

} // namespace

MirrorEffectCpt::MirrorEffectCpt(Entity* entity, const ComponentGDBase* gd) : Component<MirrorEffectCpt>(entity, gd) {}

MirrorEffectCpt::~MirrorEffectCpt() { releaseObjects(); }

void MirrorEffectCpt::copyFrom(const ComponentBase& source) {
    if (&source == static_cast<const ComponentBase*>(this)) return;
    const auto& from = static_cast<const MirrorEffectCpt&>(source);
    if (m_object && from.m_object) *m_object = *from.m_object;
}

void MirrorEffectCpt::releaseObjects() {
    release(m_object);
    release(m_assembly);
}

void MirrorEffectCpt::stopObjects() {
    if (m_assembly) m_assembly->stop();
    if (m_object) m_object->stop();
}

bool MirrorEffectCpt::initObject(SkinnedDrawObjectBase* pipeline, const Skinned3DObjectCpt* body) {
    const auto* gd = static_cast<const MirrorEffectCptGD*>(getGD());
    if (!body || !gd) return false;
    const bool assembly = !gd->brim3DA.empty();
    const SkinnedDrawObject* bodyObject = body->getSingleObject();
    // Both refusals come before the release below, so a false answer leaves any earlier copies
    // untouched.
    if (!assembly && !bodyObject) return false;
    // An entity that comes back into view is made again: its earlier copies go first.
    releaseObjects();
    if (assembly) {
        m_assembly = std::make_unique<Brim3DA>(pipeline, gd->brim3DA.c_str());
        m_assembly->setParentAssembly(body->getAssembly());
        m_assembly->load();
        m_assembly->enableMaterialVariant(mirrorVariant().value);
        m_assembly->start();
        return true;
    }
    m_object = std::make_unique<SkinnedDrawObject>(pipeline);
    const std::string path = gd->drawResourcePath.empty() ? body->getDrawResourcePath() : gd->drawResourcePath;
    // A body without an animation player offers no pose to share, and the copy is then set up as
    // static.
    const Brim::SkeletonPose* pose = bodyObject->getAnimPlayer() ? bodyObject->getSkeletonPose() : nullptr;
    if (pose) m_object->setupSharedPose(path.c_str(), pose);
    else m_object->setupStatic(path.c_str());
    m_object->load();
    m_object->enableMaterialVariant(mirrorVariant().value);
    m_object->start();
    return true;
}

MirrorEffectCptGD::MirrorEffectCptGD() = default;

MirrorEffectCptGD::~MirrorEffectCptGD() { unloadResources(nullptr); }

Matrix44 MirrorEffectCptGD::mirrorMatrix(float height) {
    const Matrix44 plane = Matrix44::makeTranslation(Vector3{0.0f, 0.0f, height});
    // The rigid inverse of the plane's translation: its rotation transposed, its offset turned back.
    Matrix44 back = plane.transposed3x3();
    back.setTranslation(0.0f, 0.0f, -height);
    // Applied right to left: move the plane to height 0, flip z, move back. With height -0.81, a
    // point at z 0 goes to 0.81, then -0.81, then -1.62, which is 2 * -0.81 - 0.
    return plane * Matrix44::makeScaleXYZ(1.0f, 1.0f, -1.0f) * back;
}

// Changing z directly would leave the cached matrix at the old height, so code should come through
// here.
void MirrorEffectCptGD::setZ(float height) {
    z = height;
    m_mirror = mirrorMatrix(z);
}

void MirrorEffectCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, brim3DA, "brim3DA");
    reflectField(functor, drawResourcePath, "drawResourcePath");
    // The tint as 0..255 numbers; alpha stays 1.
    std::vector<float> rgb;
    // Writing rounds to whole steps: 0.5 becomes 128, which reads back as about 0.502.
    if (!functor.isReading())
        for (int i = 0; i < 3; ++i) rgb.push_back(std::round(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
    reflectField(functor, rgb, "color");
    // A list shorter than three leaves the remaining channels at their current values, and extra
    // numbers are ignored.
    if (functor.isReading())
        for (size_t i = 0; i < 3 && i < rgb.size(); ++i) color[i] = std::clamp(rgb[i], 0.0f, 255.0f) / 255.0f;
    reflectField(functor, z, "z");
    reflectField(functor, angleX, "angleX");
    if (functor.isReading()) m_mirror = mirrorMatrix(z);
}

void MirrorEffectCptGD::loadResources(const int32_t* options) {
    (void)options;
    // Loading twice would hold it twice.
    unloadResources(nullptr);
    if (!drawResourcePath.empty()) m_drawResource = DrawResH::getResourceMgr()->useAndLoad(drawResourcePath.c_str());
}

void MirrorEffectCptGD::unloadResources(const int32_t* options) {
    (void)options;
    if (!m_drawResource) return;
    // Undoes the load before the use. Clearing the pointer afterwards lets the destructor call
    // this again without a second release.
    Resource::release(m_drawResource);
    Resource::unuse(m_drawResource);
    m_drawResource = nullptr;
}
