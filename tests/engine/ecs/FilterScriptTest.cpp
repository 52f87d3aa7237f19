// One script of creates, destroys, copies, component and tag changes, offers, locks and unlocks,
// run on a world with several filters and, side by side, on a plain model of the filter rules
// (sorted sets, every notice visiting every filter): the callbacks, their order, the members and
// the just lists must agree at every step, and the component columns must match the members.
#include "EcsTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace EcsTest;

namespace {

// Sorts by record index and not by pointer, so that the model's sets run in the same order as the
// filter's lists and can be compared with them element by element.
struct ByIndex {
    bool operator()(const Entity* a, const Entity* b) const { return a->getIndex() < b->getIndex(); }
};
using Set = std::set<Entity*, ByIndex>;
using Infos = EntityFilter::CallbackInfos;

// The filter rules, written plainly.
struct ModelFilter {
    std::string name;
    std::vector<uint32_t> required, excluded;
    uint64_t requiredTags = 0, excludedTags = 0;
    uint32_t tracking = 0;
    bool locked = false;
    Set members, justAdded, justRemoved, pendingAdditions, pendingRemovals, pendingRechecks;
    std::vector<std::string>* log = nullptr;

    // Mask 5 is flags 1 and 4, and mask 10 below is flags 2 and 8; either flag of a pair is
    // enough. Filter A's 3 therefore keeps both lists, E's 4 only the added one, and C's 0
    // neither.
    bool tracksAdded() const { return (tracking & 5) != 0; }
    bool tracksRemoved() const { return (tracking & 10) != 0; }
    // One line of the log, in the same format as noteReal: filter A taking in the entity of index
    // 7 because tag 5 changed gives "A+7:1:5". The two formats must change together.
    void note(char sign, Entity* e, int32_t kind, int64_t value) {
        log->push_back(name + sign + std::to_string(e->getIndex()) + ":" + std::to_string(kind) + ":" +
                       std::to_string(value));
    }
    bool matches(const Entity* e) const {
        if (requiredTags & ~e->getTags()) return false;
        if (excludedTags & e->getTags()) return false;
        for (uint32_t t : required) {
            if (!e->getComponent(t)) return false;
        }
        for (uint32_t t : excluded) {
            if (e->getComponent(t)) return false;
        }
        return true;
    }
    bool concerns(uint32_t t) const {
        // kNoComponentType stands for the whole entity, as copy uses it, so it concerns every
        // filter.
        return t == kNoComponentType || std::count(required.begin(), required.end(), t) ||
               std::count(excluded.begin(), excluded.end(), t);
    }
    void enter(Entity* e, int32_t kind, int64_t value) {
        if (!members.insert(e).second) return;
        // The erase must come first: an entity that left and came back since the lists were last
        // cleared is struck from justRemoved and not entered in justAdded, so the two cancel out.
        // Where removals aren't tracked there is nothing to strike, and a returning entity counts
        // as added.
        if (!justRemoved.erase(e) && tracksAdded()) justAdded.insert(e);
        note('+', e, kind, value);
    }
    void leave(Entity* e, int32_t kind, int64_t value) {
        if (!members.erase(e)) return;
        if (!justAdded.erase(e) && tracksRemoved()) justRemoved.insert(e);
        note('-', e, kind, value);
    }
    void deferAddition(Entity* e) { pendingAdditions.insert(e); }
    void deferRemoval(Entity* e) {
        // A removal cancels a waiting addition, but an addition leaves a waiting removal in place.
        // An entity in both sets leaves and then enters at unlock, as it must when a destroyed
        // entity's record is reused under the lock.
        pendingAdditions.erase(e);
        pendingRemovals.insert(e);
    }
    void recheck(Entity* e, int32_t kind, int64_t value) {
        // Component changes are judged now, even under a lock, and only the result waits. Tag
        // changes under a lock are judged at unlock instead.
        const bool pass = matches(e);
        if (locked) {
            if (pass) deferAddition(e);
            else deferRemoval(e);
        } else if (pass) {
            enter(e, kind, value);
        } else {
            leave(e, kind, value);
        }
    }
    void offer(Entity* e) {
        if (!matches(e)) return;
        if (locked) return deferAddition(e);
        if (!members.insert(e).second) return;
        // Unlike enter, an offer puts the entity in justAdded even if it had just left, and takes
        // it out of justRemoved.
        if (tracksAdded()) justAdded.insert(e);
        if (tracksRemoved()) justRemoved.erase(e);
        for (const auto& pair : e->getComponents()) note('+', e, 0, pair.first);
    }
    void componentChanged(Entity* e, uint32_t t) {
        if (concerns(t)) recheck(e, 0, t);
    }
    void created(Entity* e) {
        // Exclusions aren't tested, as a new entity has nothing to exclude; for a copy, the
        // re-test that follows takes it out again. Of the five filters in Script only B gets past
        // this line.
        if (!required.empty() || requiredTags != 0) return;
        if (locked) return deferAddition(e);
        enter(e, 2, -1);
    }
    void destroyed(Entity* e) {
        // These sets drop the entity at once, even under a lock, but a locked filter keeps it as a
        // member until unlock so that the walked list doesn't change. The exit isn't recorded in
        // justRemoved.
        justAdded.erase(e);
        justRemoved.erase(e);
        pendingRechecks.erase(e);
        if (locked) return deferRemoval(e);
        pendingAdditions.erase(e);
        if (members.erase(e)) note('-', e, 2, -1);
    }
    void tagChanged(Entity* e, uint32_t tag) {
        if (!(((requiredTags | excludedTags) >> tag) & 1u)) return;
        if (locked) {
            pendingRechecks.insert(e);
            return;
        }
        recheck(e, 1, tag);
    }
    void unlock() {
        if (!locked) return;
        locked = false;
        // Removals, additions and re-checks run in this order, and the order shows in the log. In
        // filter A, an entity that gains its last required component and then tag 6 under the lock
        // first enters as a waiting addition and then leaves at its re-check. None of the three
        // passes touches the just sets.
        for (Entity* e : pendingRemovals) {
            if (members.erase(e)) note('-', e, 3, -1);
        }
        for (Entity* e : pendingAdditions) {
            if (!e->isDangling() && members.insert(e).second) note('+', e, 3, -1);
        }
        for (Entity* e : pendingRechecks) {
            if (e->isDangling()) continue;
            if (matches(e)) {
                if (members.insert(e).second) note('+', e, 3, -1);
            } else if (members.erase(e)) {
                note('-', e, 3, -1);
            }
        }
        pendingRemovals.clear();
        pendingAdditions.clear();
        pendingRechecks.clear();
    }
};

std::vector<Entity*> listOf(const Set& set) { return std::vector<Entity*>(set.begin(), set.end()); }

class Script {
public:
    Script() {
        const uint32_t P = Component<PosCpt>::GetTypeId(), V = Component<VelCpt>::GetTypeId(),
                       M = Component<MarkCpt>::GetTypeId();
        // The indexes passed to lock and unlock follow this order, A being 0. B alone has no
        // requirement; E excludes what C requires, so giving PosCpt to a holder of VelCpt moves it
        // from E to C.
        add("A", 3, {P}, {M}, 1u << 5, 1u << 6);
        add("B", 1, {}, {M}, 0, 1u << 6);
        add("C", 0, {P, V}, {}, 0, 0);
        add("D", 2, {}, {}, 1u << 9, 0);
        add("E", 4, {V}, {P}, 0, 0);
        m_types = {P, V, M};
    }

