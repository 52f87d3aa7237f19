/*
 * Builds an animated skinned sprite step by step in code instead of reading it from data.
 * StatePath describes a path as plain points, and its make() turns them into a fresh transformer
 * for the bone state that SpriteBuilder adds. The sprite takes ownership of the states, bones and
 * references; the builder hands out plain C++ references to them, valid only while those parts
 * live. resolve() works on the sprite as it stands, so drawables have to be referenced before it
 * is called.
 */
#pragma once
// Skinned sprites built in code for the bone and reference tests: states, a bone tree whose bone
// states hold simple paths, and references to given drawables.

#include "engine/sprites/ASMRef.h"
#include "engine/sprites/ASMState.h"
#include "engine/sprites/AffineTranslateXY.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"
#include "engine/sprites/Fader.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SkinnedTest {

using namespace Kesto;

// The path of one bone state.
struct StatePath {
    // kNone makes no path object at all, while kEmpty makes a path object without points; the two
    // are separate edge cases for a bone state.
    enum Kind { kNone,
                kEmpty,
                kPoints } kind = kPoints;
    std::vector<AffineTranslatePathPoint> points;

    static AffineTranslatePathPoint at(int32_t time, float x, float y, float angle, float state = 0.0f) {
        AffineTranslatePathPoint p;
        p.time = time, p.x = x, p.y = y, p.angleZ = angle, p.state = state;
        return p;
    }
    static StatePath none() { return {kNone, {}}; }
    static StatePath empty() { return {kEmpty, {}}; }
    // Two equal points keep the pose unchanged while still giving the path a length of 1000 ms.
    static StatePath still() { return {kPoints, {at(0, 0, 0, 0), at(1000, 0, 0, 0)}}; }
    // From no angle to angle over duration.
    static StatePath turn(int32_t duration, float angle) { return {kPoints, {at(0, 0, 0, 0), at(duration, 0, 0, angle)}}; }
    static StatePath hold(int32_t duration, float angle) {
        return {kPoints, {at(0, 0, 0, angle), at(duration, 0, 0, angle)}};
    }
    static StatePath move(int32_t duration, float x, float y, float angle) {
        return {kPoints, {at(0, 0, 0, 0), at(duration, x, y, angle)}};
    }
    // One point per value, step ms apart: the state value steps through them.
    static StatePath values(int32_t step, std::vector<float> values) {
        // For example, values(100, {0, 2, 1}) gives points at 0, 100 and 200 ms with states 0, 2
        // and 1.
        StatePath p;
        for (size_t i = 0; i < values.size(); ++i) p.points.push_back(at(static_cast<int32_t>(i) * step, 0, 0, 0, values[i]));
        return p;
    }

    std::unique_ptr<AffineTranslateXY> make() const {
        if (kind == kNone) return nullptr;
        auto path = std::make_unique<AffineTranslateXY>();
        // The points are copied, so one StatePath can serve several bones, each with its own path
        // object.
        path->path.points = points;
        return path;
    }
};

struct SpriteBuilder {
    AnimatedSkinedMeshSprite sprite;

    Sprites::ASMState& state() { return *sprite.addState(std::make_unique<Sprites::ASMState>()); }
    Sprites::AnimatedBone& root(const std::string& name, float x, float y, float angle) {
        return *sprite.setRootBone(bone(name, x, y, angle));
    }
    Sprites::AnimatedBone& child(Sprites::AnimatedBone& parent, const std::string& name, float x, float y, float angle) {
        return *parent.addChild(bone(name, x, y, angle));
    }
    void addState(Sprites::AnimatedBone& bone, const StatePath& path) {
        auto state = std::make_unique<Sprites::AnimatedBoneState>();
        state->setPath(path.make());
        bone.addState(std::move(state));
    }
    // The same path for this bone and every bone below it.
    void addStateToAll(Sprites::AnimatedBone& bone, const StatePath& path) {
        addState(bone, path);
        for (int32_t i = 0; i < bone.getChildCount(); ++i) addStateToAll(*bone.getChild(i), path);
    }
    Sprites::ASMRef& ref(const std::string& name, Drawable* drawable) {
        auto r = std::make_unique<Sprites::ASMRef>();
        r->drawable = name;
        // With null the reference carries just its name and setDrawable is not called.
        if (drawable) r->setDrawable(drawable);
        return *sprite.addReference(std::move(r));
    }
    void resolve() {
        sprite.resolveReferences();
        sprite.finishReferences();
    }

    static std::unique_ptr<Sprites::AnimatedBone> bone(const std::string& name, float x, float y, float angle) {
        auto b = std::make_unique<Sprites::AnimatedBone>();
        b->name = name;
        b->pose.x = x, b->pose.y = y, b->pose.angleZ = angle;
        return b;
    }
};

// A red and an alpha fader after the path.
inline void addColourTransformers(Sprites::AnimatedBoneState& state) {
    auto red = std::make_unique<RedFader>();
    red->startValue = 0.2f, red->endValue = 0.4f;
    auto alpha = std::make_unique<AlphaFader>();
    alpha->startValue = 0.0f, alpha->endValue = 0.5f;
    // The index equals the current count, so each call appends; the count is read again for the
    // second call, which puts alpha after red. release() gives up the unique_ptr's ownership, so
    // the state has to take it over.
    state.setTransformer(state.getTransformerCount(), red.release());
    state.setTransformer(state.getTransformerCount(), alpha.release());
}

} // namespace SkinnedTest
