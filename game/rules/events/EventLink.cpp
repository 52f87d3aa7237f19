/*
 * Finds the event link in use, the running game's before the process's.
 */
#include "game/rules/events/EventLink.h"

#include "game/world/GameServices.h"

EventLink* EventLink::s_process = nullptr;

EventLink::~EventLink() {
    // Another link may have taken this place, so only its own pointer is cleared.
    if (s_process == this) s_process = nullptr;
}

EventLink* EventLink::running() {
    EventLink* game = GameServices::current().getEventLink();
    return game ? game : s_process;
}
