/*
 * Hands the lower layers their match answers, event type registration and engine maker;
 * initialising the constant at the end is what runs setRootAnswers during static initialisation.
 */
#include "game/root/RootAnswers.h"

#include "game/meta/MetaEngine.h"
#include "game/root/GameEngine.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/EventDescriptor.h"
#include "game/world/MatchServices.h"

namespace {
std::unique_ptr<MetaEngine> makeGameEngine() { return std::make_unique<GameEngine>(); }

int setRootAnswers() {
    MatchServices::setRootAnswers(&rootMatchAnswers());
    EventDescriptor::setRegistration(&registerEventTypes);
    MetaEngine::setMaker(&makeGameEngine);
    return 1;
}
} // namespace

extern "C" const int gulper_root_answers = setRootAnswers();
