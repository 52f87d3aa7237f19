/*
 * Points the singleton at the clock constructed last, until that clock dies.
 */
#include "engine/core/time/TimeMgr.h"

namespace Kesto {

TimeMgr* TimeMgr::s_singleton = nullptr;

TimeMgr::TimeMgr() { s_singleton = this; }

TimeMgr::~TimeMgr() {
    // An older clock must not unregister a newer one.
    if (s_singleton == this) s_singleton = nullptr;
}

} // namespace Kesto
