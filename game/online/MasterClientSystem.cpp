/*
 * Runs deferred calls from a swapped-out list, so a target can defer again without disturbing the
 * loop.
 */
#include "game/online/MasterClientSystem.h"

bool MasterClientSystem::userDeactivate() {
    m_queue.clear();
    m_second.clear();
    return true;
}

void MasterClientSystem::runDeferredCalls() {
    m_second.swap(m_queue);
    m_queue.clear();
    for (const DeferredCall& call : m_second)
        if (call.target) call.target->onDeferredCall(call.argument);
    m_second.clear();
}
