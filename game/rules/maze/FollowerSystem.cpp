/*
 * Moves followers after their targets and handles their creation and removal. Each frame, update
 * drops followers whose target is gone and either puts the others on the target or calls trail,
 * which records the target's path as samples and moves the follower along them. The path lives in
 * the FollowerCpt: m_pathLength is the length recorded so far, and a sample's stamp is that length
 * at the time it was added. spawnFollower sets the target that update waits for.
 */
#include "game/rules/maze/FollowerSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

#include <cmath>
#include <vector>

using namespace Kesto;

bool FollowerSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Follower filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<FollowerCpt>::GetTypeId());
    return true;
}

bool FollowerSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    // Cleared so that update does nothing until the next activation.
    m_filter = nullptr;
    return true;
}

void FollowerSystem::trail(FollowerCpt& c, Entity* entity, float targetX, float targetY) {
    TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    // The samples that lie more than the follow distance behind: the follower moves to the last
    // of them and they go.
    size_t k = 0;
    while (k < c.m_samples.size() && c.m_pathLength - c.m_samples[k].stamp > c.m_followDistance) ++k;
    // k is a count, so the sample to stand on is k - 1. With a follow distance of 0.5, a path
    // length of 2.0 and stamps 1.46, 1.49 and 1.52, the first two are 0.54 and 0.51 behind: k is 2
    // and the follower takes the point stamped 1.49. With k at 0 it stays put, which is how it
    // halts behind a resting target.
    if (k > 0) {
        if (transform) {
            transform->previousPosition = transform->position;
            transform->position = Vector2(c.m_samples[k - 1].x, c.m_samples[k - 1].y);
        }
        c.m_samples.erase(c.m_samples.begin(), c.m_samples.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // The start of a trail. Later steps keep at least the newest sample, because its stamp equals
    // m_pathLength and so is never farther behind than a positive follow distance.
    if (c.m_samples.empty()) {
        c.m_samples.push_back({c.m_pathLength, targetX, targetY});
        return;
    }
    const FollowerSample& last = c.m_samples.back();
    const float vx = targetX - last.x;
    const float vy = targetY - last.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    float e = length;
    // A resting target adds nothing, and the division by length below is never reached with 0. The
    // negated test also stops on NaN.
    if (!(e > 0.0f)) return;
    // A move of at most one tile is sampled every kSampleStep; a longer jump (a teleport, a
    // respawn) adds one sample that covers all of it.
    while (kSampleStep <= e && e <= 1.0f) {
        // e is the distance still to go, so points are reckoned back from the target. A move from
        // x = 0 to 0.07 adds 0.03 to the path at x = 0, 0.06 at x = 0.03, and the last 0.01 after
        // the loop at x = 0.07.
        c.m_pathLength += kSampleStep;
        c.m_samples.push_back({c.m_pathLength, targetX - e * vx / length, targetY - e * vy / length});
        e -= kSampleStep;
        if (e <= 0.0f) return;
    }
    // Takes the remainder below one step, or a whole jump. A jump of 5 tiles leaves no points in
    // between, so the follower later leaps as well instead of crossing the maze.
    c.m_pathLength += e;
    c.m_samples.push_back({c.m_pathLength, targetX, targetY});
}

void FollowerSystem::update(int64_t ms) {
    (void)ms;
    if (!m_filter) return;
    RulesEngine* engine = RulesEngine::getInstance();
    m_filter->lock();
    // Copied because destroying followers in the loop may change the filter's list. The loop has
    // no early return, so the unlock at the end is always reached.
    const std::vector<Entity*> followers = m_filter->getEntities();
    for (Entity* f : followers) {
        FollowerCpt* c = f->getComponent<FollowerCpt>();
        TransformCpt* transform = f->getComponent<TransformCpt>();
        // One already marked for destruction is skipped, so it is not destroyed a second time.
        if (!c || !transform || f->getComponent<DestroyEntityCpt>()) continue;
        Entity* t = c->m_target;
        // A follower not yet given a target waits for one.
        if (!t) continue;
        if (!t->hasTag(kTagActive) || t->getComponent<DeadCpt>()) {
            // A power's actors wait for the power's end, which destroys them.
            if (c->m_ownerEnds) continue;
            f->addTag(kTagCulled, true);
            if (engine) engine->destroyActor(f);
            continue;
        }
        const TransformCpt* target = t->getComponent<TransformCpt>();
        if (!target) continue;
        if (c->m_followDistance > 0.0f) {
            trail(*c, f, target->position.x, target->position.y);
        } else {
            // Both positions are copied, so the follower shows the same movement in this frame as
            // its target.
            transform->position = target->position;
            transform->previousPosition = target->previousPosition;
        }
    }
    m_filter->unlock();
}

FollowerCpt* FollowerSystem::spawnFollower(uint32_t layoutHash, Entity* target) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !engine->isGameStarted() || engine->isGameOver() || !target) return nullptr;
    Entity* actor = engine->getActorFactory().createActor(layoutHash);
    if (!actor) return nullptr;
    const TransformCpt* at = target->getComponent<TransformCpt>();
    if (TransformCpt* transform = actor->getComponent<TransformCpt>(); transform && at) {
        // Both positions get the same point, so the new actor does not seem to have moved there
        // from where its layout put it. This happens before the engine receives the actor.
        transform->position = at->position;
        transform->previousPosition = at->position;
    }
    engine->addSpawnedActor(actor);
    FollowerCpt* follower = actor->getComponent<FollowerCpt>();
    if (!follower) follower = actor->addComponent<FollowerCpt>(nullptr, true);
    if (follower) follower->m_target = target;
    return follower;
}

void FollowerSystem::destroyFollower(FollowerCpt* follower) {
    if (!follower) return;
    Entity* entity = follower->getEntity();
    if (!entity) return;
    // Tagged before the destruction, as update does; without a running engine the tag is all that
    // happens.
    entity->addTag(kTagCulled, true);
    if (RulesEngine* engine = RulesEngine::getInstance()) engine->destroyActor(entity);
}
