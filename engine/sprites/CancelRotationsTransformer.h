#pragma once
// CancelRotationsTransformer: removes the rotation the transformers before it gave the target.

#include "engine/sprites/Transformer.h"

namespace Kesto {

class CancelRotationsTransformer : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public TransformerExecuter<CancelRotationsTransformer> {
    public:
        using TransformerExecuter::TransformerExecuter;
        int32_t execute(int64_t dt) override;
    };

    bool enabled = true;
};

} // namespace Kesto
