#include "game/root/RootAnswers.h"

#include "game/rules/events/EventTypes.h"
#include "game/world/EventDescriptor.h"
#include "game/world/MatchServices.h"

namespace {
int setRootAnswers() {
    MatchServices::setRootAnswers(&rootMatchAnswers());
    EventDescriptor::setRegistration(&registerEventTypes);
    return 1;
}
} // namespace

extern "C" const int gulper_root_answers = setRootAnswers();
