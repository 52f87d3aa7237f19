#pragma once
// Translator: moves its target by a fixed offset, in units and in parts of the screen, with a
// random spread drawn once per start.

#include "engine/sprites/Transformer.h"

namespace Kesto {

class Translator : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public TransformerExecuter<Translator> {
    public:
        using TransformerExecuter::TransformerExecuter;
        // Draws the offset (an offset that is not finite counts as 0).
        void start() override;
        int32_t execute(int64_t dt) override;

    private:
        float m_offsetX = 0.0f;
        float m_offsetY = 0.0f;
    };

    float x = 0.0f;
    float y = 0.0f;
    float randomX = 0.0f;
    float randomY = 0.0f;
    float scrWRatio = 0.0f;
    float scrHRatio = 0.0f;
    float randomScrWRatio = 0.0f;
    float randomScrHRatio = 0.0f;
};

} // namespace Kesto
