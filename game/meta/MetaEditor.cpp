/*
 * Makes the editor through an installed factory, with a default to fall back on whose openLevel
 * only moves the shared progress counter on.
 */
#include "game/meta/MetaEditor.h"

#include <algorithm>
#include <cmath>

namespace {
// Installed once at start-up, before any meta state exists.
MetaEditor::Factory s_factory = nullptr;
} // namespace

std::unique_ptr<MetaEditor> MetaEditor::create() {
    if (s_factory) {
        // A factory that returns null also falls through to the default, so create never gives
        // null.
        if (std::unique_ptr<MetaEditor> editor = s_factory()) return editor;
    }
    return std::make_unique<MetaEditor>();
}

void MetaEditor::setFactory(Factory factory) { s_factory = factory; }

bool MetaEditor::openLevel(const std::string& path, std::atomic<uint32_t>* progress, float weight) {
    (void)path;
    finishProgress(progress, progress ? progress->load(std::memory_order_relaxed) : 0, weight);
    return false;
}

void MetaEditor::finishProgress(std::atomic<uint32_t>* progress, uint32_t start, float weight) {
    if (!progress) return;
    const double share = std::max(0.0, std::round(1000.0 * static_cast<double>(weight)));
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(start) + static_cast<uint64_t>(share), UINT32_MAX);
    const uint32_t target = static_cast<uint32_t>(end);
    uint32_t current = progress->load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop also ends once another thread has reached
    // target: start 200 and weight 0.5 give 700, and a stored 800 stays.
    while (current < target && !progress->compare_exchange_weak(current, target, std::memory_order_release)) {
    }
}