    void add(const char* name, uint32_t tracking, std::vector<uint32_t> required, std::vector<uint32_t> excluded,
             uint64_t requiredTags, uint64_t excludedTags) {
        EntityFilter* f = world.getFilterMgr().createFilter(name, tracking);
        ModelFilter m;
        m.name = name;
        m.tracking = tracking;
        for (uint32_t t : required) f->addRequiredComponent(t);
        for (uint32_t t : excluded) f->addExcludedComponent(t);
        for (uint32_t b = 0; b < 64; ++b) {
            if ((requiredTags >> b) & 1u) f->addRequiredTag(b);
            if ((excludedTags >> b) & 1u) f->addExcludedTag(b);
        }
        std::sort(required.begin(), required.end());
        m.required = required;
        m.excluded = excluded;
        m.requiredTags = requiredTags;
        m.excludedTags = excludedTags;
        // The model logs through a pointer and the callbacks capture this, so a Script must stay
        // where it was built; after a copy or move both would still write to the old object.
        m.log = &m_expected;
        const std::string label = name;
        f->onAdded = [this, label](Entity* e, const Infos& i) { noteReal(label, '+', e, i); };
        f->onRemoved = [this, label](Entity* e, const Infos& i) { noteReal(label, '-', e, i); };
        m_filters.push_back(f);
        m_models.push_back(m);
    }

