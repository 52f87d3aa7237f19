#pragma once
// Event transformers: fire once, or periodically, when the target clock passes a time, to change
// the sprite element's state or to start or stop one of its sub-elements. Both act only when
// their data sets "enable".

#include "engine/sprites/Transformer.h"

#include <cstdint>

namespace Kesto {

class EventTransformer : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;

    class Executer : public TransformerExecuter<EventTransformer> {
    public:
        using TransformerExecuter::TransformerExecuter;
        // Arms the first frame (the active and visible marks stay).
        void start() override;
        // Fires when the clock passed the event time during the frame; an event at 0 also fires on
        // the first frame, whatever its length.
        int32_t execute(int64_t dt) override;
        // The event, with the time since the event time.
        virtual void onEvent(int64_t late) = 0;

    private:
        bool m_firstFrame = true;
    };

    int32_t start = 0;
    int32_t period = 0; // below 1: once
};

class SpriteSetStateTransformer : public EventTransformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public EventTransformer::Executer {
    public:
        using EventTransformer::Executer::Executer;
        void onEvent(int64_t late) override;
    };

    int16_t stateNum = 0;
    int64_t duration = 0; // a transition of this length when not 0
    bool enable = false;
};

class SpriteStartSubElementTransformer : public EventTransformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public EventTransformer::Executer {
    public:
        using EventTransformer::Executer::Executer;
        void onEvent(int64_t late) override;
    };

    uint16_t elmtNum = 0;
    bool stopMode = false; // stop the sub-element rather than start it
    bool enable = false;
};

} // namespace Kesto
