#pragma once
// IncrementalRotator: turns its target frame by frame at the rotation speed the target keeps,
// bringing that speed towards its own at a bounded acceleration.

#include "engine/sprites/Transformer.h"

namespace Kesto {

class IncrementalRotator : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public TransformerExecuter<IncrementalRotator> {
    public:
        using TransformerExecuter::TransformerExecuter;
        int32_t execute(int64_t dt) override;
    };

    float speed = 0.0f;        // degrees per millisecond
    float acceleration = 0.0f; // degrees per millisecond per second
};

} // namespace Kesto
