// The answers the composition root sets before main runs: a program that does not link them stops at
// the first use with a message naming what is missing, instead of calling through a null pointer.

#include "game/meta/MetaEngine.h"
#include "game/root/RootAnswers.h"
#include "game/world/EventDescriptor.h"
#include "game/world/MatchServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

struct UnsetAnswer {
    const char* name;
    std::function<void()> unsetAndUse;
    const char* message;
};

TEST(RootAnswersDeathTest, EachUnsetAnswerStopsWithItsMessage) {
    ASSERT_NE(gulper_root_answers, 0);
    const UnsetAnswer cases[] = {
        {"match services",
         [] {
             MatchServices::setRootAnswers(nullptr);
             MatchServices defaults;
             defaults.areGhostsAllowed();
         },
         "the match services' default answers were never set"},
        {"event registration",
         [] {
             EventDescriptor::setRegistration(nullptr);
             EventDescriptor::ensureRegistered();
         },
         "the game's event types have no registration"},
        {"engine maker",
         [] {
             MetaEngine::setMaker(nullptr);
             MetaEngine::make();
         },
         "the game engine's maker is not set"},
    };
    for (const UnsetAnswer& answer : cases) {
        SCOPED_TRACE(answer.name);
        // The assertion prints to standard output; the death test reads standard error.
        EXPECT_DEATH((dup2(2, 1), answer.unsetAndUse()), answer.message);
    }
}

} // namespace
