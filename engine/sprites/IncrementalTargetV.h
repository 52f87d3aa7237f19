#pragma once
// Target-seeking transformers: each frame they bring one property of the target (alpha, X or Y
// scale, Z angle) towards a target value, either so as to reach it exactly at the end of a
// duration or at a bounded speed. They integrate frame by frame from the target's current value.

#include "engine/sprites/Transformer.h"

#include <cstdint>

namespace Kesto {

class IncrementalTargetV : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    // The next value from current, elapsed time and frame time (dt not 0).
    float step(float current, float goal, int64_t elapsed, int64_t dt, int64_t lifeTime) const;

    class Executer : public TransformerExecuter<IncrementalTargetV> {
    public:
        using TransformerExecuter::TransformerExecuter;
        // Resets the elapsed time.
        void start() override;

    protected:
        int64_t m_elapsed = 0;
    };

    float target = 0.0f;
    bool fitDuration = true;
    int16_t duration = -1; // negative: the target's life
    float speedMax = 10.0f;
};

#define KESTO_DECLARE_INCREMENTAL_TARGET(NAME)                                                 \
    class NAME : public IncrementalTargetV {                                                   \
        KESTO_VIRTUAL_REFLECTIVE_CLASS();                                                      \
                                                                                               \
    public:                                                                                    \
        class Executer;                                                                        \
        std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override; \
    }

KESTO_DECLARE_INCREMENTAL_TARGET(IncrementalTargetAlpha);
KESTO_DECLARE_INCREMENTAL_TARGET(IncrementalTargetScaleX);
KESTO_DECLARE_INCREMENTAL_TARGET(IncrementalTargetScaleY);
KESTO_DECLARE_INCREMENTAL_TARGET(IncrementalTargetAngleZ);

} // namespace Kesto
