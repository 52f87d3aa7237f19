/*
 * Gives the resource folder fixed at compile time: KESTO_RESOURCE_ROOT if the build defines it,
 * else "resIOS/".
 */
#include "engine/files/ResourceRoot.h"

#ifndef KESTO_RESOURCE_ROOT
#define KESTO_RESOURCE_ROOT "resIOS/"
#endif

namespace Kesto {

const char* builtResourceRoot() { return KESTO_RESOURCE_ROOT; }

} // namespace Kesto
