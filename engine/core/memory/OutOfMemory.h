#pragma once
// The end of the program when memory or address space ran out where it cannot go on.

namespace Kesto {

// Says what ran out on standard error and ends the program with status 1 (no abort, no core
// dump). Allocates nothing.
[[noreturn]] void exitOutOfMemory(const char* what);

} // namespace Kesto
