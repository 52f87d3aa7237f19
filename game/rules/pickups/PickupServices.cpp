/*
 * Both functions go through the current GameServices, so no pointer is kept here.
 */
#include "game/rules/pickups/PickupServices.h"
#include "game/world/GameServices.h"

PickupServices& PickupServices::get() { return GameServices::current().serviceOf<PickupServices>(); }

void PickupServices::install(PickupServices* services) { GameServices::current().install(services); }
