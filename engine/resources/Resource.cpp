/*
 * Forwards use, load and unload requests to the memory manager stored in the resource, which does
 * the counting, and builds the names and ids by which resources are recorded. The by-policy
 * functions choose between that manager, the default one and a direct call on the object. A
 * container should pass the same policy when it takes and when it drops a resource, since only
 * some policies count.
 */
#include "engine/resources/Resource.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceMemMgr.h"

#include <cstdio>

namespace Kesto {

std::string Resource::getDebugName() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Resource %p", static_cast<const void*>(this));
    return buffer;
}

// Follows whatever getDebugName returns; the fallback name holds the object's address, so that id
// differs between objects and runs.
uint32_t Resource::getId() const {
    const std::string name = getDebugName();
    const uint32_t id = djb2Hash(name.c_str());
    registerHashedName(id, name.c_str());
    return id;
}

// The record is found by pointer, so call this after the name has changed.
void Resource::updateFactoryKey() {
    if (auto* factory = dynamic_cast<AbstractResourceFactory*>(m_memMgr)) factory->updateKey(this);
}

void Resource::memUse(Resource* r) {
    if (r && r->m_memMgr) r->m_memMgr->use(r);
}
void Resource::memUnuse(Resource* r) {
    if (r && r->m_memMgr) r->m_memMgr->unuse(r);
}
void Resource::memLoad(Resource* r) {
    if (r && r->m_memMgr) r->m_memMgr->load(r);
}
void Resource::memUnload(Resource* r) {
    if (r && r->m_memMgr) r->m_memMgr->unload(r);
}
void Resource::memUseOrDefault(Resource* r) {
    if (!r) return;
    (r->m_memMgr ? r->m_memMgr : ThreadSafeResourceMemMgr::getDefault())->use(r);
}
// Unlike memUseOrDefault, this stores the default manager in the resource, so a later unload
// reaches the same one.
void Resource::attachDefaultMemMgrAndLoad(Resource* r) {
    if (!r) return;
    if (!r->m_memMgr) r->m_memMgr = ThreadSafeResourceMemMgr::getDefault();
    r->m_memMgr->load(r);
}
void Resource::unuseNullSafe(Resource* r) {
    if (!r) return;
    if (r->m_memMgr) r->m_memMgr->unuse(r);
    else printText("Resource::unuseNullSafe: %s has no memory manager; nothing done\n", r->getDebugName().c_str());
}
void Resource::unloadNullSafe(Resource* r) {
    if (!r) return;
    if (r->m_memMgr) r->m_memMgr->unload(r);
    else printText("Resource::unloadNullSafe: %s has no memory manager; nothing done\n", r->getDebugName().c_str());
}

void Resource::useByPolicy(Resource* r, int32_t policy) {
    if (!r) return;
    if (policy == kPolicySharedOrDefault) memUseOrDefault(r);
    else if (policy == kPolicyShared) memUse(r);
}

// Direct resources are left alone here; owned ones are deleted, so the caller's pointer is dead
// afterwards.
void Resource::unuseByPolicy(Resource* r, int32_t policy) {
    if (!r) return;
    if (policy == kPolicyShared || policy == kPolicySharedOrDefault) memUnuse(r);
    else if (policy == kPolicyOwned) delete r;
}

void Resource::loadByPolicy(Resource* r, int32_t policy) {
    if (policy == kPolicyDirect || policy == kPolicyOwned) {
        if (r) r->load();
    } else if (policy == kPolicyShared) {
        memLoad(r);
    } else if (policy == kPolicySharedOrDefault) {
        attachDefaultMemMgrAndLoad(r);
    }
}

void Resource::unloadByPolicy(Resource* r, int32_t policy) {
    if (policy == kPolicyDirect || policy == kPolicyOwned) {
        if (r) r->unload();
    } else if (policy == kPolicyShared) {
        memUnload(r);
    } else if (policy == kPolicySharedOrDefault) {
        // No fallback to the default: without a manager nothing is unloaded.
        if (r && r->m_memMgr) r->m_memMgr->unload(r);
    }
}

// A null path is stored as empty text. The id is computed once here, and getId just returns it.
void PathBasedResource::setPath(const char* path) {
    m_path = path ? path : "";
    m_id = hashPathName(m_path.c_str());
}

uint32_t PathBasedResource::hashPath(const char* path) { return hashPathNoRegister(path); }

} // namespace Kesto
