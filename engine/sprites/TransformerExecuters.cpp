/*
 * Turns a parent's transformer list into executers for one target, then passes start and execute
 * on to them in list order. Before build has run, both loops have nothing to visit.
 */
#include "engine/sprites/TransformerExecuters.h"

#include "engine/sprites/TransformerParent.h"

namespace Kesto {

void TransformerExecuters::build(const TransformerParent& parent, TransformerTarget* target) {
    m_executers.clear();
    const int32_t count = parent.getTransformerCount();
    m_executers.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        const Transformer* transformer = parent.getTransformer(i);
        // Empty entries leave no gap, so the indices can differ: with entry 0 empty, transformer 1
        // makes executer 0.
        if (!transformer) continue;
        if (std::unique_ptr<GameElement> executer = transformer->createExecuter(target))
            m_executers.push_back(std::move(executer));
    }
}

void TransformerExecuters::start() {
    for (const auto& executer : m_executers) executer->start();
}

void TransformerExecuters::execute(int64_t dt) {
    for (const auto& executer : m_executers) executer->execute(dt);
}

} // namespace Kesto
