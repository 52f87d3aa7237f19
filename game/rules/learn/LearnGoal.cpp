/*
 * Decides when each learning goal is met and supplies its texts and pictures. Progress is not
 * stored here: counting goals read the game statistics at each call, while the come-back and
 * survival goals look at the player's current entity. Texts are fetched by key from the player
 * services, and those that show a number pass through formatted.
 */
#include "game/rules/learn/LearnGoal.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/RulesQueries.h"
#include "game/world/GameStatistics.h"
#include "game/world/LifeCycleComponents.h"

#include <cstdio>

namespace {

std::string text(const char* key) { return PlayerServices::get().getText(key); }

// The text of the key with its "%d"-style argument filled.
std::string formatted(const char* key, const char* format, int32_t value) {
    // The fetched text is never used as a printf format; only the first occurrence of the marker
    // is replaced, so other percent signs are copied untouched. "Eat %d dots" with 20 gives "Eat
    // 20 dots". The marker must match exactly: a text with "%d" is returned unchanged when "%2d"
    // is sought.
    const std::string pattern = text(key);
    char number[32];
    std::snprintf(number, sizeof(number), format, value);
    const size_t at = pattern.find(format);
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + number + pattern.substr(at + std::char_traits<char>::length(format));
}

// The device's platform kind: a touch device.
constexpr int32_t kPlatformKind = 1;

// The player's character is a living title character and exactly one player is in the game.
bool isLoneLivingTitleCharacter() {
    // A missing player, one without GulperCpt and one with DeadCpt all fail before the players are
    // counted.
    const Kesto::Entity* player = findLowestPlayerGulper();
    if (!player || !player->getComponent<GulperCpt>() || player->getComponent<DeadCpt>()) return false;
    return GameModeServices::get().countPlayersInGame() == 1;
}

} // namespace

int32_t LearnReachPosGoal::getCurrentCount() const { return GameStatistics::get().positionsReached; }
// Reaching the target is enough: with nb at 3, two positions fail and three succeed.
bool LearnReachPosGoal::isAchieved() const { return GameStatistics::get().positionsReached >= nb; }
uint32_t LearnReachPosGoal::getIllustration() const {
    // The platform constant is 1, which has no case here, so the default touch picture is chosen.
    switch (kPlatformKind) {
    case 2: return Kesto::HashedName("Learn_popup_illustration_controls_appletv").value;
    case 3: return Kesto::HashedName("Learn_popup_illustration_controls_keyboard").value;
    default: return Kesto::HashedName("Learn_popup_illustration_controls_tactile").value;
    }
}
std::string LearnReachPosGoal::getDescription() const {
    switch (kPlatformKind) {
    // Unlike the picture, the description has its own case for kind 1, and that is the text
    // returned.
    case 1: return text("STR_LEARN_RIDE_DESC_IOS");
    case 2: return text("STR_LEARN_RIDE_DESC_APPLETV");
    case 3: return text("STR_LEARN_RIDE_DESC_MAC");
    default: return text("STR_LEARN_RIDE_DESC_TOUCH");
    }
}
std::string LearnReachPosGoal::getShortDescription() const { return text("STR_LEARN_RIDE_DESC_SHORT"); }

int32_t LearnGetXGulpdotsGoal::getCurrentCount() const { return GameStatistics::get().gulpDotsEaten; }
bool LearnGetXGulpdotsGoal::isAchieved() const { return GameStatistics::get().gulpDotsEaten >= nb; }
std::string LearnGetXGulpdotsGoal::getDescription() const { return formatted("STR_LEARN_SPEED_DESC", "%d", nb); }
std::string LearnGetXGulpdotsGoal::getShortDescription() const {
    // Shows what is left, not what is done: a target of 20 with 13 eaten gives 7, padded to two
    // characters by "%2d".
    return formatted("STR_LEARN_SPEED_DESC_SHORT", "%2d", nb - getCurrentCount());
}

int32_t LearnEatGhostGoal::getCurrentCount() const { return GameStatistics::get().ghostsEaten; }
// One ghost is enough; nb plays no part.
bool LearnEatGhostGoal::isAchieved() const { return GameStatistics::get().ghostsEaten > 0; }
uint32_t LearnEatGhostGoal::getIllustration() const { return Kesto::HashedName("Learn_popup_illustration_power_pellet").value; }
std::string LearnEatGhostGoal::getDescription() const { return text("STR_LEARN_POWER_DESC"); }
std::string LearnEatGhostGoal::getShortDescription() const { return text("STR_LEARN_POWER_DESC_SHORT"); }

// Having GulperCpt is the whole test: DeadCpt is not looked at, unlike in the survival goal.
bool LearnComeBackAsGulperGoal::isAchieved() const {
    const Kesto::Entity* player = findLowestPlayerGulper();
    return player && player->getComponent<GulperCpt>();
}
std::string LearnComeBackAsGulperGoal::getDescription() const { return text("STR_LEARN_COMEBACK_DESC"); }
std::string LearnComeBackAsGulperGoal::getShortDescription() const { return text("STR_LEARN_COMEBACK_DESC_SHORT"); }

// Judged afresh at each call, so the answer can turn false again if the player dies or the player
// count changes.
bool LearnSurviveGlitchGoal::isAchieved() const { return isLoneLivingTitleCharacter(); }
std::string LearnSurviveGlitchGoal::getDescription() const { return text("STR_LEARN_HURRY_DESC"); }
std::string LearnSurviveGlitchGoal::getShortDescription() const { return text("STR_LEARN_HURRY_DESC_SHORT"); }

std::string LearnWinnerGoal::getDescription() const { return text("STR_LEARN_PREVAIL_DESC"); }
std::string LearnWinnerGoal::getShortDescription() const { return text("STR_LEARN_PREVAIL_DESC_SHORT"); }
