/*
 * Keeps the singleton pointer on the newest InputMgr until that one is destroyed.
 */
#include "engine/core/input/InputMgr.h"

namespace Kesto {

InputMgr* InputMgr::s_singleton = nullptr;

InputMgr::InputMgr() { s_singleton = this; }

InputMgr::~InputMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

} // namespace Kesto
