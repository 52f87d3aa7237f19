#pragma once
// The owner of a transformer list (a particle state, a bone state).

#include <cstdint>

namespace Kesto {

class Transformer;

class TransformerParent {
public:
    // Stores a transformer at index; the parent owns it from then on.
    virtual void setTransformer(int32_t index, Transformer* transformer) = 0;
    virtual int32_t getTransformerCount() const = 0;
    // The transformer at index, or none.
    virtual Transformer* getTransformer(int32_t index) const = 0;

protected:
    ~TransformerParent() = default;
};

} // namespace Kesto
