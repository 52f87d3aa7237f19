/*
 * Holds a character's trail segments with the views they own, and the definition that names the
 * trail's drawable and emitters. Every way of dropping segments here deletes their views first,
 * because the list holds plain pointers that free nothing themselves. In the definition each text
 * is paired with a hash that rehash() brings up to date after reading or a setter call, so users
 * can compare and look up by number.
 */
#include "game/presentation/GulperTrailCpt.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "game/presentation/DrawableManager.h"

#include <algorithm>

using namespace Kesto;

void GulperTrailCpt::reset() {
    releaseSegments();
    angle = kNoAngle;
    std::fill(std::begin(colour), std::end(colour), 1.0f);
}

void GulperTrailCpt::copyFrom(const ComponentBase& source) {
    // Copying onto itself must stop here: releaseSegments() would empty the very list the loop is
    // about to read.
    if (&source == static_cast<const ComponentBase*>(this)) return;
    const auto& from = static_cast<const GulperTrailCpt&>(source);
    releaseSegments();
    for (const TrailSegment& segment : from.segments) {
        TrailSegment copy = segment;
        // Two segments holding one view would both delete it, so the copy gives the pointer up.
        copy.view = nullptr;
        segments.push_back(copy);
    }
    angle = from.angle;
    std::copy(std::begin(from.colour), std::end(from.colour), std::begin(colour));
}

void GulperTrailCpt::releaseSegments() {
    for (TrailSegment& segment : segments) DrawableManager::deleteView(segment.view);
    segments.clear();
}

void GulperTrailCpt::removeOldest() {
    if (segments.empty()) return;
    DrawableManager::deleteView(segments.front().view);
    segments.erase(segments.begin());
}

namespace {

// An empty text gives 0, which the trail code tests for as "no name set".
uint32_t hashOf(const std::string& text) { return text.empty() ? 0u : HashedName(text.c_str()).value; }

} // namespace

void GulperTrailCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, m_name, "name");
    reflectField(functor, m_particleChild, "particleChild");
    reflectField(functor, m_particleEnergizedChild, "particleEnergizedChild");
    reflectField(functor, m_particleSickChild, "particleSickChild");
    // Only reading can change the texts, so writing leaves the hashes alone.
    if (functor.isReading()) rehash();
}

void GulperTrailCptGD::rehash() {
    nameHash = hashOf(m_name);
    particleChildHash = hashOf(m_particleChild);
    particleEnergizedChildHash = hashOf(m_particleEnergizedChild);
    particleSickChildHash = hashOf(m_particleSickChild);
}

void GulperTrailCptGD::setName(const char* text) {
    m_name = text ? text : "";
    rehash();
}

void GulperTrailCptGD::setParticleChild(const char* text) {
    m_particleChild = text ? text : "";
    rehash();
}

void GulperTrailCptGD::setParticleEnergizedChild(const char* text) {
    m_particleEnergizedChild = text ? text : "";
    rehash();
}

void GulperTrailCptGD::setParticleSickChild(const char* text) {
    m_particleSickChild = text ? text : "";
    rehash();
}

void GulperTrailCptGD::loadResources(const int32_t* options) {
    // A use is counted only when the lookup finds a drawable, so unloading never gives back one
    // that was not taken. The flag is tested as a bit: options of 3 pass, options of 1 do not.
    if (options && (*options & kDrawableResources) && nameHash != 0 && getDrawableByHash(nameHash)) ++m_heldUses;
}

void GulperTrailCptGD::unloadResources(const int32_t* options) {
    if (!options || !(*options & kDrawableResources) || m_heldUses == 0) return;
    // The release goes by the present nameHash, so the name has to stay the same between loading
    // and unloading.
    releaseDrawableByHash(nameHash);
    --m_heldUses;
}
