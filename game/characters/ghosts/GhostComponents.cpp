/*
 * Turns the two names a ghost definition reads from its data into hashes, and uses the particle
 * one to load or unload another template's resources along with the ghost. Both directions find
 * that template through the same lookup, which gives null, and so does nothing, when there is no
 * character engine or no hash.
 */
#include "game/characters/ghosts/GhostComponents.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/reflection/Reflective.h"
#include "game/characters/CharacterEngine.h"
#include "engine/ecs/World.h"

using namespace Kesto;

namespace {

uint32_t hashOfName(const char* name) { return name && *name ? HashedName(name).value : 0u; }

// The particle effect's template, when the flags ask for resources and it is loaded.
EntityGD* particlesTemplate(uint32_t hash, const int32_t* options) {
    // The 2 is tested as a bit: options of 3 pass (3 & 2 is 2), options of 1 do not.
    if (!options || (*options & 2) == 0 || hash == 0) return nullptr;
    CharacterEngine* engine = CharacterEngine::getInstance();
    return engine ? engine->getEntityWorld().getEntityMgr().findGD(&hash) : nullptr;
}

} // namespace

void GhostCptGD::reflect(ReflectiveFunctor& functor) {
    if (!functor.isReading()) return;
    std::string gulperEntityName, charParticles;
    reflectField(functor, gulperEntityName, "gulperEntityName");
    reflectField(functor, charParticles, "charparticles");
    setNames(gulperEntityName.c_str(), charParticles.c_str());
}

void GhostCptGD::setNames(const char* gulperEntityName, const char* charParticlesName) {
    gulperEntityHash = hashOfName(gulperEntityName);
    charParticlesHash = hashOfName(charParticlesName);
}

void GhostCptGD::loadResources(const int32_t* options) {
    if (EntityGD* gd = particlesTemplate(charParticlesHash, options)) gd->loadResources(options);
}

void GhostCptGD::unloadResources(const int32_t* options) {
    if (EntityGD* gd = particlesTemplate(charParticlesHash, options)) gd->unloadResources(options);
}
