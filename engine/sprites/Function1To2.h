#pragma once
// Polymorphic functions of one float: Function1To2 answers a 2D point for each parameter.

#include "engine/core/math/Vector2.h"

namespace Kesto {

template <class Out>
class Function1 {
public:
    virtual ~Function1() = default;
    // Writes the value at t into out; false when there is none.
    virtual bool evaluate(Out& out, float t) const = 0;
};

class Function1To2 : public Function1<Vector2> {};

} // namespace Kesto
