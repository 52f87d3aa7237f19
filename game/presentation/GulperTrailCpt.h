#pragma once
// The trail of one title character: a short list of sprite segments laid along its travel, the
// newest following the character and the older one playing its turn picture until it expires,
// all tinted with one colour. The definition names the segment's drawable and the particle
// emitters the character carries as children.

#include "engine/core/math/Vector2.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class GameElement;
} // namespace Kesto

struct TrailSegment {
    // Where the segment is drawn, in world units.
    Kesto::Vector2 position;
    // The segment's own view of the trail drawable; none for a segment copied from another trail.
    Kesto::GameElement* view = nullptr;
    // Direction of travel when the segment was laid: 0, 90, 180 or 270 degrees.
    float angle = 0.0f;
    // Game clock (ms) at which the segment goes; -1 while it is the current one.
    int64_t expiry = -1;
};

class GulperTrailCpt : public Kesto::Component<GulperTrailCpt> {
public:
    static constexpr float kNoAngle = -1.0f;

    GulperTrailCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<GulperTrailCpt>(entity, gd) {}
    static const char* GetName() { return "GulperTrailCpt"; }

    // No segment (the views of any left are released, so none is lost), no angle, white.
    void reset() override;
    // Releases every segment view.
    void onDestroy() override { releaseSegments(); }
    // Copies the angle, the colour and the segments' places, angles and expiries. Views are never
    // shared: the copy's segments have none (they are not drawn and expire as the source's would);
    // the segments this component had are released first.
    void copyFrom(const Kesto::ComponentBase& source) override;
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }

    // Stops, unloads and deletes the view of every segment and empties the list.
    void releaseSegments();
    // Releases the oldest segment's view and removes the segment; nothing without segments.
    void removeOldest();

    // Oldest first.
    std::vector<TrailSegment> segments;
    float angle = kNoAngle;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// "name" (the segment's drawable), "particleChild" and "particleEnergizedChild" (the actor templates
// of the normal and the Energizer emitters) and "particleSickChild" (the child name the power-down
// smoke is attached under); each kept with its hashed name, 0 when empty. Loading its resources
// with the drawable flag (2) holds a use of the segment's drawable, unloading gives it back.
class GulperTrailCptGD : public Kesto::ComponentGD<GulperTrailCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kDrawableResources = 2;

    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;

    void setName(const char* text);
    void setParticleChild(const char* text);
    void setParticleEnergizedChild(const char* text);
    void setParticleSickChild(const char* text);

    const std::string& getName() const { return m_name; }
    uint32_t nameHash = 0;
    uint32_t particleChildHash = 0;
    uint32_t particleEnergizedChildHash = 0;
    uint32_t particleSickChildHash = 0;

private:
    // The four texts, with their hashes updated.
    void rehash();

    std::string m_name;
    std::string m_particleChild;
    std::string m_particleEnergizedChild;
    std::string m_particleSickChild;
    // Uses of the drawable taken by loadResources and not given back yet.
    int32_t m_heldUses = 0;
};