    void noteReal(const std::string& name, char sign, Entity* e, const Infos& i) {
        m_actual.push_back(name + sign + std::to_string(e->getIndex()) + ":" + std::to_string(i.kind) + ":" +
                           std::to_string(i.value));
    }

    template <class F>
    void forModels(F&& f) {
        for (ModelFilter& m : m_models) f(m);
    }

    Entity* create() {
        Entity* e = world.createEntity();
        forModels([e](ModelFilter& m) { m.created(e); });
        m_live.push_back(e);
        return e;
    }
    void destroy(size_t which) {
        Entity* e = m_live[which];
        forModels([e](ModelFilter& m) { m.destroyed(e); });
        world.destroyEntity(e);
        m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(which));
    }
    void copy(size_t which) {
        Entity* e = world.getEntityMgr().createEntityFrom(*m_live[which], false, true);
        // Every filter hears of the creation first, then every filter re-tests the whole entity.
        forModels([e](ModelFilter& m) { m.created(e); });
        // A copy that carries MarkCpt therefore enters an unlocked B with kind 2 and leaves it at
        // once with kind 0.
        forModels([e](ModelFilter& m) { m.componentChanged(e, kNoComponentType); });
        m_live.push_back(e);
    }
    void addComponent(Entity* e, uint32_t t) {
        // Read before the call: adding a type the entity already has must give no notice, so the
        // model is told only of a real change.
        const bool had = e->getComponent(t) != nullptr;
        e->addComponent(t, nullptr, true);
        if (!had) forModels([e, t](ModelFilter& m) { m.componentChanged(e, t); });
    }
    void removeComponent(Entity* e, uint32_t t) {
        const bool had = e->getComponent(t) != nullptr;
        e->removeComponent(t, true);
        if (had) forModels([e, t](ModelFilter& m) { m.componentChanged(e, t); });
    }
    void setTag(Entity* e, uint32_t tag, bool on) {
        if (on) e->addTag(tag, true);
        else e->removeTag(tag, true);
        forModels([e, tag](ModelFilter& m) { m.tagChanged(e, tag); });
    }
    void offer(Entity* e) {
        world.getFilterMgr().announceEntity(e);
        forModels([e](ModelFilter& m) { m.offer(e); });
    }
    void lock(size_t f) {
        // Locks aren't counted: one unlock opens the filter however often it was locked, and
        // unlocking an open one does nothing. The random script does both.
        m_filters[f]->lock();
        m_models[f].locked = true;
    }
    void unlock(size_t f) {
        m_filters[f]->unlock();
        m_models[f].unlock();
    }
    void clearJustLists(size_t f) {
        m_filters[f]->getJustAdded().clear();
        m_filters[f]->getJustRemoved().clear();
        m_models[f].justAdded.clear();
        m_models[f].justRemoved.clear();
    }

    // Everything the filters show agrees with the model.
    void check(const std::string& step) {
        SCOPED_TRACE(step);
        // The logs hold the whole history since construction, so one wrong or misplaced notice
        // fails every later check too. An ASSERT leaves only this function; a caller that loops
        // must look for the fatal failure itself.
        ASSERT_EQ(m_actual, m_expected);
        for (size_t i = 0; i < m_filters.size(); ++i) {
            EntityFilter* f = m_filters[i];
            const ModelFilter& m = m_models[i];
            SCOPED_TRACE(m.name);
            ASSERT_EQ(f->getEntities(), listOf(m.members));
            ASSERT_EQ(f->size(), m.members.size());
            ASSERT_EQ(f->getJustAdded().items(), listOf(m.justAdded));
            ASSERT_EQ(f->getJustRemoved().items(), listOf(m.justRemoved));
            for (Entity* e : m_live) ASSERT_EQ(f->contains(e), m.members.count(e) == 1);
            for (uint32_t t : m.required) {
                const std::vector<ComponentBase*>& column = f->getColumn(t);
                ASSERT_EQ(column.size(), f->getEntities().size());
                for (size_t k = 0; k < column.size(); ++k) {
                    // An entity destroyed during a walk reads null (its record is not to be read).
                    Entity* e = f->getEntities()[k];
                    ASSERT_EQ(column[k], e->isDangling() ? nullptr : e->getComponent(t));
                }
            }
        }
    }

