#pragma once
// The executers of one target, in the order of its parent's transformer list: built once when
// the target is built, started when it starts and executed every frame. Running them allocates
// nothing.

#include "engine/sprites/Transformer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class TransformerParent;

class TransformerExecuters {
public:
    // One executer per transformer of the parent, in list order, bound to the target; an empty
    // entry makes none. Executers built before are destroyed.
    void build(const TransformerParent& parent, TransformerTarget* target);
    // Starts every executer in order (new random draws).
    void start();
    // Executes every executer in order with the frame time.
    void execute(int64_t dt);
    void clear() { m_executers.clear(); }

    int32_t getCount() const { return static_cast<int32_t>(m_executers.size()); }
    GameElement* getExecuter(int32_t index) const { return m_executers[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<GameElement>> m_executers;
};

} // namespace Kesto
