#pragma once
// An owned, ordered list of transformers as a particle state or a bone state holds it, reflected
// as a vector of polymorphic objects. Reading drops, with a message naming the drawable being
// read, every entry that yields no transformer (a class the drawable class set does not know, an
// abstract base) and every transformer whose data cannot be used, so that every entry left
// creates an executer.

#include "engine/sprites/Transformer.h"
#include "engine/sprites/TransformerParent.h"

#include <memory>
#include <vector>

namespace Kesto {

class TransformerList : public TransformerParent {
public:
    TransformerList() = default;
    TransformerList(TransformerList&&) noexcept = default;
    TransformerList& operator=(TransformerList&&) noexcept = default;
    virtual ~TransformerList() = default;

    void reflect(ReflectiveFunctor& functor, const char* key);

    // Grows the list when index is beyond its end; a negative index is ignored (and the
    // transformer deleted).
    void setTransformer(int32_t index, Transformer* transformer) override;
    int32_t getTransformerCount() const override { return static_cast<int32_t>(m_transformers.size()); }
    Transformer* getTransformer(int32_t index) const override;
    void invalidateLayout();

private:
    std::vector<std::unique_ptr<Transformer>> m_transformers;
};

} // namespace Kesto
