#pragma once
// Accelerator: a ballistic motion along a direction, distance = start + speed T + acceleration T²
// (T in seconds on the target clock), optionally limited to a speed after which it goes on
// steadily.

#include "engine/sprites/Transformer.h"

namespace Kesto {

class Accelerator : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;
    // The distance at T seconds for drawn acceleration a, speed v and start distance d0.
    float distanceAt(float seconds, float a, float v, float d0) const;

    class Executer : public TransformerExecuter<Accelerator> {
    public:
        using TransformerExecuter::TransformerExecuter;
        // Draws acceleration, speed and start distance (the active and visible marks stay).
        void start() override;
        int32_t execute(int64_t dt) override;

    private:
        float m_acceleration = 0.0f;
        float m_speed = 0.0f;
        float m_startDistance = 0.0f;
        // The last finite offset, applied again when a frame's offset is not finite.
        float m_lastX = 0.0f;
        float m_lastY = 0.0f;
    };

    float angle = 0.0f;
    float acceleration = 0.0f;
    float randomAcc = 0.0f;
    float speed = 0.0f;
    float randomSpeed = 0.0f;
    float startDist = 0.0f;
    float randomDist = 0.0f;
    bool cancelRotations = false;
    bool speedLimits = false;
    float speedMin = 0.0f;
    float speedMax = 100.0f;
};

} // namespace Kesto
