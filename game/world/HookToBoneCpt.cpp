/*
 * Reads the hook definition's keys and keeps the bone's name and its hash in step, whether the
 * name comes from reflection or code.
 */
#include "game/world/HookToBoneCpt.h"

#include "engine/core/hash/HashedName.h"

void HookToBoneCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, m_boneId, "boneId");
    Kesto::reflectField(functor, applyRotation, "applyRotation");
    if (functor.isReading()) setBoneId(m_boneId.c_str());
}

void HookToBoneCptGD::setBoneId(const char* name) {
    m_boneId = name ? name : "";
    boneHash = m_boneId.empty() ? 0 : Kesto::HashedName(m_boneId.c_str()).value;
}
