/*
 * Polls a counter owned by the caller, which must outlive its registration; with none set, the
 * answer is false.
 */
#include "engine/core/process/QuitRequest.h"

namespace Kesto {

namespace {
std::atomic<const std::atomic<int>*> s_source{nullptr};
} // namespace

void setQuitRequestSource(const std::atomic<int>* counter) { s_source.store(counter); }

bool isQuitRequested() {
    const std::atomic<int>* counter = s_source.load();
    return counter && counter->load(std::memory_order_relaxed) > 0;
}

} // namespace Kesto
