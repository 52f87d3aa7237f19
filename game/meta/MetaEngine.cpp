/*
 * Makes the engine through the installed maker; with none set, the assertion fails before null is
 * returned.
 */
#include "game/meta/MetaEngine.h"

#include "engine/core/log/Log.h"

MetaEngine::Maker MetaEngine::s_maker = nullptr;

std::unique_ptr<MetaEngine> MetaEngine::make() {
    KESTO_ASSERT(s_maker != nullptr, "the game engine's maker is not set: the program does not link game/root's answers");
    return s_maker ? s_maker() : nullptr;
}
