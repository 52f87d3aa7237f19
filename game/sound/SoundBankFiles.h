#pragma once
// What the game's sound managers check of a bank they loaded: whether its file was read, and
// which sound files its definitions name (a file counts as present when it or its Ogg twin is in
// the resource tree). Each fault is one log line; the bank keeps running with what it has.

#include <string>
#include <vector>

namespace Kesto {
class SoundBank;
}

// The files named by the bank's definitions (nested ones included), each once, in bank order.
std::vector<std::string> soundFilesOf(const Kesto::SoundBank& bank);
// The path of the file's Ogg twin (its extension replaced, or ".ogg" added).
std::string oggTwinOf(const std::string& file);
// Whether the file or its Ogg twin is in the resource tree.
bool isSoundFilePresent(const std::string& file);
// Logs that the bank's file did not load (the bank stays silent) or, when it did, each sound file
// that is missing (its effect stays silent). Returns the number of faults logged.
int checkLoadedBank(const Kesto::SoundBank& bank, const char* name, bool loaded);