    TestWorld world;
    std::vector<EntityFilter*> m_filters;
    std::vector<ModelFilter> m_models;
    std::vector<Entity*> m_live;
    std::vector<uint32_t> m_types;
    std::vector<std::string> m_actual, m_expected;
};

TEST(FilterScriptTest, HandWrittenWalks) {
    Script s;
    const uint32_t P = Component<PosCpt>::GetTypeId(), V = Component<VelCpt>::GetTypeId();
    for (int i = 0; i < 4; ++i) {
        Entity* e = s.create();
        s.setTag(e, 5, true);
        s.setTag(e, 9, true);
        s.addComponent(e, P);
        s.addComponent(e, V);
    }
    s.check("set up");
    // A walk of C that destroys an entity and creates another (the same record), then re-adds a
    // component it removed; another walk of A that offers, tags and copies.
    s.lock(2);
    s.destroy(1);
    Entity* fresh = s.create();
    s.addComponent(fresh, P);
    s.addComponent(fresh, V);
    // C sees a failed test and then a passed one, so this entity waits in both sets, and at unlock
    // it leaves and enters again.
    s.removeComponent(s.m_live[0], V);
    s.addComponent(s.m_live[0], V);
    s.check("during C's walk");
    s.unlock(2);
    s.check("after C's walk");
    s.lock(0);
    s.lock(3);
    // m_live[2] is now the fourth entity made. Tag 6 puts it out of B at once and out of A at
    // unlock; losing tag 9 puts it out of D at unlock.
    s.setTag(s.m_live[2], 6, true);
    s.setTag(s.m_live[2], 9, false);
    s.copy(0);
    s.offer(s.m_live[1]);
    s.destroy(0);
    s.check("during A's walk");
    s.unlock(0);
    s.unlock(3);
    s.check("after A's walk");
}

TEST(FilterScriptTest, SeededRandomScriptInsideAndOutsideLocks) {
    // Checked often, and checked rarely: between two reads the sets gather many out-of-order
    // entries and leavers, and compact themselves while nobody reads them.
    struct Run {
        uint32_t seed;
        int steps;
        int checkEvery;
    };
    for (const Run& run : {Run{1, 3000, 7}, Run{2, 3000, 7}, Run{3, 3000, 7}, Run{4, 8000, 997}, Run{5, 8000, 1999}}) {
        const uint32_t seed = run.seed;
        SCOPED_TRACE(seed);
        Script s;
        // mt19937 gives the same numbers for a seed everywhere, but where a call below takes
        // several picks as arguments, C++ leaves their order open, so a seed may give another
        // script under another compiler.
        std::mt19937 random(seed);
        auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
        for (int step = 0; step < run.steps; ++step) {
            const size_t op = pick(100);
            // The empty test comes first because pick(0) would divide by zero. Per hundred steps
            // about 18 entities come and 10 go, so 3000 steps leave some 240 alive.
            if (s.m_live.empty() || op < 15) {
                s.create();
            } else if (op < 25) {
                s.destroy(pick(s.m_live.size()));
            } else if (op < 28) {
                s.copy(pick(s.m_live.size()));
            } else if (op < 48) {
                s.addComponent(s.m_live[pick(s.m_live.size())], s.m_types[pick(3)]);
            } else if (op < 60) {
                s.removeComponent(s.m_live[pick(s.m_live.size())], s.m_types[pick(3)]);
            } else if (op < 78) {
                static const uint32_t kTags[] = {5, 6, 9, 12};
                s.setTag(s.m_live[pick(s.m_live.size())], kTags[pick(4)], pick(2) == 0);
            } else if (op < 82) {
                s.offer(s.m_live[pick(s.m_live.size())]);
            } else if (op < 90) {
                s.lock(pick(s.m_filters.size()));
            } else if (op < 97) {
                s.unlock(pick(s.m_filters.size()));
            } else {
                s.clearJustLists(pick(s.m_filters.size()));
            }
            if (step % run.checkEvery == 0) s.check("step " + std::to_string(step));
            if (testing::Test::HasFatalFailure()) return;
        }
        // Filters still locked here hold deferred changes; unlocking them all lets the last check
        // cover those as well.
        for (size_t f = 0; f < s.m_filters.size(); ++f) s.unlock(f);
        s.check("end");
    }
}

} // namespace
