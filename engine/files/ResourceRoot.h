#pragma once

namespace Kesto {

// The resource folder of the source tree this program was built from, with a trailing slash. It is
// the default resource root of the program, the tests and the tools. Only ResourceRoot.cpp knows the
// path, so that every other object file is the same whichever checkout builds it.
const char* builtResourceRoot();

} // namespace Kesto
