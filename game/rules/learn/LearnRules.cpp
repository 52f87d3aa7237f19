/*
 * Keeps the table of five lessons and answers the game mode's questions about the current one. The
 * current lesson is looked up from the player slots' level index on each call, whereas the goal
 * and the timer are taken once, in onLevelLoad, which therefore has to run before a lesson is
 * played. An index outside the table yields a null lesson, and the methods here turn that into no
 * goal, no timer, no level path and switched-off rules.
 */
#include "game/rules/learn/LearnRules.h"
#include "game/world/GameServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityGDPreloader.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/GameStatistics.h"
#include "game/rules/learn/LearnLevelCpt.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/CubeSkinSetting.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"

#include <filesystem>

using Kesto::HashedName;
using Kesto::printText;

namespace {

constexpr const char* kLearnFolder = "Levels/GameModes/Learn/";

// Takes over the goal, so the lesson becomes its sole owner. The two numbers at the end are
// seconds: first the glitch start, then the time limit.
LearnLesson makeLesson(const char* file, const char* title, std::unique_ptr<LearnGoal> goal, bool refill, bool powerUps,
                       int32_t glitch, int32_t limit) {
    LearnLesson lesson;
    lesson.levelFile = file;
    lesson.titleKey = title;
    lesson.goal = std::move(goal);
    lesson.dotRefillEnabled = refill;
    lesson.powerUpsEnabled = powerUps;
    lesson.glitchStartTime = glitch;
    lesson.timeLimit = limit;
    return lesson;
}

} // namespace

// Adding 999 makes a started second count whole: 1 gives 1, 1000 gives 1 and 1001 gives 2.
// Division truncates toward zero, so 0 and the -1 of an untimed lesson both give 0.
int32_t getSecondsLeft(int64_t msLeft) { return static_cast<int32_t>((msLeft + 999) / 1000); }

LearnRules::LearnRules() {
    // The order of the table is the order of the lesson indices, and isLastStage relies on the
    // last entry being the final lesson.
    m_lessons[0] = makeLesson("Controls.lvl", "STR_LEARN_RIDE_TITLE", std::make_unique<LearnReachPosGoal>(1), false, false, -1, 20);
    m_lessons[1] =
        makeLesson("GulpDots.lvl", "STR_LEARN_SPEED_TITLE", std::make_unique<LearnGetXGulpdotsGoal>(100), false, false, -1, 40);
    // The one lesson with dot refill and power-ups switched on.
    m_lessons[2] = makeLesson("Energizer.lvl", "STR_LEARN_POWER_TITLE", std::make_unique<LearnEatGhostGoal>(), true, true, -1, 60);
    m_lessons[3] =
        makeLesson("EatOrEaten.lvl", "STR_LEARN_COMEBACK_TITLE", std::make_unique<LearnComeBackAsGulperGoal>(), false, false, -1, 60);
    // The glitch comes after 1 second and there is no time limit, so this lesson cannot be lost by
    // running out of time.
    m_lessons[4] =
        makeLesson("Glitchwave.lvl", "STR_LEARN_HURRY_TITLE", std::make_unique<LearnSurviveGlitchGoal>(), false, false, 1, -1);
}

LearnRules& LearnRules::instance() { return GameServices::current().record<LearnRules>(); }

int32_t LearnRules::getCurrentLessonIndex() { return PlayerSlots::get().levelIndex; }

const LearnLesson* LearnRules::getLesson(int32_t index) const {
    return index >= 0 && index < kLessonCount ? &m_lessons[index] : nullptr;
}

void LearnRules::reset() {
    GameModeServices& services = GameModeServices::get();
    // Set on reset, so it records that the tutorial was begun, whether or not a lesson is ever
    // passed.
    services.progression().m_hasTriedOutTutorial = true;
    services.saveProgressionData();
}

void LearnRules::setLessonTimerState(int32_t state) {
    m_timerState = state;
    // Sent on every call, even when the state stays the same, so setting the state at a level load
    // also ends a warning left over from the previous try.
    GameModeServices::get().setLessonTimerWarning(state == kTimerWarning);
}

void LearnRules::onLevelLoad(RulesEngine& engine, int32_t restart) {
    (void)engine;
    // A fresh load gives 0, the first restart 1 and the second 2.
    m_attempts = restart ? m_attempts + 1 : 0;
    // The goals read these statistics, so counts kept from an earlier try could fulfil the new one
    // at once.
    GameStatistics::get().clear();
    const LearnLesson* lesson = getCurrentLesson();
    if (!lesson) {
        printText("[game] error: lesson %d is not one of the %d lessons; it has no goal and no timer\n", getCurrentLessonIndex(),
                  kLessonCount);
        // Dropped so that the goal of the lesson loaded before cannot be won in a level that has
        // none.
        m_goal = nullptr;
        setLessonTimerState(kTimerNone);
        setMsLeft(-1);
        return;
    }
    // A borrowed pointer: the goal stays owned by m_lessons, which is filled in the constructor,
    // so replacing a lesson's goal later would leave this one dangling.
    m_goal = lesson->goal.get();
    // A limit of 20 becomes 20000 ms. A limit of 0 or less leaves the timer off with -1 as the
    // time left.
    if (lesson->timeLimit >= 1) {
        setLessonTimerState(kTimerRunning);
        setMsLeft(static_cast<int64_t>(lesson->timeLimit) * 1000);
    } else {
        setLessonTimerState(kTimerNone);
        setMsLeft(-1);
    }
}

