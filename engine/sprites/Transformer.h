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

#include "engine/app/GameElement.h"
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

// Defines the executer of a family whose executer computes a value each frame (update, which
// answers whether there is one, and m_value), the class's createExecuter and its description: the
// executer hands the value v on with APPLY.
#define KESTO_DEFINE_VALUE_TRANSFORMER(NAME, FAMILY, APPLY)                                      \
    class NAME::Executer : public FAMILY::Executer {                                             \
    public:                                                                                      \
        using FAMILY::Executer::Executer;                                                        \
        int32_t execute(int64_t) override {                                                      \
            if (update()) {                                                                      \
                const float v = m_value;                                                         \
                APPLY;                                                                           \
            }                                                                                    \
            return -1;                                                                           \
        }                                                                                        \
    };                                                                                           \
    std::unique_ptr<GameElement> NAME::createExecuter(TransformerTarget* target) const {         \
        return std::make_unique<Executer>(target, this);                                         \
    }                                                                                            \
    KESTO_DEFINE_CLASS_DESC(NAME, "Kesto::" #NAME, &FAMILY::classDesc())

// Takes a finite value into held; answers whether held has a value since hasValue was cleared.
inline bool holdFinite(float value, float& held, bool& hasValue) {
    if (std::isfinite(value)) {
        held = value;
        hasValue = true;
    }
    return hasValue;
}

// The random draws of transformer starts.
float drawContinuous(); // [0, 1)
float drawStepped();    // one of 0, 0.0001 .. 0.9999
// The logical size of the current screen; (0, 0) without a device manager.
Vector2 getScreenSizeForTransformers();

} // namespace Kesto
