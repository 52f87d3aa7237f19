#pragma once
// The process-wide registry of font ids: each id (the hashed name of a font name) maps to a
// factory that builds a new drawer for the current language. Registration happens at start-up,
// lookups on the main thread; the registry is not locked.

#include <cstdint>

namespace Kesto {

class TextDrawer;

// Builds a new drawer that the caller owns.
using TextDrawerFactory = TextDrawer* (*)();

// Registers the factory of a font id; an id already registered keeps its first factory.
void registerTextDrawerFactory(uint32_t fontId, TextDrawerFactory factory);
// A new drawer from the id's factory (the caller deletes it); null for an id never registered.
TextDrawer* getTextDrawer(uint32_t fontId);

} // namespace Kesto