void LearnRules::createLevelEntity(RulesEngine& engine, bool notify) {
    // The walls are built first, and they stand even when no entity can be made below.
    GameViewServices::get().buildMazeWalls(notify);
    Kesto::Entity* level = engine.getActorFactory().createEntity(false, notify);
    if (!level) return;
    // LearnLevelSystem finds its level by this component; without it neither the timer nor the end
    // check would run.
    level->addComponent<LearnLevelCpt>(nullptr, notify);
    level->addTag(kTagActive, notify);
}

// The same name is in the list of preloadActors; a change here needs the same change there for the
// actor to stay preloaded.
uint32_t LearnRules::getPowerUpActor() { return HashedName("battle_powerup_energizer").value; }

bool LearnRules::isHurryUp() { return GameModeServices::get().isGlitchActive(); }

std::string LearnRules::getLevelPath(int32_t players, int32_t lessonIndex) {
    (void)players;
    const LearnLesson* lesson = getLesson(lessonIndex);
    if (!lesson) {
        printText("[game] error: lesson %d is not one of the %d lessons; no level path\n", lessonIndex, kLessonCount);
        return std::string();
    }
    // Lesson 0 gives "Levels/GameModes/Learn/Controls.lvl".
    return std::string(kLearnFolder) + lesson->levelFile;
}

std::string LearnRules::findLessonLevel(const std::string& resourceRoot, int32_t lessonIndex) {
    // The player count does not affect the path, hence 0. A bad index has already been logged
    // there, so the empty path is passed on silently.
    const std::string path = getLevelPath(0, lessonIndex);
    if (path.empty()) return path;
    std::string full = resourceRoot;
    // An empty root gets no slash, which keeps the path relative instead of pointing at the file
    // system's root.
    if (!full.empty() && full.back() != '/') full += '/';
    full += path;
    std::error_code error;
    // With the error code this overload does not throw; a failed query counts as missing, and so
    // does a folder of that name.
    if (!std::filesystem::is_regular_file(full, error)) {
        printText("[game] error: the level of lesson %d (%s) is missing\n", lessonIndex, full.c_str());
        return std::string();
    }
    return full;
}

void LearnRules::preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) {
    auto* preloader = static_cast<Kesto::EntityGDPreloader*>(preloadSet);
    const int32_t entry = progress ? progress->load() : 0;
    if (preloader) {
        for (const char* name :
             {"charparticles1", "charparticles2", "charparticles3", "charparticles4", "learngulper1", "learngulpbot2", "learngulpbot3",
              "learngulpbot4", "learnreddo", "learnbot2ghost", "learnbot3ghost", "learnbot4ghost", "learnplayer1ghost",
              "learnplayercomeback1ghost", "battle_powerup_energizer", "battle_wormhole_nwe", "battle_wormhole_s",
              "teleporterjellyground", "GulpDot", "pos_to_reach", "bg_jelly", "CubeJelly", "cubejelly_large", "timer",
              "fx_powerup_in_behind", "fx_powerup_in_ground", "fx_powerup_in_front", "fx_gulper_dead", "fx_gulpdot_out", "fx_scared",
              "fx_gulpdot_in", "fx_energized_in_behind", "fx_energized_in_ground", "fx_energized_loop_ground", "fx_energized_halo",
              "fx_energized_out", "Energizer"}) {
            preloader->add(HashedName(name).value);
        }
    }
    // Progress is counted in thousandths: a weight of 0.25 adds 250 to the value read on entry. It
    // advances even without a preloader, so a caller waiting for the total is not held up.
    if (progress) progress->store(entry + static_cast<int32_t>(weight * 1000.0f));
}

float LearnRules::getMaxDotSpeedFactor() { return getLearnConfig().maxGulpdotSpeedFactor; }

int32_t LearnRules::getMaxDots() { return getLearnConfig().maxGulpDotsForMaxSpeedFactor; }

bool LearnRules::arePowerUpsEnabled() {
    const LearnLesson* lesson = getCurrentLesson();
    // Without a valid lesson the switch reads as off; areDotsRespawning works the same way.
    return lesson && lesson->powerUpsEnabled;
}

bool LearnRules::areDotsRespawning() {
    const LearnLesson* lesson = getCurrentLesson();
    return lesson && lesson->dotRefillEnabled;
}

void LearnRules::saveLessonPassed() { GameModeServices::get().progression().m_hasCompletedTutorial = true; }

void LearnRules::pickSkinVariant() { currentCubeSkinSetting() = CubeSkinSetting{0, 0}; }
