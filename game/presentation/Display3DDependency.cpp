/*
 * Stores the render pipeline in a dependency registry and looks it up again, treating an entry
 * without a pipeline as no entry.
 */
#include "game/presentation/Display3DDependency.h"

#include "engine/ecs/World.h"
#include "game/presentation/PresentationEngine.h"

Display3DDependency* Display3DDependency::enter(Kesto::Dependency& registry, RenderPipeLine* pipeline) {
    // Entering again reuses the existing entry, so the latest pipeline replaces the earlier one.
    Display3DDependency* entry = registry.getOrCreateChild<Display3DDependency>();
    entry->m_pipeline = pipeline;
    return entry;
}

Display3DDependency* Display3DDependency::findFrom(const Kesto::Dependency& registry) {
    Display3DDependency* entry = registry.find<Display3DDependency>();
    return entry && entry->m_pipeline ? entry : nullptr;
}

Display3DDependency* Display3DDependency::find() {
    PresentationEngine* engine = PresentationEngine::getInstance();
    return engine ? findFrom(engine->getEntityWorld()) : nullptr;
}
