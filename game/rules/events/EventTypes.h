#pragma once
// Registration of the game-event types: ids 0 to 38 in a fixed order on every device.

#include <cstdint>

constexpr uint32_t kRegisteredEventTypes = 39;

// Fills the event-type table, one record per type in id order; runs once (later calls return at
// once). Runs by itself before the first type id is taken when the application has not called it.
void registerEventTypes();
// The table's name of a type id; null when the id has no record.
const char* getEventTypeName(uint32_t typeId);
