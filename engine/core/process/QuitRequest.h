#pragma once
// Whether the program has been asked to leave (a termination signal, the window closed). The shell
// names the counter its signal handlers and main loop use; long engine work that cannot wait for
// the next frame (a data file that runs too long) polls it and gives up.

#include <atomic>

namespace Kesto {

// counter: the shell's count of quit requests (any value above 0 is a request); null: none.
void setQuitRequestSource(const std::atomic<int>* counter);
bool isQuitRequested();

} // namespace Kesto
