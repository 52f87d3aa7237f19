#pragma once
// Transformers: small reflected rules of sprite data that animate one property of a target
// (position, angle, scale, colour, alpha, the sprite element's state) over time. They are read
// with the drawable repository and never change afterwards; each creates one executer per target,
// a game element that modifies the target every frame, in list order.
//
// Most executers compute their value in closed form from the target's clock; random spreads are
// drawn at start, once per start: continuous draws are randomInt() x 2^-31, stepped draws
// (randomInt() mod 10000) / 10000. Screen-ratio keys multiply the current logical screen size.
// No executer hands a NaN or an infinity to its target: a value that comes out so is not applied,
// and the executer keeps its last finite value.

#include "engine/graphics/GameElement.h"
#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"
#include "engine/sprites/TransformerTarget.h"

#include <cmath>
#include <memory>

namespace Kesto {

class Transformer : public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override { (void)functor; }
    // A new executer bound to the target, owned by the caller. The abstract bases make none.
    virtual std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const = 0;
    // Called when the screen layout changes; no transformer keeps anything that depends on it.
    virtual void invalidateLayout() {}
    // Why the data cannot be used (none when it can): a list being read drops such a transformer.
    virtual const char* getRefusal() const { return nullptr; }
};

// The shared part of every executer: its target and its transformer (neither owned; the
// transformer lives in the drawable definition, which outlives every view).
template <class T>
class TransformerExecuter : public GameElement {
public:
    TransformerExecuter(TransformerTarget* target, const T* transformer) : m_target(target), m_transformer(transformer) {}

protected:
    TransformerTarget* m_target;
    const T* m_transformer;
};

// An executer that computes one value per frame and keeps the last finite one.
template <class T>
class ValueExecuter : public TransformerExecuter<T> {
public:
    using TransformerExecuter<T>::TransformerExecuter;
    float getValue() const { return m_value; }

protected:
    // Takes the value when it is finite; answers whether a value was taken since the last clear.
    bool take(float value) {
        if (std::isfinite(value)) {
            m_value = value;
            m_hasValue = true;
        }
        return m_hasValue;
    }
    void clearValue() { m_hasValue = false; }

    float m_value = 0.0f;
    bool m_hasValue = false;
};

// Defines NAME::Executer, derived from the executer of its family, whose execute (dt) runs the
// statements given, then the class's createExecuter and its description.
#define KESTO_DEFINE_FAMILY_TRANSFORMER(NAME, FAMILY, ...)                               \
    class NAME::Executer : public FAMILY::Executer {                                     \
    public:                                                                              \
        using FAMILY::Executer::Executer;                                                \
        int32_t execute(int64_t dt) override {                                           \
            (void)dt;                                                                    \
            __VA_ARGS__;                                                                 \
            return -1;                                                                   \
        }                                                                                \
    };                                                                                   \
    std::unique_ptr<GameElement> NAME::createExecuter(TransformerTarget* target) const { \
        return std::make_unique<Executer>(target, this);                                 \
    }                                                                                    \
    KESTO_DEFINE_CLASS_DESC(NAME, "Kesto::" #NAME, &FAMILY::classDesc())

// The same for a family whose executer computes a value (update answers whether there is one):
// the executer hands the value v on with APPLY.
#define KESTO_DEFINE_VALUE_TRANSFORMER(NAME, FAMILY, ...) \
    KESTO_DEFINE_FAMILY_TRANSFORMER(                      \
        NAME, FAMILY, if (update()) {                     \
            const float v = m_value;                      \
            __VA_ARGS__;                                  \
        })

// The random draws of transformer starts.
float drawContinuous(); // [0, 1)
float drawStepped();    // one of 0, 0.0001 .. 0.9999
// The logical size of the current screen; (0, 0) without a device manager.
Vector2 getScreenSizeForTransformers();

} // namespace Kesto
