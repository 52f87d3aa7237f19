#pragma once
// Calls deferred to the end of the frame: each a target and an argument, run once in queue order
// by the game world's frame, then forgotten.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

class MasterClientSystem : public GameSystem<MasterClientSystem> {
public:
    // The object a deferred call reaches.
    class Target {
    public:
        virtual ~Target() = default;
        virtual void onDeferredCall(int64_t argument) = 0;
    };
    struct DeferredCall {
        Target* target = nullptr;
        int64_t argument = 0;
    };

    explicit MasterClientSystem(Kesto::World* world) : GameSystem<MasterClientSystem>(world, "MasterClientSystem") {}

    bool userDeactivate() override;

    // Queues a call (the target is not owned and must outlive the next run).
    void defer(Target* target, int64_t argument) { m_queue.push_back({target, argument}); }
    // Runs every queued call in queue order, then empties the queue; calls queued meanwhile wait
    // for the next run.
    void runDeferredCalls();
    size_t pendingCalls() const { return m_queue.size(); }

private:
    std::vector<DeferredCall> m_queue;
    std::vector<DeferredCall> m_second;
};
