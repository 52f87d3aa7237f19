/*
 * Registers the newest haptic manager; destroying an older one leaves it registered.
 */
#include "engine/input/HapticMgr.h"

namespace Kesto {

HapticMgr* HapticMgr::s_singleton = nullptr;

HapticMgr::HapticMgr() { s_singleton = this; }

HapticMgr::~HapticMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

} // namespace Kesto
