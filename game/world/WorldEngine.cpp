/*
 * Holds the fallback engine pointer, which is null until one is set.
 */
#include "game/world/WorldEngine.h"

WorldEngine* WorldEngine::s_instance = nullptr;
