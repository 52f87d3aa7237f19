/*
 * Supplies an executer that has its target drop its rotations on each execute while the
 * transformer is enabled.
 */
#include "engine/sprites/CancelRotationsTransformer.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(CancelRotationsTransformer, "Kesto::CancelRotationsTransformer", &Transformer::classDesc())

void CancelRotationsTransformer::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, enabled, "enabled");
}

std::unique_ptr<GameElement> CancelRotationsTransformer::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

int32_t CancelRotationsTransformer::Executer::execute(int64_t) {
    // Read from the transformer at every call, so switching it also affects executers created
    // earlier.
    if (m_transformer->enabled) m_target->cancelRotations();
    return -1;
}

} // namespace Kesto
