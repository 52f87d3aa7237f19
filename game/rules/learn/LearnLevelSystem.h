#pragma once
// The tutorial's per-frame rules on the one tutorial level entity: the lesson timer, the lesson's
// glitch start with its heart beats, and the end of the lesson (lost when the player's character
// is gone, left alone as a ghost or out of time; won when the goal is reached).

#include "game/rules/learn/LearnLevelCpt.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}
class LearnRules;

class LearnLevelSystem : public GameSystem<LearnLevelSystem> {
public:
    // Play after which a lesson whose player's character never appeared is lost.
    static constexpr int64_t kPlayerMissingLimitMs = 5000;

    explicit LearnLevelSystem(Kesto::World* world) : GameSystem<LearnLevelSystem>(world, "LearnLevelSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // For every tutorial level entity: timer, glitch step, end check (dt in ms).
    void update(int64_t dt);
    void updateTimer(int64_t dt);
    void updateGlitch(LearnLevelCpt& level, int64_t dt);
    void checkLessonEnd(LearnLevelCpt& level, int64_t dt);

    // A glitch zone is active.
    static bool isHurryUp();

    Kesto::EntityFilter* getFilter() const { return m_levels; }

private:
    Kesto::EntityFilter* m_levels = nullptr;
};
