/*
 * Plays clips through a small stack of fading entries and picks the database rule for each change
 * of clip. setClip and playClip replace the stack at once, while transitionTo may cross-fade, go
 * through another clip or put the target off. update fades and advances the entries, notices when
 * the target is on top and retries a deferred target. Before sample, computeEffectiveWeights must
 * have run, because the blend reads the shares it stores. Instances point to clips inside the
 * database, so load has to come before playing, and unload drops the entries before the database.
 */
#include "engine/brim/AnimLayer.h"

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/AnimPlayer.h"

namespace Kesto::BrimCpu {

// Entries go first because their instances point to clips owned by the database.
AnimLayer::~AnimLayer() {
    clearEntries();
    // A database still held (the owner did not unload) goes back here.
    if (m_ownsDatabase && m_database) {
        Resource::release(m_database);
        Resource::unuse(m_database);
    }
}

void AnimLayer::setDataBase(AnimClipDataBase* database) {
    if (m_ownsDatabase && m_database) {
        Resource::release(m_database);
        Resource::unuse(m_database);
    }
    m_database = database;
    m_ownsDatabase = false;
    m_path.clear();
}

void AnimLayer::setDataBasePath(const char* name) {
    if (m_ownsDatabase && m_database) {
        Resource::release(m_database);
        Resource::unuse(m_database);
    }
    m_database = nullptr;
    m_ownsDatabase = false;
    // Nothing is fetched yet; a null or empty name leaves the path empty, and load then takes no
    // database.
    m_path = name && *name ? std::string(name) + ".lua" : std::string();
}

void AnimLayer::load() {
    // A database already held is not taken again, so each useAndLoad is matched by one release and
    // unuse.
    if (!m_database && !m_path.empty()) {
        m_database = AnimClipDataBaseResH::getResourceMgr()->useAndLoad(m_path.c_str());
        m_ownsDatabase = m_database != nullptr;
    }
    // A skeleton the player already has is kept; the database's path only fills the gap.
    if (m_player && !m_player->getSkeleton() && m_database) {
        m_player->setSkeletonPath(m_database->skeletonPath.c_str());
        m_player->loadSkeleton();
    }
}

// A database set by the caller stays attached, and the path is kept, so load can be called again.
void AnimLayer::unload() {
    m_state = kStopped;
    clearEntries();
    if (m_ownsDatabase && m_database) {
        Resource::release(m_database);
        Resource::unuse(m_database);
        m_database = nullptr;
        m_ownsDatabase = false;
    }
    m_state = kUnloaded;
}

// Shifts the newer entries down to keep the order oldest first, then resets the freed slot, which
// destroys an instance still in it.
void AnimLayer::removeEntry(uint32_t i) {
    if (i >= m_count) return;
    for (uint32_t k = i; k + 1 < m_count; ++k) m_entries[k] = std::move(m_entries[k + 1]);
    m_entries[--m_count] = BlendEntry();
}

void AnimLayer::clearEntries() {
    while (m_count) removeEntry(m_count - 1);
}

AnimClip* AnimLayer::topClip() const {
    const AnimClipInstance* top = getCurrentInstance();
    return top ? top->clip : nullptr;
}

// Only the entry directly below gets the new fade rate; older ones keep theirs. The new top has
// rate 0, so it holds full weight until another clip is pushed over it.
void AnimLayer::pushClip(AnimClip* clip, float fadeRate) {
    if (m_count == kMaxEntries) removeEntry(0);
    if (m_count) m_entries[m_count - 1].fadeRate = fadeRate;
    BlendEntry& e = m_entries[m_count++];
    e.instance = std::make_unique<AnimClipInstance>(m_player ? m_player->getSkeleton() : nullptr, clip);
    e.weight = 1.0f;
    e.fadeRate = 0.0f;
    e.effectiveWeight = 1.0f;
}

void AnimLayer::setClip(uint32_t nameHash) { playClip(m_database ? m_database->findClip(nameHash) : nullptr); }

void AnimLayer::playClip(AnimClip* clip) {
    // The count is tested too, because topClip is also null on an empty stack and a null clip
    // would then pass for one already playing.
    if (m_count && topClip() == clip) return;
    m_target = m_deferred = nullptr;
    clearEntries();
    pushClip(clip, 1.0f);
}

void AnimLayer::transitionTo(AnimClip* target) {
    if (!target || target == m_target || (m_count && topClip() == target)) return;

    // Measures of the current instance, by time value.
    const AnimClipInstance* current = getCurrentInstance();
    const AnimClip* from = current ? current->clip : nullptr;
    // Taken before the stack changes, since clearing it destroys the current instance. At time 0.5
    // in a clip of frames 0 to 60 at 30 fps, the six values are 0.25, 15, 0.5, 0.75, 46 and 1.5.
    float m[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    if (from) {
        const float a = current->time;
        const float length = from->getLength();
        const float frames = float(from->getFrameCount() - from->frameState + 1);
        m[0] = length != 0.0f ? a / length : 0.0f;
        m[1] = a / from->frameTime;
        m[2] = a;
        m[3] = 1.0f - m[0];
        m[4] = frames - m[1];
        m[5] = length - a;
    }
    m_target = m_deferred = nullptr;

    // Candidates: the rules leaving the current clip that reach the target's tag or an ancestor.
    std::vector<AnimTransition*> candidates;
    if (from) {
        for (AnimTransition* rule : from->transitions) {
            for (const AnimTagRef& to : rule->to) {
                if (!to.tag) continue;
                const AnimTag* tag = target->tag;
                // Climbs from the target's tag towards the root, so a rule naming a parent tag
                // also serves the clips below it. The depth limit bounds the climb.
                for (int32_t depth = 0; tag && depth < 1024 && tag != to.tag; ++depth) tag = tag->parentTag;
                if (tag && tag == to.tag) candidates.push_back(rule);
            }
        }
    }
    const bool currentEnded = !current || !from || !from->hasData() || current->isFinished();
    // Searched from the back, so a rule listed later wins over an earlier one that also fits.
    for (size_t i = candidates.size(); i-- > 0;) {
        const AnimTransition& rule = *candidates[i];
        // Once the clip has finished there is nothing to wait for. Without this skip, the retry
        // from update would match the same rule and defer again.
        if (rule.blend.type == AnimBlend::kAfterEnd && currentEnded) continue;
        const int32_t tv = rule.fromRange.timeValue;
        const float v = tv >= 0 && tv < 6 ? m[tv] : 0.0f;
        // Both bounds are included, and a NaN measure fails the test.
        if (!(rule.fromRange.min <= v && v <= rule.fromRange.max)) continue;

        if (rule.blend.type == AnimBlend::kAfterEnd) {
            // The stack is left alone; update calls back with this target when the current clip
            // has ended.
            m_deferred = target;
            return;
        }
        // The clip in between takes over without a fade and carries the target as its next, so
        // advance makes the second switch.
        if (rule.blend.type == AnimBlend::kThroughClip) {
            clearEntries();
            if (AnimClip* through = rule.blend.transitionAnim.getClip()) {
                pushClip(through, 1.0f);
                getCurrentInstance()->next = target;
            } else {
                pushClip(target, 1.0f);
            }
        } else if (rule.blend.duration != 0.0f) {
            // The rate is the inverse of the duration: 0.25 s gives 4 per second, taking the old
            // entry from 1 to 0 in that time.
            pushClip(target, 1.0f / rule.blend.duration);
        } else {
            clearEntries();
            pushClip(target, 1.0f);
        }
        m_target = target;
        AnimClipInstance* top = getCurrentInstance();
        // This is the clip now on top, so on a rule through another clip the start time applies to
        // that clip and not to the target. With fractions, add 0 and mult 1, leaving at 0.25
        // enters a clip of length 4 at 1 s.
        const AnimClip* own = top->clip;
        const float add = rule.toTime.add, mult = rule.toTime.mult;
        const float length = own ? own->getLength() : 0.0f;
        const float frame = own ? own->frameTime : 0.0f;
        switch (rule.toTime.timeValue) {
        case kAnimTimeFraction: top->time = (add + mult * m[0]) * length; break;
        case kAnimTimeFrames: top->time = (add + mult * m[1]) * frame; break;
        case kAnimTimeSeconds: top->time = add + mult * m[2]; break;
        case kAnimTimeFractionToEnd: top->time = (add + mult * m[3]) * length; break;
        case kAnimTimeFramesToEnd: top->time = (add + mult * m[4]) * frame; break;
        case kAnimTimeSecondsToEnd: top->time = add + mult * m[5]; break;
        default: break;
        }
        return;
    }
    pushClip(target, kDefaultFadeRate);
    m_target = target;
}

void AnimLayer::update(bool chain, float dt) {
    if (m_state != kPlaying) return;
    // Remembered so that a switch made inside advance can be told apart below and counted as an
    // end.
    AnimClip* before = topClip();
    for (uint32_t i = 0; i < m_count;) {
        BlendEntry& e = m_entries[i];
        e.weight -= e.fadeRate * dt;
        // An entry at exactly 0 stays for one more update: at rate 4 and steps of 0.125 the
        // weights run 1, 0.5, 0, and the next step removes it. The index then stays put, as the
        // following entry has moved into its place.
        if (e.weight < 0.0f) {
            removeEntry(i);
            continue;
        }
        e.instance->advance(chain, dt);
        ++i;
    }
    // The target counts as reached once it is on top, even while older entries are still fading
    // below it.
    if (m_count && topClip() == m_target) {
        m_target = m_deferred = nullptr;
        return;
    }
    if (!m_deferred) return;
    const AnimClipInstance* top = getCurrentInstance();
    const AnimClip* clip = top ? top->clip : nullptr;
    const bool ended = !top || clip != before || !clip || !clip->hasData() ||
                       (clip->loop.type == AnimLoop::kPlayOnce && top->time >= clip->getLength());
    if (ended) transitionTo(m_deferred);
}

// Weights of 0.5, 0.5 and 1 give shares of 0.5, 0.25 and 0.25. A top entry of weight 1 takes all
// that is left, so the shares add up to 1.
void AnimLayer::computeEffectiveWeights() {
    float left = 1.0f;
    for (uint32_t i = 0; i < m_count; ++i) {
        BlendEntry& e = m_entries[i];
        e.effectiveWeight = left * e.weight;
        left *= 1.0f - e.weight;
    }
}

bool AnimLayer::sample(Brim::PoseStack& stack) {
    float weights[kMaxEntries];
    uint32_t pushed = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        // An entry that cannot sample pushes no pose, so the weights are packed to match the poses
        // actually on the stack.
        if (m_entries[i].instance->sample(stack)) weights[pushed++] = m_entries[i].effectiveWeight;
    }
    if (!pushed) return false;
    // A single pose is the result as it stands, whatever its weight.
    if (pushed >= 2) {
        // Depth 0 is the newest pose.
        float byDepth[kMaxEntries];
        for (uint32_t d = 0; d < pushed; ++d) byDepth[d] = weights[pushed - 1 - d];
        Brim::blendPoses(stack, pushed, Brim::kBlendNormalizeAll, byDepth);
    }
    return true;
}

} // namespace Kesto::BrimCpu
